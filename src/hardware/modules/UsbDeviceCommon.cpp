/*
 * Keeps a device number in the base address and carries it between the property page, the settings
 * section and the ports. Both ways of changing it here finish with UpdatePorts.
 */
#include "hardware/modules/UsbDeviceCommon.h"

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

void TUsbNumberedDriver::getKonfigData() {
    TIOInterface::getKonfigData();
    // Filled once per driver, with list index and device number in step: entry 0 is the none
    // choice, entry 3 is device 3.
    if (DeviceList.empty()) {
        DeviceList.push_back(Translate("Kein"));
        for (int n = 1; n <= kDeviceCount; ++n) DeviceList.push_back(DeviceEntryText(deviceLabel_, n));
    }
    ShowPortsInPinEditor();
    ConfigPage().AddDeviceRow(Translate("Ger\xE4t"), SelectedBoard, DeviceList, kRowWidth, deviceLabel_);
}

void TUsbNumberedDriver::ApplyConfig() {
    TIOInterface::ApplyConfig();
    if (SelectedBoard >= 0 && SelectedBoard <= kDeviceCount) BaseAddress = static_cast<uint16_t>(SelectedBoard);
    UpdatePorts();
}

void TUsbNumberedDriver::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TUsbNumberedDriver::ReadSettings(TIniFile& ini, const std::string& section) {
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

}  // namespace nemrix
