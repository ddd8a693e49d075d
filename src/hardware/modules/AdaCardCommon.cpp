/*
 * Builds the eight analogue pins and carries the base address from the configuration row to the
 * port grant and the port update.
 */
#include "hardware/modules/AdaCardCommon.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_NT40.h"
#include "hardware/modules/PortCardCommon.h"

namespace nemrix {

void AddAdaChannelPins(TIOPort& port, const std::string& labelPrefix, long double rangeMin, long double rangeMax,
                       bool rangeEditable, uint16_t rawMax) {
    const std::string channel = ByLanguage("Kanal ", "Channel ", "Canal ");
    for (int n = 0; n < 8; ++n) {
        TPin& pin = port.AddPin(channel + std::to_string(n), labelPrefix + std::to_string(n), rangeMin, rangeMax,
                                rangeEditable);
        pin.RawMax = rawMax;
    }
}

uint32_t TAdaCardInterface::RequestPortAccess() {
    // The second argument is the last address, not a length: base 0x300 asks for 0x300 to 0x306.
    return NT40().SetPortAccess(BaseAddress, static_cast<uint32_t>(BaseAddress) + 6, true);
}

void TAdaCardInterface::getKonfigData() {
    TTVicInterface::getKonfigData();
    ShowPortsInPinEditor();
    AddBaseAddressRow(*this);
}

void TAdaCardInterface::ApplyConfig() {
    TTVicInterface::ApplyConfig();
    // The typed text becomes the address before UpdatePorts runs, so the ports are refreshed with
    // the new base.
    BaseAddress = HexToWord(BaseAddressText);
    UpdatePorts();
}

}  // namespace nemrix
