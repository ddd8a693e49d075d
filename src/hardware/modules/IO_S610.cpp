/*
 * Reads a six-channel, 10-bit converter by switching UART modem lines directly. SimStart programs
 * the UART and sets the idle levels; each MachEsJetzt then lets Serai610Step make at most one
 * transfer, which sends a channel address while reading a result. The channel and the last tick
 * live in the port and carry the sequence from step to step.
 */
#include "hardware/modules/IO_S610.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/modules/PortCardCommon.h"
#include "hardware/modules/io_S18.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr int kChannels = 6;
constexpr uint32_t kMinimumInterval = 3;  // ms between transfers
constexpr uint8_t kDivisor = 12;
constexpr uint8_t kEightDataBits = 0x03;

}  // namespace

void AddSerai610Pins(TIOPort& port) {
    static constexpr long double kRanges[kChannels][2] = {{-5.0L, 5.0L},   {0.0L, 10.0L}, {-10.0L, 10.0L},
                                                          {-10.0L, 10.0L}, {0.0L, 10.0L}, {-5.0L, 5.0L}};
    for (int n = 0; n < kChannels; ++n) {
        const std::string number = std::to_string(n + 2);
        AddRawPin(port, ByLanguage("Klemme ", "Connector ", "Connecteur ") + number, "K" + number, kRanges[n][0],
                  kRanges[n][1], 1023);
    }
}

void Serai610Idle(TModemLines& lines) {
    lines.SetRts(false);
    lines.SetDtr(false);
    lines.SetBreak(true);
}

void Serai610Step(TIOPort& port, TModemLines& lines, uint8_t& channel, uint32_t& lastTick) {
    const uint32_t now = platform::GetClock().TickCount();
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFFF to 2 it gives 3,
    // so the transfer may run.
    if (now - lastTick < kMinimumInterval) return;
    // Stored before the DSR check, so a converter that is not ready is also asked again only after
    // the interval.
    lastTick = now;
    if (!lines.Dsr()) return;

    lines.SetDtr(false);
    // The channel sits in the upper four bits and leaves from bit 7 down: channel 5 becomes 0x50,
    // sent as 0, 1, 0, 1 and then zeros. RTS is set before DTR rises, and CTS is read while DTR is
    // high.
    auto address = static_cast<uint8_t>(channel * 16);
    unsigned result = 0;
    for (int n = 0; n < 10; ++n) {
        lines.SetRts((address & 0x80) != 0);
        result *= 2;
        lines.SetDtr(true);
        if (lines.Cts()) result += 1;
        lines.SetDtr(false);
        address = static_cast<uint8_t>(address * 2);
    }
    // The bits read now are stored for the channel before the one being addressed: addressing
    // channel 0 fills pin 5, addressing channel 3 fills pin 2.
    SetRawResult(port, channel == 0 ? kChannels - 1 : channel - 1, static_cast<uint16_t>(result));
    channel = static_cast<uint8_t>(channel + 1 >= kChannels ? 0 : channel + 1);
}

TSerai610AInPort::TSerai610AInPort() { AddSerai610Pins(*this); }

void TSerai610AInPort::SimStart() {
    TAInPort::SimStart();
    if (BaseAddress < kFirstCardAddress) return;
    auto reg = [this](uint16_t offset) { return static_cast<uint16_t>(BaseAddress + offset); };
    // With the divisor latch open, the next two writes set the low and high divisor bytes. The
    // line control write after them closes it, so the same registers again mean data and interrupt
    // enable.
    PortOutByte(reg(kUartLineControl), kLcrDivisorLatch);
    PortOutByte(reg(kUartData), kDivisor);
    PortOutByte(reg(kUartInterruptEnable), 0);
    PortOutByte(reg(kUartLineControl), kEightDataBits);
    PortOutByte(reg(kUartInterruptEnable), 0);
    PortOutByte(reg(kUartModemControl), 0);
    // Reading the data register discards bytes left over from before the run.
    for (int n = 0; n < 3; ++n) PortInByte(reg(kUartData));
    TUartLines lines(BaseAddress, {});
    Serai610Idle(lines);
}

void TSerai610AInPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    TUartLines lines(BaseAddress, {});
    Serai610Step(*this, lines, Channel, LastTick);
}

TSerai610::TSerai610() {
    Name = "SERAI 6-10";
    SubPorts.push_back(std::make_unique<TSerai610AInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TSerai610::Praefix() const { return "S610-"; }
std::string TSerai610::BiboName() const { return "SERAI 6-10"; }
std::string TSerai610::Beschriftung() const { return "SERAI 6-10"; }

void RegisterSerai610() { RegisterClass<TSerai610>(); }

}  // namespace nemrix
