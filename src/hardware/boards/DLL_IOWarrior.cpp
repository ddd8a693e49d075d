/*
 * Binds the IO-Warrior library and ties one open call to each load. LoadIowKitLibrary loads, opens
 * and keeps the handle, and FreeIowKitLibrary undoes this in reverse order. Loading through
 * IowKitLibrary directly skips the opening and leaves the kept handle null, so the drivers' way in
 * is LoadIowKitLibrary.
 */
#include "hardware/boards/DLL_IOWarrior.h"

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace iowkit {
Handle (*IowKitOpenDevice)() = nullptr;
void (*IowKitCloseDevice)(Handle) = nullptr;
unsigned long (*IowKitGetNumDevs)() = nullptr;
Handle (*IowKitGetDeviceHandle)(unsigned long) = nullptr;
unsigned long (*IowKitGetProductId)(Handle) = nullptr;
int (*IowKitSetTimeout)(Handle, unsigned long) = nullptr;
unsigned long (*IowKitWrite)(Handle, unsigned long, char*, unsigned long) = nullptr;
unsigned long (*IowKitReadNonBlocking)(Handle, unsigned long, char*, unsigned long) = nullptr;

// Looked up, never called.
void* IowKitRead = nullptr;
void* IowKitReadImmediate = nullptr;
void* IowKitSetLegacyOpenMode = nullptr;
void* IowKitGetRevision = nullptr;
void* IowKitGetThreadHandle = nullptr;
void* IowKitGetSerialNumber = nullptr;
void* IowKitSetWriteTimeout = nullptr;
void* IowKitCancelIo = nullptr;
void* IowKitVersion = nullptr;
}  // namespace iowkit

namespace {

iowkit::Handle g_firstHandle = nullptr;

}  // namespace

platform::VendorLibrary& IowKitLibrary() {
    using platform::OptionalEntry;
    using platform::RequiredEntry;
    using namespace iowkit;
    // The entries marked true may be missing. Nothing calls them, so their setters store the bare
    // address in a void pointer and no signature has to be declared. A library that lacks one of
    // the entries above them does not load.
    static auto* lib = new platform::VendorLibrary(
        "iowkit.dll",
        {
            RequiredEntry("IowKitOpenDevice", IowKitOpenDevice),
            RequiredEntry("IowKitCloseDevice", IowKitCloseDevice),
            RequiredEntry("IowKitGetNumDevs", IowKitGetNumDevs),
            RequiredEntry("IowKitGetDeviceHandle", IowKitGetDeviceHandle),
            RequiredEntry("IowKitGetProductId", IowKitGetProductId),
            RequiredEntry("IowKitSetTimeout", IowKitSetTimeout),
            RequiredEntry("IowKitWrite", IowKitWrite),
            RequiredEntry("IowKitReadNonBlocking", IowKitReadNonBlocking),
            platform::VendorEntry{"IowKitRead", true, [](void* a) { IowKitRead = a; }, {}},
            platform::VendorEntry{"IowKitReadImmediate", true, [](void* a) { IowKitReadImmediate = a; }, {}},
            platform::VendorEntry{"IowKitSetLegacyOpenMode", true, [](void* a) { IowKitSetLegacyOpenMode = a; }, {}},
            platform::VendorEntry{"IowKitGetRevision", true, [](void* a) { IowKitGetRevision = a; }, {}},
            platform::VendorEntry{"IowKitGetThreadHandle", true, [](void* a) { IowKitGetThreadHandle = a; }, {}},
            platform::VendorEntry{"IowKitGetSerialNumber", true, [](void* a) { IowKitGetSerialNumber = a; }, {}},
            platform::VendorEntry{"IowKitSetWriteTimeout", true, [](void* a) { IowKitSetWriteTimeout = a; }, {}},
            platform::VendorEntry{"IowKitCancelIo", true, [](void* a) { IowKitCancelIo = a; }, {}},
            platform::VendorEntry{"IowKitVersion", true, [](void* a) { IowKitVersion = a; }, {}},
        },
        {"libiowkit.so.1", "libiowkit.so"});
    return *lib;
}

bool LoadIowKitLibrary() {
    // Keeps the opening to one per load. Without this return a second call would open again and
    // overwrite the handle that FreeIowKitLibrary has to close.
    if (IowKitLibrary().Loaded()) return true;
    if (!IowKitLibrary().Load()) return false;
    // The handle is not looked at, so a result of true means that the library is loaded, not that
    // a device was found.
    g_firstHandle = iowkit::IowKitOpenDevice();
    return true;
}

bool IowKitLibraryLoaded() { return IowKitLibrary().Loaded(); }

iowkit::Handle IowKitFirstHandle() { return g_firstHandle; }

void FreeIowKitLibrary() {
    // While the library is not loaded the close pointer is null, so calling through it would
    // crash.
    if (!IowKitLibrary().Loaded()) return;
    // Closing has to come before Unload, since the function called here is part of the library.
    iowkit::IowKitCloseDevice(g_firstHandle);
    // Keeps IowKitFirstHandle from giving out a closed handle.
    g_firstHandle = nullptr;
    IowKitLibrary().Unload();
}

}  // namespace nemrix
