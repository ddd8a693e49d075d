#pragma once
// Registration of the digital and text component classes for creation by name (the main window
// calls it once at start-up, after the base classes).

namespace nemrix {

void RegisterDigitalComponents();

}  // namespace nemrix
