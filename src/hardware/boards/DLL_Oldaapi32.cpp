/*
 * Binds the Open Layers data acquisition library at run time, so the program starts even where
 * that library is not installed. The function pointers start out null. One shared loader holds a
 * table that ties each export name to the pointer it fills, and loading fills those the library
 * exports. Callers load first, then call through the pointers, testing each one they need, because
 * a successful load does not promise that any single entry was found.
 */
#include "hardware/boards/DLL_Oldaapi32.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace olda {
// The null initialisers are constants, so the pointers are already null before any constructor of
// a static object runs. A type here that differs from the extern declaration does not compile, but
// nothing checks it against the library's real signature.
int32_t (*olDaEnumBoards)(TBoardProc proc, void* context) = nullptr;
int32_t (*olDaInitialize)(const char* boardName, uint32_t* device) = nullptr;
int32_t (*olDaTerminate)(uint32_t device) = nullptr;
// Takes the device handle that olDaInitialize writes and writes the subsystem handle that the
// configuring, reading and starting entries below take first. The type is one of the subsystem
// codes, for example kCounterTimer (5).
int32_t (*olDaGetDASS)(uint32_t device, uint32_t type, uint32_t element, uint32_t* subsystem) = nullptr;
int32_t (*olDaReleaseDASS)(uint32_t subsystem) = nullptr;
int32_t (*olDaGetSingleValue)(uint32_t subsystem, int32_t* value, uint32_t channel, double gain) = nullptr;
int32_t (*olDaPutSingleValue)(uint32_t subsystem, int32_t value, uint32_t channel, double gain) = nullptr;
int32_t (*olDaSetDataFlow)(uint32_t subsystem, uint32_t flow) = nullptr;
int32_t (*olDaConfig)(uint32_t subsystem) = nullptr;
// The maximum comes before the minimum, here and in the three range entries that follow: a range
// from -10 to 10 is passed as (subsystem, 10.0, -10.0). Both are doubles, so swapped arguments
// compile without a warning.
int32_t (*olDaSetRange)(uint32_t subsystem, double maximum, double minimum) = nullptr;
int32_t (*olDaGetRange)(uint32_t subsystem, double* maximum, double* minimum) = nullptr;
int32_t (*olDaSetChannelRange)(uint32_t subsystem, uint32_t channel, double maximum, double minimum) = nullptr;
int32_t (*olDaGetChannelRange)(uint32_t subsystem, uint32_t channel, double* maximum, double* minimum) = nullptr;
int32_t (*olDaSetChannelType)(uint32_t subsystem, uint32_t type) = nullptr;
int32_t (*olDaGetChannelType)(uint32_t subsystem, uint32_t* type) = nullptr;
int32_t (*olDaGetEncoding)(uint32_t subsystem, uint32_t* encoding) = nullptr;
int32_t (*olDaGetResolution)(uint32_t subsystem, uint32_t* bits) = nullptr;
int32_t (*olDaSetCTMode)(uint32_t subsystem, uint32_t mode) = nullptr;
int32_t (*olDaSetClockSource)(uint32_t subsystem, uint32_t source) = nullptr;
int32_t (*olDaSetGateType)(uint32_t subsystem, uint32_t gate) = nullptr;
int32_t (*olDaSetCascadeMode)(uint32_t subsystem, uint32_t cascade) = nullptr;
int32_t (*olDaSetPulseType)(uint32_t subsystem, uint32_t pulse) = nullptr;
int32_t (*olDaSetMeasureStartEdge)(uint32_t subsystem, uint32_t edge) = nullptr;
int32_t (*olDaSetMeasureStopEdge)(uint32_t subsystem, uint32_t edge) = nullptr;
int32_t (*olDaSetClockFrequency)(uint32_t subsystem, double frequency) = nullptr;
int32_t (*olDaSetPulseWidth)(uint32_t subsystem, double width) = nullptr;
int32_t (*olDaReadEvents)(uint32_t subsystem, uint32_t* count) = nullptr;
int32_t (*olDaStart)(uint32_t subsystem) = nullptr;
int32_t (*olDaStop)(uint32_t subsystem) = nullptr;
// TUncalledEntry is a function type, not a pointer type, hence the asterisk. Its empty parameter
// list is no real signature, so a call would first need a proper declaration.
TUncalledEntry* olDaSetChannelListEntry = nullptr;
TUncalledEntry* olDaSetChannelListSize = nullptr;
}  // namespace olda

// Builds the loader on the first call and returns that same one afterwards. A new entry needs an
// extern declaration, a definition above and a row in this table; without the row its pointer
// stays null even when the library is loaded. The quoted text must match the export name exactly,
// whatever the pointer is called.
platform::VendorLibrary& Oldaapi32Library() {
    using platform::OptionalEntry;
    using namespace olda;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary("Oldaapi32.dll", {
        OptionalEntry("olDaEnumBoards", olDaEnumBoards),
        OptionalEntry("olDaInitialize", olDaInitialize),
        OptionalEntry("olDaTerminate", olDaTerminate),
        OptionalEntry("olDaGetDASS", olDaGetDASS),
        OptionalEntry("olDaReleaseDASS", olDaReleaseDASS),
        OptionalEntry("olDaGetSingleValue", olDaGetSingleValue),
        OptionalEntry("olDaPutSingleValue", olDaPutSingleValue),
        OptionalEntry("olDaSetDataFlow", olDaSetDataFlow),
        OptionalEntry("olDaConfig", olDaConfig),
        OptionalEntry("olDaSetChannelListEntry", olDaSetChannelListEntry),
        OptionalEntry("olDaSetChannelListSize", olDaSetChannelListSize),
        OptionalEntry("olDaSetRange", olDaSetRange),
        OptionalEntry("olDaGetRange", olDaGetRange),
        OptionalEntry("olDaSetChannelRange", olDaSetChannelRange),
        OptionalEntry("olDaGetChannelRange", olDaGetChannelRange),
        OptionalEntry("olDaSetChannelType", olDaSetChannelType),
        OptionalEntry("olDaGetChannelType", olDaGetChannelType),
        OptionalEntry("olDaGetEncoding", olDaGetEncoding),
        OptionalEntry("olDaGetResolution", olDaGetResolution),
        OptionalEntry("olDaSetCTMode", olDaSetCTMode),
        OptionalEntry("olDaSetClockSource", olDaSetClockSource),
        OptionalEntry("olDaSetGateType", olDaSetGateType),
        OptionalEntry("olDaSetCascadeMode", olDaSetCascadeMode),
        OptionalEntry("olDaSetPulseType", olDaSetPulseType),
        OptionalEntry("olDaSetMeasureStartEdge", olDaSetMeasureStartEdge),
        OptionalEntry("olDaSetMeasureStopEdge", olDaSetMeasureStopEdge),
        OptionalEntry("olDaSetClockFrequency", olDaSetClockFrequency),
        OptionalEntry("olDaSetPulseWidth", olDaSetPulseWidth),
        OptionalEntry("olDaReadEvents", olDaReadEvents),
        OptionalEntry("olDaStart", olDaStart),
        OptionalEntry("olDaStop", olDaStop),
    });
    return *lib;
}

// True says that the library is there, not that every pointer is set, as all rows are optional.
bool LoadOldaapi32Library() { return Oldaapi32Library().Load(); }

// Does not call Load, so it can be asked without bringing the library in.
bool Oldaapi32LibraryLoaded() { return Oldaapi32Library().Loaded(); }

}  // namespace nemrix
