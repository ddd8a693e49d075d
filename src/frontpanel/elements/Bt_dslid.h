#pragma once
// The digital slider component: the slider's rounded value as eight bits on "D7" … "D0",
// written when it changed (from -1 at run start).
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/PotiFace.h"

namespace nemrix {

class TBTDSlider : public TBTFront {
    NEMRIX_CLASS(TBTDSlider, TBTFront)

public:
    TBTDSlider();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;

    int LastValue = -1;

private:
    TElementRef<TValueFace> face_;
};

}  // namespace nemrix
