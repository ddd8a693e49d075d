#pragma once
// The ASCII input component: the code of the last character typed into its element on "D7" …
// "D0" (outputs 1 … 8) and "CLK" high while the key is held. A falling edge on the active-low
// "/CLR" clears the element's text (the code and "CLK" stay); a "/CLR" held low from the start
// clears it in the first step.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/SelectionFaces.h"

namespace nemrix {

class TBTTastatur : public TBTFront {
    NEMRIX_CLASS(TBTTastatur, TBTFront)

public:
    TBTTastatur();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

    bool LastClr = true;  // the level of "/CLR" in the previous step

private:
    TElementRef<TKeyboardFace> face_;
};

}  // namespace nemrix
