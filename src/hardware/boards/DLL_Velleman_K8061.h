#pragma once
// The K8061 board's vendor library "K8061.dll". On Linux the port of it ("libk8061.so", found
// through the system's library search) exports the same names; failing that lib/libK8061.so in the
// program folder is loaded.
//
// The entries are bound as the vendor declares them in C: numbers are `long` (32 bits on Windows,
// the platform's width on Linux) with the C calling convention of the platform; the analog entries
// pass the address of an array of 8 `long`. Every entry is called by the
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
extern long (*OpenDevice)();
extern void (*CloseDevices)();
extern void (*ReadAllAnalog)(long cardAddress, long* buffer);
extern long (*ReadAllDigital)(long cardAddress);
extern void (*OutputAllAnalog)(long cardAddress, long* buffer);
extern void (*OutputAllDigital)(long cardAddress, long mask);
extern void (*OutputPWM)(long cardAddress, long value);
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
