/*
 * Compares one input with two limits and reports the result on three logic outputs. Calculate
 * works without stored state, so each step depends on the current inputs alone. Inputs are read by
 * position, while outputs go through the index constants, whose order must agree with the labels
 * in NameOutputPins.
 */
#include "components/analog/BT_RangeCheck.h"

#include <QPainter>
#include <QPen>

#include "components/digital/DigitalCommon.h"
#include "components/digital/GateCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTRangeCheck::TBTRangeCheck() {
    SetInputCount(3);
    SetOutputCount(3);
    ElementClassName.clear();
    TypeTag = "RGC";
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTRangeCheck::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    canvas->setPen(Qt::NoPen);
    canvas->setBrush(QColor(0xC0, 0xC0, 0xC0));
    // The corner passed to QRect is inclusive, hence the -1: the grey band is exactly 60 wide and
    // 20 high. It is filled first so that the lines and arrows lie on top of it.
    canvas->drawRect(QRect(QPoint(cx - 30, cy - 14), QPoint(cx + 30 - 1, cy + 6 - 1)));
    canvas->setBrush(Qt::NoBrush);
    const QColor blue(0, 0, 255), green(0, 128, 0), red(255, 0, 0);
    canvas->setPen(QPen(blue, 2));
    canvas->drawLine(cx - 28, cy + 24, cx - 10, cy + 6);
    canvas->setPen(QPen(green, 2));
    canvas->drawLine(cx - 10, cy + 6, cx + 10, cy - 14);
    canvas->setPen(QPen(red, 2));
    canvas->drawLine(cx + 10, cy - 14, cx + 28, cy - 32);
    // Two black arrows pointing at the band.
    canvas->setPen(QPen(QColor(0, 0, 0), 1));
    canvas->drawLine(cx, cy - 32, cx, cy - 14);
    canvas->drawLine(cx - 5, cy - 19, cx, cy - 14);
    canvas->drawLine(cx + 5, cy - 19, cx, cy - 14);
    canvas->drawLine(cx, cy + 24, cx, cy + 6);
    canvas->drawLine(cx - 5, cy + 11, cx, cy + 6);
    canvas->drawLine(cx + 5, cy + 11, cx, cy + 6);
    canvas->setPen(QPen(SymbolColor(*this), 2));
    canvas->drawRect(QRect(QPoint(cx - 30, cy - 34), QPoint(cx + 30 - 1, cy + 26 - 1)));
    canvas->restore();
}

void TBTRangeCheck::Calculate() {
    const long double xh = GetInputValue(0);
    const long double x = GetInputValue(1);
    const long double xl = GetInputValue(2);
    // The limits belong to the range above them. With XL 2 and XH 5, an X of 2 sets only "OK" and
    // an X of 5 sets only "OH", so with XL at or below XH exactly one output is high for any
    // ordinary number.
    SetOutputBool(kOH, x >= xh);
    SetOutputBool(kOK, x >= xl && x < xh);
    SetOutputBool(kOL, x < xl);
}

void TBTRangeCheck::NameInputPins() { NamePins(Inputs, {"XH", "X", "XL"}); }

// Outputs are placed from the bottom: "OL" is output 0, "OH" on top.
void TBTRangeCheck::NameOutputPins() { NamePins(Outputs, {"OL", "OK", "OH"}); }

std::string TBTRangeCheck::GetTypeName() const {
    return ByLanguage("Bereichspr\xFC" "fung", "Range check", "Testeur de limites");
}

}  // namespace nemrix
