/*
 * Defines the procedure pointers of the Universal Library and the one loader that fills them.
 * Loading, unloading and the loaded query all go to that loader, so every driver shares one state
 * and one set of pointers. A successful load vouches only for the required entries, so an optional
 * pointer has to be checked before a module relies on it.
 */
#include "hardware/boards/DLL_cbw32.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace cbw {
int32_t (*cbSetConfig)(int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
// Optional, like cbVIn and cbAOut below: it can still be null after LoadCbw32Library has returned
// true.
int32_t (*cbAIn)(int32_t, int32_t, int32_t, uint16_t*) = nullptr;
int32_t (*cbVIn)(int32_t, int32_t, int32_t, float*, int32_t) = nullptr;
int32_t (*cbAOut)(int32_t, int32_t, int32_t, int32_t) = nullptr;
int32_t (*cbDBitIn)(int32_t, int32_t, int32_t, uint16_t*) = nullptr;
int32_t (*cbDBitOut)(int32_t, int32_t, int32_t, int32_t) = nullptr;
int32_t (*cbDConfigBit)(int32_t, int32_t, int32_t, int32_t) = nullptr;
int32_t (*cbDConfigPort)(int32_t, int32_t, int32_t) = nullptr;
int32_t (*cbDIn)(int32_t, int32_t, uint16_t*) = nullptr;
int32_t (*cbDOut)(int32_t, int32_t, int32_t) = nullptr;
int32_t (*cbCLoad32)(int32_t, int32_t, uint32_t) = nullptr;
int32_t (*cbCIn32)(int32_t, int32_t, uint32_t*) = nullptr;
int32_t (*cbTIn)(int32_t, int32_t, int32_t, float*, int32_t) = nullptr;
int32_t (*cbAInScan)(int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t, void*, int32_t) = nullptr;
int32_t (*cbDInScan)(int32_t, int32_t, int32_t, int32_t*, void*, int32_t) = nullptr;
int32_t (*cbStopBackground)(int32_t, int32_t) = nullptr;
int32_t (*cbWinBufToArray)(void*, uint16_t*, int32_t, int32_t) = nullptr;
int32_t (*cbWinArrayToBuf)(uint16_t*, void*, int32_t, int32_t) = nullptr;
// The one entry here that returns a pointer instead of a 32-bit integer. Its return type must stay
// pointer-sized, or a 64-bit address would be cut off.
void* (*cbWinBufAlloc)(int32_t) = nullptr;
int32_t (*cbWinBufFree)(void*) = nullptr;
int32_t (*cbGetStatus)(int32_t, int16_t*, int32_t*, int32_t*, int32_t) = nullptr;
int32_t (*cbToEngUnits)(int32_t, int32_t, int32_t, float*) = nullptr;
int32_t (*cbFromEngUnits)(int32_t, int32_t, float, uint16_t*) = nullptr;
}  // namespace cbw

// The loader is built on the first call, whichever function below makes it. The pointers start as
// constant nulls, set before any run-time initialisation, so even an early first call cannot have
// its results overwritten by their initialisers.
platform::VendorLibrary& Cbw32Library() {
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    using namespace cbw;
    // Never freed: the loader outlives every driver.
    static auto* lib = new platform::VendorLibrary(
        "cbw32.dll", {
                         RequiredEntry("cbSetConfig", cbSetConfig),
                         OptionalEntry("cbAIn", cbAIn),
                         OptionalEntry("cbVIn", cbVIn),
                         OptionalEntry("cbAOut", cbAOut),
                         RequiredEntry("cbDBitIn", cbDBitIn),
                         RequiredEntry("cbDBitOut", cbDBitOut),
                         RequiredEntry("cbDConfigBit", cbDConfigBit),
                         RequiredEntry("cbDConfigPort", cbDConfigPort),
                         RequiredEntry("cbDIn", cbDIn),
                         RequiredEntry("cbDOut", cbDOut),
                         RequiredEntry("cbCLoad32", cbCLoad32),
                         RequiredEntry("cbCIn32", cbCIn32),
                         OptionalEntry("cbTIn", cbTIn),
                         OptionalEntry("cbAInScan", cbAInScan),
                         OptionalEntry("cbDInScan", cbDInScan),
                         OptionalEntry("cbStopBackground", cbStopBackground),
                         OptionalEntry("cbWinBufToArray", cbWinBufToArray),
                         OptionalEntry("cbWinArrayToBuf", cbWinArrayToBuf),
                         OptionalEntry("cbWinBufAlloc", cbWinBufAlloc),
                         OptionalEntry("cbWinBufFree", cbWinBufFree),
                         OptionalEntry("cbGetStatus", cbGetStatus),
                         OptionalEntry("cbToEngUnits", cbToEngUnits),
                         OptionalEntry("cbFromEngUnits", cbFromEngUnits),
                     });
    return *lib;
}

// Goes straight to Load without a Loaded check, because there is a single loader to ask and no
// step to run after the first load.
bool LoadCbw32Library() { return Cbw32Library().Load(); }

// This takes the entries away from all drivers at once, as no count of users is kept. No driver
// may call through a cbw pointer afterwards until the library has been loaded again.
void FreeCbw32Library() { Cbw32Library().Unload(); }

bool Cbw32LibraryLoaded() { return Cbw32Library().Loaded(); }

}  // namespace nemrix
