#pragma once
// The luminous bar component: its input value goes to the luminous bar element whenever it
// changed; a run starts with the bar empty.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/BT_LEDbar.h"

namespace nemrix {

class TBTLeuchtbalken : public TBTFront {
    NEMRIX_CLASS(TBTLeuchtbalken, TBTFront)

public:
    TBTLeuchtbalken();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    // A new element shows nothing passed yet: the next step passes it the level the inputs hold.
    void SetFrontElement(TFP_Element* element) override;
    void NameInputPins() override;
    std::string GetTypeName() const override;

private:
    TLinkInput input_;  // before the link: see TBarLink
    TBarLink track_;
};

}  // namespace nemrix
