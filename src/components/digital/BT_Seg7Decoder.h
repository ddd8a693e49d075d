#pragma once
// The seven-segment decoder: the value of "S0".."S3" (bit 0 first) lights the segments of the
// digits 0..9 (10..15 dark); the outputs are written only when the value changes. All segments are
// lit at the start.
#include "components/digital/DigitalCommon.h"

namespace nemrix {

class TBTSeg7Decoder : public TFamilyMemberBT {
    NEMRIX_CLASS(TBTSeg7Decoder, TFamilyMemberBT)

public:
    int LastValue = -1;

    TBTSeg7Decoder();
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
};

// The segments a value lights: bit 0 segment a .. bit 6 segment g.
int Seg7Pattern(int value);

}  // namespace nemrix
