/*
 * Drives eight relays and reads four inputs through parallel port registers. The output port
 * rewrites the relay byte at intervals measured from LastWrite, while the input port reads the
 * status register on each call. Both work from BaseAddress, which the driver takes from the
 * property page in ApplyConfig, and skip register access below kFirstCardAddress.
 */
#include "hardware/modules/io_Hygrotec_Relaiskarte_mit_Watchdog.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_lpt.h"
#include "hardware/modules/PortCardCommon.h"
#include "platform/Clock.h"

namespace nemrix {

TWatchdogRelOutPort::TWatchdogRelOutPort() {
    ClearPinList();
    const std::string relay = ByLanguage("Relais ", "Relay ", "Relais ");
    for (int n = 1; n <= 8; ++n) AddPin(relay + std::to_string(n), "R" + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(false);
    Name = ByLanguage("Relais", "Relays", "Relais");
}

void TWatchdogRelOutPort::SimStart() {
    TDOutPort::SimStart();
    LastWrite = platform::GetClock().TickCount();
}

void TWatchdogRelOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    const uint32_t now = platform::GetClock().TickCount();
    // A last write at 0xFFFFFFFE and a tick of 4 now differ by 6, so the write is due.
    if (now - LastWrite <= kRewriteAfterMs) return;  // unsigned: the tick's wrap counts
    // Delay runs board steps, so this method can be entered again during the pulse; with the time
    // stored beforehand, such a call within 5 ms returns at the check above.
    LastWrite = now;
    const uint16_t control = static_cast<uint16_t>(BaseAddress + 2);
    PortOutByte(BaseAddress, static_cast<uint8_t>(HighPinBits(*this, 0, 8)));
    // The relay byte must be on the data lines before the strobe rises.
    PortOutByte(control, 1);
    Delay(2);
    PortOutByte(control, 0);
}

TWatchdogRelInPort::TWatchdogRelInPort() {
    ClearPinList();
    // The literal is split because the e would otherwise be read as a further digit of the hex
    // escape.
    const std::string input = ByLanguage("Eingang ", "Input ", "Entr\xE9" "e ");
    const std::string label = ByLanguage("E", "I", "I");
    for (int n = 1; n <= 4; ++n) AddPin(input + std::to_string(n), label + std::to_string(n), 0.0L, 5.0L, false);
    SetIsInput(true);
    Name = ByLanguage("Eing\xE4nge (220V!)", "Inputs (220V!)", "Entr\xE9" "es (220V!)");
}

void TWatchdogRelInPort::MachEsJetzt() {
    if (BaseAddress < kFirstCardAddress) return;
    const uint8_t s = PortInByte(static_cast<uint16_t>(BaseAddress + 1));
    // Input 3 is read inverted: status 0xA8 gives inputs 1 and 4 on, 2 and 3 off.
    const bool inputs[4] = {(s & 0x20) != 0, (s & 0x10) != 0, (s & 0x80) == 0, (s & 0x08) != 0};
    for (int n = 0; n < 4; ++n) {
        if (IsPinIndex(n)) Pins[static_cast<std::size_t>(n)]->SetDigital(inputs[n]);
    }
}

TWatchdogRel::TWatchdogRel() {
    IsLegacy = true;
    HelpContext = kHelpContext;
    Name = ByLanguage("Relaiskarte mit Watchdog", "Relay card with watchdog", "Carte relais avec watchdog");
    SubPorts.push_back(std::make_unique<TWatchdogRelOutPort>());
    SubPorts.push_back(std::make_unique<TWatchdogRelInPort>());
    BuildPinTable();
    InputCount = 8;
    BaseAddress = 0;
    UpdatePorts();
}

std::string TWatchdogRel::Praefix() const { return "Rel-"; }
std::string TWatchdogRel::BiboName() const {
    return ByLanguage("HYGROSENS-Relais\rmit Watchdog", "HYGROSENS-Relay\rwith Watchdog", "Relais HYGROSENS\ravec Watchdog");
}
std::string TWatchdogRel::Beschriftung() const {
    return ByLanguage("HYGROSENS Relais", "HYGROSENS relay", "Relais HYGROSENS");
}

uint32_t TWatchdogRel::RequestPortAccess() {
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 3, true);
}

void TWatchdogRel::getKonfigData() {
    TTVicInterface::getKonfigData();
    ShowPortsInPinEditor();
    AddLptAddressRows(*this);
}

void TWatchdogRel::ApplyConfig() {
    // The text is hexadecimal, so 378 becomes 0x378. It is converted before UpdatePorts so that
    // the update works with the new address.
    BaseAddress = HexToWord(BaseAddressText);
    UpdatePorts();
    TTVicInterface::ApplyConfig();
}

void RegisterWatchdogRel() { RegisterClass<TWatchdogRel>(); }

}  // namespace nemrix
