/*
 * Reads one 16-bit word per falling clock and spreads it over sixteen pins, bit 0 on D0 and bit 15
 * on D15; the clock handling lies in TPortRegisterInterface.
 */
#include "hardware/protocols/Io_rwprt.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_Port.h"

namespace nemrix {

TrPort16DInPort::TrPort16DInPort() { AddRegisterDataPins(*this, 16, ByLanguage("Bit ", "Bit ", "Bits "), true); }

void TrPort16DInPort::MachEsJetzt() {
    if (BaseAddress < kFirstRegisterAddress) return;
    SetDataPinsFromBits(*this, PortInWord(BaseAddress));
}

TrPort16::TrPort16() {
    // The width of 16 also makes RequestPortAccess ask for a second address.
    Build(std::make_unique<TrPort16DInPort>(), 16, false,
          ByLanguage("16-Bit-Register (read)", "Port read (16 bit)", "Lecture Port (16 bits)"));
}

std::string TrPort16::Praefix() const { return "RPort16-"; }
std::string TrPort16::BiboName() const { return ByLanguage("Port-READ\r(16)", "Port-READ\r(16)", "Port-Lecture\r(16)"); }
std::string TrPort16::Beschriftung() const {
    return ByLanguage("Port-READ (16)", "Port-READ (16)", "Port-Lecture (16)");
}

}  // namespace nemrix
