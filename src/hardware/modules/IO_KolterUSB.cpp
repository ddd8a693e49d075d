/*
 * Exchanges bits with small modules by switching serial modem lines, without writing any
 * characters. SendBits and ReceiveBits build on ClockPulse, and the port classes turn pin levels
 * or values into such transfers and back. Output ports remember what they sent last, so an
 * unchanged value costs no transfer. The driver resets the module at run start and then serves one
 * port per step in turn. Because the waits can let other steps run or the port close, the driver
 * checks Busy and the ports fetch Line() anew after each wait.
 */
#include "hardware/modules/IO_KolterUSB.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_Com.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

// The first two frames choose which counter half the next read returns. The zero frame also
// follows kCounterReset to end the reset.
constexpr uint16_t kLowHalf = 0x0000;
constexpr uint16_t kHighHalf = 0x8000;
constexpr uint16_t kCounterReset = 0x6000;

// Numbers run from first to first + count - 1: with 1 and 2 the label "R" gives R1 and R2.
void AddNumberedPins(TIOPort& port, const std::string& description, const std::string& label, int first, int count) {
    for (int n = first; n < first + count; ++n) {
        port.AddPin(description + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, false);
    }
}

}  // namespace

// ===================================================================================== port base

TKolterUSBPort::TKolterUSBPort() {
    ClearPinList();
    SetIsInput(true);
}

void TKolterUSBPort::SetDataHigh() {
    if (TCate* line = Line()) line->SetDTR(true);
}

void TKolterUSBPort::SetDataLow() {
    if (TCate* line = Line()) line->SetDTR(false);
}

void TKolterUSBPort::ClockPulse() {
    TCate* line = Line();
    if (line == nullptr) return;
    // Switching off first guarantees that the next line produces a real off-to-on change, whatever
    // state the line was in.
    line->SetBreak(false);
    line->SetBreak(true);
    Delay(6);
    // The wait may have stopped the run and closed the port.
    if ((line = Line()) != nullptr) line->SetBreak(false);
}

// lastBit is inclusive, so 15 sends sixteen bits, which takes at least 16 x 6 + 2 = 98 ms. If the
// port closes midway the loop still runs out, but touches no line.
void TKolterUSBPort::SendBits(uint16_t value, uint8_t lastBit) {
    if (TCate* line = Line()) line->SetRTS(true);
    Delay(1);
    for (int i = 0; i <= lastBit && i < 16; ++i) {
        // The data level is set before the pulse, so it is stable while the clock is on. For
        // 0x6000 only bits 13 and 14 are high.
        if (((value >> i) & 1u) != 0) {
            SetDataHigh();
        } else {
            SetDataLow();
        }
        ClockPulse();
    }
    if (TCate* line = Line()) line->SetRTS(false);
    Delay(1);
}

// Each bit is sampled before its clock pulse, because the load pulse already presents the first
// one. Levels high, low, high, high add up to 1 + 4 + 8 = 13.
int32_t TKolterUSBPort::ReceiveBits(uint8_t lastBit) {
    if (TCate* line = Line()) {
        line->SetDTR(true);
        line->SetDTR(false);
    }
    int32_t sum = 0;
    int32_t weight = 1;
    for (int i = 0; i <= lastBit && i < 31; ++i) {
        TCate* line = Line();
        if (line != nullptr && line->ModemSignal(1)) sum += weight;
        ClockPulse();
        weight *= 2;
    }
    return sum;
}

// ===================================================================================== module ports

TMini_CounterInPort::TMini_CounterInPort() {
    Name = ByLanguage("Z\xE4hler", "Counter", "Compteur");
    AddPin(ByLanguage("Z\xE4hlerstand", "Count", "Compteur"), "Z", 0.0L, 5.0L, false);
    SetIsInput(true);
}

