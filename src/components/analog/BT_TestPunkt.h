#pragma once
// The test point: shows the value of its input inside its body while a run goes on and the
// board's component-state display is on (red, 3 significant digits), "TEST" in grey otherwise. The
// live display repaints it only when the value changed.
#include <cstdint>

#include "core/model/GrundBT.h"

namespace nemrix {

class TBTTestpunkt : public TGrundBT {
    NEMRIX_CLASS(TBTTestpunkt, TGrundBT)

public:
    static constexpr int kHelpContext = 18531;

    TBTTestpunkt();

    long double Value = 0.0L;
    long double ShownValue = 0.0L;

    // The text inside the body and its colour ($00BBGGRR): the value in red while the state
    // display is on during a run, else "TEST" in grey.
    std::string BodyText() const;
    uint32_t BodyTextColor() const;

    void Paint(QPainter* canvas) override;
    void GetOuterRect(TRect& rect) const override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    void DrawLiveState(QPainter* canvas) override;

private:
    bool LiveShown() const;
};

}  // namespace nemrix
