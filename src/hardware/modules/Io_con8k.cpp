/*
 * Reads eight analogue channels by setting DTR and RTS and sampling CTS, at most one twelve-bit
 * exchange per step. While the pattern of one channel goes out, the result of the channel selected
 * before comes in, so Channel runs one ahead of the pin being written. Conrad8Due spaces the
 * exchanges, and Conrad8Exchange works on any TModemLines, here the UART lines of the card.
 */
#include "hardware/modules/Io_con8k.h"

#include "core/text/Translator.h"
#include "hardware/modules/PortCardCommon.h"
#include "hardware/modules/io_S18.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr int kChannels = 8;
constexpr int kPatternLength = 12;
constexpr uint32_t kMinimumInterval = 3;  // ms
constexpr int kWritesPerChange = 10;

}  // namespace

const char* Conrad8Pattern(int channel) {
    static constexpr const char* kPatterns[kChannels] = {"111101110001", "111101110011", "111101111001",
                                                         "111101111011", "111101110101", "111101110111",
                                                         "111101111101", "111101111111"};
    // The mask keeps the index inside the table: 9 selects pattern 1.
    return kPatterns[channel & 7];
}

void AddConrad8Pins(TIOPort& port) {
    for (int n = 0; n < kChannels; ++n) {
        const std::string number = std::to_string(n);
        AddRawPin(port, ByLanguage("Kanal ", "Channel ", "Canal ") + number, "K" + number, 0.0L, 5.0L, 4096);
    }
}

bool Conrad8Due(uint32_t& lastTick, uint32_t minimum) {
    const uint32_t now = platform::GetClock().TickCount();
    // The unsigned difference holds when the tick count wraps. A refused call leaves lastTick
    // alone, so frequent calls do not push the next exchange further away.
    if (now - lastTick < minimum) return false;
    lastTick = now;
    return true;
}

void Conrad8Exchange(TIOPort& port, TModemLines& lines, uint8_t& channel) {
    const char* pattern = Conrad8Pattern(channel);
    unsigned result = 0;
    for (int i = 1; i <= kPatternLength; ++i) {
        lines.SetDtr(false);
        // The pattern goes out from its last character to its first, and RTS is set while DTR is
        // low so that it is steady when DTR rises.
        lines.SetRts(pattern[kPatternLength - i] != '0');
        lines.SetDtr(true);
        // CTS is inverted: a low line sets the bit. The highest bit comes first, so i = 1 fills
        // bit 11 and i = 12 fills bit 0.
        if (!lines.Cts()) result |= 1u << (kPatternLength - i);
    }
    lines.SetRts(false);
    lines.SetRts(true);
    // Channel 3 writes pin 2, and channel 0 writes pin 7.
    SetRawResult(port, channel == 0 ? kChannels - 1 : channel - 1, static_cast<uint16_t>(result));
    channel = static_cast<uint8_t>(channel + 1 >= kChannels ? 0 : channel + 1);
}

T8KanalInterfaceAInPort::T8KanalInterfaceAInPort() { AddConrad8Pins(*this); }

void T8KanalInterfaceAInPort::MachEsJetzt() {
    // The address is tested first, so without a card address the time stamp is not touched.
    if (BaseAddress < kFirstCardAddress || !Conrad8Due(LastTick, kMinimumInterval)) return;
    TUartLines lines(BaseAddress, {.wholeValues = false, .repeats = kWritesPerChange, .pause = false});
    Conrad8Exchange(*this, lines, Channel);
}

T8KanalInterface::T8KanalInterface() {
    Name = ByLanguage("Conrad 8-Kanal-Interface", "Conrad 8-Channel-Interface", "Interface Conrad 8 Canaux");
    SubPorts.push_back(std::make_unique<T8KanalInterfaceAInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string T8KanalInterface::Praefix() const { return "C8K"; }
std::string T8KanalInterface::BiboName() const {
    return ByLanguage("CONRAD\r8-Kanal", "CONRAD\r8-Channel", "CONRAD\r8 Canaux");
}
std::string T8KanalInterface::Beschriftung() const { return "Conrad-8"; }

void Register8KanalInterface() { RegisterClass<T8KanalInterface>(); }

}  // namespace nemrix
