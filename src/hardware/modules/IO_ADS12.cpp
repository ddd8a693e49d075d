/*
 * Reads a serial converter chip by switching the modem lines of a COM port bit by bit. A step
 * sends a control byte for a channel, waits for the conversion, clocks the result in and moves on
 * to the next channel. The protocol functions work on abstract lines and take the port for waits
 * and pins, so they don't depend on how the lines are reached.
 */
#include "hardware/modules/IO_ADS12.h"

#include "core/text/Translator.h"
#include "hardware/modules/PortCardCommon.h"
#include "hardware/modules/io_S18.h"

namespace nemrix {

namespace {

constexpr int kChannels = 8;
constexpr double kClockWait = -0.001;  // ms, a spin wait
constexpr double kConversionWait = 2;  // ms

// The lines in the chip's terms.
void Clock(TModemLines& lines, bool high) { lines.SetRts(high); }
void Data(TModemLines& lines, bool high) { lines.SetDtr(high); }
void Select(TModemLines& lines) { lines.SetBreak(false); }
void Release(TModemLines& lines) { lines.SetBreak(true); }
bool DataFromChip(TModemLines& lines) { return !lines.Cts(); }

}  // namespace

uint8_t Ads12ControlByte(int channel) {
    // Channel bits 2 and 1 move to bits 5 and 4, channel bit 0 to bit 6. Channel 5 gives 0x8E |
    // 0x20 | 0x40 = 0xEE.
    return static_cast<uint8_t>(0x8E | ((channel & 6) << 3) | ((channel & 1) << 6));
}

void AddAds12Pins(TIOPort& port) {
    for (int n = 0; n < kChannels; ++n) {
        const std::string number = std::to_string(n);
        AddRawPin(port, ByLanguage("Kanal ", "Channel ", "Canal ") + number, "IN" + number, 0.0L, 4.095L, 4095);
    }
}

void Ads12SendControl(TModemLines& lines, int channel) {
    // Clock and data are brought low while the chip is released, so that selecting it starts from
    // a known line state.
    Release(lines);
    Clock(lines, false);
    Data(lines, false);
    Select(lines);
    Select(lines);
    const uint8_t control = Ads12ControlByte(channel);
    // The highest bit goes first, and the data line is set before the clock rises.
    for (unsigned bit = 0x80; bit > 0; bit >>= 1) {
        Data(lines, (control & bit) != 0);
        Clock(lines, true);
        Clock(lines, false);
    }
    Data(lines, false);
    Release(lines);
}

uint16_t Ads12ReadResult(TModemLines& lines, TIOPort& port) {
    Data(lines, false);
    Select(lines);
    uint16_t value = 0;
    for (int n = 15; n >= 0; --n) {
        Clock(lines, true);
        port.Delay(kClockWait);
        Clock(lines, false);
        port.Delay(kClockWait);
        // The bit is sampled after the clock has fallen; a zero leaves the value as it is.
        if (!DataFromChip(lines)) continue;
        if (n >= 4) {
            // The first clock (n = 15) fills bit 11 and the twelfth (n = 4) fills bit 0.
            value = static_cast<uint16_t>(value | 1u << (n - 4));
        } else {
            // Replaces the twelve bits already gathered. The remaining clocks can only set the
            // same count again.
            value = kAds12OverRange;
        }
    }
    Release(lines);
    Data(lines, false);
    return value;
}

void Ads12Step(TIOPort& port, TModemLines& lines, uint8_t& channel, const std::function<bool()>& present) {
    for (int n = 0; n < kChannels; ++n) {
        if (!present()) return;
        Ads12SendControl(lines, channel);
        port.Delay(kConversionWait);
        // The circuit steps during the wait, so the port may have gone by now; the lines must not
        // be touched before asking again.
        if (!present()) return;
        SetRawResult(port, channel, Ads12ReadResult(lines, port));
        // The channel advances after its result is stored, so a step that was cut short resumes
        // with the same channel.
        channel = static_cast<uint8_t>(channel + 1 >= kChannels ? 0 : channel + 1);
    }
}

std::string Ads12Name() { return ByLanguage("ADS 12 AD-Wandler", "ADS 12 AD-Converter", "Convertisseur A/N ADS12"); }

TADS12AInPort::TADS12AInPort() { AddAds12Pins(*this); }

void TADS12AInPort::SimStart() {
    TAInPort::SimStart();
    Channel = 0;
}

void TADS12AInPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    TUartLines lines(BaseAddress, {});
    // Direct register access has no connection to lose, hence the constant answer.
    Ads12Step(*this, lines, Channel, [] { return true; });
}

TADS12::TADS12() : TComRegisterInterface(8) {
    Name = Ads12Name();
    SubPorts.push_back(std::make_unique<TADS12AInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TADS12::Praefix() const { return "ADS"; }
std::string TADS12::BiboName() const { return "ELV - ADS12"; }
std::string TADS12::Beschriftung() const { return "ELV - ADS12"; }

void RegisterAds12() { RegisterClass<TADS12>(); }

}  // namespace nemrix
