#pragma once
// The Data Translation Open Layers library "Oldaapi32.dll" (on Linux lib/libOldaapi32.so in the
// program's library folder).
//
// Every entry is a C call returning the library's error code (0: no error). Handles of a board
// and of its subsystems are 32-bit; ranges, gains and frequencies are doubles; values come back
// through pointers. Every entry is optional: each Open Layers driver names the entries its
// subsystem calls and reports those the library lacks, while the other drivers run. The two
// channel-list entries are looked up but never called. The library is loaded on first use and
// stays loaded until the process ends.
//
// GUI thread only.
#include <cstdint>

namespace nemrix::platform {
class VendorLibrary;
}

namespace nemrix {

namespace olda {

// Codes passed to the library.
enum : uint32_t {
    kAnalogIn = 0,
    kAnalogOut = 1,
    kDigitalIn = 2,
    kDigitalOut = 3,
    kCounterTimer = 5,
    kSingleValues = 801,   // data flow
    kSingleEnded = 100,    // channel types
    kDifferential = 101,
    kStraightBinary = 200  // encoding; any other value is two's complement
};

// The enumeration callback: a board's name and its driver's name; nonzero asks for the next.
using TBoardProc = int32_t (*)(const char* boardName, const char* driverName, void* context);

extern int32_t (*olDaEnumBoards)(TBoardProc proc, void* context);
extern int32_t (*olDaInitialize)(const char* boardName, uint32_t* device);
extern int32_t (*olDaTerminate)(uint32_t device);
extern int32_t (*olDaGetDASS)(uint32_t device, uint32_t type, uint32_t element, uint32_t* subsystem);
extern int32_t (*olDaReleaseDASS)(uint32_t subsystem);
extern int32_t (*olDaGetSingleValue)(uint32_t subsystem, int32_t* value, uint32_t channel, double gain);
extern int32_t (*olDaPutSingleValue)(uint32_t subsystem, int32_t value, uint32_t channel, double gain);
extern int32_t (*olDaSetDataFlow)(uint32_t subsystem, uint32_t flow);
extern int32_t (*olDaConfig)(uint32_t subsystem);
extern int32_t (*olDaSetRange)(uint32_t subsystem, double maximum, double minimum);
extern int32_t (*olDaGetRange)(uint32_t subsystem, double* maximum, double* minimum);
extern int32_t (*olDaSetChannelRange)(uint32_t subsystem, uint32_t channel, double maximum, double minimum);
extern int32_t (*olDaGetChannelRange)(uint32_t subsystem, uint32_t channel, double* maximum, double* minimum);
extern int32_t (*olDaSetChannelType)(uint32_t subsystem, uint32_t type);
extern int32_t (*olDaGetChannelType)(uint32_t subsystem, uint32_t* type);
extern int32_t (*olDaGetEncoding)(uint32_t subsystem, uint32_t* encoding);
extern int32_t (*olDaGetResolution)(uint32_t subsystem, uint32_t* bits);
extern int32_t (*olDaSetCTMode)(uint32_t subsystem, uint32_t mode);
extern int32_t (*olDaSetClockSource)(uint32_t subsystem, uint32_t source);
extern int32_t (*olDaSetGateType)(uint32_t subsystem, uint32_t gate);
extern int32_t (*olDaSetCascadeMode)(uint32_t subsystem, uint32_t cascade);
extern int32_t (*olDaSetPulseType)(uint32_t subsystem, uint32_t pulse);
extern int32_t (*olDaSetMeasureStartEdge)(uint32_t subsystem, uint32_t edge);
extern int32_t (*olDaSetMeasureStopEdge)(uint32_t subsystem, uint32_t edge);
extern int32_t (*olDaSetClockFrequency)(uint32_t subsystem, double frequency);
extern int32_t (*olDaSetPulseWidth)(uint32_t subsystem, double width);
extern int32_t (*olDaReadEvents)(uint32_t subsystem, uint32_t* count);
extern int32_t (*olDaStart)(uint32_t subsystem);
extern int32_t (*olDaStop)(uint32_t subsystem);

// Looked up, never called.
using TUncalledEntry = int32_t();
extern TUncalledEntry* olDaSetChannelListEntry;
extern TUncalledEntry* olDaSetChannelListSize;

}  // namespace olda

// True when the library is loaded (already or now). No message; a failed load is tried again by
// the next call.
bool LoadOldaapi32Library();
bool Oldaapi32LibraryLoaded();
// The loader itself. Tests unload it through this; the program never does.
platform::VendorLibrary& Oldaapi32Library();

}  // namespace nemrix
