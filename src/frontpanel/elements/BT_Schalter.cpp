/*
 * Carries a switch element's on/off state to one output and draws the contact symbols for the
 * switch and push-button components. Two copies of the state are kept apart: LastOutput belongs to
 * the circuit side in SimStart and Calculate, ShownState to the picture in DrawLiveState. The body
 * therefore changes when the live display notices a new state, not when the circuit step does.
 * Without an element, SimStart and Calculate leave the output as it is.
 */
#include "frontpanel/elements/BT_Schalter.h"

#include <QPainter>

#include "core/text/Translator.h"

namespace nemrix {

namespace {

constexpr int kRadius = 6;

void SetContactPen(QPainter* canvas, const TIOBauteil& component, int width) {
    canvas->setPen(QPen(SymbolColor(component), width));
    canvas->setBrush(Qt::NoBrush);
}

void Circle(QPainter* canvas, int x, int y) { canvas->drawEllipse(QPoint(x, y), kRadius, kRadius); }

int CenterX(const TIOBauteil& c) { return c.BodyRect.Left + (c.BodyRect.Right - c.BodyRect.Left) / 2; }
int CenterY(const TIOBauteil& c) { return c.BodyRect.Top + (c.BodyRect.Bottom - c.BodyRect.Top) / 2; }

}  // namespace

void TSwitchLink::DrawLiveState(TGrundBT& component, QPainter* canvas) {
    TSwitchFace* face = Face(component);
    if (face == nullptr) return;
    const bool state = face->GetEingeschaltet();
    if (state == ShownState) return;
    // Stored before painting, because the component's Paint draws the contact from this field and
    // would otherwise show the old state.
    ShownState = state;
    component.Paint(canvas);
}

// Works inwards from the two pin edges, with s pointing from the output edge into the body. For an
// unmirrored body from 0 to 100, s is -30: the output lead runs from 85 to 70, the input lead from
// 15 to 30, and the arm spans 70 to 30. Mirroring swaps the edges and the sign, so the same lines
// serve both.
void DrawSingleContact(QPainter* canvas, const TIOBauteil& c, bool on, bool actuator) {
    if (canvas == nullptr || c.Outputs.empty()) return;
    canvas->save();
    SetContactPen(canvas, c, 2);
    const int s = c.Mirrored ? 30 : -30;
    const int outEdge = c.Mirrored ? c.BodyRect.Left : c.BodyRect.Right;
    const int inEdge = c.Mirrored ? c.BodyRect.Right : c.BodyRect.Left;
    const int yOut = c.Outputs[0]->StubY;
    const int cx = CenterX(c), cy = CenterY(c);
    const int lift = on ? 0 : 18;
    canvas->drawLine(outEdge + s / 2, yOut, outEdge + s, yOut);
    canvas->drawLine(inEdge - s / 2, cy, inEdge - s, cy);
    canvas->drawLine(outEdge + s, yOut, inEdge - s, yOut - lift);
    Circle(canvas, outEdge + s, yOut);
    Circle(canvas, inEdge - s, cy);
    if (actuator) {
        canvas->drawLine(cx - 10, cy - 30, cx + 10, cy - 30);
        canvas->drawLine(cx - 10, cy - 30, cx - 10, cy - 24);
        canvas->drawLine(cx + 10, cy - 30, cx + 10, cy - 24);
        SetContactPen(canvas, c, 1);
        // The arm's middle lies at half the lift, 9 units when open, so the actuator's stem ends
        // on the arm in both states.
        canvas->drawLine(cx, cy - 30, cx, yOut - lift / 2);
    }
    canvas->restore();
}

// The single pin is the common one, and the arm points from it towards one of the pair. Fewer than
// two pins in the pair draw nothing, since both loops index pins 0 and 1.
void DrawChangeOverContact(QPainter* canvas, const TIOBauteil& c, bool on, bool actuator, bool singleIsOutput) {
    const auto& single = singleIsOutput ? c.Outputs : c.Inputs;
    const auto& pair = singleIsOutput ? c.Inputs : c.Outputs;
    if (canvas == nullptr || single.empty() || pair.size() < 2) return;
    canvas->save();
    SetContactPen(canvas, c, 2);
    // The single pin's edge: outputs lie right and inputs left, unless mirrored.
    const bool singleRight = singleIsOutput != c.Mirrored;
    const int singleEdge = singleRight ? c.BodyRect.Right : c.BodyRect.Left;
    const int pairEdge = singleRight ? c.BodyRect.Left : c.BodyRect.Right;
    // Leads from the single pin's edge into the body, and -d does so from the pair's edge: with a
    // single output on an unmirrored body from 0 to 100, the circles sit at 80 and 20.
    const int d = singleRight ? -20 : 20;
    const int ySingle = single[0]->StubY;
    const int cx = CenterX(c), cy = CenterY(c);
    canvas->drawLine(singleEdge, ySingle, singleEdge + d, ySingle);
    for (std::size_t i = 0; i < 2; ++i) canvas->drawLine(pairEdge, pair[i]->StubY, pairEdge - d, pair[i]->StubY);
    // Unmirrored, on gives -14 and the arm ends at ySingle + 14; off ends it at ySingle - 14.
    // Mirroring swaps the two.
    const int e = on == c.Mirrored ? 14 : -14;
    canvas->drawLine(singleEdge + d, ySingle, pairEdge - d, ySingle - e);
    Circle(canvas, singleEdge + d, ySingle);
    for (std::size_t i = 0; i < 2; ++i) Circle(canvas, pairEdge - d, pair[i]->StubY);
    if (actuator) {
        canvas->drawLine(cx - 15, cy - 40, cx + 15, cy - 40);
        canvas->drawLine(cx - 15, cy - 40, cx - 15, cy - 34);
        canvas->drawLine(cx + 15, cy - 40, cx + 15, cy - 34);
        SetContactPen(canvas, c, 1);
        canvas->drawLine(cx, cy - 40, cx, ySingle - e / 2);
    }
    canvas->restore();
}

// =============================================================================== TBTSchalter

TBTSchalter::TBTSchalter() {
    SetInputCount(0);
    SetOutputCount(1);
}

void TBTSchalter::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    // Takes the remembered state and does not ask the element, since a read can end a press.
    DrawSingleContact(canvas, *this, link_.ShownState, HasActuator());
}

void TBTSchalter::SimStart() {
    TSwitchFace* face = link_.Face(*this);
    if (face == nullptr) return;
    const bool state = face->GetEingeschaltet();
    // Written even when unchanged, so that Calculate compares with a level the output really has.
    SetOutputBool(0, state);
    LastOutput = state;
}

void TBTSchalter::Calculate() {
    TSwitchFace* face = link_.Face(*this);
    if (face == nullptr) return;
    // Each read may end a press from the web page; the read that ends it still returns on.
    if (face->GetEingeschaltet() != LastOutput) {
        SetOutputBool(0, face->GetEingeschaltet());
        LastOutput = face->GetEingeschaltet();
    }
}

void TBTSchalter::NameInputPins() {}

void TBTSchalter::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTSchalter::GetTypeName() const { return ByLanguage("Schalter\rlogisch", "Switch", "Interrupteur"); }

void TBTSchalter::DrawLiveState(QPainter* canvas) {
    // The body comes first, so that it does not paint over what the base class draws.
    link_.DrawLiveState(*this, canvas);
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
