#pragma once
// TSerai610: the SERAI 6-10 converter box (six 10-bit inputs K2 .. K7 with fixed ranges) on a COM
// port, by the register road. At most one transfer per 3 ms and only while DSR reports a result:
// the channel address goes out on RTS (four bits, most significant first, then zeros) over ten
// clocks on DTR, and the ten result bits come back on CTS; a result belongs to the channel
// addressed in the transfer before (the first one after a start to K7 on a fresh load). The
// channel index and the tick of the last transfer outlive a stop. The transfer is shared with the
// line road (IO_S610_API). Run start sets the UART up (divisor 12, 8 data bits, no interrupts,
// lines off, three reads of the data register), then RTS off, DTR off, break on.
// Record: the driver record.
#include <cstdint>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

// The six pins "Klemme 2" .. "Klemme 7", K2 .. K7, over 0 .. 1023.
void AddSerai610Pins(TIOPort& port);
// RTS off, DTR off, break on.
void Serai610Idle(TModemLines& lines);
// One step of a port: nothing within 3 ms of the last transfer or while DSR is clear; otherwise a
// transfer with the channel index, its result on the previous channel's pin, the index on.
void Serai610Step(TIOPort& port, TModemLines& lines, uint8_t& channel, uint32_t& lastTick);

class TSerai610AInPort : public TAInPort {
    NEMRIX_CLASS(TSerai610AInPort, TAInPort)

public:
    TSerai610AInPort();
    void SimStart() override;
    void MachEsJetzt() override;

    uint8_t Channel = 0;
    uint32_t LastTick = 0;
};

class TSerai610 : public TComRegisterInterface {
    NEMRIX_CLASS(TSerai610, TComRegisterInterface)

public:
    TSerai610();
    TSerai610AInPort& Port() const { return static_cast<TSerai610AInPort&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterSerai610();

}  // namespace nemrix
