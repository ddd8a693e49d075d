#pragma once
// The Universal Library "cbw32.dll" of the PMD USB modules, the RedLab temperature modules and the
// PMD-31xx boards (on Linux lib/libcbw32.so in the program folder; any library exporting these
// names with these C signatures will do).
//
// Every argument travels in a 32-bit slot: 16-bit values are passed zero-extended as int32_t,
// "float" values as 32-bit floats; readings come back through pointers to 16-bit values, floats or
// an unsigned 32-bit counter. The first argument is always the board number the user gave the
// board in the vendor's configuration program. Return codes are the vendor's and never examined.
//
// The entries every module's common ports call (configuration, digital lines and ports, counter)
// are required. The analog and temperature entries (cbAIn, cbVIn, cbAOut, cbTIn, cbToEngUnits,
// cbFromEngUnits) are optional: each module names those it calls (TULBoard::NeededEntries), and a
// library without one of them serves the modules that do not call it. The scan, buffer and status
// entries are looked up and never called, so a library may lack them. Measurement Computing's
// Linux library (uldaq) has another interface, so on Linux only a library under the Windows name
// in the program folder is loaded.
//
// Loaded by the first driver that is made (its result ignored) and unloaded with the program's
// other vendor libraries when the main window goes. One loaded flag for every driver.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace cbw {
extern int32_t (*cbSetConfig)(int32_t infoType, int32_t board, int32_t devNum, int32_t configItem, int32_t configVal);
extern int32_t (*cbAIn)(int32_t board, int32_t channel, int32_t range, uint16_t* counts);
extern int32_t (*cbVIn)(int32_t board, int32_t channel, int32_t range, float* volts, int32_t options);
extern int32_t (*cbAOut)(int32_t board, int32_t channel, int32_t range, int32_t counts);
extern int32_t (*cbDBitIn)(int32_t board, int32_t portType, int32_t bit, uint16_t* value);
extern int32_t (*cbDBitOut)(int32_t board, int32_t portType, int32_t bit, int32_t value);
extern int32_t (*cbDConfigBit)(int32_t board, int32_t portType, int32_t bit, int32_t direction);
extern int32_t (*cbDConfigPort)(int32_t board, int32_t port, int32_t direction);
extern int32_t (*cbDIn)(int32_t board, int32_t port, uint16_t* value);
extern int32_t (*cbDOut)(int32_t board, int32_t port, int32_t value);
extern int32_t (*cbCLoad32)(int32_t board, int32_t reg, uint32_t value);
extern int32_t (*cbCIn32)(int32_t board, int32_t counter, uint32_t* count);
extern int32_t (*cbTIn)(int32_t board, int32_t channel, int32_t scale, float* value, int32_t options);
extern int32_t (*cbAInScan)(int32_t board, int32_t lowChannel, int32_t highChannel, int32_t count, int32_t* rate,
                            int32_t range, void* buffer, int32_t options);
extern int32_t (*cbDInScan)(int32_t board, int32_t port, int32_t count, int32_t* rate, void* buffer, int32_t options);
extern int32_t (*cbStopBackground)(int32_t board, int32_t functionType);
extern int32_t (*cbWinBufToArray)(void* buffer, uint16_t* data, int32_t first, int32_t count);
extern int32_t (*cbWinArrayToBuf)(uint16_t* data, void* buffer, int32_t first, int32_t count);
extern void* (*cbWinBufAlloc)(int32_t points);
extern int32_t (*cbWinBufFree)(void* buffer);
extern int32_t (*cbGetStatus)(int32_t board, int16_t* status, int32_t* count, int32_t* index, int32_t functionType);
extern int32_t (*cbToEngUnits)(int32_t board, int32_t range, int32_t counts, float* value);
extern int32_t (*cbFromEngUnits)(int32_t board, int32_t range, float value, uint16_t* counts);
}  // namespace cbw

// The library's codes as the drivers pass them.
namespace cbw_code {
constexpr int32_t kPortA = 10;
constexpr int32_t kPortB = 11;
constexpr int32_t kPortCLow = 12;
constexpr int32_t kPortCHigh = 13;
constexpr int32_t kBitPort = 1;  // the module's bit-addressable lines
constexpr int32_t kOutput = 1;
constexpr int32_t kInput = 2;
constexpr int32_t kBip10Volts = 1;
constexpr int32_t kUni5Volts = 101;
constexpr int32_t kFsOutRange = 114;
}  // namespace cbw_code

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadCbw32Library();
// Unloads the library when it is loaded (the main window's unload of the vendor libraries).
void FreeCbw32Library();
bool Cbw32LibraryLoaded();
// The loader itself (where it was found, why it failed).
platform::VendorLibrary& Cbw32Library();

}  // namespace nemrix
