#pragma once
// The loadable 4-bit shift register: a member of the family in ShiftRegisterCommon.h.
#include "components/digital/ShiftRegisterCommon.h"

namespace nemrix {

class TBTSREGL : public TShiftRegisterBT {
    NEMRIX_CLASS(TBTSREGL, TShiftRegisterBT)

public:
    TBTSREGL();
};

}  // namespace nemrix
