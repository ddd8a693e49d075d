#pragma once
// TVoltcraft_MXG9810A: the Voltcraft MXG-9810A frequency counter on a COM port (9600 baud, 8N1,
// Multimeter line mode). One status port with the outputs FRQ, GT, A/B, HLD and ATT. The port asks
// with "D" when no reply is awaited, reads what waits when 200 ms or more have passed on the
// 32-bit tick count since its last read (the difference taken modulo 2^32, so a wrap never stalls
// it), splits lines at CR and parses lines of exactly 23 characters:
//
//   1..10 value   11..13 unit   14 input   16..17 gate   18..20 mode   21 hold   22, 23 attenuator
//
// A "FRQ" line sets all five pins with one time stamp: FRQ = value x 10^9, 10^6 or 10^3 for a unit
// beginning with "G", "M" or "K"; GT = the gate; A/B 5.0 for input "A"; HLD 5.0 for "H"; ATT 5.0
// for "A" in 22 or "B" in 23. Every 23-character line ends the wait for the reply; other lines
// are ignored, and the counter is not asked again until a 23-character line arrives.
//
// Record: the driver record, then the COM number as one raw byte.
#include "hardware/meters/SerialInstrument.h"

namespace nemrix {

class TMXG9810AStatusPort : public TInstrumentPort {
    NEMRIX_CLASS(TMXG9810AStatusPort, TInstrumentPort)

public:
    static constexpr uint32_t kReadIntervalMs = 200;
    static constexpr std::size_t kLineLength = 23;

    TMXG9810AStatusPort();
    void MachEsJetzt() override;
    void SimStart() override;

    bool Awaiting() const { return awaiting_; }
    uint32_t LastRead() const { return lastRead_; }
    void SetLastRead(uint32_t tick) { lastRead_ = tick; }

private:
    void Parse(const std::string& line);
    bool awaiting_ = false;
    uint32_t lastRead_ = 0;
    TLineBuffer line_{'\r'};
};

class TVoltcraft_MXG9810A : public TSerialInstrument {
    NEMRIX_CLASS(TVoltcraft_MXG9810A, TSerialInstrument)

public:
    TVoltcraft_MXG9810A();
    TMXG9810AStatusPort& Status() const { return static_cast<TMXG9810AStatusPort&>(*SubPorts.at(0)); }

    void InitComPort(TCate& comm) override;
    std::string Praefix() const override { return "MXG"; }
    std::string BiboName() const override { return "Voltcraft\rMXG-9810A"; }
    std::string Beschriftung() const override { return "MXG-9810A"; }
};

}  // namespace nemrix
