#include "hardware/modules/D2xxBinding.h"

#include <cstring>

#include "platform/VendorLibrary.h"

namespace nemrix {

namespace d2xx {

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
    if (api.ListDevices(&found, nullptr, FT_LIST_NUMBER_ONLY) != FT_OK) return false;
    count = found;
    return true;
}

bool DeviceString(const TD2xxEntries& api, DWORD index, DWORD by, std::string& text) {
    text.clear();
    if (api.ListDevices == nullptr) return false;
    // Room beyond the published size, and a zero at the end whatever the library writes.
    char buffer[kStringBuffer * 2] = {};
    if (api.ListDevices(reinterpret_cast<void*>(static_cast<uintptr_t>(index)), buffer, FT_LIST_BY_INDEX | by) != FT_OK) {
        return false;
    }
    buffer[sizeof buffer - 1] = 0;
    text.assign(buffer, strnlen(buffer, kStringBuffer));
    return true;
}

}  // namespace d2xx

platform::VendorLibrary& UIO88Library() {
    using platform::RequiredEntry;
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
                     });
    return *lib;
}

bool LoadUIO88Library() { return UIO88Library().Load(); }

platform::VendorLibrary& FTD2XXLibrary() {
    using platform::RequiredEntry;
    d2xx::TD2xxEntries& e = d2xx::Ftd2xx();
    static auto* lib = new platform::VendorLibrary(
        "FTD2XX.dll", {
                          RequiredEntry("FT_Open", e.Open),
                          RequiredEntry("FT_Close", e.Close),
                          RequiredEntry("FT_SetBaudRate", e.SetBaudRate),
                          RequiredEntry("FT_SetDataCharacteristics", e.SetDataCharacteristics),
                          RequiredEntry("FT_Write", e.Write),
                          RequiredEntry("FT_Read", e.Read),
                          RequiredEntry("FT_GetQueueStatus", e.GetQueueStatus),
                          RequiredEntry("FT_ListDevices", e.ListDevices),
                      });
    return *lib;
}

bool LoadELVUAD8Library() { return FTD2XXLibrary().Load(); }

}  // namespace nemrix
