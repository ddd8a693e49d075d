#pragma once
// The K8000 printer-port board's vendor library "K8D.dll" (on Linux lib/libK8D.so in the program
// folder). The library does every bus transfer to the cards itself; the program selects the
// printer port, grants the library the port's addresses and calls the channel entries.
//
// All entries take 32-bit integers with the C calling convention of the platform. Every entry the
// K8000 drivers call is required: a library without one of them counts as missing, and then the
// boards do not start. "ClearIOchannel" and "SetIOchannel" are looked up but never called.
//
// The library is loaded on first use and stays loaded until the program ends.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace k8d {
// The procedure pointers, null while the library is not loaded.
extern void (*Start_K8000)();
extern void (*Stop_K8000)();
extern void (*SelectI2CprinterPort)(int32_t portCode);
extern void (*SetI2CprinterPortAddress)(int32_t address);
extern void (*ConfigAllIOasOutput)();
extern void (*IOoutput)(int32_t chip, int32_t data);
extern int32_t (*ReadIOchip)(int32_t chip);
extern int32_t (*ReadADchannel)(int32_t channel);
extern void (*OutputDACchannel)(int32_t channel, int32_t data);
extern void (*OutputDAchannel)(int32_t channel, int32_t data);
extern void (*ClearIOchannel)(int32_t channel);
extern void (*SetIOchannel)(int32_t channel);
}  // namespace k8d

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadK8DLibrary();
bool K8DLibraryLoaded();
// The loader itself. Tests unload it through this; the program never does.
platform::VendorLibrary& K8DLibrary();

}  // namespace nemrix
