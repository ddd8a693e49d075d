/*
 * Writes the levels of D0..D15 as one 16-bit word per falling clock; TPortRegisterInterface
 * detects the edge and calls the data port.
 */
#include "hardware/protocols/Io_wwprt.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_Port.h"

namespace nemrix {

TwPort16DOutPort::TwPort16DOutPort() { AddRegisterDataPins(*this, 16, "Bit ", false); }

void TwPort16DOutPort::MachEsJetzt() {
    if (BaseAddress < kFirstRegisterAddress) return;
    // Unlike the 8-bit driver this one needs no mask, because all sixteen pins belong to the value
    // written.
    PortOutWord(BaseAddress, GetPinsAsWord());
}

TwPort16::TwPort16() {
    Build(std::make_unique<TwPort16DOutPort>(), 16, true,
          ByLanguage("16-Bit-Register (write)", "Port write (16 bit)", "Ecriture port (16 bits)"));
}

std::string TwPort16::Praefix() const { return "WPort16-"; }
std::string TwPort16::BiboName() const { return ByLanguage("Port-WRITE\r(16)", "Port-WRITE\r(16)", "Port-Ecriture\r(16)"); }
std::string TwPort16::Beschriftung() const {
    return ByLanguage("Port-WRITE (16)", "Port-WRITE (16)", "Port-Ecriture (16)");
}

}  // namespace nemrix
