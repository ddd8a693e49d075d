/*
 * Exchanges pin values with a USB measuring module through an ActiveX control, one port per board
 * step. The driver owns the control and lends it to its ports by raw pointer together with the
 * device number, so UpdatePorts has to run again when the number changes or ports are added. A run
 * begins by opening the module, and without that success no port is served. Ports wait after their
 * control calls, and the driver's step returns early while one of them is busy.
 */
#include "hardware/modules/VoltcraftAdUsbCommon.h"

#include "core/model/Props.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

constexpr int kAnalogInputs = 8;
constexpr int kAnalogOutputs = 2;
constexpr int kDigitalLines = 8;

// A 16-bit integer argument (a plain qint16 would become an int).
QVariant Int16(int value) { return QVariant::fromValue(static_cast<qint16>(value)); }

}  // namespace

// ===================================================================================== ports

TVoltcraftAdUsbAInPort::TVoltcraftAdUsbAInPort(const TAdUsbControlInfo& info) : TVoltcraftAdUsbPort(info) {
    Name = ByLanguage("Analog IN", "Analogue IN", "Analogique IN");
    for (int n = 0; n < kAnalogInputs; ++n) AddPin(Name + std::to_string(n), "AI" + std::to_string(n), -10.0L, 10.0L, false);
    SetIsInput(true);
}

void TVoltcraftAdUsbAInPort::MachEsJetzt() {
    if (Control == nullptr) return;
    // A run stopped inside a wait asks the closed module nothing more.
    for (int channel = 0; channel < kAnalogInputs && Running; ++channel) {
        const double value = Control->Get(Info().AnalogIO, {Device(), Int16(channel)}).toDouble();
        // A channel without a pin is still read and waited for; its value is dropped.
        if (IsPinIndex(channel)) PinAt(channel).SetValue(value);
        Delay(kWaitMs);
    }
}

TVoltcraftAdUsbAOutPort::TVoltcraftAdUsbAOutPort(const TAdUsbControlInfo& info) : TVoltcraftAdUsbPort(info) {
    Name = ByLanguage("Analog OUT", "Analogue OUT", "Analogique OUT");
    for (int n = 0; n < kAnalogOutputs; ++n) AddPin(Name + std::to_string(n), "AO" + std::to_string(n), -10.0L, 10.0L, false);
    SetIsInput(false);
}

void TVoltcraftAdUsbAOutPort::MachEsJetzt() {
    if (Control == nullptr) return;
    for (int channel = 0; channel < kAnalogOutputs && Running; ++channel) {
        // A missing pin does not skip its channel: 0.0 is written to that output instead.
        const double value = IsPinIndex(channel) ? static_cast<double>(PinAt(channel).GetValue()) : 0.0;
        Control->Put(Info().AnalogIO, {Device(), Int16(channel), value});
        Delay(kWaitMs);
    }
}

