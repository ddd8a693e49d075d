/*
 * Routes each port read or write to the port device or to a loaded port-access library. The Port
 * routines test g_direct first, then g_loaded, and otherwise answer the no-road value or drop the
 * write. Loading fills g_slots from one of two libraries, so the callers need not know which one
 * is behind it. Loading and opening are separate steps: LoadTVicPortLibrary fills the slots, then
 * OpenTVicPortLibrary calls the open entry. The access warning keeps its own flag, independent of
 * the roads.
 */
#include "hardware/framework/DRV_Port.h"

#include "core/stream/IniFile.h"
#include "platform/PortAccess.h"
#include "platform/VendorLibrary.h"

#include <QtGlobal>

namespace nemrix {

namespace {

bool g_direct = false;
bool g_warningShown = false;
PortWarningHook g_warningHook;

// Filled and cleared together with g_loaded; the Port routines call through these slots only while
// that flag is set.
TVicPortSlots g_slots;
bool g_loaded = false;

// Entries of "TVicPort.dll".
struct TVicPortApi {
    int (*OpenTVicPort)() = nullptr;
    int (*CloseTVicPort)() = nullptr;
    uint8_t (*ReadPort)(uint16_t) = nullptr;
    uint16_t (*ReadPortW)(uint16_t) = nullptr;
    uint32_t (*ReadPortL)(uint16_t) = nullptr;
    void (*WritePort)(uint16_t, uint8_t) = nullptr;
    void (*WritePortW)(uint16_t, uint16_t) = nullptr;
    void (*WritePortL)(uint16_t, uint32_t) = nullptr;
} g_tvic;

// Entries of "KlibDrv.dll" and the one handle its wrappers keep.
struct KlibApi {
    void* (*OpenTVicHW32)(void*, const char*, const char*) = nullptr;
    void (*CloseTVicHW32)(void*) = nullptr;
    uint8_t (*GetPortByte)(void*, uint16_t) = nullptr;
    void (*SetPortByte)(void*, uint16_t, uint8_t) = nullptr;
    uint16_t (*GetPortWord)(void*, uint16_t) = nullptr;
    void (*SetPortWord)(void*, uint16_t, uint16_t) = nullptr;
    uint32_t (*GetPortLong)(void*, uint16_t) = nullptr;
    void (*SetPortLong)(void*, uint16_t, uint32_t) = nullptr;
} g_klib;
// Null until KlibOpenTVicPort gets a handle, so a loaded library alone does not yet reach a port.
void* g_klibHandle = nullptr;

// Ties each entry name to a field of g_tvic, from which LoadTVicPortLibrary copies the slots after
// a successful load. The object is never deleted, so no destructor runs for it at program end.
platform::VendorLibrary& TVicPortLibrary() {
    static auto* lib = new platform::VendorLibrary(
        "TVicPort.dll", {platform::RequiredEntry("OpenTVicPort", g_tvic.OpenTVicPort),
                         platform::RequiredEntry("CloseTVicPort", g_tvic.CloseTVicPort),
                         platform::RequiredEntry("ReadPort", g_tvic.ReadPort),
                         platform::RequiredEntry("ReadPortW", g_tvic.ReadPortW),
                         platform::OptionalEntry("ReadPortL", g_tvic.ReadPortL),
                         platform::RequiredEntry("WritePort", g_tvic.WritePort),
                         platform::RequiredEntry("WritePortW", g_tvic.WritePortW),
                         platform::OptionalEntry("WritePortL", g_tvic.WritePortL)});
    return *lib;
}

platform::VendorLibrary& KlibDrvLibrary() {
    static auto* lib = new platform::VendorLibrary(
        "KlibDrv.dll", {platform::RequiredEntry("OpenTVicHW32", g_klib.OpenTVicHW32),
                        platform::RequiredEntry("CloseTVicHW32", g_klib.CloseTVicHW32),
                        platform::RequiredEntry("GetPortByte", g_klib.GetPortByte),
                        platform::RequiredEntry("SetPortByte", g_klib.SetPortByte),
                        platform::RequiredEntry("GetPortWord", g_klib.GetPortWord),
                        platform::RequiredEntry("SetPortWord", g_klib.SetPortWord),
                        platform::OptionalEntry("GetPortLong", g_klib.GetPortLong),
                        platform::OptionalEntry("SetPortLong", g_klib.SetPortLong)});
    return *lib;
}

// Wrappers that give "KlibDrv.dll" the first library's interface. Without a handle they do
// nothing, and reads answer as without any road.
int KlibOpenTVicPort() {
    // An existing handle is kept, so repeated opens do not replace it and lose the one that must
    // be closed.
    if (!g_klibHandle && g_klib.OpenTVicHW32) g_klibHandle = g_klib.OpenTVicHW32(nullptr, "KLibDrv", "KLibDevice0");
    return g_klibHandle != nullptr;
}

int KlibCloseTVicPort() {
    if (g_klibHandle && g_klib.CloseTVicHW32) g_klib.CloseTVicHW32(g_klibHandle);
    // Cleared in every case, which puts the wrappers back to their no-road answers until the next
    // open.
    g_klibHandle = nullptr;
    return 1;
}

uint8_t KlibReadByte(uint16_t port) {
    return g_klibHandle && g_klib.GetPortByte ? g_klib.GetPortByte(g_klibHandle, port) : platform::kNoRoadByte;
}
uint16_t KlibReadWord(uint16_t port) {
    return g_klibHandle && g_klib.GetPortWord ? g_klib.GetPortWord(g_klibHandle, port) : platform::kNoRoadWord;
}
uint32_t KlibReadLong(uint16_t port) {
    // GetPortLong is an optional entry, so this can give the no-road answer even with an open
    // handle.
    return g_klibHandle && g_klib.GetPortLong ? g_klib.GetPortLong(g_klibHandle, port) : platform::kNoRoadWord;
}
void KlibWriteByte(uint16_t port, uint8_t value) {
    if (g_klibHandle && g_klib.SetPortByte) g_klib.SetPortByte(g_klibHandle, port, value);
}
void KlibWriteWord(uint16_t port, uint16_t value) {
    if (g_klibHandle && g_klib.SetPortWord) g_klib.SetPortWord(g_klibHandle, port, value);
}
void KlibWriteLong(uint16_t port, uint32_t value) {
    if (g_klibHandle && g_klib.SetPortLong) g_klib.SetPortLong(g_klibHandle, port, value);
}

}  // namespace

void LoadPortIoSettings(TIniFile& ini) {
    // This sets only the platform's switch; g_direct stays as it is until SetDirectPortAccess is
    // called.
    platform::SetDirectPortIoEnabled(ini.ReadBool(kPortIoSection, kDirectPortIoKey, false));
}

void SetDirectPortAccess(bool on) { g_direct = on; }
bool DirectPortAccess() { return g_direct; }

uint8_t DirectInByte(uint16_t port) { return platform::GetPortIoDevice().InByte(port); }
uint16_t DirectInWord(uint16_t port) { return platform::GetPortIoDevice().InWord(port); }
void DirectOutByte(uint16_t port, uint8_t value) { platform::GetPortIoDevice().OutByte(port, value); }
void DirectOutWord(uint16_t port, uint16_t value) { platform::GetPortIoDevice().OutWord(port, value); }

uint8_t PortInByte(uint16_t port) {
    // The flag alone picks the road: a port that the device has not granted is not tried again
    // through a loaded library.
    if (g_direct) return DirectInByte(port);
    // The slot needs no null test here, because both load functions fill it from a required entry
    // or a wrapper before they set g_loaded.
    if (g_loaded) return g_slots.ReadByte(port);
    return platform::kNoRoadByte;
}

uint16_t PortInWord(uint16_t port) {
    if (g_direct) return DirectInWord(port);
    if (g_loaded) return g_slots.ReadWord(port);
    return platform::kNoRoadWord;
}

void PortOutByte(uint16_t port, uint8_t value) {
    if (g_direct) {
        DirectOutByte(port, value);
    } else if (g_loaded) {
        g_slots.WriteByte(port, value);
    }
}

void PortOutWord(uint16_t port, uint16_t value) {
    if (g_direct) {
        DirectOutWord(port, value);
    } else if (g_loaded) {
        g_slots.WriteWord(port, value);
    }
}

const TVicPortSlots& TVicPortEntries() { return g_slots; }
bool TVicPortLibraryLoaded() { return g_loaded; }

bool LoadTVicPortLibrary() {
    if (g_loaded) return true;
    // The second library is tried only when the first fails to load, and its result becomes the
    // answer.
    if (!TVicPortLibrary().Load()) return LoadKlibDrvLibrary();
    g_slots.Open = g_tvic.OpenTVicPort;
    g_slots.Close = g_tvic.CloseTVicPort;
    g_slots.ReadByte = g_tvic.ReadPort;
    g_slots.ReadWord = g_tvic.ReadPortW;
    // ReadLong and WriteLong come from optional entries and may be null, so users of
    // TVicPortEntries must test them before a call.
    g_slots.ReadLong = g_tvic.ReadPortL;
    g_slots.WriteByte = g_tvic.WritePort;
    g_slots.WriteWord = g_tvic.WritePortW;
    g_slots.WriteLong = g_tvic.WritePortL;
    g_loaded = true;
    return true;
}

bool LoadKlibDrvLibrary() {
    // A loaded first library satisfies this call too, so the slots never switch libraries until
    // FreeTVicPortLibrary has run.
    if (g_loaded) return true;
    if (!KlibDrvLibrary().Load()) return false;
    // Starts without a handle; the slots are usable from here, but reads answer the no-road values
    // until OpenTVicPortLibrary has obtained one.
    g_klibHandle = nullptr;
    g_slots.Open = KlibOpenTVicPort;
    g_slots.Close = KlibCloseTVicPort;
    g_slots.ReadByte = KlibReadByte;
    g_slots.ReadWord = KlibReadWord;
    // Unlike with the first library, the long slots are never null here, since the wrappers
    // themselves test for the optional entries.
    g_slots.ReadLong = KlibReadLong;
    g_slots.WriteByte = KlibWriteByte;
    g_slots.WriteWord = KlibWriteWord;
    g_slots.WriteLong = KlibWriteLong;
    g_loaded = true;
    return true;
}

// The close entry is not called here, so CloseTVicPortLibrary belongs before this call, while the
// slots and the handle still exist.
void FreeTVicPortLibrary() {
    TVicPortLibrary().Unload();
    KlibDrvLibrary().Unload();
    g_klibHandle = nullptr;
    // The slots would otherwise keep addresses inside an unloaded library.
    g_slots = TVicPortSlots{};
    g_loaded = false;
}

void OpenTVicPortLibrary() {
    if (g_loaded && g_slots.Open) g_slots.Open();
}

void CloseTVicPortLibrary() {
    if (g_loaded && g_slots.Close) g_slots.Close();
}

bool ShowPortAccessFailedOnce(const std::string& driverName) {
    if (g_warningShown) return false;
    // Set before the hook runs, so a call that arrives while the hook is still showing its box
    // returns false instead of opening a second one.
    g_warningShown = true;
    if (g_warningHook) {
        g_warningHook(driverName, kPortAccessFailedText);
    } else {
        qWarning("%s: %s", driverName.c_str(), kPortAccessFailedText);
    }
    return true;
}

void RearmPortAccessWarning() { g_warningShown = false; }
bool PortAccessWarningShown() { return g_warningShown; }

// An empty hook sends later warnings to the log again.
void SetPortWarningHook(PortWarningHook hook) { g_warningHook = std::move(hook); }

}  // namespace nemrix
