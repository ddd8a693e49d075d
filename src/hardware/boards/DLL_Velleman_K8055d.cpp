#include "hardware/boards/DLL_Velleman_K8055d.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace k8055d {
int32_t (*OpenDevice)(int32_t) = nullptr;
void (*CloseDevice)() = nullptr;
void (*ReadAllAnalog)(int32_t*, int32_t*) = nullptr;
int32_t (*ReadAllDigital)() = nullptr;
void (*OutputAllAnalog)(int32_t, int32_t) = nullptr;
void (*WriteAllDigital)(int32_t) = nullptr;
int32_t (*ReadCounter)(int32_t) = nullptr;
void (*ResetCounter)(int32_t) = nullptr;
void (*SetCounterDebounceTime)(int32_t, int32_t) = nullptr;
}  // namespace k8055d

platform::VendorLibrary& K8055Library() {
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "K8055D.dll", {
                          RequiredEntry("OpenDevice", k8055d::OpenDevice),
                          RequiredEntry("CloseDevice", k8055d::CloseDevice),
                          RequiredEntry("ReadAllAnalog", k8055d::ReadAllAnalog),
                          RequiredEntry("ReadAllDigital", k8055d::ReadAllDigital),
                          RequiredEntry("OutputAllAnalog", k8055d::OutputAllAnalog),
                          RequiredEntry("WriteAllDigital", k8055d::WriteAllDigital),
                          RequiredEntry("ReadCounter", k8055d::ReadCounter),
                          RequiredEntry("ResetCounter", k8055d::ResetCounter),
                          OptionalEntry("SetCounterDebounceTime", k8055d::SetCounterDebounceTime),
                      });
    return *lib;
}

bool LoadK8055Library() { return K8055Library().Load(); }

bool K8055LibraryLoaded() { return K8055Library().Loaded(); }

}  // namespace nemrix
