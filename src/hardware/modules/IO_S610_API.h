#pragma once
// TSerai610_API: the SERAI 6-10 converter box by the line road: the transfer of IO_S610 through the
// serial port object, without waits. Run start, when the port is open: RTS off, DTR off, break on;
// a closed port does nothing.
// Record: the driver record, then the COM number as one raw byte.
#include <cstdint>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

class TSerai610_APIAInPort : public TComLineAInPort {
    NEMRIX_CLASS(TSerai610_APIAInPort, TComLineAInPort)

public:
    TSerai610_APIAInPort();
    void SimStart() override;
    void MachEsJetzt() override;

    uint8_t Channel = 0;
    uint32_t LastTick = 0;
};

class TSerai610_API : public TComLineInterface {
    NEMRIX_CLASS(TSerai610_API, TComLineInterface)

public:
    TSerai610_API();
    TSerai610_APIAInPort& Port() const { return static_cast<TSerai610_APIAInPort&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterSerai610Api();

}  // namespace nemrix
