#pragma once
// The loadable 16-bit shift register: a member of the family in ShiftRegisterCommon.h.
#include "components/digital/ShiftRegisterCommon.h"

namespace nemrix {

class TBTSREGL16 : public TShiftRegisterBT {
    NEMRIX_CLASS(TBTSREGL16, TShiftRegisterBT)

public:
    TBTSREGL16();
};

}  // namespace nemrix
