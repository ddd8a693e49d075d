/*
 * Presents the control and status lines of a serial port as pins. SimStart opens the device for
 * the number in BaseAddress, and HandDevice lends it to both sub-ports, whose MachEsJetzt then
 * sets or reads the lines. The driver alone owns the device, so SimStop takes the pointers back
 * before it shuts the device down. The number comes from the dialog, the settings or a record, and
 * each of these ways brings it into 0 to 99 before UpdatePorts runs.
 */
#include "hardware/framework/IO_Com_D.h"

#include "core/run/RunServices.h"
#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/IO_srial.h"
#include "platform/SerialDevice.h"

namespace nemrix {

namespace {

constexpr int kHighestCom = 99;

// Pins a damaged record left out count as low.
bool High(const TIOPort& port, int index) {
    // A value exactly at the threshold counts as low.
    return port.IsPinIndex(index) && port.Pins[static_cast<std::size_t>(index)]->GetValue() > TPin::kThreshold;
}

void SetIfPin(TIOPort& port, int index, bool high) {
    if (port.IsPinIndex(index)) port.Pins[static_cast<std::size_t>(index)]->SetValue(high ? TPin::kHigh : TPin::kLow);
}

}  // namespace

// The four addresses are matched before the range test, which would turn them into 0: 0x2F8 (760)
// gives 2, while 100 gives 0 and 7 stays 7.
uint16_t ComNumberOfStoredAddress(uint16_t stored) {
    switch (stored) {
        case 0x2E8: return 4;
        case 0x2F8: return 2;
        case 0x3E8: return 3;
        case 0x3F8: return 1;
        default: return stored > kHighestCom ? 0 : stored;
    }
}

// ===================================================================================== ports

TCOM_DOutPort::TCOM_DOutPort() {
    // The order of the AddPin calls below gives the pins their indices, and these must agree with
    // kDtr, kRts and kTxd.
    ClearPinList();
    Name = ByLanguage("COM-Ausg\xE4nge", "COM outputs", "Sorties COM");
    AddPin("Data terminal ready", "DTR", 0.0L, 5.0L, false);
    AddPin("Ready to send", "RTS", 0.0L, 5.0L, false);
    AddPin("Transmit data", "TXD", 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TCOM_DOutPort::MachEsJetzt() {
    if (BaseAddress == 0 || Device == nullptr) return;
    // Every line every step, changed or not; a refused call changes nothing.
    Device->EscapeFunction(High(*this, kDtr) ? platform::kSetDtr : platform::kClrDtr);
    Device->EscapeFunction(High(*this, kRts) ? platform::kSetRts : platform::kClrRts);
    // TXD is driven through the break state: a high pin sets the break and a low pin ends it.
    Device->EscapeFunction(High(*this, kTxd) ? platform::kSetBreak : platform::kClrBreak);
}

TCOM_DInPort::TCOM_DInPort() {
    // MachEsJetzt addresses these pins by the numbers 0 to 3, so their order must match the status
    // bits tested there.
    ClearPinList();
    Name = ByLanguage("COM-Eing\xE4nge", "COM inputs", "Entr\xE9" "es COM");
    AddPin("Clear to send", "CTS", 0.0L, 5.0L, false);
    AddPin("Data set ready", "DSR", 0.0L, 5.0L, false);
    AddPin("Ring indicator", "RI", 0.0L, 5.0L, false);
    AddPin("Data carrier detect", "DCD", 0.0L, 5.0L, false);
    SetIsInput(true);
}

void TCOM_DInPort::MachEsJetzt() {
    if (BaseAddress == 0 || Device == nullptr) return;
    uint32_t status = 0;
    if (Device->GetModemStatus(status) != 0) return;  // the pins keep their values
    // Each bit sets its own pin: a status of 0x30 makes CTS and DSR high and RI and DCD low.
    SetIfPin(*this, 0, status & platform::kMsCtsOn);
    SetIfPin(*this, 1, status & platform::kMsDsrOn);
    SetIfPin(*this, 2, status & platform::kMsRingOn);
    SetIfPin(*this, 3, status & platform::kMsRlsdOn);
}

// ===================================================================================== driver

TCOM_D::TCOM_D() {
    Name = "COM-Port";
    HelpContext = kHelpContext;
    // The output port has to come first: OutPort and InPort cast SubPorts[0] and SubPorts[1]
    // without a check.
    SubPorts.push_back(std::make_unique<TCOM_DOutPort>());
    SubPorts.push_back(std::make_unique<TCOM_DInPort>());
    BuildPinTable();
    InputCount = 3;
    BaseAddress = 0;
    UpdatePorts();
}

TCOM_D::~TCOM_D() {
    // The sub-ports belong to the base class and outlive device_, so their pointers are cleared
    // before the device goes.
    OutPort().Device = nullptr;
    InPort().Device = nullptr;
    if (device_) device_->Shutdown();
}

std::string TCOM_D::Praefix() const { return "COMD"; }
std::string TCOM_D::BiboName() const {
    return ByLanguage("COM-Port\r(direkt)", "COM-Port\r(direct)", "Port COM\r(direct)");
}
std::string TCOM_D::Beschriftung() const { return "COM"; }

void TCOM_D::getKonfigData() {
    TIOInterface::getKonfigData();
    // Entry 0 is "none" and entry n is COM n, so the selected index is itself the COM number that
    // ApplyConfig takes over.
    if (PortList.empty()) PortList = ComPortChoices();
    ShowPortsInPinEditor();
    ConfigPage().AddComboRow("COM", SelectedBoard, PortList, kComRowWidth);
}

void TCOM_D::ApplyConfig() {
    // A selection outside the list, such as -1, means no port.
    BaseAddress = static_cast<uint16_t>(SelectedBoard >= 0 && SelectedBoard <= kHighestCom ? SelectedBoard : 0);
    TIOInterface::ApplyConfig();
    UpdatePorts();
    // In a window of the run the line states stay: a driver whose port changed is started again
    // as the window closes.
    if (!RunWindowOpen()) ClearPins();
}

void TCOM_D::ClearPins() {
    // In a window of the run the port opens once, when the window starts the driver again.
    if (RunWindowOpen()) {
        TIOInterface::ClearPins();
        return;
    }
    // The driver ends as it was found: a running one is stopped and opened anew on the present
    // number, an idle one is started and then stopped again, so that it does not keep the port.
    const bool wasRunning = Running;
    if (wasRunning) SimStop();
    SimStart();
    TIOInterface::ClearPins();
    if (!wasRunning) SimStop();
}

void TCOM_D::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // The number is converted before UpdatePorts, so that the ports are not updated with a
    // controller address in place of a COM number.
    BaseAddress = ComNumberOfStoredAddress(BaseAddress);
    UpdatePorts();
    TCOM_DOutPort& out = OutPort();
    // A record with DTR and RTS only gets its TXD pin here, at index 2 and low. The pin table is
    // built again because the pin was added after the base class had read the record.
    if (out.Pins.size() <= 2) {
        auto pin = std::make_unique<TPin>();
        pin->Description = "TXD";
        pin->Label = "TXD";
        pin->PortIndex = 0;
        pin->PinIndex = 2;
        pin->RangeMin = 0.0L;
        pin->RangeMax = 5.0L;
        pin->RangeEditable = false;
        pin->RawMin = 0;
        pin->RawMax = 5;
        pin->Direction = 1;
        pin->SetValue(0.0L);
        out.Pins.push_back(std::move(pin));
        BuildPinTable();
    }
}

// Hands on device_ as it is now, null included. It has to follow every change of device_, or the
// ports would keep a pointer to a device that is gone.
void TCOM_D::HandDevice() {
    OutPort().Device = device_.get();
    InPort().Device = device_.get();
}

void TCOM_D::SimStart() {
    TIOInterface::SimStart();
    // A device still held is let go first, since the port is opened exclusively and a second open
    // would meet the first.
    device_.reset();
    const int number = BaseAddress;
    if (number != 0) {
        const std::string path = ComDevicePath(number);
        int error = 0;
        // The error code is not passed on: when the open fails, device_ stays empty and the ports
        // do nothing during the run.
        if (!path.empty()) device_ = platform::SerialDevice::Open(path, error);
    }
    HandDevice();
}

void TCOM_D::SimStop() {
    TIOInterface::SimStop();
    // The device is moved out first, so that HandDevice gives the ports null while the device
    // still exists. A second stop finds nothing left to shut down.
    std::unique_ptr<platform::SerialDevice> device = std::move(device_);
    HandDevice();
    if (device) device->Shutdown();
}

void TCOM_D::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteInteger(section, "COM", BaseAddress);
}

void TCOM_D::ReadSettings(TIniFile& ini, const std::string& section) {
    const int32_t number = ini.ReadInteger(section, "COM", 0);
    // The range is tested before the cast to 16 bits, which would otherwise turn 65537 into COM 1.
    // Controller addresses are not converted here, so 1016 gives no port.
    BaseAddress = static_cast<uint16_t>(number >= 0 && number <= kHighestCom ? number : 0);
    UpdatePorts();
}

void RegisterComDInterface() { RegisterClass<TCOM_D>(); }

}  // namespace nemrix
