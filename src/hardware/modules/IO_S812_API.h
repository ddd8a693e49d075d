#pragma once
// TSerai812_API: the SERAI 8-12 converter box by the line road. One channel per step in rotation:
// the control byte of IO_S812 goes out on RTS over eight clocks on DTR (spin waits of 0.01 ms),
// RTS drops for 0.01 ms, then sixteen clocks bring the result in on CTS (weights 2048 .. 1, the
// last four clocks count nothing), and the step waits 1 ms. The waits of 0.01 ms are spin waits
// except the one after RTS drops, which steps the circuit as the 1 ms wait does. Run start, when
// the port is open: break on, DTR off, RTS off; a closed or busy port does nothing.
// Record: the driver record, then the COM number as one raw byte.
#include <cstdint>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

class TSerai812_APIAInPort : public TComLineAInPort {
    NEMRIX_CLASS(TSerai812_APIAInPort, TComLineAInPort)

public:
    TSerai812_APIAInPort();
    void SimStart() override;
    void MachEsJetzt() override;

    uint8_t Channel = 0;
};

class TSerai812_API : public TComLineInterface {
    NEMRIX_CLASS(TSerai812_API, TComLineInterface)

public:
    TSerai812_API();
    TSerai812_APIAInPort& Port() const { return static_cast<TSerai812_APIAInPort&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterSerai812Api();

}  // namespace nemrix
