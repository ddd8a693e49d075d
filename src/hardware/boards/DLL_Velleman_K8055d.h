#pragma once
// The K8055 board's vendor library "K8055D.dll". On Linux the maintained port of it, libk8055
// ("libk8055.so", found through the system's library search), exports the same names; failing
// that lib/libK8055D.so in the program folder is loaded.
//
// The entries are bound as the vendor declares them in C: numbers are `long` (32 bits on Windows,
// the platform's width on Linux, where libk8055 declares `long` as well) and read values come back
// through pointers to `long`; the Linux library's entries return an `int` status where the Windows
// one returns nothing. Every entry the K8055 driver calls is required: a library without one of
// them counts as missing. "SetCounterDebounceTime" is looked up but never called, so a library may
// lack it.
//
// The library is loaded on first use and stays loaded until the program ends.
#include <array>
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace k8055d {
// The procedure pointers, null while the library is not loaded.
extern int (*OpenDevice)(long cardAddress);
extern int (*CloseDevice)();
extern int (*ReadAllAnalog)(long* data1, long* data2);
extern long (*ReadAllDigital)();
extern int (*OutputAllAnalog)(long data1, long data2);
extern int (*WriteAllDigital)(long mask);
extern long (*ReadCounter)(long counter);
extern int (*ResetCounter)(long counter);
extern int (*SetCounterDebounceTime)(long counter, long milliseconds);

// Both analog inputs through ReadAllAnalog (the library must be loaded).
std::array<long, 2> ReadBothAnalog();
}  // namespace k8055d

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadK8055Library();
bool K8055LibraryLoaded();
// The loader itself (where it was found, why it failed). Tests unload it through this; the program
// never does.
platform::VendorLibrary& K8055Library();

}  // namespace nemrix
