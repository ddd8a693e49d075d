/*
 * Exchanges 32 outputs and 32 inputs with a USB board, each direction packed into one 32-bit word.
 * The board's step calls one port and then switches to the other, and a port does nothing until
 * its own ExchangeDue allows it. SimStart resets the turn and both ticks before the base start
 * runs.
 */
#include "hardware/modules/IO_HygroSens_USB_32In_32Out.h"

#include <array>

#include "platform/Clock.h"

namespace nemrix {

THT_USB_32OutPort::THT_USB_32OutPort() : THygroSensUsbPort(USB32IO()) {
    Name = HygroSensDigitalOutputsName();
    for (int n = 1; n <= 32; ++n) AddPin("OUT " + std::to_string(n), "DO" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
}

void THT_USB_32OutPort::MachEsJetzt() {
    if (!ExchangeDue()) return;
    const uint32_t outputs = GetPinsAsLongWord();
    // The shifts fix the byte order whatever the host's own: outputs 1 and 17 alone give
    // 0x00010001, sent as 01 00 01 00 00 00.
    std::array<uint8_t, 6> buffer{static_cast<uint8_t>(outputs), static_cast<uint8_t>(outputs >> 8),
                                  static_cast<uint8_t>(outputs >> 16), static_cast<uint8_t>(outputs >> 24), 0, 0};
    Entries().PB_WriteBlockInc(BoardIndex, 0, buffer.data(), static_cast<int32_t>(buffer.size()));
}

THT_USB_32InPort::THT_USB_32InPort() : THygroSensUsbPort(USB32IO()) {
    Name = HygroSensDigitalInputsName();
    for (int n = 0; n < 32; ++n) AddPin("IN " + std::to_string(n), "DI" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(true);
}

void THT_USB_32InPort::MachEsJetzt() {
    if (!ExchangeDue()) return;
    std::array<uint8_t, 4> buffer{};
    Entries().PB_ReadBlockInc(BoardIndex, 0, buffer.data(), static_cast<int32_t>(buffer.size()));
    // Each byte is widened to unsigned before its shift, so bit 31 never lands in a signed int.
    // Bytes 01 00 00 80 give 0x80000001, inputs 0 and 31.
    SetPinsFromLongWord(uint32_t{buffer[0]} | uint32_t{buffer[1]} << 8 | uint32_t{buffer[2]} << 16 |
                        uint32_t{buffer[3]} << 24);
}

THT_USB_32In32Out::THT_USB_32In32Out() : THygroSensUsbBoard(USB32IO(), LoadUSB32IOLibrary) {
    Name = "USB IN32-OUT32";
    // Outputs() and Inputs() cast by index without a check, and Rotation starts at 0, so this
    // order is fixed.
    SubPorts.push_back(std::make_unique<THT_USB_32OutPort>());
    SubPorts.push_back(std::make_unique<THT_USB_32InPort>());
    FinishPorts();
}

std::string THT_USB_32In32Out::Praefix() const { return "USB32-"; }
std::string THT_USB_32In32Out::BiboName() const { return "HYGROSENS\rIN32-OUT32"; }
std::string THT_USB_32In32Out::Beschriftung() const { return "HYGROSENS USB IN32-OUT32"; }

void THT_USB_32In32Out::SimStart() {
    Rotation = 0;
    const uint32_t now = platform::GetClock().TickCount();
    Outputs().Tick = now;
    Inputs().Tick = now;
    THygroSensUsbBoard::SimStart();
}

void THT_USB_32In32Out::MachEsJetzt() {
    if (SubPorts.size() < 2) return;
    SubPorts[Rotation]->MachEsJetzt();
    // The turn passes on even when the port was not yet due, so neither port can hold up the
    // other.
    Rotation = Rotation == 0 ? 1 : 0;
}

void RegisterHygroSensUsb32() { RegisterClass<THT_USB_32In32Out>(); }

}  // namespace nemrix
