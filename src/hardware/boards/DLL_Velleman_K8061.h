#pragma once
// The K8061 board's vendor library "K8061.dll" (on Linux lib/libK8061.so in the program folder).
//
// All entries take and return 32-bit integers with the C calling convention of the platform; the
// analog entries pass the address of an array of 8 32-bit integers. Every entry is called by the
// K8061 driver, so all are required: a library without one of them counts as missing.
//
// The K8061 driver loads the library at every run start and unloads it at every run stop.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace k8061 {
// The procedure pointers, null while the library is not loaded.
extern int32_t (*OpenDevice)();
extern void (*CloseDevices)();
extern void (*ReadAllAnalog)(int32_t cardAddress, int32_t* buffer);
extern int32_t (*ReadAllDigital)(int32_t cardAddress);
extern void (*OutputAllAnalog)(int32_t cardAddress, int32_t* buffer);
extern void (*OutputAllDigital)(int32_t cardAddress, int32_t mask);
extern void (*OutputPWM)(int32_t cardAddress, int32_t value);
}  // namespace k8061

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadK8061Library();
// Releases the library (when loaded) and clears the loaded flag and every pointer.
void FreeK8061Library();
bool K8061LibraryLoaded();
// The loader itself (where it was found, why it failed).
platform::VendorLibrary& K8061Library();

}  // namespace nemrix
