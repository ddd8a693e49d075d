#pragma once
// The Meilhaus driver library "meIDSmain.dll" (on Linux libmeIDSmain.so in the program's library
// folder, or a vendor Linux build that exports the same names with the same C signatures: ME-iDS's
// libMEiDS.so, through the system's search and then in /usr/lib64, where its installer puts it and
// Debian's loader does not look).
//
// All 50 entries are looked up in the library's order; the IDS driver calls fifteen of them, which
// are therefore required: a library without one of them counts as missing. The other 35
// ("meIOIrgWait" among them) are optional and never called. Every entry is a C call with 32-bit
// integers and doubles; values come back through pointers. "meOpen"(0) is called once, right after
// the look-ups; "meClose" is never called, and the library stays loaded until the process ends.
//
// GUI thread only.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace meids {

// One element of the array "meIOSingle" takes.
struct meIOSingle_t {
    int32_t iDevice;
    int32_t iSubdevice;
    int32_t iChannel;
    int32_t iDir;
    int32_t iValue;
    int32_t iTimeOut;
    int32_t iFlags;
    int32_t iErrno;  // left to the library
};
static_assert(sizeof(meIOSingle_t) == 8 * sizeof(int32_t), "eight 32-bit integers");

// Library values the driver passes and compares, unchanged.
enum : int32_t {
    kTypeAO = 0x180001,
    kTypeAI = 0x180002,
    kTypeDIO = 0x180003,
    kTypeDO = 0x180004,
    kTypeDI = 0x180005,
    kTypeCounter = 0x180006,
    kTypeIrq = 0x180007,
    kSubtype8254 = 0x190003,
    kBusOneCall = 0x1A0001,      // every channel in one "meIOSingle"
    kBusCallPerChannel = 0x1A0002,
    kDirInput = 0xF0001,
    kDirOutput = 0xF0002,
    kRefSingleEnded = 0x50001,
    kRefDifferential = 0x50002,
    kRefAnalogOut = 0x60001,
    kTrigChanDefault = 0x70001,
    kTrigTypeSoftware = 0x80001,
    kConfigInput = 0xD0001,
    kConfigOutput = 0xD0002,
    kDriveHighImpedance = 0xD0003,
    kDriveSink = 0xD0004,
    kDriveSource = 0xD0005,
    kCounterMode0 = 0xE0001,
    kClockPrevious = 0x40001,
    kClock1MHz = 0x40002,
    kClock10MHz = 0x40003,
    kClockExternal = 0x40004,
    kUnitVolt = 0x170001,
    kUnitAmpere = 0x170002,
    kUnitAny = 0x170003,
};

// Capability bits of a digital subdevice and of a counter.
enum : int32_t {
    kCapsDirBit = 1,
    kCapsDirByte = 2,
    kCapsDirWord = 4,
    kCapsDirDWord = 8,
    kCapsDriverMode = 0x10,
    kCapsClockPrevious = 1,
    kCapsClock1MHz = 2,
    kCapsClock10MHz = 4,
    kCapsClockExternal = 8,
};

// The entries the driver calls (null while the library is not loaded).
extern int32_t (*meOpen)(int32_t flags);
extern int32_t (*meQueryNumberDevices)(int32_t* number);
extern int32_t (*meQueryNameDevice)(int32_t device, char* name, int32_t count, int32_t flags);
extern int32_t (*meQueryNumberSubdevices)(int32_t device, int32_t* number);
extern int32_t (*meQuerySubdeviceType)(int32_t device, int32_t subdevice, int32_t* type, int32_t* subtype);
extern int32_t (*meQueryNumberChannels)(int32_t device, int32_t subdevice, int32_t* number);
extern int32_t (*meQuerySubdeviceCaps)(int32_t device, int32_t subdevice, int32_t* caps);
extern int32_t (*meQueryNumberRanges)(int32_t device, int32_t subdevice, int32_t unit, int32_t* number);
extern int32_t (*meQueryRangeInfo)(int32_t device, int32_t subdevice, int32_t range, int32_t* unit, double* minimum,
                                   double* maximum, int32_t* maxData);
extern int32_t (*meQueryInfoDevice)(int32_t device, int32_t* vendorId, int32_t* deviceId, int32_t* serialNo,
                                    int32_t* busType, int32_t* busNo, int32_t* devNo, int32_t* funcNo,
                                    int32_t* plugged);
extern int32_t (*meIOSingleConfig)(int32_t device, int32_t subdevice, int32_t channel, int32_t singleConfig,
                                   int32_t ref, int32_t trigChan, int32_t trigType, int32_t trigEdge, int32_t flags);
extern int32_t (*meIOSingle)(meIOSingle_t* list, int32_t count, int32_t flags);
extern int32_t (*meIOResetSubdevice)(int32_t device, int32_t subdevice, int32_t flags);
extern int32_t (*meUtilityPhysicalToDigital)(double minimum, double maximum, int32_t maxData, double physical,
                                             int32_t* digital);
extern int32_t (*meUtilityDigitalToPhysical)(double minimum, double maximum, int32_t maxData, int32_t digital,
                                             int32_t moduleType, double refValue, double* physical);

// The entries looked up but never called: only whether the library has them is kept.
using TUncalledEntry = int32_t();
extern TUncalledEntry* meIOIrgWait;

}  // namespace meids

// True when the library is loaded (already or now); the first successful load calls "meOpen"(0).
// No message; a failed load is tried again by the next call.
bool LoadMeIDSLibrary();
bool MeIDSLibraryLoaded();
// The loader itself. Tests unload it through this; the program never does.
platform::VendorLibrary& MeIDSLibrary();

}  // namespace nemrix
