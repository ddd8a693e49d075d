#pragma once
// Registration of the vendor-library board drivers: the main window calls it once at creation,
// with the other class registrations, so that stored projects and the palette can name them.

namespace nemrix {

void RegisterBoardDrivers();
// The Meilhaus boards alone (part of RegisterBoardDrivers).
void RegisterMeilhausDrivers();
// The drivers that speak their device's bytes over a COM port (part of RegisterBoardDrivers).
void RegisterSerialByteDrivers();
// The BMC boards reached through their device controls (part of RegisterBoardDrivers).
void RegisterBMCDrivers();
// Unloads the libraries of the ME-4600, ME-630, ME-9x, ME-1400 and ME-8100 boards (at the main
// window's end); the ME-1000 library and the counter entries stay until the process ends.
void FreeMeilhausLibraries();

}  // namespace nemrix
