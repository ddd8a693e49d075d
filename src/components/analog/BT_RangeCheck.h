#pragma once
// The range check: "OH" when "X" is at or above "XH", "OK" when it lies in [XL, XH), "OL" when
// it is below "XL". With XL above XH the band is empty and a value between them sets "OH" and
// "OL" together.
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTRangeCheck : public TGrundBT {
    NEMRIX_CLASS(TBTRangeCheck, TGrundBT)

public:
    static constexpr int kHelpContext = 18416;
    // Output indexes (output 0 is the bottom pin).
    static constexpr int kOL = 0;
    static constexpr int kOK = 1;
    static constexpr int kOH = 2;

    TBTRangeCheck();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
