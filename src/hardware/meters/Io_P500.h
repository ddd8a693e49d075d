#pragma once
// TP500: the Dostmann P500 thermometer on a COM port (2400 baud, 8 data bits, no parity, 2 stop
// bits). During a run with a port, a window timer writes "A" every second; the meter answers with
// a text line ending in LF. Each board step takes at most one waiting byte, so a reply of n bytes
// needs n steps; at the LF the pin T1 becomes the line's number (TextToValue: no number gives 0.0)
// and keeps it until the next reply.
//
// Record: the driver record, then the COM number as one raw byte.
#include "hardware/framework/WindowTimer.h"
#include "hardware/meters/SerialInstrument.h"

namespace nemrix {

class TP500InPort : public TInstrumentPort {
    NEMRIX_CLASS(TP500InPort, TInstrumentPort)

public:
    static constexpr uint32_t kRequestMs = 1000;

    TP500InPort();
    void MachEsJetzt() override;

    TWindowTimer& RequestTimer() { return timer_; }
    TLineBuffer& Line() { return line_; }

private:
    TWindowTimer timer_;
    TLineBuffer line_{'\n'};
};

class TP500 : public TSerialInstrument {
    NEMRIX_CLASS(TP500, TSerialInstrument)

public:
    TP500();
    TP500InPort& Port() const { return static_cast<TP500InPort&>(*SubPorts.at(0)); }

    void InitComPort(TCate& comm) override;
    void SimStart() override;
    void SimStop() override;
    std::string Praefix() const override { return "TMP-"; }
    std::string BiboName() const override;
    std::string Beschriftung() const override { return "TMP"; }
};

}  // namespace nemrix
