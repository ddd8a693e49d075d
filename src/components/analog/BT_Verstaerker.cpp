/*
 * Computes and draws the analog amplifier element. Each calculation reads the three inputs afresh,
 * limits them and writes the limited result to the output, so nothing is carried over from one
 * calculation to the next. Starting a run puts the output at 0 until the first calculation.
 */
#include "components/analog/BT_Verstaerker.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "components/digital/GateCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
long double Clamp(long double v, long double limit) {
    if (v < -limit) return -limit;
    if (v > limit) return limit;
    return v;
}
}  // namespace

TBTVerstaerker::TBTVerstaerker() {
    SetInputCount(3);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "AMP";
    HelpContext = kHelpContext;
}

void TBTVerstaerker::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    // Mirroring swaps only the two x positions, so the tip points left instead of right: with cx =
    // 100 the base moves from 70 to 130.
    const int base = Mirrored ? cx + 30 : cx - 30;
    const int tip = Mirrored ? cx - 30 : cx + 30;
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(SymbolColor(*this), 2));
    QPolygon triangle;
    triangle << QPoint(base, cy - 44) << QPoint(tip, cy - 14) << QPoint(base, cy + 16);
    canvas->drawPolygon(triangle);
    canvas->restore();
}

void TBTVerstaerker::Calculate() {
    const long double in = Clamp(GetInputValue(0), kValueLimit);
    const long double a = Clamp(GetInputValue(1), kGainLimit);
    const long double off = Clamp(GetInputValue(2), kValueLimit);
    // The limited operands keep the product within 1e32, far inside the range of long double. 3 ×
    // 2 + 1 gives 7, while 1e20 × 10 is cut back to 1e20.
    SetOutputValue(0, Clamp(in * a + off, kValueLimit));
}

void TBTVerstaerker::SimStart() { SetOutputValue(0, 0.0L); }

void TBTVerstaerker::NameInputPins() {
    static const char* const kLabels[] = {"In", "A", "Off"};
    for (std::size_t i = 0; i < Inputs.size() && i < 3; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTVerstaerker::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "Out";
}

std::string TBTVerstaerker::GetTypeName() const {
    return ByLanguage("Verst\xE4rker", "Amplifier", "Amplificateur");
}

}  // namespace nemrix
