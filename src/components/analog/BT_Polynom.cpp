/*
 * Evaluates a polynomial whose degree is given by the number of input pins: the first pin is X,
 * the others are the coefficients in rising order. EditProperties changes the degree by changing
 * the pin count, and Calculate and NameInputPins take their range from that count, so no separate
 * degree is stored.
 */
#include "components/analog/BT_Polynom.h"

#include <algorithm>
#include <cmath>

#include "components/analog/BT_Math.h"
#include "components/digital/GateCommon.h"
#include "core/stream/Codepage.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTPolynom::TBTPolynom() {
    SetInputCount(3);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "Poly";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTPolynom::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "Poly", 30, BodyCenterX(*this) - SymbolTextWidth("Poly", 30) / 2,
                   BodyCenterY(*this) - 30);
}

int TBTPolynom::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), HelpContext);
    // X and C0 are there at any degree, hence the 2: three inputs mean degree 1, and the clamp
    // below allows 2 to 17 inputs.
    int degree = static_cast<int>(Inputs.size()) - 2;
    dialog.Page().AddSpinRow("n-Polynom", degree, 0, kMaxDegree, 80);
    const int result = dialog.ShowModal();
    SetInputCount(std::clamp(degree, 0, kMaxDegree) + 2);
    return result;
}

void TBTPolynom::Calculate() {
    const long double x = GetInputValue(0);
    long double sum = 0.0L;
    try {
        const int n = static_cast<int>(Inputs.size());
        // Pin i holds the coefficient of power i - 1. With X 2 and coefficients 1, 3, 4 the sum is
        // 1 + 6 + 16 = 23.
        for (int i = 1; i < n; ++i) sum += MathPower(x, i - 1) * GetInputValue(i);
        // Catches an infinite or NaN sum that arose without an exception, for instance by overflow
        // in the additions.
        if (!std::isfinite(sum)) sum = kFaultValue;
    } catch (const EMathFault&) {
        sum = kFaultValue;
    }
    SetOutputValue(0, sum);
}

void TBTPolynom::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        Inputs[i]->PinLabel = i == 0 ? std::string("X") : "C" + std::to_string(i - 1);
    }
}

void TBTPolynom::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "Y";
}

std::string TBTPolynom::GetTypeName() const { return ByLanguage("Polynom", "Polynomial", "Polynomial"); }

}  // namespace nemrix
