/*
 * Suppresses the input inside a band between two limits and passes on only the excess outside it.
 * Calculate is stateless and writes the output in each step, starting from 0 for the case inside
 * the band.
 */
#include "components/analog/BT_Totzone.h"

#include <QPoint>

#include "components/analog/ControllerCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

TBT_Totzone::TBT_Totzone() {
    SetInputCount(3);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "DZN-";
    HelpContext = kHelpContext;
}

void TBT_Totzone::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    // Offsets from the symbol's reference point; the count passed below must equal the number of
    // points.
    static const QPoint kCurve[] = {{-30, 16}, {-15, -14}, {15, -14}, {30, -44}};
    DrawCharacteristicSymbol(canvas, *this, kCurve, 4);
}

void TBT_Totzone::Calculate() {
    const long double x = GetInputValue(0);
    const long double low = GetInputValue(1);
    const long double high = GetInputValue(2);
    long double y = 0.0L;
    // Tested first, since crossed limits would otherwise reach the next case: XL 5, XH 2 and X 3
    // must give -2, not 1. With XL -1 and XH 2, an X of 5 gives 3, 1 gives 0 and -4 gives -3,
    // without a jump at either limit.
    if (low >= high) {
        y = x - low;
    } else if (x >= high) {
        y = x - high;
    } else if (x < low) {
        y = x - low;
    }
    SetOutputValue(0, y);
}

void TBT_Totzone::NameInputPins() {
    static const char* const kLabels[] = {"X", "XL", "XH"};
    for (std::size_t i = 0; i < Inputs.size() && i < 3; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBT_Totzone::NameOutputPins() { NameControllerOutput(*this); }

std::string TBT_Totzone::GetTypeName() const { return ByLanguage("Totzone", "Dead zone", "Zone morte"); }

}  // namespace nemrix
