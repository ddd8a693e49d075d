#pragma once
// TBTXY: the circuit side of the X/Y recorder. A falling edge at "|Add" (or the element's "= ADD"
// hotkey during a run) stores the pair (Xin, Yin) as a point of the element's plot; a falling edge
// at "|RST" empties the plot (before the point of an "|Add" edge in the same step); every display
// tick moves the element's pen marker to the current pair. The plot stays as it is at run start
// and after the run.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/instruments/XyPlot.h"

namespace nemrix {

class TBTXY : public TBTFront {
    NEMRIX_CLASS(TBTXY, TBTFront)

public:
    static constexpr int kHelpContext = 18070;

    TBTXY();
    ~TBTXY() override;

    bool PrevAdd = false;
    bool PrevReset = false;

    // The element's point from the current x and y inputs.
    void AddPoint();

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void SimStart() override;
    void Calculate() override;
    void TimerTick() override;
    // Projects from before the reset input have three inputs: they get the fourth.
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    void Paint(QPainter* canvas) override;

private:
    TXyRecorderOps* Element() { return element_.Get(*this); }

    TElementRef<TXyRecorderOps> element_;
};

}  // namespace nemrix
