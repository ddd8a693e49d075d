#pragma once
// The change-over switch with two outputs: output "A1" carries the input while the element is on
// and output "A0" while it is off; the other output is 0. Written in every step.
#include "frontpanel/elements/BT_Schalter.h"

namespace nemrix {

class TBTAnalogSchalter2 : public TBTFront {
    NEMRIX_CLASS(TBTAnalogSchalter2, TBTFront)

public:
    TBTAnalogSchalter2();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
    void DrawLiveState(QPainter* canvas) override;

    bool ShownState() const { return link_.ShownState; }

protected:
    virtual bool HasActuator() const { return false; }

private:
    TSwitchLink link_;
};

}  // namespace nemrix
