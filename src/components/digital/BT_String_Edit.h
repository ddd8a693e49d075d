#pragma once
// The circuit side of the text-input element: output "$" carries the element's text from the first
// step of a run on, and changes when the element takes a new text (its OnSetWert event).
#include <string>

#include "frontpanel/Bt_Front.h"

namespace nemrix {

class TBTStrEdit : public TBTFront {
    NEMRIX_CLASS(TBTStrEdit, TBTFront)

public:
    TBTStrEdit();
    // Installs the element's handler, then has the element apply its text once.
    void SimStart() override;
    void NameOutputPins() override;
    void Paint(QPainter* canvas) override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
