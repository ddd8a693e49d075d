/*
 * Passes fourteen circuit inputs to a drawing that belongs to the element. Each step Calculate
 * fills in position, visible range, pen and colour, and then lets PlotStep draw from them;
 * TimerTick fades the result independently of the steps. Without an element there is no drawing,
 * and just the reset level is tracked.
 */
#include "frontpanel/instruments/BT_Stiftplotter.h"

#include <QPainter>
#include <array>

#include "core/text/Translator.h"

namespace nemrix {

TBTStiftplotter::TBTStiftplotter() {
    SetInputCount(kInputs);
    SetOutputCount(0);
    ElementClassName = "TStiftplotter";
    TypeTag = "PLOT";
    HelpContext = kHelpContext;
    NeedsTick = true;
    HasDialog = false;
}

std::string TBTStiftplotter::GetTypeName() const { return ByLanguage("Stiftplotter", "Pen plotter", "Plotteur"); }

void TBTStiftplotter::NameInputPins() {
    // The order must follow TInput, whose values index the same pins in Calculate.
    static const std::array<const char*, kInputs> kNames = {"X",  "Y", "OX", "OY", "RX",  "RY",  "D/U",
                                                            "PW", "R", "G",  "B",  "FAD", "CRS", "|RST"};
    for (std::size_t i = 0; i < Inputs.size() && i < kNames.size(); ++i) Inputs[i]->PinLabel = kNames[i];
}

void TBTStiftplotter::NameOutputPins() {}

TPlotterDrawing* TBTStiftplotter::Drawing() {
    TPenPlotterOps* e = element_.Get(*this);
    return e != nullptr ? &e->Drawing() : nullptr;
}

void TBTStiftplotter::SimStart() {
    if (TPlotterDrawing* d = Drawing()) {
        d->X = 0;
        d->Y = 0;
        d->PenDown = false;
        // Runs with the pen lifted at the origin and before Clear, so whatever this step leaves on
        // the drawing is wiped too.
        d->PlotStep();
        d->Clear();
    }
    // Starting from high means that a reset input already low in the first step counts as a
    // falling edge and clears once more.
    PrevReset = true;
}

void TBTStiftplotter::SimStop() {}

void TBTStiftplotter::Calculate() {
    const bool reset = GetInputBool(kReset);
    if (TPlotterDrawing* d = Drawing()) {
        d->X = GetInputValue(kX);
        d->Y = GetInputValue(kY);
        const long double rx = TPlotterDrawing::RangeFactor(GetInputValue(kRX));
        const long double ry = TPlotterDrawing::RangeFactor(GetInputValue(kRY));
        const long double ox = GetInputValue(kOX);
        const long double oy = GetInputValue(kOY);
        // The factor widens the range and the offset shifts it: factor 1 and offset 2 give -12 to
        // 8, so an input of -2 lies in the middle.
        d->XMin = -10 * rx - ox;
        d->XMax = 10 * rx - ox;
        d->YMin = -10 * ry - oy;
        d->YMax = 10 * ry - oy;
        d->PenDown = GetInputBool(kDown);
        d->SetMarkerVisible(GetInputBool(kCursor));
        // The cast keeps eight bits, so Level has to stay within 0 to 255 for the colour to come
        // through unchanged.
        d->Red = static_cast<uint8_t>(TPlotterDrawing::Level(GetInputValue(kRed), 255));
        d->Green = static_cast<uint8_t>(TPlotterDrawing::Level(GetInputValue(kGreen), 255));
        d->Blue = static_cast<uint8_t>(TPlotterDrawing::Level(GetInputValue(kBlue), 255));
        d->Fade = TPlotterDrawing::Level(GetInputValue(kFade), TPlotterDrawing::kMaxFade);
        d->PenWidth = TPlotterDrawing::Width(GetInputValue(kWidth));
        // Comes after the assignments above, because the step draws with the fields as they stand.
        d->PlotStep();
        // Clearing after the step also removes what this same step has just drawn.
        if (PrevReset && !reset) d->Clear();
    }
    PrevReset = reset;
}

void TBTStiftplotter::TimerTick() {
    if (TPlotterDrawing* d = Drawing()) d->FadeStep();
}

void TBTStiftplotter::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    DrawInstrumentCaption(canvas, "X/Y", 40, cx - 30, cy - 119);
    canvas->setPen(QPen(SymbolColor(*this), 3));
    DrawArrow(canvas, {cx, cy + 36}, {cx, cy - 70}, {cx + 6, cy - 64}, {cx - 6, cy - 64});
    DrawArrow(canvas, {cx - 48, cy - 14}, {cx + 48, cy - 14}, {cx + 42, cy - 8}, {cx + 42, cy - 20});
    canvas->setPen(QPen(ColorFromBGR(0x0000FF), 3));
    // Both corners count, so the ellipse is 60 by 40 pixels, centred about the horizontal arrow.
    canvas->drawEllipse(QRect(QPoint(cx - 30, cy - 34), QPoint(cx + 29, cy + 5)));
    canvas->restore();
}

}  // namespace nemrix
