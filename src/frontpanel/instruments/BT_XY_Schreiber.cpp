/*
 * Turns falling edges on two control inputs into actions on the panel element's plot, and passes
 * the current input pair to its pen marker on each timer tick. Calculate finds the edges by
 * comparing with the levels of the previous step; the element's hotkey calls AddPoint directly,
 * through the callback bound in SimStart. Without an element these calls do nothing, though the
 * levels are still tracked.
 */
#include "frontpanel/instruments/BT_XY_Schreiber.h"

#include <QPainter>
#include <QPolygon>
#include <array>

#include "core/text/Translator.h"

namespace nemrix {

namespace {

// The pin order is part of stored projects: x, y, add, then reset last, so that a three-input
// record keeps its pin positions.
constexpr int kInputs = 4;
constexpr int kAdd = 2;
constexpr int kReset = 3;

}  // namespace

TBTXY::TBTXY() {
    SetInputCount(kInputs);
    SetOutputCount(0);
    ElementClassName = "TFPXY";
    TypeTag = "XY";
    HelpContext = kHelpContext;
    NeedsTick = true;
    HasDialog = false;
}

TBTXY::~TBTXY() {
    // The element's hotkey must not reach a component that is gone.
    if (TXyRecorderOps* e = Element()) e->SetOnAdd({});
}

std::string TBTXY::GetTypeName() const { return ByLanguage("X/Y-Schreiber", "X/Y plotter", "Plotteur X/Y"); }

void TBTXY::NameInputPins() {
    static const std::array<const char*, kInputs> kNames = {"Xin", "Yin", "|Add", "|RST"};
    for (std::size_t i = 0; i < Inputs.size() && i < kNames.size(); ++i) Inputs[i]->PinLabel = kNames[i];
}

void TBTXY::NameOutputPins() {}

void TBTXY::AddPoint() {
    if (TXyRecorderOps* e = Element()) {
        e->SetPoint(static_cast<double>(GetInputValue(0)), static_cast<double>(GetInputValue(1)));
    }
}

void TBTXY::SimStart() {
    if (TXyRecorderOps* e = Element()) e->SetOnAdd([this] { AddPoint(); });
    // With both levels taken as low, an input that is low in the first step makes no edge; it must
    // be seen high first.
    PrevAdd = false;
    PrevReset = false;
}

void TBTXY::Calculate() {
    const bool add = GetInputBool(kAdd);
    const bool reset = GetInputBool(kReset);
    // Reset comes before add: if both fall in one step, the plot ends up with just the new point.
    if (PrevReset && !reset) {
        if (TXyRecorderOps* e = Element()) e->Clear();
    }
    if (PrevAdd && !add) AddPoint();
    PrevAdd = add;
    PrevReset = reset;
}

void TBTXY::TimerTick() {
    if (TXyRecorderOps* e = Element()) {
        e->MovePenMarker(static_cast<double>(GetInputValue(0)), static_cast<double>(GetInputValue(1)));
    }
}

void TBTXY::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TBTFront::ReadFromStream(stream, reader, version);
    if (Inputs.size() != 3) return;
    // The three stored pins keep their inversion; the reset input is added after them.
    std::array<bool, 3> inverted{};
    // Saved before the pin count changes, so the result does not depend on what SetInputCount does
    // to existing pins.
    for (std::size_t i = 0; i < 3; ++i) inverted[i] = Inputs[i]->Inverted;
    SetInputCount(kInputs);
    for (std::size_t i = 0; i < 3; ++i) Inputs[i]->Inverted = inverted[i];
}

void TBTXY::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    DrawInstrumentCaption(canvas, "X/Y", 40, cx - 26, cy - 75);
    canvas->setPen(QPen(SymbolColor(*this), 3));
    // The y axis points up and the x axis right, crossing at (cx - 26, cy + 30); the last two
    // points of each call are the arrowhead's ends.
    DrawArrow(canvas, {cx - 26, cy + 34}, {cx - 26, cy - 36}, {cx - 20, cy - 30}, {cx - 32, cy - 30});
    DrawArrow(canvas, {cx - 30, cy + 30}, {cx + 22, cy + 30}, {cx + 16, cy + 36}, {cx + 16, cy + 24});
    // In BGR order 0x00FFFF is yellow: full red and green, no blue.
    canvas->setPen(QPen(ColorFromBGR(0x00FFFF), 3));
    canvas->drawPolyline(QPolygon({QPoint(cx - 26, cy + 15), QPoint(cx - 6, cy + 15), QPoint(cx + 9, cy - 25)}));
    canvas->restore();
}

}  // namespace nemrix