// Each half needs its own select frame directly before the read. Four 16-bit transfers make 64
// clock pulses, so one reading takes at least 384 ms.
uint32_t TMini_CounterInPort::ReadCounter() {
    SendBits(kLowHalf, 15);
    const auto low = static_cast<uint32_t>(ReceiveBits(15));
    SendBits(kHighHalf, 15);
    const auto high = static_cast<uint32_t>(ReceiveBits(15));
    // Computed unsigned, so a high half of 0x8000 or more still fits: high 2 and low 5 give
    // 131077.
    return high * 65536u + low;
}

void TMini_CounterInPort::MachEsJetzt() {
    if (Line() == nullptr) return;
    const uint32_t count = ReadCounter();
    if (!Pins.empty()) Pins[0]->SetValue(static_cast<long double>(count));
}

TMini_CounterOutPort::TMini_CounterOutPort() {
    Name = "Reset";
    AddPin("Reset", "RST", 0.0L, 5.0L, false);
    SetIsInput(false);
}

void TMini_CounterOutPort::SimStart() {
    TKolterUSBPort::SimStart();
    // A run starts as if the pin had been low, so a pin that is already high counts as a rise and
    // sends nothing yet.
    LastLevel = false;
}

void TMini_CounterOutPort::MachEsJetzt() {
    if (Line() == nullptr || Pins.empty()) return;
    const bool level = Pins[0]->IsHigh();
    if (level == LastLevel) return;
    // Stored on both edges, but only the fall sends: low, high, low gives exactly one reset.
    LastLevel = level;
    if (!level) {
        SendBits(kCounterReset, 15);
        SendBits(kLowHalf, 15);
    }
}

TMini_DACOutPort::TMini_DACOutPort() {
    Name = ByLanguage("DAC-Ausgang", "DAC output", "Sortie DAC");
    TPin& pin = AddPin("DAC", "DAC", -10.0L, 10.0L, false);
    pin.RawMin = 0;
    pin.RawMax = 65535;
    SetIsInput(false);
}

void TMini_DACOutPort::MachEsJetzt() {
    if (Line() == nullptr || Pins.empty()) return;
    TPin& pin = *Pins[0];
    // Set again in each step, so the conversion to raw uses this scale even if the pin's ranges
    // were changed.
    pin.RangeMin = -10.0L;
    pin.RangeMax = 10.0L;
    pin.RawMin = 0;
    pin.RawMax = 65535;
    // The module takes the inverted value.
    const auto word = static_cast<uint16_t>(65535 - pin.GetRawValue());
    if (word == LastWord) return;
    LastWord = word;
    SendBits(word, 15);
}

void TKolterUSBMaskOutPort::SimStart() {
    TKolterUSBPort::SimStart();
    // Forgets the mask of the previous run, so a mask other than 0xFFFF is sent in the first step
    // even if the outputs did not change between runs.
    LastValue = 0xFFFF;
}

void TKolterUSBMaskOutPort::MachEsJetzt() {
    if (Line() == nullptr || Pins.empty()) return;
    const uint16_t mask = GetPinsAsWord();
    if (mask == LastValue) return;
    LastValue = mask;
    // The check for empty Pins above matters here, since 0 - 1 would wrap. Two pins give lastBit 1
    // and so two clocked bits; pins beyond the sixteenth are not sent.
    SendBits(mask, static_cast<uint8_t>(std::min<std::size_t>(Pins.size(), 16) - 1));
}

TMini_IOOutPort::TMini_IOOutPort() {
    Name = ByLanguage("Relaisausg\xE4nge", "Relay outputs", "Sorties relais");
    AddNumberedPins(*this, "Relais ", "R", 1, 2);
    SetIsInput(false);
}

TMini_IOInPort::TMini_IOInPort() {
    Name = ByLanguage("Optoeing\xE4nge", "Opto inputs", "Entr\xE9" "es Opto");
    AddNumberedPins(*this, "Opto ", "O", 1, 2);
    SetIsInput(true);
}

