/*
 * Binds the six entries of the Ethernet modules' library to function pointers that the drivers
 * call directly. The pointers start out null, and the one loader built here gets a reference to
 * each, so that a load can fill them in. Because the entries are optional, a successful load does
 * not prove that a given pointer is set; a caller must check the ones it needs.
 */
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
    using platform::OptionalEntry;
    // Never freed: unloading releases the library, the loader stays.
    static auto* lib = new platform::VendorLibrary("ETDL.dll", {
                                                                   OptionalEntry("ETDL_Status", etdl::Status),
                                                                   OptionalEntry("ETDL_Connect", etdl::Connect),
                                                                   OptionalEntry("ETDL_Disconnect", etdl::Disconnect),
                                                                   OptionalEntry("ReadDigital", etdl::ReadDigital),
                                                                   OptionalEntry("WriteDigital", etdl::WriteDigital),
                                                                   OptionalEntry("ReadAnalog", etdl::ReadAnalog),
                                                               });
    return *lib;
}

bool LoadETDLLibrary() { return ETDLLibrary().Load(); }

bool ETDLLibraryLoaded() { return ETDLLibrary().Loaded(); }

// Function addresses copied from the pointers before this call must not be used after it, because
// their code goes with the library.
void FreeETDLLibrary() { ETDLLibrary().Unload(); }

}  // namespace nemrix
