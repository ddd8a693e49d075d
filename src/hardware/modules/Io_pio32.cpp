/*
 * Drives a card of 32 outputs and 32 inputs through I/O ports. In a step the output port packs its
 * pins into two 16-bit words, and the input port spreads four bytes over its own pins; writes and
 * reads use the same addresses. The base address is typed as hex text on the property page and
 * reaches the ports when the page is applied.
 */
#include "hardware/modules/Io_pio32.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/modules/PortCardCommon.h"

namespace nemrix {

namespace {

// Pins of one connector: "Bu <c> - Pin <n>", label "<c><kind><n>", n = firstPin .. firstPin + count - 1.
void AddConnectorPins(TIOPort& port, int connector, char kind, int firstPin, int count) {
    const std::string c = std::to_string(connector);
    for (int n = firstPin; n < firstPin + count; ++n) {
        port.AddPin("Bu " + c + " - Pin " + std::to_string(n), c + kind + std::to_string(n), 0.0L, 5.0L, false);
    }
}

}  // namespace

TPIO32DOutPort::TPIO32DOutPort() {
    ClearPinList();
    // The order of these calls is the order of the bits in the output word: connector 1 fills bits
    // 0 to 15, connector 2 bits 16 to 23 and connector 3 bits 24 to 31.
    AddConnectorPins(*this, 1, 'A', 1, 16);
    AddConnectorPins(*this, 2, 'A', 2, 8);
    AddConnectorPins(*this, 3, 'A', 2, 8);
    SetIsInput(false);
}

void TPIO32DOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    const uint32_t bits = HighPinBits(*this, 0, 32);
    PortOutWord(BaseAddress, static_cast<uint16_t>(bits & 0xFFFFu));
    PortOutWord(static_cast<uint16_t>(BaseAddress + 2), static_cast<uint16_t>(bits >> 16));
}

TPIO32DInPort::TPIO32DInPort() {
    ClearPinList();
    AddConnectorPins(*this, 1, 'E', 20, 16);
    AddConnectorPins(*this, 2, 'E', 15, 8);
    AddConnectorPins(*this, 3, 'E', 15, 8);
    SetIsInput(true);
}

void TPIO32DInPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    // Byte i covers pins 8 * i to 8 * i + 7. At base 0x300, i = 2 reads 0x302 into pins 16 to 23,
    // labelled 2E15 to 2E22.
    for (int i = 0; i < 4; ++i) SetPinsFromBits(*this, 8 * i, 8, PortInByte(static_cast<uint16_t>(BaseAddress + i)));
}

TPIO32::TPIO32() {
    IsLegacy = true;
    Name = ByLanguage("ELV-PIO32-Karte", "ELV-PIO32 extension card", "Carte d\xB4" "extension ELV-PIO32");
    SubPorts.push_back(std::make_unique<TPIO32DOutPort>());
    SubPorts.push_back(std::make_unique<TPIO32DInPort>());
    BuildPinTable();
    InputCount = 32;
    BaseAddress = 0;
    UpdatePorts();
}

std::string TPIO32::Praefix() const { return "PIO-"; }
std::string TPIO32::BiboName() const { return "ELV-PIO-32"; }
std::string TPIO32::Beschriftung() const { return "ELV-PIO-32"; }

uint32_t TPIO32::RequestPortAccess() {
    // The end of the range is computed in 32 bits, so a base close to 0xFFFF does not wrap round
    // to a low address.
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 4, true);
}

void TPIO32::getKonfigData() {
    TTVicInterface::getKonfigData();
    ShowPortsInPinEditor();
    AddBaseAddressRow(*this);
}

void TPIO32::ApplyConfig() {
    // The text is converted before UpdatePorts, so the ports are updated with the new address.
    BaseAddress = HexToWord(BaseAddressText);
    UpdatePorts();
    TTVicInterface::ApplyConfig();
}

void TPIO32::BuildInfoLines() {
    InfoLines.clear();
    if (BaseAddress <= 254) {
        InfoLines.push_back(Name + ": keine");
        return;
    }
    for (int i = 0; i < 4; ++i) InfoLines.push_back(Name + ": $" + WordToHex4(static_cast<uint16_t>(BaseAddress + i)));
}

void RegisterPio32() { RegisterClass<TPIO32>(); }

}  // namespace nemrix
