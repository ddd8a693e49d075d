#pragma once
// TSerai18: the SERAI 1-8 converter box (one 8-bit input) on a COM port, by the register road.
// One conversion per step: a start pulse on RTS, then eight clocks on DTR, CTS sampled before each
// clock carrying the result, most significant bit first. The protocol is shared with the line
// road (IO_S18_API). Run start switches the break state on (line control := 40).
// Record: the driver record (the base address travels in it).
#include <functional>

#include "hardware/modules/ComLineCommon.h"

namespace nemrix {

// One conversion: RTS on, RTS off; for the weights 128 .. 1: sample CTS, clock high,
// afterClockHigh, clock low, add the weight when CTS was set.
uint8_t Serai18Conversion(TModemLines& lines, const std::function<void()>& afterClockHigh);
// The pin "Eingang E1", E1, 0.0 .. 5.0 over 0 .. 255.
void AddSerai18Pin(TIOPort& port);
// Pin 0 of the port := the count as a raw value (nothing when a damaged record left no pin).
void SetRawResult(TIOPort& port, int pin, uint16_t count);

class TSerai18AInPort : public TAInPort {
    NEMRIX_CLASS(TSerai18AInPort, TAInPort)

public:
    TSerai18AInPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

class TSerai18 : public TComRegisterInterface {
    NEMRIX_CLASS(TSerai18, TComRegisterInterface)

public:
    TSerai18();
    std::string Praefix() const override;
    std::string BiboName() const override;
    std::string Beschriftung() const override;
};

void RegisterSerai18();

}  // namespace nemrix
