#include "hardware/boards/DLL_LabJackUD.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace labjackud {
int32_t (*OpenLabJack)(int32_t, int32_t, const char*, int32_t, int32_t*) = nullptr;
int32_t (*AddRequest)(int32_t, int32_t, int32_t, double, int32_t, double) = nullptr;
int32_t (*GoOne)(int32_t) = nullptr;
int32_t (*GetResult)(int32_t, int32_t, int32_t, double*) = nullptr;
int32_t (*ePut)(int32_t, int32_t, int32_t, double, int32_t) = nullptr;
int32_t (*eGet)(int32_t, int32_t, int32_t, double*, int32_t) = nullptr;
}  // namespace labjackud

platform::VendorLibrary& LabJackUDLibrary() {
    using platform::RequiredEntry;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary("LabJackUD.dll", {
                                                                        RequiredEntry("OpenLabJack", labjackud::OpenLabJack),
                                                                        RequiredEntry("AddRequest", labjackud::AddRequest),
                                                                        RequiredEntry("GoOne", labjackud::GoOne),
                                                                        RequiredEntry("GetResult", labjackud::GetResult),
                                                                        RequiredEntry("ePut", labjackud::ePut),
                                                                        RequiredEntry("eGet", labjackud::eGet),
                                                                    });
    return *lib;
}

bool LoadLabJackUDLibrary() { return LabJackUDLibrary().Load(); }

bool LabJackUDLibraryLoaded() { return LabJackUDLibrary().Loaded(); }

}  // namespace nemrix
