/*
 * Reads a serial converter through direct UART register access, one channel a step. A step sends a
 * control byte with Exchange, collects the twelve-bit answer with two more exchanges, stores it on
 * the pin of Channel and moves Channel on. The control byte, pin list and channel order are free
 * functions that the line-road driver uses as well.
 */
#include "hardware/modules/IO_S812.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/modules/PortCardCommon.h"
#include "hardware/modules/io_S18.h"

namespace nemrix {

namespace {

constexpr int kChannels = 8;

// One byte out and one in, most significant bit first; the modem-control register ends at 0.
uint8_t Exchange(TUartLines& lines, uint8_t out) {
    unsigned received = 0;
    for (unsigned weight = 128; weight > 0; weight >>= 1) {
        lines.SetRts((out & weight) != 0);
        lines.SetDtr(true);
        lines.SetDtr(false);
        // CTS is read after DTR has completed its pulse, so eight pulses fill the weights 128 down
        // to 1.
        if (lines.Cts()) received += weight;
    }
    PortOutByte(lines.Register(kUartModemControl), 0);
    return static_cast<uint8_t>(received);
}

}  // namespace

uint8_t Serai812ControlByte(int channel) {
    // Channel 1 picks 3, and 0x8E + 0x30 gives 0xBE; the mask with 7 keeps the index inside the
    // table.
    static constexpr uint8_t kSelect[kChannels] = {7, 3, 6, 2, 5, 1, 4, 0};
    return static_cast<uint8_t>(0x8E + 16 * kSelect[channel & 7]);
}

void AddSerai812Pins(TIOPort& port, const std::string& labelPrefix) {
    for (int n = 1; n <= kChannels; ++n) {
        const std::string number = std::to_string(n);
        AddRawPin(port, ByLanguage("Kanal ", "Channel ", "Canal ") + number, labelPrefix + number, 0.0L, 4.095L, 4095);
    }
}

uint8_t NextSerai812Channel(uint8_t channel) { return static_cast<uint8_t>(channel + 1 >= kChannels ? 0 : channel + 1); }

TSerai812AInPort::TSerai812AInPort() { AddSerai812Pins(*this, "CH"); }

void TSerai812AInPort::SimStart() {
    TAInPort::SimStart();
    if (BaseAddress < kFirstCardAddress) return;
    PortOutByte(static_cast<uint16_t>(BaseAddress + kUartModemControl), 0);
    PortOutByte(static_cast<uint16_t>(BaseAddress + kUartLineControl), kLcrBreak);
}

void TSerai812AInPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    TUartLines lines(BaseAddress, {.wholeValues = true, .repeats = 1, .pause = true});
    Exchange(lines, Serai812ControlByte(Channel));
    const unsigned high = Exchange(lines, 0);
    const unsigned low = Exchange(lines, 0);
    // high carries the upper eight bits, and the lower four sit in the top half of low: 0xAB and
    // 0xC0 give 2736 + 12 = 2748.
    SetRawResult(*this, Channel, static_cast<uint16_t>(high * 16 + low / 16));
    Channel = NextSerai812Channel(Channel);
}

TSerai812::TSerai812() {
    Name = "SERAI 8-12";
    SubPorts.push_back(std::make_unique<TSerai812AInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TSerai812::Praefix() const { return "S812-"; }
std::string TSerai812::BiboName() const { return "SERAI 8-12"; }
std::string TSerai812::Beschriftung() const { return "SERAI 8-12"; }

void RegisterSerai812() { RegisterClass<TSerai812>(); }

}  // namespace nemrix
