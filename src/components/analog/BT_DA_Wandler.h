#pragma once
// The digital-to-analog converter: the code of the logic inputs (input "Di" worth 2^i, high from
// 2.5 on, unconnected high) times the step, plus the minimum.
#include "components/analog/ConverterCommon.h"

namespace nemrix {

class TBTDAC : public TConverterBT {
    NEMRIX_CLASS(TBTDAC, TConverterBT)

public:
    static constexpr int kHelpContext = 18400;

    TBTDAC();

    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
