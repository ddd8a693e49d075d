#pragma once
// The numeric input component: output "A" takes the element's value at every take-over (the
// element's OnSetWert event), not in board steps; at run start the field's current text is taken
// over once, so the output carries it from the first instant.
#include <string>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TBTNumEingabe : public TBTFront {
    NEMRIX_CLASS(TBTNumEingabe, TBTFront)

public:
    TBTNumEingabe();

    void SimStart() override;
    void NameOutputPins() override;
    void Paint(QPainter* canvas) override;
    void DrawLiveState(QPainter* canvas) override;
    std::string GetTypeName() const override;
    // The handler of the element's take-over.
    void ValueSet();

    std::string ShownText;  // the edit text the symbol shows

private:
    void DrawSymbol(QPainter* canvas);
};

}  // namespace nemrix
