#pragma once
// The K8055 board's vendor library "K8055D.dll" (on Linux lib/libK8055D.so in the program folder).
//
// All entries take and return 32-bit integers with the C calling convention of the platform; read
// values come back through pointers to 32-bit integers. Every entry the K8055 driver calls is
// required: a library without one of them counts as missing. "SetCounterDebounceTime" is looked up
// but never called, so a library may lack it.
//
// The library is loaded on first use and stays loaded until the program ends.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace k8055d {
// The procedure pointers, null while the library is not loaded.
extern int32_t (*OpenDevice)(int32_t cardAddress);
extern void (*CloseDevice)();
extern void (*ReadAllAnalog)(int32_t* data1, int32_t* data2);
extern int32_t (*ReadAllDigital)();
extern void (*OutputAllAnalog)(int32_t data1, int32_t data2);
extern void (*WriteAllDigital)(int32_t mask);
extern int32_t (*ReadCounter)(int32_t counter);
extern void (*ResetCounter)(int32_t counter);
extern void (*SetCounterDebounceTime)(int32_t counter, int32_t milliseconds);
}  // namespace k8055d

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadK8055Library();
bool K8055LibraryLoaded();
// The loader itself (where it was found, why it failed). Tests unload it through this; the program
// never does.
platform::VendorLibrary& K8055Library();

}  // namespace nemrix
