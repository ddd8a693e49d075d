/*
 * Reads analog channels one at a time over the modem lines of a COM port, alternating between two
 * actions: sending the command for a channel and shifting in its 16-bit result. The driver opens
 * the device at run start, owns it and lends the port a plain pointer, which it takes back before
 * closing. Requested and Channel carry the port's state from one step to the next. The USB and
 * mini variants keep this step logic and replace the clocking, the sense of the bits or the pin
 * list.
 */
#include "hardware/modules/IO_VModulAD.h"

#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "hardware/framework/IO_srial.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"

namespace nemrix {

namespace {

constexpr int kChannels = 16;
constexpr int kCommandBits = 8;
constexpr int kDataBits = 16;
constexpr uint32_t kActionInterval = 9;  // ms at least between two actions of the port

// The physical values that raw 0 and raw 65535 stand for: volts, or milliamperes for index 5.
struct TRange {
    long double min;
    long double max;
};

// Index 0 has no case of its own and shares the default with every unknown index.
TRange RangeOf(int index) {
    switch (index) {
        case 1: return {0.0L, 10.0L};
        case 2: return {-5.0L, 5.0L};
        case 3: return {0.0L, 5.0L};
        case 4: return {0.0L, 2.5L};
        case 5: return {0.0L, 25.0L};
        default: return {-10.0L, 10.0L};
    }
}

}  // namespace

// A text's position is the index that RangeOf resolves and the record stores, so a new order would
// change the meaning of saved records. Index 3 is "0 .. 5,0 V" here and 0 .. 5 there.
const std::vector<std::string>& VModulADRangeTexts() {
    static const std::vector<std::string> kTexts = {"+/- 10,0 V", "0...10,0 V",       "+/-  5,0 V",
                                                    "0 .. 5,0 V", "0 .. 2,5 V", "0 .. 25 mA (Shunt)"};
    return kTexts;
}

// ===================================================================================== ports

TVModulADAInPort::TVModulADAInPort() {
    ClearPinList();
    // The French text is split after \xE9 because a hex escape swallows all hex digits that follow
    // it, and the next letter, e, is one.
    Name = ByLanguage("Analogeing\xE4nge", "Analogue inputs", "Entr\xE9" "es analogiques");
    const std::string text = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (int n = 0; n < kChannels; ++n) AddPin(text + std::to_string(n), "A" + std::to_string(n), -10.0L, 10.0L, false);
    SetIsInput(true);
    SetRange(0);
}

// Touches only the pins already in the list, so it has to run after they are added. At index 2 one
// raw step is 10 V / 65535, about 0.15 mV.
void TVModulADAInPort::SetRange(int index) {
    const TRange range = RangeOf(index);
    for (auto& pin : Pins) {
        pin->RawMin = 0;
        pin->RawMax = 65535;
        pin->RangeMin = range.min;
        pin->RangeMax = range.max;
    }
}

// By its nominal waits, a full round on RS232 takes at least 16 * (18 + 9 + 17 + 9) = 848 ms: 18
// ms to send a command, 17 ms to read a result and a 9 ms pause after each.
void TVModulADAInPort::MachEsJetzt() {
    if (BaseAddress == 0) return;
    const uint32_t now = platform::GetClock().TickCount();
    // A tick count below the last action (it wrapped) restarts the interval.
    if (now < LastTime) LastTime = now;
    if (now - LastTime < kActionInterval) return;
    if (Requested) {
        Receive();
    } else {
        KanalAnfordern();
    }
    // The clock is read again because the transfer's own waits exceed 9 ms; counted from its
    // start, the pause would already be over.
    LastTime = platform::GetClock().TickCount();
}

void TVModulADAInPort::Load() {
    Lines.Dtr(true);
    Delay(1);
    Lines.Dtr(false);
}

void TVModulADAInPort::Store(uint16_t raw) {
    if (IsPinIndex(Channel)) Pins[Channel]->SetRawValue(raw);
}

// Each bit is set on DTR and given time to settle before its clock. Channel 4 sends 5, so the bits
// go out as 1, 0, 1 and five zeros.
void TVModulADAInPort::KanalAnfordern() {
    const unsigned command = Channel + 1u;
    Lines.Rts(true);
    Delay(2);
    for (int i = 0; i < kCommandBits; ++i) {
        Lines.Dtr(((command >> i) & 1u) != 0);
        Delay(1);
        ClockVModulRs232(*this, Lines, 1);
    }
    Lines.Rts(false);
    Requested = true;
}

void TVModulADAInPort::Receive() {
    Load();
    uint16_t value = 0;
    for (int i = 0; i < kDataBits; ++i) {
        // CTS is sampled before the clock, since the load pulse already puts the first bit on the
        // line and each clock brings the next. Only the first and third bits on gives 1 + 4 = 5.
        const bool cts = Lines.Cts();
        ClockVModulRs232(*this, Lines, 1);
        if (cts) value = static_cast<uint16_t>(value | (1u << i));
    }
    Store(value);
    Channel = static_cast<uint8_t>(Channel >= kChannels - 1 ? 0 : Channel + 1);
    Requested = false;
}

void TVModulADUSBAInPort::Clock() {
    Lines.WriteZero();
    Delay(2);
}

// The longer USB clock makes a command last 1 + 8 * 3 = 25 ms and a result 1 + 16 * 2 = 33 ms.
void TVModulADUSBAInPort::KanalAnfordern() {
    Requested = true;
    const unsigned command = Channel + 1u;
    Lines.Rts(true);
    Delay(1);
    for (int i = 0; i < kCommandBits; ++i) {
        Lines.Dtr(((command >> i) & 1u) != 0);
        Delay(1);
        Clock();
    }
    Lines.Rts(false);
}

void TVModulADUSBAInPort::Receive() {
    Load();
    uint16_t value = 0;
    for (int i = 0; i < kDataBits; ++i) {
        const bool cts = Lines.Cts();
        Clock();
        // The USB module's data line is inverted.
        if (!cts) value = static_cast<uint16_t>(value | (1u << i));
    }
    Store(value);
    // Wraps at the pin count and not at kChannels: with the mini port's single pin, 0 + 1 >= 1
    // keeps the channel at 0.
    Channel = static_cast<uint8_t>(Channel + 1 >= static_cast<int>(Pins.size()) ? 0 : Channel + 1);
    Requested = false;
}

TMini_ADAInPort::TMini_ADAInPort() {
    // The base constructor has already added sixteen pins, which must go before the single one is
    // made.
    ClearPinList();
    const std::string text = ByLanguage("Analogeingang", "Analogue input", "Entr\xE9" "e analogique");
    Name = text;
    AddPin(text, "A", -10.0L, 10.0L, false);
    SetIsInput(true);
    SetRange(0);
}

// ===================================================================================== drivers

TVModulAD::TVModulAD() {
    Name = "Kolter VModul A/D";
    SetPort(std::make_unique<TVModulADAInPort>());
}

TVModulAD::~TVModulAD() { CloseDevice(); }

// Derived constructors call this after the base constructor has installed its own port, so that
// one is dropped first. The new port must end up as SubPorts[0], the entry InPort casts.
void TVModulAD::SetPort(std::unique_ptr<TVModulADAInPort> port) {
    SubPorts.clear();
    SubPorts.push_back(std::move(port));
    BuildPinTable();
    InputCount = 0;
    BaseAddress = 0;
    JumperRange = 0;
    UpdatePorts();
}

std::string TVModulAD::Praefix() const { return "VM-AD"; }
std::string TVModulAD::BiboName() const { return "Kolter\rVModul-A/D"; }
std::string TVModulAD::Beschriftung() const { return "Kolter VModul A/D (RS232)"; }

void TVModulAD::getKonfigData() {
    TIOInterface::getKonfigData();
    if (ComList.empty()) ComList = ComPortChoices();
    if (RangeList.empty()) RangeList = VModulADRangeTexts();
    // The dialog edits a copy; JumperRange keeps its value until ApplyConfig takes the choice
    // over.
    RangeChoice = JumperRange;
    ShowPortsInPinEditor();
    ConfigPage().AddComboRow("COM", SelectedBoard, ComList, kVModulComRowWidth);
    ConfigPage().AddComboRow(Translate("Bereich") + " [Jumper]", RangeChoice, RangeList, kVModulComRowWidth);
}

void TVModulAD::ApplyConfig() {
    BaseAddress = VModulComNumber(SelectedBoard);
    JumperRange = RangeChoice;
    InPort().SetRange(JumperRange);
    TIOInterface::ApplyConfig();
    UpdatePorts();
}

void TVModulAD::writeToStream(QIODevice* stream, TWriter& writer) {
    writer.WriteInteger(JumperRange);
    TIOInterface::writeToStream(stream, writer);
}

void TVModulAD::readFromStream(QIODevice* stream, TReader& reader) {
    JumperRange = reader.ReadInteger();
    TIOInterface::readFromStream(stream, reader);
    // A stored number outside 0 .. 99 becomes 0, which the port's step takes as no port.
    BaseAddress = VModulComNumber(BaseAddress);
    UpdatePorts();
    // Has to follow the base class's read, which brings in the stored pins and would otherwise
    // leave their ranges in force.
    InPort().SetRange(JumperRange);
}

// The port's pointer is cleared before the device shuts down and is destroyed, so the port never
// holds a pointer to a dead device. Calling it with nothing open does no harm.
void TVModulAD::CloseDevice() {
    std::unique_ptr<platform::SerialDevice> device = std::move(device_);
    if (!SubPorts.empty()) InPort().Lines.Device = nullptr;
    if (device) device->Shutdown();
}

void TVModulAD::SimStart() {
    TIOInterface::SimStart();
    // The port is opened exclusively, so a device still held from before has to be released first.
    CloseDevice();
    device_ = OpenVModulPort(BaseAddress);
    TVModulADAInPort& port = InPort();
    port.Requested = false;
    port.Channel = 0;
    port.Lines.Device = device_.get();
    port.LastTime = 0;
    ResetVModul(port.Lines);
}

void TVModulAD::SimStop() {
    TIOInterface::SimStop();
    CloseDevice();
}

void TVModulAD::WriteSettings(TIniFile& ini, const std::string& section) { WriteVModulSettings(*this, ini, section); }

void TVModulAD::ReadSettings(TIniFile& ini, const std::string& section) { ReadVModulSettings(*this, ini, section); }

TVModulADUSB::TVModulADUSB() {
    Name = "VModul A/D-USB";
    SetPort(std::make_unique<TVModulADUSBAInPort>());
}

std::string TVModulADUSB::Praefix() const { return "VM-AD"; }
std::string TVModulADUSB::BiboName() const { return "Kolter\rVModul-A/D-USB"; }
std::string TVModulADUSB::Beschriftung() const { return "Kolter VModul A/D-USB"; }

// The base class has opened the port and reset the module before the USB line settings were made,
// so the reset is repeated once they are in force.
void TVModulADUSB::SimStart() {
    CloseDevice();
    TVModulAD::SimStart();
    SetVModulUsbLine(device_.get());
    ResetVModul(InPort().Lines);
}

TMini_AD::TMini_AD() {
    Name = "VModul A/D-USB -mini-";
    SetPort(std::make_unique<TMini_ADAInPort>());
}

std::string TMini_AD::Praefix() const { return "VAD"; }
std::string TMini_AD::BiboName() const { return "Kolter mini\rVModul-A/D-USB"; }
std::string TMini_AD::Beschriftung() const { return "A/D"; }

void RegisterVModulAD() {
    RegisterClass<TVModulAD>();
    RegisterClass<TVModulADUSB>();
    RegisterClass<TMini_AD>();
}

}  // namespace nemrix
