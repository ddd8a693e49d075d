/*
 * Binds the K8061 board's library at run time, with a loader that can also release it again. Each
 * run loads, opens, works through the pointers, closes and then frees, so no pointer may be kept
 * beyond the run.
 */
#include "hardware/boards/DLL_Velleman_K8061.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace k8061 {
long (*OpenDevice)() = nullptr;
void (*CloseDevices)() = nullptr;
void (*ReadAllAnalog)(long, long*) = nullptr;
long (*ReadAllDigital)(long) = nullptr;
void (*OutputAllAnalog)(long, long*) = nullptr;
void (*OutputAllDigital)(long, long) = nullptr;
void (*OutputPWM)(long, long) = nullptr;
}  // namespace k8061

platform::VendorLibrary& K8061Library() {
    using platform::RequiredEntry;
    // Never freed: no unload runs during static destruction.
    static auto* lib = new platform::VendorLibrary(
        "K8061.dll", {
                         RequiredEntry("OpenDevice", k8061::OpenDevice),
                         RequiredEntry("CloseDevices", k8061::CloseDevices),
                         RequiredEntry("ReadAllAnalog", k8061::ReadAllAnalog),
                         RequiredEntry("ReadAllDigital", k8061::ReadAllDigital),
                         RequiredEntry("OutputAllAnalog", k8061::OutputAllAnalog),
                         RequiredEntry("OutputAllDigital", k8061::OutputAllDigital),
                         RequiredEntry("OutputPWM", k8061::OutputPWM),
                     },
        {"libk8061.so"});
    return *lib;
}

bool LoadK8061Library() { return K8061Library().Load(); }

// Does not call CloseDevices itself: close the boards first, while that pointer is still set. The
// loader object survives, so a later LoadK8061Library fills the pointers again.
void FreeK8061Library() { K8061Library().Unload(); }

bool K8061LibraryLoaded() { return K8061Library().Loaded(); }

}  // namespace nemrix
