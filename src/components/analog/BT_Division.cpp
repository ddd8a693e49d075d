#include "components/analog/BT_Division.h"

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBTDiv::TBTDiv() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "DIV";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTDiv::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "/", 80, BodyCenterX(*this) - 20, BodyCenterY(*this) - 50);
}

int TBTDiv::EditProperties() { return EditInputCount(*this); }

void TBTDiv::Calculate() {
    long double result = GetInputValue(0);
    const int n = static_cast<int>(Inputs.size());
    for (int i = 1; i < n; ++i) {
        const long double divisor = GetInputValue(i);
        if (divisor == 0.0L) {
            SetOutputValue(0, kDivisionByZeroValue);
            return;
        }
        result /= divisor;
    }
    SetOutputValue(0, result);
}

void TBTDiv::SimStart() { SetOutputValue(0, 0.0L); }

void TBTDiv::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) Inputs[i]->PinLabel = "E" + std::to_string(i);
}

void TBTDiv::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTDiv::GetTypeName() const {
    switch (LanguageIndex()) {
        case 0: return "Dividierer";
        case 1: return "Division";
        case 2: return "Division";
        default: return {};
    }
}

}  // namespace nemrix
