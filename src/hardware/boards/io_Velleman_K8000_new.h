#pragma once
// TK8000N: the Velleman K8000 board (io_Velleman_K8000) at any printer-port address. The base
// address is the port address itself (a hexadecimal text row in the dialog, "Basisadresse" in the
// settings); the card 0..3 lives in the tenth option Integer of the first pin (IO1) of the digital
// input port, so it travels with the pin records in the project and needs no field of its own.
// Ports, run and throttle are the K8000's.
//
// GUI thread only.
#include <cstdint>

#include "hardware/boards/io_Velleman_K8000.h"

namespace nemrix {

// The ports of the K8000N are those of the K8000.
using TK8000N_Port = TK8000Port;
using TK8000N_DOutPort = TK8000_DOutPort;
using TK8000N_DInPort = TK8000_DInPort;
using TK8000N_AInPort = TK8000_AInPort;
using TK8000N_AOutPort = TK8000_AOutPort;

class TK8000N : public TK8000Board {
    NEMRIX_CLASS(TK8000N, TK8000Board)
public:
    // The option Integer of IO1 (digital inputs) that holds the card.
    static constexpr int kCardOption = 9;

    TK8000N();

    // The card kept in IO1 of the digital inputs (0 when a damaged record left no pin).
    int32_t& CardSetting();
    int32_t CardSetting() const;

    // The card into every port, then the base address.
    void UpdatePorts() override;
    // Grants base address .. base address + 3.
    uint32_t RequestPortAccess() override;
    // "Adresse [hex]" text row and "Karte" drop-down.
    void getKonfigData() override;
    void ApplyConfig() override;

protected:
    int32_t CardNumber() const override { return CardSetting(); }
    void SelectPrinterPort() override;

private:
    int32_t spareCard_ = 0;  // bound when IO1 is missing
};

}  // namespace nemrix
