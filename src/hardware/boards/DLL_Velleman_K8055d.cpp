/*
 * Binds the K8055 board's library at run time and offers a small helper that reads both analog
 * inputs in one call. The loader fills the pointers, and a successful load guarantees the required
 * ones. Calls through them are therefore valid only after loading.
 */
#include "hardware/boards/DLL_Velleman_K8055d.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace k8055d {
int (*OpenDevice)(long) = nullptr;
int (*CloseDevice)() = nullptr;
int (*ReadAllAnalog)(long*, long*) = nullptr;
long (*ReadAllDigital)() = nullptr;
int (*OutputAllAnalog)(long, long) = nullptr;
int (*WriteAllDigital)(long) = nullptr;
long (*ReadCounter)(long) = nullptr;
int (*ResetCounter)(long) = nullptr;
int (*SetCounterDebounceTime)(long, long) = nullptr;

// Hands the entry the addresses of two elements and returns them by value, first input at index 0.
// An element the entry does not write stays 0, and the status it returns is not passed on.
std::array<long, 2> ReadBothAnalog() {
    std::array<long, 2> data{0, 0};
    ReadAllAnalog(&data[0], &data[1]);
    return data;
}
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
                      },
        {"libk8055.so"});
    return *lib;
}

// After true, every pointer but SetCounterDebounceTime can be called without a null test.
bool LoadK8055Library() { return K8055Library().Load(); }

bool K8055LibraryLoaded() { return K8055Library().Loaded(); }

}  // namespace nemrix
