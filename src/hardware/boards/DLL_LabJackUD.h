#pragma once
// LabJack's UD library "LabJackUD.dll" (on Linux lib/libLabJackUD.so in the program folder), shared
// by the UE9, U3 and U6 drivers.
//
// Handles are 32-bit values of the library, values 64-bit floats; every entry has the platform's
// C calling convention and returns an error code that the drivers do not examine. Values the
// library hands back come through pointers. Every entry is optional: each board names the ones it
// calls (eGet only the UE9) and reports those the library lacks. LabJack's own Linux driver speaks a lower-level interface, so on Linux the
// boards work only with a library that exports these entries with these signatures.
//
// The library is loaded on first use and stays loaded until the program ends.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace labjackud {
// The procedure pointers, null while the library is not loaded.
extern int32_t (*OpenLabJack)(int32_t deviceType, int32_t connectionType, const char* address, int32_t firstFound,
                              int32_t* handle);
extern int32_t (*AddRequest)(int32_t handle, int32_t ioType, int32_t channel, double value, int32_t x1,
                             double userData);
extern int32_t (*GoOne)(int32_t handle);
extern int32_t (*GetResult)(int32_t handle, int32_t ioType, int32_t channel, double* value);
extern int32_t (*ePut)(int32_t handle, int32_t ioType, int32_t channel, double value, int32_t x1);
extern int32_t (*eGet)(int32_t handle, int32_t ioType, int32_t channel, double* value, int32_t x1);
}  // namespace labjackud

// The numbers the drivers pass to the library.
namespace lj_code {
constexpr int32_t kUE9 = 9;
constexpr int32_t kU3 = 3;
constexpr int32_t kU6 = 6;
constexpr int32_t kUSB = 1;
constexpr int32_t kEthernet = 2;
constexpr int32_t kGetAin = 10;
constexpr int32_t kGetAinDiff = 15;
constexpr int32_t kPutDac = 20;
constexpr int32_t kGetDigitalBit = 30;
constexpr int32_t kPutDigitalBit = 40;
constexpr int32_t kGetCounter = 50;
constexpr int32_t kGetTimer = 60;
constexpr int32_t kBuzzer = 300;
constexpr int32_t kPutConfig = 1000;
constexpr int32_t kNumberTimersEnabled = 1000;
constexpr int32_t kTimerClockBase = 1001;
constexpr int32_t kTimerClockDivisor = 1002;
constexpr int32_t kTimerCounterPinOffset = 1003;
constexpr int32_t kAinRange = 2000;
constexpr int32_t kPutDacEnable = 2002;
constexpr int32_t kPutTimerMode = 2004;
constexpr int32_t kPutTimerValue = 2006;
constexpr int32_t kPutCounter = 2008;
constexpr int32_t kPutCounterReset = 2012;
constexpr int32_t kPutAnalogEnableBit = 2013;
constexpr int32_t kPinConfigurationReset = 2017;
}  // namespace lj_code

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadLabJackUDLibrary();
bool LabJackUDLibraryLoaded();
// The loader itself (its check with the driver-required report, where it was found). Tests unload
// it through this; the program never does.
platform::VendorLibrary& LabJackUDLibrary();

}  // namespace nemrix
