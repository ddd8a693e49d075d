#pragma once
// The offset: "y" = "x" + offset (default 0), the offset shown on the body with "+" before it
// when it is not negative.
#include "components/analog/ValueBlockCommon.h"

namespace nemrix {

class TBTOffset : public TValueBlockCommon {
    NEMRIX_CLASS(TBTOffset, TValueBlockCommon)

public:
    static constexpr int kHelpContext = 18407;

    TBTOffset();

    // The body text: the offset with 3 significant digits, "+" before it when it is >= 0.
    std::string BodyText() const;

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

protected:
    std::string ValueCaption() const override { return "Offset"; }
};

}  // namespace nemrix
