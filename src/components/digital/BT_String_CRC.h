#pragma once
// The CRC of a text with every parameter from a pin, in the parametrised model of the published
// CRC catalogues: width "C" (1..32), polynomial "P", initial value "I", final XOR "FX", and the
// active-low reflection inputs "/R1" (reflected input bytes), "/R2" (the polynomial on "P" is
// given reflected) and "/R3" (reflected result). Recomputed in every step.
#include <cstdint>
#include <string>

#include "components/digital/TextCommon.h"

namespace nemrix {

class TBTStrCRC : public TTextBT {
    NEMRIX_CLASS(TBTStrCRC, TTextBT)

public:
    static constexpr int kHelpContext = 35012;

    TBTStrCRC();
    void Calculate() override;
};

// Option flags of CalcCRC.
constexpr unsigned kCrcBytesAsTheyAre = 1;  // the input bytes are not reversed before use
constexpr unsigned kCrcResultAsItIs = 2;    // the final register is not reversed
constexpr unsigned kCrcPolyAsItIs = 4;      // the polynomial is not reversed

// The lowest n bits (1..32) of value in reverse order; higher bits dropped.
uint32_t ReverseBits(uint32_t value, int n);
// The check value of the bytes of data, on a register that shifts right.
uint32_t CalcCRC(const std::string& data, uint32_t init, unsigned flags, uint32_t finalXor, uint32_t poly, int width);
// The low 32 bits of the nearest integer of a pin value (halves to even, negative values in two's
// complement); 0 for a value that is not finite.
uint32_t LowWord32(long double value);

}  // namespace nemrix
