/*
 * Binds the Meilhaus library's entries to procedure pointers and opens the library once it is
 * loaded. The entries the driver calls have typed pointers of their own, while nearly all the
 * uncalled ones share an array whose slots are found by name. Drivers have to come in through
 * LoadMeIDSLibrary, since loading through MeIDSLibrary directly would leave out the "meOpen" call.
 */
#include "hardware/boards/DLL_meIDS.h"

#include <array>
#include <string>

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace meids {
int32_t (*meOpen)(int32_t) = nullptr;
int32_t (*meQueryNumberDevices)(int32_t*) = nullptr;
int32_t (*meQueryNameDevice)(int32_t, char*, int32_t, int32_t) = nullptr;
int32_t (*meQueryNumberSubdevices)(int32_t, int32_t*) = nullptr;
int32_t (*meQuerySubdeviceType)(int32_t, int32_t, int32_t*, int32_t*) = nullptr;
int32_t (*meQueryNumberChannels)(int32_t, int32_t, int32_t*) = nullptr;
int32_t (*meQuerySubdeviceCaps)(int32_t, int32_t, int32_t*) = nullptr;
int32_t (*meQueryNumberRanges)(int32_t, int32_t, int32_t, int32_t*) = nullptr;
int32_t (*meQueryRangeInfo)(int32_t, int32_t, int32_t, int32_t*, double*, double*, int32_t*) = nullptr;
int32_t (*meQueryInfoDevice)(int32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                             int32_t*) = nullptr;
int32_t (*meIOSingleConfig)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
// Takes the address of the first element and the number of elements, so one call can serve several
// channels.
int32_t (*meIOSingle)(meIOSingle_t*, int32_t, int32_t) = nullptr;
int32_t (*meIOResetSubdevice)(int32_t, int32_t, int32_t) = nullptr;
int32_t (*meUtilityPhysicalToDigital)(double, double, int32_t, double, int32_t*) = nullptr;
// Not a plain mirror of meUtilityPhysicalToDigital: a module type and a reference value stand
// between the digital value and the result pointer.
int32_t (*meUtilityDigitalToPhysical)(double, double, int32_t, int32_t, int32_t, double, double*) = nullptr;
// This uncalled entry has a named pointer declared in the header, so it is bound directly in the
// table and must stay out of kUncalled.
TUncalledEntry* meIOIrgWait = nullptr;
}  // namespace meids

namespace {

// The entries that are looked up and never called, in the library's order (meIOIrgWait apart).
constexpr std::array<const char*, 34> kUncalled = {
    "meClose",           "meLockDriver",          "meLockDevice",          "meLockSubdevice",
    "meErrorGetLastMessage", "meErrorGetMessage", "meErrorSetdefaultProc", "meErrorSetUserProc",
    "meIOIrqSetCallback", "meIOIrqStart",         "meIOIrqStop",           "meIOResetDevice",
    "meIOFrequencyToTicks", "meIOStreamConfig",   "meIOStreamRead",        "meIOStreamWrite",
    "meIOStreamStart",   "meIOStreamStop",        "meIOStreamStatus",      "meIOStreamSetCallbacks",
    "meIOTimetoTicks",   "meQueryDescriptionDevice", "meQueryNameDeviceDriver", "meQueryRangeByMinMax",
    "meQuerySubdeviceByType", "meQueryDeviceCapsArgs", "meQueryVersionLibrary", "meQueryVersionMainDriver",
    "meQueryVersionDeviceDriver", "meUtilityExtractValues", "meUtilityDigitalToPhysicalV",
    "meUtilityPhysicalToDigitalV", "meUtilityPWMStart", "meUtilityPWMStop"};

// Runs parallel to kUncalled: slot i belongs to name i, and the size follows the name list. All
// slots start as null.
std::array<meids::TUncalledEntry*, kUncalled.size()> g_uncalled{};

// The index of an uncalled entry in kUncalled.
std::size_t Uncalled(const char* name) {
    for (std::size_t i = 0; i < kUncalled.size(); ++i) {
        // The conversion to std::string makes this compare the text. Comparing two const char*
        // values would compare addresses, which need not be equal for equal literals.
        if (std::string(kUncalled[i]) == name) return i;
    }
    // An unlisted name also ends at index 0, the slot of "meClose". Each name given to Later must
    // therefore be in kUncalled, spelled exactly the same.
    return 0;
}

// Makes an optional table row whose pointer is the name's slot in g_uncalled. For example,
// "meIOIrqStart" is the tenth name in kUncalled, so Uncalled returns 9 and the row uses
// g_uncalled[9].
platform::VendorEntry Later(const char* name) {
    return platform::OptionalEntry(name, g_uncalled[Uncalled(name)]);
}

}  // namespace

