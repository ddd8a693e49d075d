#pragma once
// The IO-Warrior library "iowkit.dll" of Code Mercenaries. On Linux the maker's own library
// (libiowkit.so.1, libiowkit.so) is tried first, then lib/libiowkit.so in the program folder; any
// of them counts when it exports the entries the drivers call with the same C signatures (handles
// are pointers; counts, ids and lengths unsigned long).
//
// Loading the library opens it once ("IowKitOpenDevice", whose handle is kept), and
// FreeIowKitLibrary, called when the main window goes, closes that handle and unloads it. Nine
// further entries are looked up but never called, so a library may lack them.
//
// GUI thread only.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace iowkit {
using Handle = void*;
// The procedure pointers, null while the library is not loaded.
extern Handle (*IowKitOpenDevice)();
extern void (*IowKitCloseDevice)(Handle handle);
extern unsigned long (*IowKitGetNumDevs)();
extern Handle (*IowKitGetDeviceHandle)(unsigned long number);
extern unsigned long (*IowKitGetProductId)(Handle handle);
extern int (*IowKitSetTimeout)(Handle handle, unsigned long milliseconds);
extern unsigned long (*IowKitWrite)(Handle handle, unsigned long pipe, char* report, unsigned long length);
extern unsigned long (*IowKitReadNonBlocking)(Handle handle, unsigned long pipe, char* report, unsigned long length);
}  // namespace iowkit

// Loads the library and then opens it once ("IowKitOpenDevice"). True when it is loaded (already
// or now); no message.
bool LoadIowKitLibrary();
bool IowKitLibraryLoaded();
// When loaded: "IowKitCloseDevice" with the handle kept at loading, then the library is unloaded.
void FreeIowKitLibrary();
// The handle "IowKitOpenDevice" gave at loading.
iowkit::Handle IowKitFirstHandle();
// The loader itself (where it was found, why it failed).
platform::VendorLibrary& IowKitLibrary();

}  // namespace nemrix
