#pragma once
// THTronic_HB627: the H-TRONIC HB627, the Bluetooth module's analog inputs without outputs.
#include "hardware/boards/io_HTRONIC_Bluetooth.h"

namespace nemrix {

class THTronic_HB627 : public THTronic_BT_Modul {
    NEMRIX_CLASS(THTronic_HB627, THTronic_BT_Modul)

public:
    THTronic_HB627();

    std::string Praefix() const override { return "HB627"; }
    std::string BiboName() const override { return "H-TRONIC HB627"; }
    std::string Beschriftung() const override { return "H-TRONIC HB627"; }
};

}  // namespace nemrix
