/*
 * Clocks a 32-bit word out of the converter over the modem lines and turns it into a pin value.
 * SimStart puts the lines into their starting state, then each MachEsJetzt reads one finished
 * conversion, Ltc2400Result decodes it and the single pin takes the scaled result.
 */
#include "hardware/modules/IO_LTC2400.h"

#include "hardware/modules/io_S18.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr int kWordBits = 32;
constexpr int kStartSleepMs = 10;

}  // namespace

int64_t Ltc2400Result(const std::string& bits) {
    if (bits.size() != kWordBits) return 0;
    int64_t magnitude = 0;
    // The first four bits carry status and sign, so 28 bits remain. Only b5 set gives 134217728,
    // which the port scales to about half the range maximum.
    for (std::size_t i = 4; i < bits.size(); ++i) magnitude = magnitude * 2 + (bits[i] == '1' ? 1 : 0);
    if (bits[2] == '0') return magnitude - 0x10000000;
    if (bits[3] == '1') return magnitude + 0x0FFFFFFF;
    return magnitude;
}

TLTC2400AInPort::TLTC2400AInPort() { AddSerai18Pin(*this); }

void TLTC2400AInPort::SimStart() {
    TComLineAInPort::SimStart();
    TCate* comm = OpenComm(*this);
    if (comm == nullptr) return;
    comm->SetBreak(true);
    comm->SetBreak(false);
    comm->SetBreak(true);
    platform::GetClock().SleepMs(kStartSleepMs);
    comm->SetRTS(true);
    comm->SetRTS(false);
}

void TLTC2400AInPort::MachEsJetzt() {
    TCate* comm = OpenComm(*this);
    // While a conversion runs, the step ends here and the pin keeps its last value.
    if (comm == nullptr || comm->ModemSignal(1) || !IsPinIndex(0)) return;
    comm->SetRTS(true);
    comm->SetRTS(false);
    std::string bits;
    for (int n = 0; n < kWordBits; ++n) {
        bits += comm->ModemSignal(1) ? '1' : '0';
        comm->SetDTR(true);
        comm->SetDTR(false);
    }
    TPin& pin = *Pins[0];
    pin.SetValue(static_cast<long double>(Ltc2400Result(bits)) / kLtc2400FullScale * pin.RangeMax);
}

TLTC2400::TLTC2400() {
    Name = "LTC2400";
    IsLegacy = true;
    InputCount = 0;
    SubPorts.push_back(std::make_unique<TLTC2400AInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TLTC2400::Praefix() const { return "LTC-"; }
std::string TLTC2400::BiboName() const { return "ELV-24Bit-AD\r(LTC 2400)"; }
std::string TLTC2400::Beschriftung() const { return ""; }

void RegisterLtc2400() { RegisterClass<TLTC2400>(); }

}  // namespace nemrix
