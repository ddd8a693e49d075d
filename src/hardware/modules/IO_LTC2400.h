#pragma once
// TLTC2400: the ELV 24-bit converter with an LTC2400 on a COM port's lines (line road). Lines:
// clock DTR, an RTS pulse starts a read, data from the chip on CTS (not inverted); CTS set means
// the conversion still runs. Run start, when the port is open: break on, off, on, 10 ms, an RTS
// pulse. A step with the port open and CTS clear reads 32 bits b1 .. b32 (CTS sampled before each
// clock); b5 .. b32 are the magnitude, b3 clear makes it negative (magnitude - 10000000), b4 set
// with b3 set marks over range (magnitude + 0FFFFFFF); E1 := result / 268435455 * the pin's range
// maximum (the reference voltage).
// Record: the driver record, then the COM number as one raw byte.
#include <cstdint>
#include <string>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

// The result of the 32 bits "0"/"1" as read, b1 first (a text of another length gives 0).
int64_t Ltc2400Result(const std::string& bits);
inline constexpr long double kLtc2400FullScale = 268435455.0L;

class TLTC2400AInPort : public TComLineAInPort {
    NEMRIX_CLASS(TLTC2400AInPort, TComLineAInPort)

public:
    TLTC2400AInPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

class TLTC2400 : public TComLineInterface {
    NEMRIX_CLASS(TLTC2400, TComLineInterface)

public:
    TLTC2400();
    TLTC2400AInPort& Port() const { return static_cast<TLTC2400AInPort&>(*SubPorts[0]); }
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterLtc2400();

}  // namespace nemrix
