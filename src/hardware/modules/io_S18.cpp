/*
 * Reads one 8-bit value over the modem lines of a serial port by switching them in software. The
 * port's MachEsJetzt runs a whole conversion per call and stores the result in pin 0, after
 * SimStart has written the line control register.
 */
#include "hardware/modules/io_S18.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/modules/PortCardCommon.h"

namespace nemrix {

// After an RTS pulse eight bits are taken from CTS, highest first, with DTR as the clock. Bits 1,
// 0, 1 and then zeros give 128 + 32 = 160.
uint8_t Serai18Conversion(TModemLines& lines, const std::function<void()>& afterClockHigh) {
    lines.SetRts(true);
    lines.SetRts(false);
    unsigned result = 0;
    for (unsigned weight = 128; weight > 0; weight >>= 1) {
        // The bit is sampled before its clock pulse, so the first one is read ahead of any pulse.
        const bool cts = lines.Cts();
        lines.SetDtr(true);
        if (afterClockHigh) afterClockHigh();
        lines.SetDtr(false);
        if (cts) result += weight;
    }
    return static_cast<uint8_t>(result);
}

void AddSerai18Pin(TIOPort& port) {
    AddRawPin(port, ByLanguage("Eingang E1", "Input E1", "Entr\xE9" "e E1"), "E1", 0.0L, 5.0L, 255);
}

// A pin index the port lacks is ignored.
void SetRawResult(TIOPort& port, int pin, uint16_t count) {
    if (port.IsPinIndex(pin)) port.Pins[static_cast<std::size_t>(pin)]->SetRawValue(count);
}

TSerai18AInPort::TSerai18AInPort() {
    Name = HyphenedAnalogInputsName();
    AddSerai18Pin(*this);
    SetIsInput(true);
}

void TSerai18AInPort::SimStart() {
    TAInPort::SimStart();
    if (BaseAddress < kFirstCardAddress) return;
    // The write replaces the whole register; the break bit holds the UART's TxD line at the space
    // level.
    PortOutByte(static_cast<uint16_t>(BaseAddress + kUartLineControl), kLcrBreak);
}

void TSerai18AInPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    TUartLines lines(BaseAddress, {.wholeValues = true, .repeats = 1, .pause = true});
    SetRawResult(*this, 0, Serai18Conversion(lines, nullptr));
}

TSerai18::TSerai18() {
    Name = "SERAI 1-8";
    SubPorts.push_back(std::make_unique<TSerai18AInPort>());
    BuildPinTable();
    UpdatePorts();
}

std::string TSerai18::Praefix() const { return "SE-"; }
std::string TSerai18::BiboName() const { return "SERAI 1-8"; }
std::string TSerai18::Beschriftung() const { return ""; }

void RegisterSerai18() { RegisterClass<TSerai18>(); }

}  // namespace nemrix
