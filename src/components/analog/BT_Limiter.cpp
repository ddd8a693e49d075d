/*
 * Clips one analog input between two limit inputs and flags which limit was passed. Calculate
 * reads the four inputs, compares against the limits and writes the three outputs, while SimStart
 * puts those outputs to zero and low. The pin enums index both the values and the label tables, so
 * enum and labels must keep the same order.
 */
#include "components/analog/BT_Limiter.h"

#include <QPoint>
#include <iterator>

#include "components/analog/ControllerCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {
enum { kEn, kIn, kHigh, kLow };
// Output pins are laid out with the last one at the top, so the outputs read "A", "ClpH", "ClpL"
// from the top.
enum { kOutClipLow, kOutClipHigh, kOutA, kLimiterOutputs };
}  // namespace

TBTLimiter::TBTLimiter() {
    SetInputCount(4);
    SetOutputCount(kLimiterOutputs);
    ElementClassName.clear();
    TypeTag = "LIM";
    HelpContext = kHelpContext;
}

void TBTLimiter::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    static const QPoint kCurve[] = {{-30, 16}, {-15, 16}, {15, -44}, {30, -44}};
    DrawCharacteristicSymbol(canvas, *this, kCurve, 4);
}

void TBTLimiter::Calculate() {
    const bool enabled = GetInputBool(kEn);
    const long double v = GetInputValue(kIn);
    const long double hi = GetInputValue(kHigh);
    const long double lo = GetInputValue(kLow);
    // The comparisons are strict, so an input exactly on a limit raises no flag: with limits 2 and
    // 5, an input of 7 sets the high flag, 5 sets neither and 1 sets the low one.
    const bool high = enabled && v > hi;
    const bool low = enabled && v < lo;
    SetOutputValue(kOutA, enabled ? LimitValue(v, lo, hi) : v);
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
    static const char* const kLabels[kLimiterOutputs] = {"ClpL", "ClpH", "A"};
    for (std::size_t i = 0; i < Outputs.size() && i < std::size(kLabels); ++i) Outputs[i]->PinLabel = kLabels[i];
}

std::string TBTLimiter::GetTypeName() const {
    return ByLanguage("Begrenzer\rLimiter", "Limiter", "Limiteur");
}

}  // namespace nemrix
