#pragma once
// TADS12_API: the ELV ADS12 converter module by the line road: the protocol of IO_ADS12 through the
// serial port object (clock RTS, data DTR, chip select the break state: on releases, off
// selects; data from the chip CTS inverted). A closed port does nothing, and a step ends early when
// the port closes while it waits.
// Record: the driver record, then the COM number as one raw byte.
#include <cstdint>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

class TADS12_APIAInPort : public TComLineAInPort {
    NEMRIX_CLASS(TADS12_APIAInPort, TComLineAInPort)

public:
    TADS12_APIAInPort();
    void SimStart() override;
    void MachEsJetzt() override;

    uint8_t Channel = 0;
};

class TADS12_API : public TComLineInterface {
    NEMRIX_CLASS(TADS12_API, TComLineInterface)

public:
    TADS12_API();
    TADS12_APIAInPort& Port() const { return static_cast<TADS12_APIAInPort&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterAds12Api();

}  // namespace nemrix
