/*
 * Takes a USB bridge from configuration to run stop. The chosen board becomes the device index,
 * and a run start checks the library, opens the device and starts the base between two hooks. The
 * library-backed class supplies the check, the open and the close.
 */
#include "hardware/modules/CH341Common.h"

#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "hardware/modules/DLL_CH341.h"
#include "platform/VendorLibrary.h"

namespace nemrix {

void TCH341Device::FinishPorts() {
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

void TCH341Device::getKonfigData() {
    TIOInterface::getKonfigData();
    CheckLibrary();
    ShowPortsInPinEditor();
    ConfigPage().AddSpinRow(Translate("Ger\xE4t"), SelectedBoard, 0, maxDevice_, 60);
}

void TCH341Device::ApplyConfig() {
    BaseAddress = static_cast<uint16_t>(SelectedBoard);
    TIOInterface::ApplyConfig();
    BuildPinTable();
    UpdatePorts();
}

int TCH341Device::RunConfigDialog() {
    CheckLibrary();
    return TIOInterface::RunConfigDialog();
}

void TCH341Device::SimStart() {
    if (!CheckLibrary()) return;
    UpdatePorts();
    OpenDevice();
    open_ = true;
    BeforeStart();
    TIOInterface::SimStart();
    AfterStart();
}

void TCH341Device::SimStop() {
    TIOInterface::SimStop();
    // A start refused by the library check leaves open_ false, so the base is stopped but no close
    // is sent.
    if (!open_) return;
    open_ = false;
    CloseDevice();
}

bool TCH341LibraryDevice::CheckLibrary() {
    if (!CH341Library().LoadOrReport(ReportCaption())) return false;
    // Asked only once the library is loaded, since the entries are resolved from it.
    if (EntriesPresent()) return true;
    ShowDriverRequiredMessage(ReportCaption());
    return false;
}

void TCH341LibraryDevice::OpenDevice() { ch341::CH341OpenDevice(DeviceIndex()); }

void TCH341LibraryDevice::CloseDevice() {
    if (CH341Library().Loaded()) ch341::CH341CloseDevice(DeviceIndex());
}

std::vector<std::string> TCH341LibraryDevice::PackageLibraries() const {
    return {CH341Library().WindowsName()};
}

}  // namespace nemrix
