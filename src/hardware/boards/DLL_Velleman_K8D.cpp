/*
 * Binds the K8D library for the K8000 interface at run time. A shared loader fills the pointers
 * when asked to load, and they must not be called before that succeeds.
 */
#include "hardware/boards/DLL_Velleman_K8D.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace k8d {
void (*Start_K8000)() = nullptr;
void (*Stop_K8000)() = nullptr;
void (*SelectI2CprinterPort)(int32_t) = nullptr;
void (*SetI2CprinterPortAddress)(int32_t) = nullptr;
void (*ConfigAllIOasOutput)() = nullptr;
void (*IOoutput)(int32_t, int32_t) = nullptr;
int32_t (*ReadIOchip)(int32_t) = nullptr;
int32_t (*ReadADchannel)(int32_t) = nullptr;
// This name and the next differ by one letter and share a signature, so a mix-up of the two, in a
// call or in the table, compiles.
void (*OutputDACchannel)(int32_t, int32_t) = nullptr;
void (*OutputDAchannel)(int32_t, int32_t) = nullptr;
void (*ClearIOchannel)(int32_t) = nullptr;
void (*SetIOchannel)(int32_t) = nullptr;
}  // namespace k8d

// Ten entries are required, so a library lacking one of them does not load. Unlike the other
// Velleman loaders, this one is given no alternative library names.
platform::VendorLibrary& K8DLibrary() {
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "K8D.dll", {
                       RequiredEntry("Start_K8000", k8d::Start_K8000),
                       RequiredEntry("Stop_K8000", k8d::Stop_K8000),
                       RequiredEntry("SelectI2CprinterPort", k8d::SelectI2CprinterPort),
                       RequiredEntry("SetI2CprinterPortAddress", k8d::SetI2CprinterPortAddress),
                       RequiredEntry("ConfigAllIOasOutput", k8d::ConfigAllIOasOutput),
                       RequiredEntry("IOoutput", k8d::IOoutput),
                       RequiredEntry("ReadIOchip", k8d::ReadIOchip),
                       RequiredEntry("ReadADchannel", k8d::ReadADchannel),
                       RequiredEntry("OutputDACchannel", k8d::OutputDACchannel),
                       RequiredEntry("OutputDAchannel", k8d::OutputDAchannel),
                       OptionalEntry("ClearIOchannel", k8d::ClearIOchannel),
                       OptionalEntry("SetIOchannel", k8d::SetIOchannel),
                   });
    return *lib;
}

// Even after true, ClearIOchannel and SetIOchannel may be null, as their rows are optional; test
// them before any call.
bool LoadK8DLibrary() { return K8DLibrary().Load(); }

bool K8DLibraryLoaded() { return K8DLibrary().Loaded(); }

}  // namespace nemrix
