/*
 * Drives the gain times the difference of two inputs, worked out afresh from the pins in each
 * Calculate, so it needs no start-up and no order of calls.
 */
#include "components/analog/BT_P_Regler.h"

#include "components/analog/ControllerCommon.h"
#include "core/text/Translator.h"

namespace nemrix {

TBT_P_Regler::TBT_P_Regler() {
    SetInputCount(3);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "P-";
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBT_P_Regler::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    static const QPoint kSketch[] = {{-39, -34}, {39, -34}};
    DrawControllerSymbol(canvas, *this, kSketch, 2);
}

// With X+ 5, X- 3 and KP 4 the output is 8; no limits are applied to it.
void TBT_P_Regler::Calculate() { SetOutputValue(0, GetInputValue(2) * (GetInputValue(0) - GetInputValue(1))); }

void TBT_P_Regler::NameInputPins() {
    // The order must match the pin indexes that Calculate reads.
    static const char* const kLabels[] = {"X+", "X-", "KP"};
    for (std::size_t i = 0; i < Inputs.size() && i < 3; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBT_P_Regler::NameOutputPins() { NameControllerOutput(*this); }

std::string TBT_P_Regler::GetTypeName() const {
    return ByLanguage("P-Regler", "P controller", "Contr\xF4leur-P");
}

}  // namespace nemrix
