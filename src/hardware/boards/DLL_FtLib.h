#pragma once
// The fischertechnik ROBO Interface library "FTLib.dll" (on Linux lib/libFTLib.so in the program
// folder). The library keeps a transfer area, a block of memory it exchanges with the interface in
// the background once the transfer is started; the driver only reads and writes bytes in it.
//
// Handles are the library's opaque values; the other arguments 32-bit integers with the C calling
// convention of the platform, but for the distance sensor's settings (`long`, see below). The two entries that have two names are taken under either
// ("GetAnzFtUsbDevice" or "GetNumFtUsbDevice", "SetDistanceSensorMode" or
// "SetFtDistanceSensorMode"). Every entry the driver calls is required: a library without one of
// them counts as missing. "CloseFtLib" and "GetFtShortNameStrg" are looked up but never called.
//
// The library is loaded on first use and stays loaded until the program ends.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace ftlib {
using Handle = void*;
// The procedure pointers, null while the library is not loaded.
extern void (*InitFtLib)();
extern void (*CloseFtLib)();
extern void (*InitFtUsbDeviceList)();
extern int32_t (*GetAnzFtUsbDevice)();
extern Handle (*GetFtUsbDeviceHandle)(int32_t index);
extern int32_t (*OpenFtUsbDevice)(Handle handle);
extern void (*CloseFtDevice)(Handle handle);
extern void (*StartFtTransferArea)(Handle handle, void* notification);
extern void (*StopFtTransferArea)(Handle handle);
extern uint8_t* (*GetFtTransferAreaAddress)(Handle handle);
// The seven settings are DWORDs, which the Linux library (libroboint) declares as `long`: 64 bits,
// and the last two of them pass on the stack.
using DWord = long;
extern void (*SetFtDistanceSensorMode)(Handle handle, DWord mode, DWord tolerance1, DWord tolerance2, DWord level1,
                                       DWord level2, DWord repeat1, DWord repeat2);
extern const char* (*GetFtShortNameStrg)(Handle handle);
extern const char* (*GetFtLongNameStrg)(Handle handle);
}  // namespace ftlib

// The number of bytes of the transfer area the driver reads and writes (offsets 0 .. 111).
constexpr int kFtTransferAreaBytes = 112;

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadFtLibLibrary();
bool FtLibLibraryLoaded();
// The loader itself (its LoadOrReport gives the driver-required warning). Tests unload it through
// this; the program never does.
platform::VendorLibrary& FtLibLibrary();

}  // namespace nemrix
