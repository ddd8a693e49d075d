#pragma once
// TSerai18_API: the SERAI 1-8 converter box by the line road: the conversion of io_S18 through the
// serial port object, with 2 ms after each clock raise and 5 ms after each conversion (both waits
// step the circuit). Run start switches the break state on when the port is open; a closed port
// does nothing.
// Record: the driver record, then the COM number as one raw byte.
#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

class TSerai18_APIAInPort : public TComLineAInPort {
    NEMRIX_CLASS(TSerai18_APIAInPort, TComLineAInPort)

public:
    TSerai18_APIAInPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

class TSerai18_API : public TComLineInterface {
    NEMRIX_CLASS(TSerai18_API, TComLineInterface)

public:
    TSerai18_API();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterSerai18Api();

}  // namespace nemrix
