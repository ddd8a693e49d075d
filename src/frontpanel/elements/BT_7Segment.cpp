/*
 * Reads seven input levels as one bit pattern per step, passes a changed pattern to the
 * front-panel element and draws the digit on the board symbol. A step stores the pattern in its
 * attached step value when there is one and otherwise calls the face. Drawing asks the element for
 * its pattern instead of using LastPattern, so the symbol follows what the element reports.
 */
#include "frontpanel/elements/BT_7Segment.h"

#include <QPainter>

#include "core/text/Translator.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

struct TStroke {
    int x1, y1, x2, y2;  // the stroke, relative to the body centre
    int lx, ly;          // the letter's top left
};
// The index is both the pattern's bit number and the letter's offset from 'a', so the order must
// stay a to g.
constexpr TStroke kStrokes[7] = {
    {-25, -78, 25, -78, -6, -110}, {31, -72, 31, -12, 39, -48}, {31, 0, 31, 60, 39, 12},  {-25, 66, 25, 66, -6, 68},
    {-31, 0, -31, 60, -51, 12},    {-31, -72, -31, -12, -51, -48}, {-25, -6, 25, -6, -6, -44},
};

}  // namespace

TBT7Segment::TBT7Segment() {
    SetInputCount(7);
    SetOutputCount(0);
}

void TBT7Segment::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    if (TSegmentFace* face = face_.Get(*this)) DrawnPattern = face->SegmentPattern();
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    const QColor grey(0x80, 0x80, 0x80);
    const bool live = ShowStates && FrontElement != nullptr;
    canvas->save();
    canvas->setBackgroundMode(Qt::TransparentMode);
    canvas->setBrush(Qt::NoBrush);
    QFont font = platform::MakeFont(QStringLiteral("ARIAL"), 30);
    canvas->setFont(font);
    const int ascent = QFontMetrics(font).ascent();
    for (int k = 0; k < 7; ++k) {
        const TStroke& s = kStrokes[k];
        // Pattern 0x06 has bits 1 and 2 set, which lights the two right-hand strokes, b and c.
        const bool lit = live && ((DrawnPattern >> k) & 1) != 0;
        canvas->setPen(QPen(lit ? QColor(0, 0xFF, 0) : grey, 6));
        canvas->drawLine(cx + s.x1, cy + s.y1, cx + s.x2, cy + s.y2);
        canvas->setPen(Selected ? QColor(0xFF, 0, 0) : grey);
        canvas->drawText(QPoint(cx + s.lx, cy + s.ly + ascent), QString(QLatin1Char(static_cast<char>('a' + k))));
    }
    canvas->restore();
}

void TBT7Segment::Calculate() {
    // Seven bits give at most 0x7F, so the 0xFF left by SetFrontElement always differs and forces
    // a hand-over.
    const auto pattern = static_cast<uint8_t>(step_.Inputs(*this).Bits(0, 7));
    if (pattern == LastPattern) return;
    if (TStepValue<uint8_t>* shown = step_.Value(*this)) {
        shown->SetOwn(pattern);
    } else if (FrontElement != nullptr) {
        if (TSegmentFace* face = face_.Get(*this)) face->ShowSegments(pattern);
    }
    LastPattern = pattern;
}

void TBT7Segment::SimStart() {
    // Matches the segments switched off below: a first step with all inputs low has nothing to
    // pass on.
    LastPattern = 0;
    if (TSegmentFace* face = face_.Get(*this)) face->SwitchSegmentsOff();
}

void TBT7Segment::SetFrontElement(TFP_Element* element) {
    TBTFront::SetFrontElement(element);
    LastPattern = 0xFF;  // no pattern of seven segments
}

void TBT7Segment::NameInputPins() {
    for (std::size_t k = 0; k < Inputs.size() && k < 7; ++k) Inputs[k]->PinLabel = std::string(1, static_cast<char>('a' + k));
}

std::string TBT7Segment::GetTypeName() const {
    return ByLanguage("7-Segment-\rAnzeige", "7-Segment \rDisplay", "Afficheur \r7 segments");
}

void TBT7Segment::DrawLiveState(QPainter* canvas) {
    if (TSegmentFace* face = face_.Get(*this)) {
        const uint8_t pattern = face->SegmentPattern();
        // Paint also refreshes DrawnPattern, so an unchanged pattern is not drawn again at the
        // next call.
        if (pattern != DrawnPattern) Paint(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
