/*
 * Puts one byte read from the port onto D0..D7 when TPortRegisterInterface runs the data port
 * after a falling clock; with a base address below kFirstRegisterAddress the step returns early
 * and the pins keep their last levels.
 */
#include "hardware/protocols/Io_rport.h"

#include "core/text/Translator.h"
#include "hardware/framework/DRV_Port.h"

namespace nemrix {

TrPortDInPort::TrPortDInPort() { AddRegisterDataPins(*this, 8, "Bit ", true); }

void TrPortDInPort::MachEsJetzt() {
    if (BaseAddress < kFirstRegisterAddress) return;
    SetDataPinsFromBits(*this, PortInByte(BaseAddress));
}

TrPort::TrPort() {
    Build(std::make_unique<TrPortDInPort>(), 8, false,
          ByLanguage("8-Bit-Register (read)", "Port read (8 bit)", "Lecture port (8 bits)"));
}

std::string TrPort::Praefix() const { return "RPort8-"; }
std::string TrPort::BiboName() const { return ByLanguage("Port-READ", "Port-READ", "Port-Lecture"); }
std::string TrPort::Beschriftung() const { return BiboName(); }

}  // namespace nemrix
