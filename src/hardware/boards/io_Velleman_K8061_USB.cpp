#include "hardware/boards/io_Velleman_K8061_USB.h"

#include <algorithm>

#include "core/IniFile.h"
#include "core/Props.h"
#include "core/Translator.h"
#include "hardware/boards/DLL_Velleman_K8061.h"
#include "hardware/boards/io_Velleman_K8055_USB.h"

namespace nemrix {

namespace {

constexpr int kChannels = 8;

TPin* PinOrNull(const TIOPort& port, int index) {
    return port.IsPinIndex(index) ? port.Pins[static_cast<std::size_t>(index)].get() : nullptr;
}

// The port may talk to the card: it runs and the library is there (a stop inside an earlier
// port's wait unloads it).
bool Serving(const TIOPort& port) { return port.Running && K8061LibraryLoaded(); }

int32_t CardAddress(const TIOPort& port) { return static_cast<int32_t>(port.BaseAddress); }

void AddChannels(TIOPort& port, TVellemanChannel kind, const char* label, long double max, bool editable,
                 uint16_t rawMax) {
    for (int n = 1; n <= kChannels; ++n) {
        port.AddPin(VellemanPinDescription(kind, n), label + std::to_string(n), 0.0L, max, editable).RawMax = rawMax;
    }
}

}  // namespace

// ===================================================================================== ports

TK8061_AInPort::TK8061_AInPort() {
    Name = VellemanPortCaption(TVellemanChannel::AnalogIn);
    AddChannels(*this, TVellemanChannel::AnalogIn, "AI", 10.0L, true, 1023);
    SetIsInput(true);
}

void TK8061_AInPort::MachEsJetzt() {
    if (!Serving(*this)) return;
    int32_t data[kChannels] = {};
    k8061::ReadAllAnalog(CardAddress(*this), data);
    for (int i = 0; i < kChannels; ++i) {
        if (TPin* pin = PinOrNull(*this, i)) pin->SetRawValue(static_cast<uint16_t>(data[i] & 0xFFFF));
    }
    Delay(TK8061::kWaitMs);
}

TK8061_DInPort::TK8061_DInPort() {
    Name = VellemanPortCaption(TVellemanChannel::DigitalIn);
    AddChannels(*this, TVellemanChannel::DigitalIn, "DI", 5.0L, false, 255);
    SetIsInput(true);
}

void TK8061_DInPort::MachEsJetzt() {
    if (!Serving(*this)) return;
    SetPinsFromWord(static_cast<uint16_t>(k8061::ReadAllDigital(CardAddress(*this)) & 0xFFFF));
    Delay(TK8061::kWaitMs);
}

TK8061_AOutPort::TK8061_AOutPort() {
    Name = VellemanPortCaption(TVellemanChannel::AnalogOut);
    AddChannels(*this, TVellemanChannel::AnalogOut, "AO", 10.0L, true, 255);
    SetIsInput(false);
}

void TK8061_AOutPort::SimStart() {
    TIOPort::SimStart();
    if (TPin* first = PinOrNull(*this, 0)) first->ScratchValue = -1.0L;
}

void TK8061_AOutPort::MachEsJetzt() {
    if (!Serving(*this)) return;
    int32_t codes[kChannels] = {};
    bool changed = false;
    for (int i = 0; i < kChannels; ++i) {
        TPin* pin = PinOrNull(*this, i);
        if (pin == nullptr) continue;
        codes[i] = pin->GetRawValue();
        if (static_cast<long double>(codes[i]) != pin->ScratchValue) {
            pin->ScratchValue = codes[i];
            changed = true;
        }
    }
    if (changed) k8061::OutputAllAnalog(CardAddress(*this), codes);
    Delay(TK8061::kWaitMs);
}

TK8061_DOutPort::TK8061_DOutPort() {
    Name = VellemanPortCaption(TVellemanChannel::DigitalOut);
    AddChannels(*this, TVellemanChannel::DigitalOut, "DO", 5.0L, false, 255);
    SetIsInput(false);
}

void TK8061_DOutPort::SimStart() {
    TIOPort::SimStart();
    LastWritten = 0xFFFF;
}

void TK8061_DOutPort::MachEsJetzt() {
    if (!Serving(*this)) return;
    const uint16_t mask = GetPinsAsWord();
    if (mask == LastWritten) return;
    k8061::OutputAllDigital(CardAddress(*this), mask);
    LastWritten = mask;
    Delay(TK8061::kWaitMs);
}

TK8061_PWMPort::TK8061_PWMPort() {
    Name = "PWM";
    AddPin("Pulse width [%]", "PWM", 0.0L, 100.0L, false).RawMax = 1023;
    SetIsInput(false);
}

void TK8061_PWMPort::SimStart() {
    TIOPort::SimStart();
    if (TPin* pin = PinOrNull(*this, 0)) pin->ScratchValue = -1.0L;
}

void TK8061_PWMPort::MachEsJetzt() {
    if (!Serving(*this)) return;
    TPin* pin = PinOrNull(*this, 0);
    if (pin == nullptr) return;
    const int32_t raw = pin->GetRawValue();
    if (static_cast<long double>(raw) == pin->ScratchValue) return;
    pin->ScratchValue = raw;
    k8061::OutputPWM(CardAddress(*this), raw);
    Delay(TK8061::kWaitMs);
}

// ===================================================================================== driver

TK8061::TK8061() {
    Name = "Velleman K8061";
    SubPorts.push_back(std::make_unique<TK8061_AInPort>());
    SubPorts.push_back(std::make_unique<TK8061_DInPort>());
    SubPorts.push_back(std::make_unique<TK8061_AOutPort>());
    SubPorts.push_back(std::make_unique<TK8061_DOutPort>());
    SubPorts.push_back(std::make_unique<TK8061_PWMPort>());
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

std::string TK8061::Praefix() const { return "K8061-"; }
std::string TK8061::BiboName() const { return "Velleman K8061\rUSB-Interface"; }
std::string TK8061::Beschriftung() const { return "Velleman K8061"; }

void TK8061::SimStart() {
    if (!LoadK8061Library()) return;
    for (int i = 0; i < kOpenCalls; ++i) k8061::OpenDevice();
    UpdatePorts();
    TIOInterface::SimStart();
}

void TK8061::SimStop() {
    TIOInterface::SimStop();
    if (K8061LibraryLoaded()) {
        k8061::CloseDevices();
        FreeK8061Library();
    }
}

void TK8061::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    ConfigPage().AddSpinRow(Translate("Adresse") + " [0..7]", SelectedBoard, 0, 7, 50);
}

void TK8061::ApplyConfig() {
    TIOInterface::ApplyConfig();
    BaseAddress = static_cast<uint16_t>(SelectedBoard);
}

void TK8061::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TK8061::ReadSettings(TIniFile& ini, const std::string& section) {
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
}

void RegisterK8061Driver() { RegisterClass<TK8061>(); }

}  // namespace nemrix
