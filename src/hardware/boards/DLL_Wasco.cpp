/*
 * Holds the procedure pointers for the Wasco boards and the two loaders that fill them, one for
 * each file name. Both loaders are built from the same entry table, so they write to one shared
 * set of pointers and must not be loaded side by side. LoadWascoLibrary keeps to that by asking
 * both loaders before it loads either. The required pointers may be called only after it has
 * returned true and until FreeWascoLibrary.
 */
#include "hardware/boards/DLL_Wasco.h"

#include <vector>

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace wasco {
int32_t (*getBoardInfo)(int32_t, uint8_t*) = nullptr;
int32_t (*openBoard)(uint16_t*, uint8_t*) = nullptr;
uint8_t (*inportB)(uint16_t, uint32_t) = nullptr;
uint16_t (*inportW)(uint16_t, uint32_t) = nullptr;
uint32_t (*inportD)(uint16_t, uint32_t) = nullptr;
void (*outportB)(uint16_t, uint32_t, uint8_t) = nullptr;
void (*outportW)(uint16_t, uint32_t, uint16_t) = nullptr;
void (*outportD)(uint16_t, uint32_t, uint32_t) = nullptr;
TUncalledEntry* readAnalogInp = nullptr;
TUncalledEntry* setChannelProperties = nullptr;
TUncalledEntry* writeAnalogOut = nullptr;
TUncalledEntry* writeAnalogOutEx = nullptr;
}  // namespace wasco

namespace {

// The entries in the library's order; both file names export the same.
std::vector<platform::VendorEntry> Entries() {
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    using namespace wasco;
    // A new entry needs three places to agree: the extern declaration in the header, the
    // definition above and its row here.
    return {
        RequiredEntry("wasco_getBoardInfo", getBoardInfo),
        RequiredEntry("wasco_openBoard", openBoard),
        OptionalEntry("wasco_readAnalogInp", readAnalogInp),
        OptionalEntry("wasco_setChannelProperties", setChannelProperties),
        OptionalEntry("wasco_writeAnalogOut", writeAnalogOut),
        OptionalEntry("wasco_writeAnalogOutEx", writeAnalogOutEx),
        RequiredEntry("wasco_inportB", inportB),
        RequiredEntry("wasco_inportW", inportW),
        RequiredEntry("wasco_inportD", inportD),
        RequiredEntry("wasco_outportB", outportB),
        RequiredEntry("wasco_outportW", outportW),
        RequiredEntry("wasco_outportD", outportD),
    };
}

}  // namespace

platform::VendorLibrary& WascoLibrary() {
    // Never freed: the library stays until FreeWascoLibrary or the process ends.
    static auto* lib = new platform::VendorLibrary("Wasco.dll", Entries());
    return *lib;
}

platform::VendorLibrary& Wasco64Library() {
    static auto* lib = new platform::VendorLibrary("Wasco64.dll", Entries());
    return *lib;
}

bool LoadWascoLibrary() {
    // Both loaders are asked first. With "Wasco64.dll" loaded, a fresh try of "Wasco.dll" could
    // fail and clear the pointers that the driver is using.
    if (WascoLibraryLoaded()) return true;
    // A failed load clears every pointer, so the second file fills them afresh.
    return WascoLibrary().Load() || Wasco64Library().Load();
}

bool WascoLibraryLoaded() { return WascoLibrary().Loaded() || Wasco64Library().Loaded(); }

void FreeWascoLibrary() {
    // Callers are not told which file was found, so both loaders are unloaded.
    WascoLibrary().Unload();
    Wasco64Library().Unload();
}

}  // namespace nemrix
