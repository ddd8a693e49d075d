#pragma once
// THT_USB_32In32Out: the HYGROSENS board with 32 digital outputs and 32 digital inputs through
// "USB32IO.DLL" (type code $200). The board step serves one port in turn, the outputs first; each
// exchanges with the board at most every 100 ms. The outputs go as PB_WriteBlockInc of six bytes:
// outputs 1 .. 16 and 17 .. 32 as two 16-bit words (output 1 = bit 0), then two zero bytes, low byte
// first; the inputs come as PB_ReadBlockInc of two such words (inputs 0 .. 15, 16 .. 31).
//
// Record: the driver record only.
#include "hardware/modules/HygroSensUsbCommon.h"

namespace nemrix {

class THT_USB_32OutPort : public THygroSensUsbPort {
    NEMRIX_CLASS(THT_USB_32OutPort, THygroSensUsbPort)
public:
    THT_USB_32OutPort();
    void MachEsJetzt() override;
};

class THT_USB_32InPort : public THygroSensUsbPort {
    NEMRIX_CLASS(THT_USB_32InPort, THygroSensUsbPort)
public:
    THT_USB_32InPort();
    void MachEsJetzt() override;
};

class THT_USB_32In32Out : public THygroSensUsbBoard {
    NEMRIX_CLASS(THT_USB_32In32Out, THygroSensUsbBoard)

public:
    THT_USB_32In32Out();

    THT_USB_32OutPort& Outputs() const { return static_cast<THT_USB_32OutPort&>(*SubPorts[0]); }
    THT_USB_32InPort& Inputs() const { return static_cast<THT_USB_32InPort&>(*SubPorts[1]); }

    uint8_t Rotation = 0;  // the port the next step serves

    void MachEsJetzt() override;
    // Also: the rotation starts with the outputs, both ports' ticks start now.
    void SimStart() override;
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterHygroSensUsb32();

}  // namespace nemrix
