#pragma once
// TSerai812: the SERAI 8-12 converter box (eight 12-bit inputs) on a COM port, by the register road.
// One channel per step in rotation: three byte exchanges, eight clocks each on DTR with the bits
// out on RTS and in on CTS: the channel's control byte, then two zeros whose answers h and l give
// h * 16 + l div 16. Every modem-control write is followed by a pause. Run start: modem control 0,
// break on (line control := 40). The channel index outlives a stop.
// Record: the driver record.
#include <cstdint>
#include <string>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

// The control byte of channel index c (pin CH(c + 1)): FE, BE, EE, AE, DE, 9E, CE, 8E.
uint8_t Serai812ControlByte(int channel);
// The eight pins "Kanal 1" .. "Kanal 8", labelled prefix + n, 0.0 .. 4.095 over 0 .. 4095.
void AddSerai812Pins(TIOPort& port, const std::string& labelPrefix);
// The next channel index after c (0 after 7).
uint8_t NextSerai812Channel(uint8_t channel);

class TSerai812AInPort : public TAInPort {
    NEMRIX_CLASS(TSerai812AInPort, TAInPort)

public:
    TSerai812AInPort();
    void SimStart() override;
    void MachEsJetzt() override;

    uint8_t Channel = 0;
};

class TSerai812 : public TComRegisterInterface {
    NEMRIX_CLASS(TSerai812, TComRegisterInterface)

public:
    TSerai812();
    TSerai812AInPort& Port() const { return static_cast<TSerai812AInPort&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterSerai812();

}  // namespace nemrix
