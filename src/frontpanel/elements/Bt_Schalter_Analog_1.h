#pragma once
// The change-over switch with two inputs: its output passes input "E1" while the element is on
// and "E0" while it is off, in every step, values as they are.
#include "frontpanel/elements/BT_Schalter.h"

namespace nemrix {

class TBTAnalogSchalter : public TBTFront {
    NEMRIX_CLASS(TBTAnalogSchalter, TBTFront)

public:
    TBTAnalogSchalter();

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
