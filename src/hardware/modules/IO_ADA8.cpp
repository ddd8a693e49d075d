/*
 * Drives an eight-channel converter card whose output and input ports share one control register.
 * Both ports change just their own bits in a remembered copy of that register and write the whole
 * byte back, so neither disturbs the other's channel selection. The output port needs two steps
 * per channel, while the input port goes through all channels in one.
 */
#include "hardware/modules/IO_ADA8.h"

#include <map>

#include "core/text/Translator.h"
#include "hardware/framework/DRV_Port.h"

namespace nemrix {

namespace {

std::map<uint16_t, uint8_t>& Shadows() {
    static std::map<uint16_t, uint8_t> shadows;
    return shadows;
}

void WriteControl(uint16_t base, uint8_t value) {
    // The copy is updated together with the register; a write that went around this function would
    // be undone by the next one.
    Ada8ControlShadow(base) = value;
    PortOutByte(static_cast<uint16_t>(base + 3), value);
}

}  // namespace

// The map creates a missing entry as 0. The reference stays valid while other cards are added,
// until the shadows are cleared.
uint8_t& Ada8ControlShadow(uint16_t base) { return Shadows()[base]; }
void ClearAda8ControlShadows() { Shadows().clear(); }

TADA8AOutPort::TADA8AOutPort() { AddAdaChannelPins(*this, "DA", 0.0L, 2.55L, true, 255); }

void TADA8AOutPort::SimStart() {
    TAOutPort::SimStart();
    Channel = 0;
    LoadPhase = false;
}

void TADA8AOutPort::MachEsJetzt() {
    if (BaseAddress == 0) return;
    const uint8_t control = Ada8ControlShadow(BaseAddress);
    if (LoadPhase) {
        // Clears bit 6 alone and ends the load begun in the step before.
        WriteControl(BaseAddress, static_cast<uint8_t>(control & 0xBF));
        LoadPhase = false;
        return;
    }
    const int32_t raw = IsPinIndex(Channel) ? Pins[static_cast<std::size_t>(Channel)]->GetRawValue() : 0;
    WriteControl(BaseAddress, static_cast<uint8_t>(control | 0x40));
    // Reads the shadow again because the local copy predates the load bit. From 0x28 with channel
    // 3 the writes are 0x68 and 0x6B, and the next step sends 0x2B.
    WriteControl(BaseAddress, static_cast<uint8_t>((Ada8ControlShadow(BaseAddress) & 0xF8) | Channel));
    PortOutByte(static_cast<uint16_t>(BaseAddress + 2), static_cast<uint8_t>(raw));
    Channel = (Channel + 1) % 8;
    LoadPhase = true;
}

TADA8AInPort::TADA8AInPort() { AddAdaChannelPins(*this, "AD", 0.0L, 2.55L, true, 255); }

void TADA8AInPort::SimStart() {
    TAInPort::SimStart();
    Channel = 0;
}

void TADA8AInPort::MachEsJetzt() {
    if (BaseAddress == 0) return;
    for (int n = 0; n < 8; ++n) {
        const uint8_t control = Ada8ControlShadow(BaseAddress);
        // 0xC7 keeps the output channel and load bits; channel 5 puts 0x28 into the multiplexer
        // field.
        WriteControl(BaseAddress, static_cast<uint8_t>((control & 0xC7) | ((Channel * 8) & 0x38)));
        Delay(-0.1);
        PortOutByte(BaseAddress, 0);
        Delay(-0.3);
        const uint8_t raw = PortInByte(BaseAddress);
        if (IsPinIndex(Channel)) Pins[static_cast<std::size_t>(Channel)]->SetRawValue(raw);
        // After eight passes the counter is back at the channel the step began with.
        Channel = (Channel + 1) % 8;
    }
}

TADA8::TADA8() {
    IsLegacy = true;
    Name = ByLanguage("ELV ADA8 Wandlerkarte", "ELV ADA8 extension card", "Carte d\xB4" "exetension ELV ADA8");
    SubPorts.push_back(std::make_unique<TADA8AOutPort>());
    SubPorts.push_back(std::make_unique<TADA8AInPort>());
    BuildPinTable();
    InputCount = 8;
    BaseAddress = kDefaultBaseAddress;
    UpdatePorts();
}

std::string TADA8::Praefix() const { return "ADA8-"; }
std::string TADA8::BiboName() const { return "ELV - ADA 8"; }
std::string TADA8::Beschriftung() const { return "ELV - ADA 8"; }

void RegisterAda8() { RegisterClass<TADA8>(); }

}  // namespace nemrix
