/*
 * Binds the ROBO Interface library to function pointers that the driver calls directly. The
 * pointers are defined null, and a single loader holds a setter for each of them, so nothing may
 * be called through them before LoadFtLibLibrary has returned true. Even then the entries listed
 * as optional can still be null.
 */
#include "hardware/boards/DLL_FtLib.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace ftlib {
void (*InitFtLib)() = nullptr;
void (*CloseFtLib)() = nullptr;
void (*InitFtUsbDeviceList)() = nullptr;
int32_t (*GetAnzFtUsbDevice)() = nullptr;
Handle (*GetFtUsbDeviceHandle)(int32_t) = nullptr;
int32_t (*OpenFtUsbDevice)(Handle) = nullptr;
void (*CloseFtDevice)(Handle) = nullptr;
void (*StartFtTransferArea)(Handle, void*) = nullptr;
void (*StopFtTransferArea)(Handle) = nullptr;
uint8_t* (*GetFtTransferAreaAddress)(Handle) = nullptr;
// The handle and the seven settings make eight arguments. 64-bit Linux on x86 passes six in
// registers, so the last two settings go on the stack and their width has to match the library's.
void (*SetFtDistanceSensorMode)(Handle, DWord, DWord, DWord, DWord, DWord, DWord, DWord) = nullptr;
const char* (*GetFtShortNameStrg)(Handle) = nullptr;
const char* (*GetFtLongNameStrg)(Handle) = nullptr;
}  // namespace ftlib

namespace {

// A required entry found under its name or, when the library lacks that, under its other name.
template <typename Fn>
platform::VendorEntry EitherEntry(const char* name, const char* otherName, Fn*& slot) {
    // The false marks the entry as not optional. Fn comes from the slot: for GetAnzFtUsbDevice it
    // is int32_t(), so the address is cast to int32_t (*)(). The setter keeps a reference to the
    // slot and runs later, at loading, so the slot must be a variable that lives as long as the
    // loader, as the ones above do.
    return {name, false, [&slot](void* address) { slot = reinterpret_cast<Fn*>(address); }, otherName};
}

}  // namespace

platform::VendorLibrary& FtLibLibrary() {
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    using namespace ftlib;
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "FTLib.dll", {
                         RequiredEntry("InitFtLib", InitFtLib),
                         OptionalEntry("CloseFtLib", CloseFtLib),
                         RequiredEntry("InitFtUsbDeviceList", InitFtUsbDeviceList),
                         EitherEntry("GetAnzFtUsbDevice", "GetNumFtUsbDevice", GetAnzFtUsbDevice),
                         RequiredEntry("GetFtUsbDeviceHandle", GetFtUsbDeviceHandle),
                         RequiredEntry("OpenFtUsbDevice", OpenFtUsbDevice),
                         RequiredEntry("CloseFtDevice", CloseFtDevice),
                         RequiredEntry("StartFtTransferArea", StartFtTransferArea),
                         RequiredEntry("StopFtTransferArea", StopFtTransferArea),
                         RequiredEntry("GetFtTransferAreaAddress", GetFtTransferAreaAddress),
                         EitherEntry("SetDistanceSensorMode", "SetFtDistanceSensorMode", SetFtDistanceSensorMode),
                         OptionalEntry("GetFtShortNameStrg", GetFtShortNameStrg),
                         RequiredEntry("GetFtLongNameStrg", GetFtLongNameStrg),
                     },
        {"libroboint.so.0", "libroboint.so"});
    return *lib;
}

bool LoadFtLibLibrary() { return FtLibLibrary().Load(); }

bool FtLibLibraryLoaded() { return FtLibLibrary().Loaded(); }

}  // namespace nemrix
