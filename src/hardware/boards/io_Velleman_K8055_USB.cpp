#include "hardware/boards/io_Velleman_K8055_USB.h"

#include "core/IniFile.h"
#include "core/Props.h"
#include "core/Translator.h"
#include "hardware/boards/DLL_Velleman_K8055d.h"

namespace nemrix {

namespace {


// A pin a damaged record left out is no pin.
TPin* PinOrNull(const TIOPort& port, int index) {
    return port.IsPinIndex(index) ? port.Pins[static_cast<std::size_t>(index)].get() : nullptr;
}

// The port may talk to the card: it runs and the library is there.
bool Serving(const TIOPort& port) { return port.Running && K8055LibraryLoaded(); }

void AddChannels(TIOPort& port, TVellemanChannel kind, const char* label, int count, long double max,
                 bool editable) {
    for (int n = 1; n <= count; ++n) {
        port.AddPin(VellemanPinDescription(kind, n), label + std::to_string(n), 0.0L, max, editable);
    }
}

}  // namespace

std::string VellemanPortCaption(TVellemanChannel kind) {
    switch (kind) {
        case TVellemanChannel::AnalogIn: return ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
        case TVellemanChannel::DigitalIn: return ByLanguage("Digitaleing\xE4nge", "Digital inputs", "Entr\xE9" "es digitales");
        case TVellemanChannel::AnalogOut: return ByLanguage("Analogausg\xE4nge", "Analogue outputs", "Sorties analogiques");
        case TVellemanChannel::DigitalOut: return ByLanguage("Digitalausg\xE4nge", "Digital outputs", "Sorties digitales");
        case TVellemanChannel::Counter: return ByLanguage("Z\xE4hler", "Counter", "Compteur");
        case TVellemanChannel::CounterReset: return ByLanguage("Z\xE4hler Reset", "Counter control", "Compteur reset");
    }
    return {};
}

std::string VellemanPinDescription(TVellemanChannel kind, int n) {
    const char* text = "";
    switch (kind) {
        case TVellemanChannel::AnalogIn: text = ByLanguage("Analogeingang ", "Analogue input ", "Entr\xE9" "e analogique "); break;
        case TVellemanChannel::DigitalIn: text = ByLanguage("Digitaleingang ", "Digital input ", "Entr\xE9" "e digitale "); break;
        case TVellemanChannel::AnalogOut: text = ByLanguage("Analogausgang ", "Analogue output ", "Sortie analogique "); break;
        case TVellemanChannel::DigitalOut: text = ByLanguage("Digitalausgang ", "Digital output ", "Sortie digitale "); break;
        case TVellemanChannel::Counter: text = ByLanguage("Z\xE4hler ", "Counter ", "Compteur "); break;
        case TVellemanChannel::CounterReset: text = ByLanguage("Reset Z\xE4hler", "Reset counter ", "Compteur reset "); break;
    }
    return text + std::to_string(n);
}

// ===================================================================================== ports

TK8055_AInPort::TK8055_AInPort() {
    Name = VellemanPortCaption(TVellemanChannel::AnalogIn);
    AddChannels(*this, TVellemanChannel::AnalogIn, "AI", 2, 5.0L, true);
    SetIsInput(true);
}

void TK8055_AInPort::MachEsJetzt() {
    if (!Serving(*this)) return;
    int32_t data[2] = {0, 0};
    k8055d::ReadAllAnalog(&data[0], &data[1]);
    for (int i = 0; i < 2; ++i) {
        if (TPin* pin = PinOrNull(*this, i)) pin->SetRawValue(static_cast<uint16_t>(data[i] & 0xFFFF));
    }
    Delay(TK8055::kWaitMs);
}

TK8055_DInPort::TK8055_DInPort() {
    Name = VellemanPortCaption(TVellemanChannel::DigitalIn);
    AddChannels(*this, TVellemanChannel::DigitalIn, "DI", 5, 5.0L, false);
    SetIsInput(true);
}

void TK8055_DInPort::MachEsJetzt() {
    if (!Serving(*this)) return;
    SetPinsFromWord(static_cast<uint16_t>(k8055d::ReadAllDigital() & 0xFFFF));
    Delay(TK8055::kWaitMs);
}

TK8055_AOutPort::TK8055_AOutPort() {
    Name = VellemanPortCaption(TVellemanChannel::AnalogOut);
    AddChannels(*this, TVellemanChannel::AnalogOut, "AO", 2, 5.0L, true);
    SetIsInput(false);
}

void TK8055_AOutPort::SimStart() {
    TIOPort::SimStart();
    LastWritten[0] = LastWritten[1] = 0xFFFF;
}

void TK8055_AOutPort::MachEsJetzt() {
    if (!Serving(*this)) return;
    uint16_t raw[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (TPin* pin = PinOrNull(*this, i)) raw[i] = static_cast<uint16_t>(pin->GetRawValue());
    }
    if (raw[0] == LastWritten[0] && raw[1] == LastWritten[1]) return;
    k8055d::OutputAllAnalog(raw[0], raw[1]);
    LastWritten[0] = raw[0];
    LastWritten[1] = raw[1];
    Delay(TK8055::kWaitMs);
}

TK8055_DOutPort::TK8055_DOutPort() {
    Name = VellemanPortCaption(TVellemanChannel::DigitalOut);
    AddChannels(*this, TVellemanChannel::DigitalOut, "DO", 8, 5.0L, false);
    SetIsInput(false);
}

void TK8055_DOutPort::SimStart() {
    TIOPort::SimStart();
    LastWritten = 0xFFFF;
}

void TK8055_DOutPort::MachEsJetzt() {
    if (!Serving(*this)) return;
    const uint16_t mask = GetPinsAsWord();
    if (mask == LastWritten) return;
    k8055d::WriteAllDigital(mask);
    LastWritten = mask;
    Delay(TK8055::kWaitMs);
}

TK8055_CInPort::TK8055_CInPort() {
    Name = VellemanPortCaption(TVellemanChannel::Counter);
    AddChannels(*this, TVellemanChannel::Counter, "C", 2, 65535.0L, true);
    SetIsInput(true);
}

void TK8055_CInPort::MachEsJetzt() {
    if (!Serving(*this)) return;
    for (int i = 0; i < 2; ++i) {
        const int32_t count = k8055d::ReadCounter(i + 1);
        if (TPin* pin = PinOrNull(*this, i)) pin->SetValue(static_cast<long double>(count));
    }
    Delay(TK8055::kWaitMs);
}

TK8055_CCPort::TK8055_CCPort() {
    Name = VellemanPortCaption(TVellemanChannel::CounterReset);
    AddChannels(*this, TVellemanChannel::CounterReset, "/RC", 2, 5.0L, false);
    SetIsInput(false);
}

void TK8055_CCPort::SimStart() {
    TIOPort::SimStart();
    WasLow[0] = WasLow[1] = false;
}

void TK8055_CCPort::MachEsJetzt() {
    for (int i = 0; i < 2; ++i) {
        // Checked for each counter: the wait after the first may end the run.
        if (!Serving(*this)) return;
        const TPin* pin = PinOrNull(*this, i);
        if (pin == nullptr) continue;
        const bool low = pin->GetValue() < TPin::kThreshold;
        if (low == WasLow[i]) continue;
        if (low) k8055d::ResetCounter(i + 1);
        WasLow[i] = low;
        Delay(TK8055::kWaitMs);
    }
}

// ===================================================================================== driver

TK8055::TK8055() {
    Name = "Velleman K8055";
    SubPorts.push_back(std::make_unique<TK8055_AInPort>());
    SubPorts.push_back(std::make_unique<TK8055_DInPort>());
    SubPorts.push_back(std::make_unique<TK8055_AOutPort>());
    SubPorts.push_back(std::make_unique<TK8055_DOutPort>());
    SubPorts.push_back(std::make_unique<TK8055_CInPort>());
    SubPorts.push_back(std::make_unique<TK8055_CCPort>());
    BuildPinTable();
    BaseAddress = 0;
    UpdatePorts();
}

std::string TK8055::Praefix() const { return "UIO"; }
std::string TK8055::BiboName() const { return "Velleman K8055\rUSB-Interface"; }
std::string TK8055::Beschriftung() const { return "Velleman K8055"; }

void TK8055::SimStart() {
    if (!LoadK8055Library()) return;
    k8055d::OpenDevice(BaseAddress);
    UpdatePorts();
    TIOInterface::SimStart();
}

void TK8055::SimStop() {
    TIOInterface::SimStop();
    if (K8055LibraryLoaded()) k8055d::CloseDevice();
}

void TK8055::getKonfigData() {
    TIOInterface::getKonfigData();
    ShowPortsInPinEditor();
    ConfigPage().AddSpinRow(Translate("Adresse") + " [0..3]", SelectedBoard, 0, 3, 50);
}

void TK8055::ApplyConfig() {
    TIOInterface::ApplyConfig();
    BaseAddress = static_cast<uint16_t>(SelectedBoard);
}

void TK8055::WriteSettings(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Name", Name);
    ini.WriteString(section, "Device", WordToHex4(BaseAddress));
}

void TK8055::ReadSettings(TIniFile& ini, const std::string& section) {
    BaseAddress = HexToWord(ini.ReadString(section, "Device", "0000"));
}

void RegisterK8055Driver() { RegisterClass<TK8055>(); }

}  // namespace nemrix
