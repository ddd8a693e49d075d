#pragma once
// The gain: output = input × factor (default 1), the factor shown on the body under a small
// amplifier triangle.
#include "components/analog/ValueBlockCommon.h"

namespace nemrix {

class TBTGain : public TValueBlockCommon {
    NEMRIX_CLASS(TBTGain, TValueBlockCommon)

public:
    static constexpr int kHelpContext = 18406;

    TBTGain();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

protected:
    std::string ValueCaption() const override;
};

}  // namespace nemrix
