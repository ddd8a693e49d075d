#pragma once
// T8KanalInterface_API: the Conrad 8-channel A/D interface by the line road: the exchange of
// Io_con8k through the serial port object, without waits, at most one per 2 ms; a closed port
// does nothing. No line is prepared at run start.
// Record: the driver record, then the COM number as one raw byte.
#include <cstdint>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

class T8KanalInterface_APIAInPort : public TComLineAInPort {
    NEMRIX_CLASS(T8KanalInterface_APIAInPort, TComLineAInPort)

public:
    T8KanalInterface_APIAInPort();
    void MachEsJetzt() override;

    uint8_t Channel = 0;
    uint32_t LastTick = 0;
};

class T8KanalInterface_API : public TComLineInterface {
    NEMRIX_CLASS(T8KanalInterface_API, TComLineInterface)

public:
    T8KanalInterface_API();
    T8KanalInterface_APIAInPort& Port() const { return static_cast<T8KanalInterface_APIAInPort&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void Register8KanalInterfaceApi();

}  // namespace nemrix
