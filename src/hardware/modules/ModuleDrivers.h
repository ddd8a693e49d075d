#pragma once
// Registration of the I/O module drivers (relay cards, port cards, serial and USB modules, sensor
// receivers, the parallel-port LCD): the main window calls it once at creation, with the other
// class registrations, so that stored projects and the palette can name them. Each driver family
// adds its registration call here.

namespace nemrix {

void RegisterModuleDrivers();

}  // namespace nemrix
