#pragma once
// TSuper4Rel: the TC-TEC Super-4 USB relay board, an FTDI chip in asynchronous bit-bang mode
// driving 4 relays (TFTDIDevice, description "TCTEC USB RELAY"). The byte written is the
// complement of the relay mask (REL1 = bit 0), so a relay that is on pulls its line low and lines
// 4 .. 7 stay high. The first write goes out one second after the run start, later ones at most
// every 5 ms and only on a change; each write sets the bit mode again first.
//
// Record: the driver record only. GUI thread only.
#include <cstdint>

#include "hardware/modules/io_FTDI_D2XX.h"

namespace nemrix {

class TSuper4Rel_Port : public TFTDIPort {
    NEMRIX_CLASS(TSuper4Rel_Port, TFTDIPort)
public:
    TSuper4Rel_Port();
};

class TSuper4Rel : public TFTDIDevice {
    NEMRIX_CLASS(TSuper4Rel, TFTDIDevice)
public:
    static constexpr uint32_t kFirstWriteMs = 1000;
    static constexpr uint32_t kWriteIntervalMs = 5;

    TSuper4Rel();

    TSuper4Rel_Port& Relays() const { return static_cast<TSuper4Rel_Port&>(*SubPorts[0]); }

    uint8_t LastWritten = 0;
    uint32_t Interval = kFirstWriteMs;
    bool BitMode = false;

    void MachEsJetzt() override;
    void SimStart() override;
    std::string Praefix() const override;
};

void RegisterSuper4RelDriver();

}  // namespace nemrix
