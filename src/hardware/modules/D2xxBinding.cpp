/*
 * Binds the D2XX interface twice, once per library file, and offers a few device queries on top.
 * Each library object is built on first use with a list pairing entry names with the pointers of
 * its own table, and Load is a separate call on that object. The queries take the table as an
 * argument, so they work with either library. They check the one pointer they use, ListDevices,
 * and report a missing entry as a failure.
 */
#include "hardware/modules/D2xxBinding.h"

#include <cstring>
#include <vector>

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace d2xx {

// The position in this list is the link to the pointer: name i is paired with Optional[i] in
// FTD2XXLibrary. A name added or removed has to go together with kOptionalEntryCount, since a
// shorter list would compile and leave null names at its end.
const char* const kOptionalFtd2xxEntries[kOptionalEntryCount] = {
    "FT_SetDivisor",          "FT_SetDtr",
    "FT_ClrDtr",              "FT_SetRts",
    "FT_ClrRts",              "FT_GetModemStatus",
    "FT_SetBreakOn",          "FT_SetBreakOff",
    "FT_GetStatus",           "FT_SetEventNotification",
    "FT_GetDeviceInfo",       "FT_SetResetPipeRetryCount",
    "FT_StopInTask",          "FT_RestartInTask",
    "FT_ResetPort",           "FT_CyclePort",
    "FT_CreateDeviceInfoList", "FT_GetDeviceInfoList",
    "FT_GetDeviceInfoDetail", "FT_GetDriverVersion",
    "FT_GetLibraryVersion",   "FT_EE_Read",
    "FT_EE_Program",          "FT_ReadEE",
    "FT_WriteEE",             "FT_EraseEE",
    "FT_EE_UARead",           "FT_EE_UAWrite",
    "FT_EE_UASize",           "FT_GetLatencyTimer",
    "FT_SetLatencyTimer",     "FT_GetBitMode",
    "FT_SetUSBParameters",
};

// The table is a local static, so it exists before the library object that refers to it, whatever
// the order of static initialisation elsewhere. Ftd2xx has a separate one, so loading one file
// does not overwrite the pointers of the other.
TD2xxEntries& Uio88() {
    static TD2xxEntries entries;
    return entries;
}

TD2xxEntries& Ftd2xx() {
    static TD2xxEntries entries;
    return entries;
}

bool CountDevices(const TD2xxEntries& api, DWORD& count) {
    count = 0;
    if (api.ListDevices == nullptr) return false;
    DWORD found = 0;
    // In this form the first argument receives the count and the second is unused. The result goes
    // to a local first, so the caller sees 0 after a failure even if the library wrote something.
    if (api.ListDevices(&found, nullptr, FT_LIST_NUMBER_ONLY) != FT_OK) return false;
    count = found;
    return true;
}

bool DeviceString(const TD2xxEntries& api, DWORD index, DWORD by, std::string& text) {
    text.clear();
    if (api.ListDevices == nullptr) return false;
    // Room beyond the published size, and a zero at the end whatever the library writes.
    char buffer[kStringBuffer * 2] = {};
    // Here the first argument carries the index itself, widened to pointer size, and not an
    // address. A description is asked for with flags 40000002, the index flag combined with
    // FT_OPEN_BY_DESCRIPTION.
    if (api.ListDevices(reinterpret_cast<void*>(static_cast<uintptr_t>(index)), buffer, FT_LIST_BY_INDEX | by) != FT_OK) {
        return false;
    }
    buffer[sizeof buffer - 1] = 0;
    // The buffer holds 128 bytes, but at most 64 reach the text, even when no zero is found among
    // them.
    text.assign(buffer, strnlen(buffer, kStringBuffer));
    return true;
}

std::vector<DWORD> DevicesDescribed(const TD2xxEntries& api, const std::string& description) {
    std::vector<DWORD> found;
    DWORD count = 0;
    if (!CountDevices(api, count)) return found;
    for (DWORD index = 0; index < count; ++index) {
        std::string text;
        // A device whose description cannot be read is skipped and the search goes on, so one
        // failing device does not hide the others. The comparison is exact, including case.
        if (DeviceString(api, index, FT_OPEN_BY_DESCRIPTION, text) && text == description) found.push_back(index);
    }
    return found;
}

}  // namespace d2xx

platform::VendorLibrary& UIO88Library() {
    using platform::RequiredEntry;
    // The entries below refer to this table, which as a static lasts as long as the library
    // object.
    d2xx::TD2xxEntries& e = d2xx::Uio88();
    // Never freed: the library stays until the process ends.
    static auto* lib = new platform::VendorLibrary(
        "UIO88.DLL", {
                         RequiredEntry("FT_OpenEx", e.OpenEx),
                         RequiredEntry("FT_Close", e.Close),
                         RequiredEntry("FT_SetBaudRate", e.SetBaudRate),
                         RequiredEntry("FT_SetDataCharacteristics", e.SetDataCharacteristics),
                         RequiredEntry("FT_SetFlowControl", e.SetFlowControl),
                         RequiredEntry("FT_SetTimeouts", e.SetTimeouts),
                         RequiredEntry("FT_Write", e.Write),
                         RequiredEntry("FT_Read", e.Read),
                         RequiredEntry("FT_Purge", e.Purge),
                         RequiredEntry("FT_ListDevices", e.ListDevices),
                         RequiredEntry("FT_SetChars", e.SetChars),
                     },
        {"libftd2xx.so"});
    return *lib;
}

bool LoadUIO88Library() { return UIO88Library().Load(); }

platform::VendorLibrary& FTD2XXLibrary() {
    using platform::RequiredEntry;
    d2xx::TD2xxEntries& e = d2xx::Ftd2xx();
    // The lambda runs only on the first call, because it initialises a static. It is needed since
    // the list is completed by a loop and cannot be written as one initialiser.
    static auto* lib = [&e] {
        std::vector<platform::VendorEntry> entries = {
            RequiredEntry("FT_ListDevices", e.ListDevices),
            RequiredEntry("FT_Open", e.Open),
            RequiredEntry("FT_OpenEx", e.OpenEx),
            RequiredEntry("FT_Close", e.Close),
            RequiredEntry("FT_Read", e.Read),
            RequiredEntry("FT_Write", e.Write),
            RequiredEntry("FT_ResetDevice", e.ResetDevice),
            RequiredEntry("FT_SetBaudRate", e.SetBaudRate),
            RequiredEntry("FT_SetDataCharacteristics", e.SetDataCharacteristics),
            RequiredEntry("FT_SetFlowControl", e.SetFlowControl),
            RequiredEntry("FT_Purge", e.Purge),
            RequiredEntry("FT_SetTimeouts", e.SetTimeouts),
            RequiredEntry("FT_GetQueueStatus", e.GetQueueStatus),
            platform::OptionalEntry("FT_SetBitMode", e.SetBitMode),
            platform::OptionalEntry("FT_SetChars", e.SetChars),
        };
        // Appends the 33 names as optional entries, so a library that lacks some of them can still
        // be loaded.
        for (int i = 0; i < d2xx::kOptionalEntryCount; ++i) {
            entries.push_back(platform::OptionalEntry(d2xx::kOptionalFtd2xxEntries[i], e.Optional[i]));
        }
        return new platform::VendorLibrary("FTD2XX.dll", std::move(entries), {"libftd2xx.so"});
    }();
    return *lib;
}

bool LoadELVUAD8Library() { return FTD2XXLibrary().Load(); }

}  // namespace nemrix