// The table is put together once, on the first call, and that is also the only time the name
// searches of Later run. It has 15 required rows, 34 made by Later and the one for meIOIrgWait, 50
// in all. An entry the driver starts to call has to move from Later to RequiredEntry and get a
// typed pointer.
platform::VendorLibrary& MeIDSLibrary() {
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    using namespace meids;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "meIDSmain.dll",
        {
            RequiredEntry("meOpen", meOpen),
            Later("meClose"),
            Later("meLockDriver"),
            Later("meLockDevice"),
            Later("meLockSubdevice"),
            Later("meErrorGetLastMessage"),
            Later("meErrorGetMessage"),
            Later("meErrorSetdefaultProc"),
            Later("meErrorSetUserProc"),
            Later("meIOIrqSetCallback"),
            Later("meIOIrqStart"),
            Later("meIOIrqStop"),
            OptionalEntry("meIOIrgWait", meIOIrgWait),
            Later("meIOResetDevice"),
            RequiredEntry("meIOResetSubdevice", meIOResetSubdevice),
            Later("meIOFrequencyToTicks"),
            RequiredEntry("meIOSingleConfig", meIOSingleConfig),
            RequiredEntry("meIOSingle", meIOSingle),
            Later("meIOStreamConfig"),
            Later("meIOStreamRead"),
            Later("meIOStreamWrite"),
            Later("meIOStreamStart"),
            Later("meIOStreamStop"),
            Later("meIOStreamStatus"),
            Later("meIOStreamSetCallbacks"),
            Later("meIOTimetoTicks"),
            Later("meQueryDescriptionDevice"),
            RequiredEntry("meQueryInfoDevice", meQueryInfoDevice),
            RequiredEntry("meQueryNameDevice", meQueryNameDevice),
            Later("meQueryNameDeviceDriver"),
            RequiredEntry("meQueryNumberDevices", meQueryNumberDevices),
            RequiredEntry("meQueryNumberSubdevices", meQueryNumberSubdevices),
            RequiredEntry("meQueryNumberChannels", meQueryNumberChannels),
            RequiredEntry("meQueryNumberRanges", meQueryNumberRanges),
            Later("meQueryRangeByMinMax"),
            RequiredEntry("meQueryRangeInfo", meQueryRangeInfo),
            Later("meQuerySubdeviceByType"),
            RequiredEntry("meQuerySubdeviceType", meQuerySubdeviceType),
            RequiredEntry("meQuerySubdeviceCaps", meQuerySubdeviceCaps),
            Later("meQueryDeviceCapsArgs"),
            Later("meQueryVersionLibrary"),
            Later("meQueryVersionMainDriver"),
            Later("meQueryVersionDeviceDriver"),
            Later("meUtilityExtractValues"),
            RequiredEntry("meUtilityDigitalToPhysical", meUtilityDigitalToPhysical),
            Later("meUtilityDigitalToPhysicalV"),
            RequiredEntry("meUtilityPhysicalToDigital", meUtilityPhysicalToDigital),
            Later("meUtilityPhysicalToDigitalV"),
            Later("meUtilityPWMStart"),
            Later("meUtilityPWMStop"),
        },
        {"libMEiDS.so", "/usr/lib64/libMEiDS.so"});
    return *lib;
}

bool LoadMeIDSLibrary() {
    platform::VendorLibrary& lib = MeIDSLibrary();
    // Leaving here when the library is already loaded keeps "meOpen" to one call per load, however
    // many drivers ask. After an unload through MeIDSLibrary, the next successful load calls it
    // again.
    if (lib.Loaded()) return true;
    if (!lib.Load()) return false;
    // The pointer can be used without a null check because "meOpen" is a required entry and Load
    // has just succeeded. The return code is dropped, so a result of true means that the library
    // is loaded, not that "meOpen" reported success.
    meids::meOpen(0);
    return true;
}

// Only asks and never starts a load. It also says nothing about whether "meOpen" was called.
bool MeIDSLibraryLoaded() { return MeIDSLibrary().Loaded(); }

}  // namespace nemrix