// Reads as many bits as there are pins, so a derived port with another pin count can use this step
// unchanged. With two pins, a result of 2 sets the first low and the second high.
void TMini_IOInPort::MachEsJetzt() {
    if (Line() == nullptr || Pins.empty()) return;
    const int32_t bits = ReceiveBits(static_cast<uint8_t>(std::min<std::size_t>(Pins.size(), 16) - 1));
    for (std::size_t i = 0; i < Pins.size() && i < 16; ++i) Pins[i]->SetDigital(((bits >> i) & 1) != 0);
}

TMini_ProtoOutPort::TMini_ProtoOutPort() {
    Name = ByLanguage("TTL-Ausg\xE4nge", "TTL outputs", "Sorties TTL");
    AddNumberedPins(*this, ByLanguage("TTL-Ausgang ", "TTL output ", "Sortie TTL "), "O", 0, 16);
    SetIsInput(false);
}

TMini_ProtoInPort::TMini_ProtoInPort() {
    // The base constructor has already added its two opto pins; without clearing them the port
    // would have 18 pins.
    ClearPinList();
    Name = ByLanguage("TTL-Eing\xE4nge", "TTL inputs", "Entr\xE9" "es TTL");
    AddNumberedPins(*this, ByLanguage("TTL-Eingang ", "TTL input ", "Entr\xE9" "e TTL "), "I", 0, 16);
    SetIsInput(true);
}

// Replaces the inherited step with a fixed 16-bit read that is passed to the pins as one word.
void TMini_ProtoInPort::MachEsJetzt() {
    if (Line() == nullptr) return;
    SetPinsFromWord(static_cast<uint16_t>(ReceiveBits(15)));
}

TOpto4OutOutPort::TOpto4OutOutPort() {
    Name = ByLanguage("Ausg\xE4nge", "Outputs", "Sorties");
    AddNumberedPins(*this, "Opto ", "O", 1, 4);
    SetIsInput(false);
}

TOpto4InInPort::TOpto4InInPort() {
    // Removes the two inherited pins, leaving four; the inherited MachEsJetzt then reads four
    // bits.
    ClearPinList();
    Name = ByLanguage("Eing\xE4nge", "Inputs", "Entr\xE9" "es");
    AddNumberedPins(*this, "Opto ", "O", 1, 4);
    SetIsInput(true);
}

// ===================================================================================== driver base

TKolterUSBInterface::TKolterUSBInterface() {
    Name = "Kolter USB Interface";
    HelpContext = kHelpContext;
}

// Called by each module's constructor after its ports are in SubPorts, because the pin table is
// built from them. InputCount receives the number of output pins: 16 for the TTL module, 0 for the
// module with inputs only.
void TKolterUSBInterface::SetUpPorts(int outputPins) {
    BuildPinTable();
    InputCount = outputPins;
    UpdatePorts();
}

void TKolterUSBInterface::InitComPort(TCate& comm) {
    TSerialInterface::InitComPort(comm);
    // Set after the base call, so these values replace whatever line settings the base chose.
    comm.SetBaudRate(TBaudRate::_256000);
    comm.SetDatabits(TDataBits::_7);
    comm.SetParity(TParity::None);
    comm.SetStopbits(TStopBits::_1);
}

// Plain sleeps keep the caller here for the whole sequence, about 5 + 8 x 3 = 29 ms. DTR stays
// low, so the pulses on RTS carry no high data bit.
void TKolterUSBInterface::ResetModule() {
    std::shared_ptr<TCate> comm = Comm();
    platform::Clock& clock = platform::GetClock();
    comm->SetBreak(false);
    comm->SetDTR(false);
    comm->SetRTS(false);
    clock.SleepMs(5);
    for (int i = 0; i < 8; ++i) {
        comm->SetDTR(false);
        comm->SetRTS(true);
        clock.SleepMs(3);
        comm->SetDTR(false);
        comm->SetRTS(false);
    }
}

void TKolterUSBInterface::SimStart() {
    // The first step advances before serving, so a module with two ports begins with index 1 and a
    // module with one port with index 0.
    LastServed = 0;
    TSerialInterface::SimStart();
    ResetModule();
}

