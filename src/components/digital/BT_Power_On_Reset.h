#pragma once
// The power-on reset: high from the run start, low from the first step more than 10 ms after the
// first step, high again (for the rest of the run) from the first step more than 100 ms after it,
// on the 32-bit millisecond tick (the difference taken modulo 2^32). A late step can skip the low
// phase.
#include <cstdint>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTPowerOnReset : public TGrundBT {
    NEMRIX_CLASS(TBTPowerOnReset, TGrundBT)

public:
    bool Active = false;
    bool Started = false;
    uint32_t StartTick = 0;

    TBTPowerOnReset();
    void Calculate() override;
    void SimStart() override;
    void NameOutputPins() override;
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
