#pragma once
// THT_USB_REL: the HYGROSENS relay board REL8HC-IN8-USB through "USB8IO.DLL" (type code $100):
// eight relays R1 .. R8 and eight digital inputs DI0 .. DI7. In every board step the relay port
// writes the relay byte through PB_ReadByte (at most every 100 ms), whose answer is the input byte
// the input port shows. The card number 0 .. 31 lives in the base-address word.
//
// Record: the driver record only.
#include "hardware/modules/HygroSensUsbCommon.h"

namespace nemrix {

class THT_USB_REL : public THygroSensUsbBoard {
    NEMRIX_CLASS(THT_USB_REL, THygroSensUsbBoard)

public:
    THT_USB_REL();

    THygroSensByteOutPort& Relays() const { return static_cast<THygroSensByteOutPort&>(*SubPorts[0]); }
    THygroSensByteInPort& Inputs() const { return static_cast<THygroSensByteInPort&>(*SubPorts[1]); }

    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterHygroSensUsbRelais();

}  // namespace nemrix
