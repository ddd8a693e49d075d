#pragma once
// The luminous bar component: its input value goes to the luminous bar element whenever it
// changed; a run starts with the bar empty.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/BarFace.h"

namespace nemrix {

class TBTLeuchtbalken : public TBTFront {
    NEMRIX_CLASS(TBTLeuchtbalken, TBTFront)

public:
    TBTLeuchtbalken();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;

    long double LastValue = -1e8L;

private:
    TStepLink<TBarFace, TBarTrack, &TBarFace::StepTrack> track_;
};

}  // namespace nemrix
