#pragma once
// Registration of the vendor-library board drivers: the main window calls it once at creation,
// with the other class registrations, so that stored projects and the palette can name them.

namespace nemrix {

void RegisterBoardDrivers();

}  // namespace nemrix
