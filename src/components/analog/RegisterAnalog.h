#pragma once
// Registration of the analog, control and system component classes for creation by name (the main
// window calls it once at start-up, after the base classes).

namespace nemrix {

void RegisterAnalogComponents();

}  // namespace nemrix
