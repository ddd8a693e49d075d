#pragma once
// The duo LED component: the status (input "L1" high: 1, "L2" high: 2, both: 3) goes to its
// element whenever it changed.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/LedFace.h"

namespace nemrix {

class TBTDuoLED : public TBTFront {
    NEMRIX_CLASS(TBTDuoLED, TBTFront)

public:
    TBTDuoLED();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    // A new element shows nothing passed yet: the next step passes it the level the inputs hold.
    void SetFrontElement(TFP_Element* element) override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    void DrawLiveState(QPainter* canvas) override;

    int LastStatus = 0;  // the status last passed to the element
    int ShownStatus = 0;

private:
    TElementRef<TLedFace> face_;
};

}  // namespace nemrix
