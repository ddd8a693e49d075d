/*
 * Switches eight relays and reads eight opto inputs through the registers of a parallel port. The
 * output port writes its pins as one byte to the base address; the input port takes status from
 * the address after it and control from the one after that, pulses load, then alternates reading a
 * bit and pulsing the clock. Both ports do nothing while the base address is below
 * kFirstCardAddress.
 */
#include "hardware/modules/IO_CSI7001.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/modules/PortCardCommon.h"

namespace nemrix {

TCSI7001DOutPort::TCSI7001DOutPort() {
    ClearPinList();
    for (int n = 1; n <= 8; ++n) {
        AddPin(Translate("Relais") + " " + std::to_string(n), "R" + std::to_string(n), 0.0L, 5.0L, false);
    }
    SetIsInput(false);
    Name = ByLanguage("Relaisaug\xE4nge", "Relay outputs", "Sorties relais");
}

void TCSI7001DOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    PortOutByte(BaseAddress, static_cast<uint8_t>(GetPinsAsWord()));
}

void TCSI7001DOutPort::readFromStream(QIODevice* stream, TReader& reader) {
    TDOutPort::readFromStream(stream, reader);
    RemoveStrobePins(*this);
}

TCSI7001DInPort::TCSI7001DInPort() {
    ClearPinList();
    for (int n = 1; n <= 8; ++n) {
        AddPin(ByLanguage("Optoeingang ", "Input ", "Entr\xE9" "e ") + std::to_string(n), "IN" + std::to_string(n), 0.0L,
               5.0L, false);
    }
    SetIsInput(true);
    Name = ByLanguage("Optoeing\xE4nge", "Opto inputs", "Entr\xE9" "es opto");
}

void TCSI7001DInPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    const uint16_t status = static_cast<uint16_t>(BaseAddress + 1);
    const uint16_t control = static_cast<uint16_t>(BaseAddress + 2);
    // Sets a control bit and clears it again. The register is read back each time, so the other
    // low control bits keep their state.
    auto pulse = [control](uint8_t set, uint8_t keep) {
        PortOutByte(control, static_cast<uint8_t>(PortInByte(control) | set));
        PortOutByte(control, static_cast<uint8_t>(PortInByte(control) & keep));
    };
    pulse(0x02, 0x0D);  // load
    uint16_t bits = 0;
    for (int n = 0; n < 8; ++n) {
        // Each step doubles what is there and adds the new bit, inverted. If only the first read
        // is low, the 1 is doubled seven times and ends as 0x80. Reading comes before the clock
        // pulse, because the load already presents the first bit.
        bits = static_cast<uint16_t>(2 * bits + ((PortInByte(status) & 0x40) ? 0 : 1));
        pulse(0x01, 0x0E);  // clock
    }
    SetPinsFromWord(bits);
}

TCSI7001::TCSI7001() {
    FreePorts();
    Name = "ELV-CSI 7001";
    SubPorts.push_back(std::make_unique<TCSI7001DOutPort>());
    SubPorts.push_back(std::make_unique<TCSI7001DInPort>());
    BuildPinTable();
    InputCount = 8;
    BaseAddress = 0;
    UpdatePorts();
}

std::string TCSI7001::Praefix() const { return "CSI"; }
std::string TCSI7001::BiboName() const { return "ELV-CSI-7001"; }
std::string TCSI7001::Beschriftung() const { return "ELV-CSI-7001"; }

void RegisterCsi7001() { RegisterClass<TCSI7001>(); }

}  // namespace nemrix
