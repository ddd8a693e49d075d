#pragma once
// The circuit side of a text display element: the text of input "$" goes to the element's
// NDUserText, written only when it differs from what the element shows; "$String" at the start.
#include <string>

#include "frontpanel/Bt_Front.h"

namespace nemrix {

class TBTStrDisplay : public TBTFront {
    NEMRIX_CLASS(TBTStrDisplay, TBTFront)

public:
    TBTStrDisplay();
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
