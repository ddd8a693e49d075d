/*
 * Displays the input value as text inside the component's own box. Calculate only stores the
 * value; DrawLiveState compares it with the one last shown and requests a repaint, and Paint then
 * fetches text and colour. Both of these depend on LiveShown, so they switch together.
 */
#include "components/analog/BT_TestPunkt.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "components/digital/GateCommon.h"
#include "core/board/BoardHooks.h"
#include "core/stream/Codepage.h"
#include "core/text/PinValueText.h"
#include "core/board/Schaltung.h"

namespace nemrix {

namespace {
// Colours have red in the lowest byte, so 0x0000FF is red; Paint converts them with ColorFromBGR.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGrey = 0x808080;
}  // namespace

TBTTestpunkt::TBTTestpunkt() {
    SetInputCount(1);
    SetOutputCount(0);
    ElementClassName.clear();
    TypeTag = "TP";
    HasDialog = false;
    HelpContext = kHelpContext;
}

bool TBTTestpunkt::LiveShown() const { return ShowStates && RunningFlag(); }

std::string TBTTestpunkt::BodyText() const {
    if (!LiveShown()) return "TEST";
    return LocalizeDecimalSeparator(FormatGeneral(Value, 3, 0));
}

uint32_t TBTTestpunkt::BodyTextColor() const { return LiveShown() ? kRed : kGrey; }

void TBTTestpunkt::Paint(QPainter* canvas) {
    if (canvas == nullptr) return;
    // The pins are drawn here because this Paint does not call the base version, whose body would
    // not match the lower box.
    for (auto& pin : Inputs) DrawPin(canvas, *pin, true);
    const TRect& body = BodyRect;
    canvas->save();
    QPen pen(SymbolColor(*this));
    pen.setWidth(3);
    canvas->setPen(pen);
    canvas->drawRect(QRect(QPoint(body.Left, body.Top + 20), QPoint(body.Right - 1, body.Bottom - 20 - 1)));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(25);
    canvas->setFont(font);
    canvas->setPen(ColorFromBGR(BodyTextColor()));
    canvas->setBackgroundMode(Qt::TransparentMode);
    const QString text = FromCp1252(BodyText());
    const QFontMetrics metrics(font);
    const int cy = body.Top + body.Height() / 2;
    const int x = body.Left + (body.Width() - metrics.horizontalAdvance(text)) / 2;
    // drawText expects the baseline, so the font's ascent is added to the intended top edge, 12
    // above the middle.
    canvas->drawText(QPoint(x, cy - 12 + metrics.ascent()), text);
    canvas->restore();
}

void TBTTestpunkt::GetOuterRect(TRect& rect) const {
    TGrundBT::GetOuterRect(rect);
    // Same inset of 20 at top and bottom as the box in Paint; the two must change together.
    rect.Top += 20;
    rect.Bottom -= 20;
}

void TBTTestpunkt::Calculate() { Value = GetInputValue(0); }

void TBTTestpunkt::SimStart() {
    // The first live update always finds a change.
    ShownValue = Value - 1.0L;
    TGrundBT::SimStart();
}

void TBTTestpunkt::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel.clear();
}

std::string TBTTestpunkt::GetTypeName() const { return "Test"; }

void TBTTestpunkt::DrawLiveState(QPainter* canvas) {
    if (LiveShown() && Value != ShownValue) {
        // Recorded before the repaint request, so one change leads to one request however often
        // the live state is drawn.
        ShownValue = Value;
        if (Board != nullptr) Board->Hooks().RepaintObject(*Board, *this);
    }
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
