#include "components/analog/BT_Limiter.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

namespace {
enum { kEn, kIn, kHigh, kLow };
enum { kOutA, kOutClipHigh, kOutClipLow };
}  // namespace

TBTLimiter::TBTLimiter() {
    SetInputCount(4);
    SetOutputCount(3);
    ElementClassName.clear();
    TypeTag = "LIM";
    HelpContext = kHelpContext;
}

void TBTLimiter::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    canvas->setBrush(Qt::NoBrush);
    canvas->setPen(QPen(QColor(0, 0, 0), 2));
    canvas->drawLine(cx - 40, cy - 14, cx + 40, cy - 14);
    canvas->drawLine(cx, cy - 54, cx, cy + 26);
    canvas->setPen(QPen(QColor(255, 0, 0), 2));
    QPolygon curve;
    curve << QPoint(cx - 30, cy + 16) << QPoint(cx - 15, cy + 16) << QPoint(cx + 15, cy - 44) << QPoint(cx + 30, cy - 44);
    canvas->drawPolyline(curve);
    canvas->restore();
}

void TBTLimiter::Calculate() {
    const bool enabled = GetInputBool(kEn);
    const long double v = GetInputValue(kIn);
    const long double hi = GetInputValue(kHigh);
    const long double lo = GetInputValue(kLow);
    const bool high = enabled && v > hi;
    const bool low = enabled && v < lo;
    if (low) {
        SetOutputValue(kOutA, lo);
    } else if (high) {
        SetOutputValue(kOutA, hi);
    } else {
        SetOutputValue(kOutA, v);
    }
    SetOutputBool(kOutClipHigh, high);
    SetOutputBool(kOutClipLow, low);
}

void TBTLimiter::SimStart() {
    SetOutputValue(kOutA, 0.0L);
    SetOutputBool(kOutClipHigh, false);
    SetOutputBool(kOutClipLow, false);
}

void TBTLimiter::NameInputPins() {
    static const char* const kLabels[] = {"EN", "IN", "LiH", "LiL"};
    for (std::size_t i = 0; i < Inputs.size() && i < 4; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBTLimiter::NameOutputPins() {
    static const char* const kLabels[] = {"A", "ClpH", "ClpL"};
    for (std::size_t i = 0; i < Outputs.size() && i < 3; ++i) Outputs[i]->PinLabel = kLabels[i];
}

std::string TBTLimiter::GetTypeName() const {
    return ByLanguage("Begrenzer\rLimiter", "Limiter", "Limiteur");
}

}  // namespace nemrix
