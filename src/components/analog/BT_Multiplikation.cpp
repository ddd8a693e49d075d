#include "components/analog/BT_Multiplikation.h"

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBTMul::TBTMul() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "MUL";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTMul::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "*", 80, BodyCenterX(*this) - 20, BodyCenterY(*this) - 50);
}

int TBTMul::EditProperties() { return EditInputCount(*this); }

void TBTMul::Calculate() {
    long double result = GetInputValue(0);
    const int n = static_cast<int>(Inputs.size());
    for (int i = 1; i < n; ++i) result *= GetInputValue(i);
    SetOutputValue(0, result);
}

void TBTMul::SimStart() { SetOutputValue(0, 0.0L); }

void TBTMul::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) Inputs[i]->PinLabel = "E" + std::to_string(i);
}

void TBTMul::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTMul::GetTypeName() const {
    switch (LanguageIndex()) {
        case 0: return "Multiplizierer";
        case 1: return "Multiplication";
        case 2: return "Multiplication";
        default: return {};
    }
}

}  // namespace nemrix