TVoltcraftAdUsbDInPort::TVoltcraftAdUsbDInPort(const TAdUsbControlInfo& info) : TVoltcraftAdUsbPort(info) {
    Name = "Digital IN";
    for (int n = 0; n < kDigitalLines; ++n) AddPin(Name + std::to_string(n), "DI" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(true);
}

void TVoltcraftAdUsbDInPort::MachEsJetzt() {
    if (Control == nullptr) return;
    const int bits = Control->Get(Info().DigitalIO, {Device()}).toInt();
    // The mask also removes the sign extension of a negative 16-bit result: -1 becomes 0xFF, all
    // eight lines high.
    SetPinsFromWord(static_cast<uint16_t>(bits & 0xFF));
    Delay(kWaitMs);
}

TVoltcraftAdUsbDOutPort::TVoltcraftAdUsbDOutPort(const TAdUsbControlInfo& info) : TVoltcraftAdUsbPort(info) {
    Name = "Digital OUT";
    for (int n = 0; n < kDigitalLines; ++n) AddPin(Name + std::to_string(n), "DO" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TVoltcraftAdUsbDOutPort::MachEsJetzt() {
    if (Control == nullptr) return;
    Control->Put(Info().DigitalIO, {Device(), Int16(GetPinsAsWord())});
    Delay(kWaitMs);
}

// ===================================================================================== driver

TVoltcraftAdUsb::TVoltcraftAdUsb(const TAdUsbControlInfo& info, const char* model) : info_(info), model_(model) {
    Name = std::string("Voltcraft ") + model;
    IsLegacy = true;
    // Null where the host creates no control, so the methods that call it test for that first.
    Control = platform::GetActiveXHost().CreateControl(info.ClassId);
}

std::string TVoltcraftAdUsb::BiboName() const { return std::string("Voltcraft\r") + model_; }
std::string TVoltcraftAdUsb::Beschriftung() const { return Name; }

// Belongs after the ports have been added, because UpdatePorts reaches just those present in
// SubPorts at that moment.
void TVoltcraftAdUsb::FinishPorts() {
    BaseAddress = 0;
    UpdatePorts();
    BuildPinTable();
}

void TVoltcraftAdUsb::MachEsJetzt() {
    if (!IsOpen || SubPorts.empty()) return;
    for (const auto& port : SubPorts) {
        // One busy port holds back the whole step, not just its own turn: the circuit keeps
        // stepping during a port's wait, so this method can be entered again before that port has
        // returned.
        if (port->Busy) return;
    }
    // Keeps the index valid should there be fewer ports than at the last step.
    if (Rotation >= SubPorts.size()) Rotation = 0;
    const std::size_t serving = Rotation;
    // Set before the port runs, because further steps, or even a stop, can come during its waits.
    // With four ports the turn goes 0, 1, 2, 3, 0.
    Rotation = static_cast<uint8_t>((Rotation + 1) % SubPorts.size());
    SubPorts[serving]->MachEsJetzt();
}

int TVoltcraftAdUsb::RunConfigDialog() {
    if (!Control) {
        ShowDriverRequiredMessage(Name);
        return 2;
    }
    return TIOInterface::RunConfigDialog();
}

void TVoltcraftAdUsb::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    ConfigPage().AddSpinRow(Translate("Ger\xE4t") + " #", SelectedBoard, 0, kMaxDevice, 50);
}

void TVoltcraftAdUsb::ApplyConfig() {
    TIOInterface::ApplyConfig();
    BaseAddress = static_cast<uint16_t>(SelectedBoard);
    UpdatePorts();
    BuildPinTable();
}

void TVoltcraftAdUsb::UpdatePorts() {
    for (auto& port : SubPorts) {
        // The cast is unchecked, so each entry of SubPorts must be a TVoltcraftAdUsbPort.
        auto& adPort = static_cast<TVoltcraftAdUsbPort&>(*port);
        adPort.Control = Control.get();
        adPort.BaseAddress = BaseAddress;
    }
}

void TVoltcraftAdUsb::readFromStream(QIODevice* stream, TReader& reader) {
    TIOInterface::readFromStream(stream, reader);
    // A port newly made while reading starts with a null Control and would do nothing in a run
    // until it gets the driver's pointer.
    UpdatePorts();
    BuildPinTable();
}

void TVoltcraftAdUsb::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TVoltcraftAdUsb::ReadSettings(TIniFile& ini, const std::string& section) {
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
    UpdatePorts();
}

void TVoltcraftAdUsb::SimStart() {
    if (!Control) return;
    Rotation = 0;
    IsOpen = Control->Call(info_.Open, {Int16(BaseAddress)}).toBool();
    if (!IsOpen) return;
    UpdatePorts();
    // The base start follows a successful open, and SimStop skips the base stop while IsOpen is
    // false, which keeps the two paired.
    TIOInterface::SimStart();
}

void TVoltcraftAdUsb::SimStop() {
    // A repeated stop ends here, since the first one cleared IsOpen; the module is not closed
    // twice.
    if (!Control || !IsOpen) return;
    TIOInterface::SimStop();
    // Cleared before the close call, so a step entered from here on serves no port.
    IsOpen = false;
    if (info_.Close != 0) Control->Call(info_.Close);
}

}  // namespace nemrix
