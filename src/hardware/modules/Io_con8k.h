#pragma once
// T8KanalInterface: the Conrad 8-channel 12-bit A/D interface on a COM port, by the register road.
// One exchange per step, at most one per 3 ms: the channel's 12-character command pattern goes
// out on RTS, last character first, one clock on DTR per character, and the result comes back
// inverted on CTS, bit 11 first; it belongs to the channel addressed in the exchange before (K7
// after a fresh load). RTS ends on. Every modem-control change is read, modified and written ten
// times in a row, the only timing of the exchange. The channel index and the tick of the last
// exchange outlive a stop; no line is prepared at run start. The exchange is shared with the line
// road (Io_Con8K_API).
// Record: the driver record.
#include <cstdint>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

// The command pattern of channel index c (0 .. 7), 12 characters "0" and "1".
const char* Conrad8Pattern(int channel);
// The pins "Kanal 0" .. "Kanal 7", K0 .. K7, 0.0 .. 5.0 over 0 .. 4096.
void AddConrad8Pins(TIOPort& port);
// False within minimum ms of the last exchange; otherwise the last tick := now and true.
bool Conrad8Due(uint32_t& lastTick, uint32_t minimum);
// One exchange with the channel index: its result on the previous channel's pin, the index on.
void Conrad8Exchange(TIOPort& port, TModemLines& lines, uint8_t& channel);

class T8KanalInterfaceAInPort : public TAInPort {
    NEMRIX_CLASS(T8KanalInterfaceAInPort, TAInPort)

public:
    T8KanalInterfaceAInPort();
    void MachEsJetzt() override;

    uint8_t Channel = 0;
    uint32_t LastTick = 0;
};

class T8KanalInterface : public TComRegisterInterface {
    NEMRIX_CLASS(T8KanalInterface, TComRegisterInterface)

public:
    T8KanalInterface();
    T8KanalInterfaceAInPort& Port() const { return static_cast<T8KanalInterfaceAInPort&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void Register8KanalInterface();

}  // namespace nemrix
