#pragma once
// THTronic_HB628: the H-TRONIC HB628, the Bluetooth module with a watchdog switch: every start
// (also every reconnect) sends "c101" (watchdog on) or "c100" (off) and collects its 6-byte
// acknowledge before anything else goes out.
//
// Record: the Bluetooth module's, then the watchdog flag (Boolean).
#include "hardware/boards/io_HTRONIC_Bluetooth.h"

namespace nemrix {

class THTronic_HB628 : public THTronic_BT_Modul {
    NEMRIX_CLASS(THTronic_HB628, THTronic_BT_Modul)

public:
    THTronic_HB628();

    bool Watchdog = false;

    std::string Praefix() const override { return "HB628"; }
    std::string BiboName() const override { return "H-TRONIC HB628"; }
    std::string Beschriftung() const override { return "H-TRONIC HB628"; }
    void SimStart() override;
    void getKonfigData() override;
    void writeToStream(QIODevice* stream, TWriter& writer) override;
    void readFromStream(QIODevice* stream, TReader& reader) override;
};

}  // namespace nemrix
