#pragma once
// The analog-to-digital converter: input "E" held within the range, divided by the step and taken
// to the nearest code (halves to even); its lowest 16 bits drive the logic outputs, the first
// output "D<n-1>" the most significant bit. With a range of zero width the code is 0.
#include "components/analog/ConverterCommon.h"

namespace nemrix {

class TBTADC : public TConverterBT {
    NEMRIX_CLASS(TBTADC, TConverterBT)

public:
    static constexpr int kHelpContext = 18395;

    TBTADC();

    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
