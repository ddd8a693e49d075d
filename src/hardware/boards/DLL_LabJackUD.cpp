/*
 * Binds the UD library that three board drivers share to one set of function pointers. One loader
 * serves them all, so the first driver to load the library fills the pointers for the others too.
 */
#include "hardware/boards/DLL_LabJackUD.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace labjackud {
int32_t (*OpenLabJack)(int32_t, int32_t, const char*, int32_t, int32_t*) = nullptr;
// AddRequest queues a request, GoOne carries out those queued for the handle, and GetResult then
// fetches a value, so they are called in that order. ePut and eGet do a single request in one
// call.
int32_t (*AddRequest)(int32_t, int32_t, int32_t, double, int32_t, double) = nullptr;
int32_t (*GoOne)(int32_t) = nullptr;
int32_t (*GetResult)(int32_t, int32_t, int32_t, double*) = nullptr;
int32_t (*ePut)(int32_t, int32_t, int32_t, double, int32_t) = nullptr;
int32_t (*eGet)(int32_t, int32_t, int32_t, double*, int32_t) = nullptr;
}  // namespace labjackud

platform::VendorLibrary& LabJackUDLibrary() {
    using platform::OptionalEntry;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary("LabJackUD.dll", {
                                                                        OptionalEntry("OpenLabJack", labjackud::OpenLabJack),
                                                                        OptionalEntry("AddRequest", labjackud::AddRequest),
                                                                        OptionalEntry("GoOne", labjackud::GoOne),
                                                                        OptionalEntry("GetResult", labjackud::GetResult),
                                                                        OptionalEntry("ePut", labjackud::ePut),
                                                                        OptionalEntry("eGet", labjackud::eGet),
                                                                    });
    return *lib;
}

// True even when entries are absent. Were eGet required, a library without it would be refused to
// the U3 and U6 as well, which never call it.
bool LoadLabJackUDLibrary() { return LabJackUDLibrary().Load(); }

bool LabJackUDLibraryLoaded() { return LabJackUDLibrary().Loaded(); }

}  // namespace nemrix