void TKolterUSBInterface::MachEsJetzt() {
    for (const auto& port : SubPorts) {
        // A port inside Delay is still in the middle of a transfer. Serving another one now would
        // mix two transfers on the same lines.
        if (port->Busy) return;
    }
    if (SubPorts.empty()) return;
    LastServed = LastServed + 1 >= static_cast<int32_t>(SubPorts.size()) ? 0 : LastServed + 1;
    SubPorts[static_cast<std::size_t>(LastServed)]->MachEsJetzt();
}

// ===================================================================================== modules

TMini_Counter::TMini_Counter() {
    Name = "Kolter USB-Counter";
    SubPorts.push_back(std::make_unique<TMini_CounterInPort>());
    SubPorts.push_back(std::make_unique<TMini_CounterOutPort>());
    SetUpPorts(1);
}
std::string TMini_Counter::Praefix() const { return "CNT"; }
std::string TMini_Counter::BiboName() const { return "Kolter mini\rUSB-Counter "; }
std::string TMini_Counter::Beschriftung() const { return "CNT"; }

TMini_DAC::TMini_DAC() {
    Name = "Kolter USB-DAC1";
    SubPorts.push_back(std::make_unique<TMini_DACOutPort>());
    SetUpPorts(1);
}
std::string TMini_DAC::Praefix() const { return "DAC"; }
std::string TMini_DAC::BiboName() const { return "Kolter mini\rVModul-D/A-USB"; }
std::string TMini_DAC::Beschriftung() const { return "DAC"; }

// With the relays at index 0, the first step of a run reads the opto inputs.
TMini_IO::TMini_IO() {
    Name = "Kolter USB-IO";
    SubPorts.push_back(std::make_unique<TMini_IOOutPort>());
    SubPorts.push_back(std::make_unique<TMini_IOInPort>());
    SetUpPorts(2);
}
std::string TMini_IO::Praefix() const { return "I/O"; }
std::string TMini_IO::BiboName() const { return "Kolter mini\rVModul-I/O-USB"; }
std::string TMini_IO::Beschriftung() const { return "I/O"; }

TMini_Proto::TMini_Proto() {
    Name = "Kolter USB-Proto";
    SubPorts.push_back(std::make_unique<TMini_ProtoOutPort>());
    SubPorts.push_back(std::make_unique<TMini_ProtoInPort>());
    SetUpPorts(16);
}
std::string TMini_Proto::Praefix() const { return "I/O"; }
std::string TMini_Proto::BiboName() const { return "Kolter mini\rVModul-Proto-USB"; }
std::string TMini_Proto::Beschriftung() const { return "USB-PROTO"; }

TOpto4Out::TOpto4Out() {
    Name = "Kolter USB Opto-4 Out";
    SubPorts.push_back(std::make_unique<TOpto4OutOutPort>());
    SetUpPorts(4);
}
std::string TOpto4Out::Praefix() const { return "OUT"; }
std::string TOpto4Out::BiboName() const { return "Kolter mini\rUSB OPTO-4 OUT"; }
std::string TOpto4Out::Beschriftung() const { return "OPTO-4"; }

TOpto4In::TOpto4In() {
    Name = "Kolter USB Opto-4 In";
    SubPorts.push_back(std::make_unique<TOpto4InInPort>());
    SetUpPorts(0);
}
std::string TOpto4In::Praefix() const { return "INP"; }
std::string TOpto4In::BiboName() const { return "Kolter mini\rUSB OPTO-4 INP"; }
std::string TOpto4In::Beschriftung() const { return "OPTO-4"; }

void RegisterKolterUsbModules() {
    RegisterClass<TMini_Counter>();
    RegisterClass<TMini_DAC>();
    RegisterClass<TMini_IO>();
    RegisterClass<TMini_Proto>();
    RegisterClass<TOpto4Out>();
    RegisterClass<TOpto4In>();
}

}  // namespace nemrix
