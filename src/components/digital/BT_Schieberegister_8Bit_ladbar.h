#pragma once
// The loadable 8-bit shift register: a member of the family in ShiftRegisterCommon.h.
#include "components/digital/ShiftRegisterCommon.h"

namespace nemrix {

class TBTSREGL8 : public TShiftRegisterBT {
    NEMRIX_CLASS(TBTSREGL8, TShiftRegisterBT)

public:
    TBTSREGL8();
};

}  // namespace nemrix
