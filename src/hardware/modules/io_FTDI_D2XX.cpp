/*
 * Finds, opens and closes an FTDI device for the drivers derived from it. FindDeviceIndex turns
 * the stored device number into a D2XX index, and SimStart turns that into a location and the
 * location into Handle. The enumeration calls leave their results in the shared FtdiDeviceCount
 * and FtdiDescription, so a description must be read before MatchesFilter is asked. Derived
 * drivers must check Handle before use, since it can be null after a start.
 */
#include "hardware/modules/io_FTDI_D2XX.h"

#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "hardware/modules/D2xxBinding.h"
#include "hardware/modules/DLL_FTDI_D2XX.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

using namespace d2xx;

TFTDIDevice::TFTDIDevice() {
    Name = "FTDI";
    BaseAddress = 0;
}

std::string TFTDIDevice::Praefix() const { return "LPT"; }
std::string TFTDIDevice::BiboName() const { return Name; }
std::string TFTDIDevice::Beschriftung() const { return BiboName(); }

bool TFTDIDevice::LoadDriver() {
    if (LoadFTD2XXLibrary() && FTD2XXLibrary().Serves(NeededEntries)) return true;
    ShowDriverRequiredMessage(Name);
    return false;
}

bool TFTDIDevice::MatchesFilter() const { return DescriptionFilter.empty() || DescriptionFilter == FtdiDescription; }

int TFTDIDevice::FindDeviceIndex() {
    if (!LoadDriver()) return -1;
    if (FtdiGetDeviceCount() != FT_OK) return -1;
    int matches = 0;
    for (uint32_t index = 0; index < FtdiDeviceCount; ++index) {
        if (FtdiGetDescription(index) != FT_OK || !MatchesFilter()) continue;
        // Counting starts at 1, so device number 0 finds nothing. With descriptions X, F, F and
        // filter F, number 2 gives index 2.
        if (++matches == DeviceNumber()) return static_cast<int>(index);
    }
    return -1;
}

void TFTDIDevice::getKonfigData() {
    TIOInterface::getKonfigData();
    if (PropertyDialog) PropertyDialog->Caption = FromCp1252(DescriptionFilter);
    ShowPortsInPinEditor();
    DeviceList = {Translate("Kein")};
    if (LoadDriver() && FtdiGetDeviceCount() == FT_OK) {
        for (uint32_t index = 0; index < FtdiDeviceCount; ++index) {
            if (FtdiGetDescription(index) == FT_OK && MatchesFilter()) {
                // The text shows the position among all FTDI devices, the row the position among
                // the matches: a single match at index 2 is row 1 but reads #3.
                DeviceList.push_back(FtdiDescription + " #" + std::to_string(index + 1));
            }
        }
    }
    ConfigPage().AddDeviceRow(Translate("Ger\xE4t"), SelectedBoard, DeviceList, kRowWidth,
                              DescriptionFilter.empty() ? "FTDI" : DescriptionFilter);
}

void TFTDIDevice::ApplyConfig() {
    // A selection outside 0 to 65535 becomes 0, no device.
    BaseAddress = static_cast<uint16_t>(SelectedBoard >= 0 && SelectedBoard <= 0xFFFF ? SelectedBoard : 0);
    TIOInterface::ApplyConfig();
}

void TFTDIDevice::SimStart() {
    Handle = nullptr;
    const int index = FindDeviceIndex();
    if (index < 0) return;
    const TD2xxEntries& api = Ftd2xx();
    DWORD location = 0;
    // D2XX takes the index itself in the pointer argument and writes the location through the
    // second one.
    api.ListDevices(reinterpret_cast<void*>(static_cast<uintptr_t>(index)), &location,
                    FT_LIST_BY_INDEX | FT_OPEN_BY_LOCATION);
    FT_HANDLE handle = nullptr;
    api.OpenEx(reinterpret_cast<void*>(static_cast<uintptr_t>(location)), FT_OPEN_BY_LOCATION, &handle);
    Handle = handle;
    TIOInterface::SimStart();
}

void TFTDIDevice::SimStop() {
    // The base stop runs while the handle is still open; clearing the handle at the end keeps a
    // second stop from closing it again.
    TIOInterface::SimStop();
    if (Handle != nullptr && FTD2XXLibrary().Loaded()) {
        Ftd2xx().ResetDevice(Handle);
        Ftd2xx().Close(Handle);
    }
    Handle = nullptr;
}

std::vector<std::string> TFTDIDevice::PackageLibraries() const {
    return {FTD2XXLibrary().WindowsName()};
}

}  // namespace nemrix
