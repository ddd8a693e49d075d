#pragma once
// What the Kolter port cards share: the base-address row of their property pages and the analog
// input port whose converter takes one action per board step.
//
// The converter of the AD12LC, the ADGVT and the PCI analog cards runs one action per step:
// select the next channel, start the conversion, then (once the card reports ready) read the
// result into the channel's pin. A card that never reports ready leaves the pins as they are. The
// channel is 0 at creation and never reset at run start, so the first channel converted after
// creation is channel 1 and a later run goes on after the last channel selected.
#include <cstdint>

#include "hardware/framework/IO_TVicPort.h"
#include "hardware/modules/PortCardCommon.h"

namespace nemrix {

// The edit row of the base address of a Kolter card: "Basisadresse [hex]", "Port address [hex]",
// "Adresse port [hex]"; 4 hex digits, width 50.
void AddKolterBaseAddressRow(TIOInterface& driver);

class TKolterConversionPort : public TAInPort {
    NEMRIX_CLASS(TKolterConversionPort, TAInPort)

public:
    static constexpr int kChannels = 16;

    void MachEsJetzt() override;
    // Forgets a selection or conversion in progress; the channel stays.
    void ResetConversion() {
        Selected = false;
        Started = false;
    }

    uint8_t Channel = 0;
    bool Selected = false;
    bool Started = false;

protected:
    virtual bool ConversionReady() = 0;
    // The card's count of the finished conversion.
    virtual uint16_t ReadConversion() = 0;
    virtual void SelectChannel(uint8_t channel) = 0;
    virtual void StartConversion() = 0;
};

}  // namespace nemrix
