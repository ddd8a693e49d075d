/*
 * Drives the same converter as IO_S812, but through the serial port object and with its own bit
 * timing. A step clocks the control byte out and the answer in, and only after the last wait
 * stores the result and moves Channel on. Control byte, pins and rotation come from IO_S812, so
 * both drivers keep one channel order.
 */
#include "hardware/modules/IO_S812_API.h"

#include "core/text/Translator.h"
#include "hardware/modules/IO_S812.h"
#include "hardware/modules/io_S18.h"

namespace nemrix {

namespace {

constexpr double kBitWait = -0.01;  // ms, a spin wait

}  // namespace

TSerai812_APIAInPort::TSerai812_APIAInPort() { AddSerai812Pins(*this, ByLanguage("K", "CH", "C")); }

void TSerai812_APIAInPort::SimStart() {
    TComLineAInPort::SimStart();
    if (TCate* comm = OpenComm(*this)) {
        comm->SetBreak(true);
        comm->SetDTR(false);
        comm->SetRTS(false);
    }
}

void TSerai812_APIAInPort::MachEsJetzt() {
    TCate* comm = OpenComm(*this);
    // The positive waits below let the circuit step, which can call this method again; the Busy
    // test turns such a nested call away before it disturbs the bit sequence.
    if (comm == nullptr || Busy) return;
    TCommLines lines(*comm);
    const uint8_t control = Serai812ControlByte(Channel);
    for (unsigned bit = 0x80; bit > 0; bit >>= 1) {
        lines.SetRts((control & bit) != 0);
        Delay(kBitWait);
        lines.SetDtr(true);
        Delay(kBitWait);
        lines.SetDtr(false);
        Delay(kBitWait);
    }
    lines.SetRts(false);
    Delay(0.01);
    unsigned result = 0;
    for (int clock = 0; clock < 16; ++clock) {
        // Clock 0 weighs 2048 and clock 11 weighs 1; clocks 12 to 15 still pulse DTR but add 0.
        const unsigned weight = clock < 12 ? 2048u >> clock : 0u;
        lines.SetDtr(true);
        Delay(kBitWait);
        lines.SetDtr(false);
        Delay(kBitWait);
        if (lines.Cts()) result += weight;
    }
    Delay(1);
    SetRawResult(*this, Channel, static_cast<uint16_t>(result));
    Channel = NextSerai812Channel(Channel);
}

TSerai812_API::TSerai812_API() {
    Name = "SERAI 8-12";
    InputCount = 0;
    SubPorts.push_back(std::make_unique<TSerai812_APIAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TSerai812_API::Praefix() const { return "S812-"; }
std::string TSerai812_API::BiboName() const { return "SERAI 8-12"; }
std::string TSerai812_API::Beschriftung() const { return "SERAI 8-12"; }

void RegisterSerai812Api() { RegisterClass<TSerai812_API>(); }

}  // namespace nemrix
