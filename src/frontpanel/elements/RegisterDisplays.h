#pragma once
// Registration of the display components (pointer instrument, numeric, LED and text displays).

namespace nemrix {

void RegisterDisplayComponents();

}  // namespace nemrix
