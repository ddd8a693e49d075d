#pragma once
// TBTStiftplotter: the circuit side of the pen plotter. Every step it moves the element's pen to
// (X, Y) within the ranges its offsets and range factors give, lowers or lifts it, sets its
// colour, width and fade and lets it draw; a falling edge at "|RST" clears the drawing. Every
// display tick fades the drawing.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/instruments/PlotterDrawing.h"

namespace nemrix {

class TBTStiftplotter : public TBTFront {
    NEMRIX_CLASS(TBTStiftplotter, TBTFront)

public:
    static constexpr int kHelpContext = 18081;
    enum TInput { kX, kY, kOX, kOY, kRX, kRY, kDown, kWidth, kRed, kGreen, kBlue, kFade, kCursor, kReset, kInputs };

    TBTStiftplotter();

    bool PrevReset = true;  // the level of "|RST" in the last step

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void SimStart() override;
    // The drawing stays after the run, to be saved, copied or printed: the stop does not repeat
    // the start's clear.
    void SimStop() override;
    void Calculate() override;
    void TimerTick() override;
    void Paint(QPainter* canvas) override;

private:
    TPlotterDrawing* Drawing();

    TElementRef<TPenPlotterOps> element_;
};

}  // namespace nemrix
