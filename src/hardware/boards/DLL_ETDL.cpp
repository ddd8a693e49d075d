#include "hardware/boards/DLL_ETDL.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace etdl {
uint32_t (*Status)() = nullptr;
uint32_t (*Connect)(uint32_t) = nullptr;
uint32_t (*Disconnect)() = nullptr;
uint32_t (*ReadDigital)(uint32_t, int32_t, uint8_t, uint32_t*) = nullptr;
uint32_t (*WriteDigital)(uint32_t, int32_t, uint8_t, uint8_t) = nullptr;
uint32_t (*ReadAnalog)(uint32_t, int32_t, uint8_t, uint8_t, uint8_t, uint8_t*) = nullptr;
}  // namespace etdl

platform::VendorLibrary& ETDLLibrary() {
    using platform::RequiredEntry;
    // Never freed: unloading releases the library, the loader stays.
    static auto* lib = new platform::VendorLibrary("ETDL.dll", {
                                                                   RequiredEntry("ETDL_Status", etdl::Status),
                                                                   RequiredEntry("ETDL_Connect", etdl::Connect),
                                                                   RequiredEntry("ETDL_Disconnect", etdl::Disconnect),
                                                                   RequiredEntry("ReadDigital", etdl::ReadDigital),
                                                                   RequiredEntry("WriteDigital", etdl::WriteDigital),
                                                                   RequiredEntry("ReadAnalog", etdl::ReadAnalog),
                                                               });
    return *lib;
}

bool LoadETDLLibrary() { return ETDLLibrary().Load(); }

bool ETDLLibraryLoaded() { return ETDLLibrary().Loaded(); }

void FreeETDLLibrary() { ETDLLibrary().Unload(); }

}  // namespace nemrix
