/*
 * Lists the attached FTDI devices through the shared D2XX binding and leaves the results in
 * globals. The library must be loaded first, since both queries read their procedure pointer from
 * that binding and answer an error status while it is null. A failed count is also reported in a
 * message box, while a failed description is left to the caller's handling of the status.
 */
#include "hardware/modules/DLL_FTDI_D2XX.h"

#include <cstring>

#include "hardware/framework/Io_ports.h"
#include "hardware/modules/D2xxBinding.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

uint32_t FtdiDeviceCount = 0;
std::string FtdiDescription;
bool FtdiShowErrors = true;

bool LoadFTD2XXLibrary() { return LoadELVUAD8Library(); }

void FreeFTD2XXLibrary() { FTD2XXLibrary().Unload(); }

std::string FtdiStatusText(uint32_t status) {
    static const char* const kTexts[] = {
        " - Invalid handle...",         " - Device not found...",      " - Device not opened...",
        " - General IO error...",       " - Insufficient resources...", " - Invalid parameter...",
        " - Invalid baud rate...",      " Device not opened for erase...", " Device not opened for write...",
        " - Failed to write...",        " - EEPROM read failed...",    " - EEPROM write failed...",
        " - EEPROM erase failed...",    " - EEPROM not present...",    " - EEPROM not programmed...",
        " - Invalid arguments...",      " - Other error ...",
    };
    // Status 0 means success and has no text, so the table starts at status 1: status 2 reads
    // kTexts[1], " - Device not found...", and 18 gives an empty string.
    if (status < 1 || status > std::size(kTexts)) return {};
    return kTexts[status - 1];
}

void FtdiReportStatus(const std::string& operation, uint32_t status) {
    if (!FtdiShowErrors || status == d2xx::FT_OK) return;
    ShowDriverMessage("FTDI", operation + FtdiStatusText(status));
}

uint32_t FtdiGetDeviceCount() {
    const d2xx::TD2xxEntries& api = d2xx::Ftd2xx();
    // Only called with the library loaded; without it there is nothing to ask.
    if (api.ListDevices == nullptr) return d2xx::FT_INVALID_HANDLE;
    d2xx::DWORD count = 0;
    // With FT_LIST_NUMBER_ONLY the first argument is where the count is written and the second is
    // unused.
    const d2xx::FT_STATUS status = api.ListDevices(&count, nullptr, d2xx::FT_LIST_NUMBER_ONLY);
    // A refused count lists no device.
    FtdiDeviceCount = status == d2xx::FT_OK ? count : 0;
    FtdiReportStatus("GetFTDeviceCount", status);
    return status;
}

uint32_t FtdiGetDescription(uint32_t index) {
    const d2xx::TD2xxEntries& api = d2xx::Ftd2xx();
    if (api.ListDevices == nullptr) return d2xx::FT_INVALID_HANDLE;
    // Room beyond the published size, and a zero at the end whatever the library writes.
    char buffer[d2xx::kStringBuffer * 2] = {};
    // With FT_LIST_BY_INDEX the first argument is the index itself, carried in the pointer's value
    // and not as an address.
    const d2xx::FT_STATUS status = api.ListDevices(reinterpret_cast<void*>(static_cast<uintptr_t>(index)), buffer,
                                                   d2xx::FT_LIST_BY_INDEX | d2xx::FT_OPEN_BY_DESCRIPTION);
    // strnlen stops at the first zero or at kStringBuffer, so an unterminated answer cannot be
    // read past that size.
    if (status == d2xx::FT_OK) FtdiDescription.assign(buffer, strnlen(buffer, d2xx::kStringBuffer));
    return status;
}

}  // namespace nemrix
