#include "components/analog/BT_Subtraktion.h"

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBTSub::TBTSub() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "SUB";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTSub::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "-", 80, BodyCenterX(*this) - 20, BodyCenterY(*this) - 50);
}

int TBTSub::EditProperties() { return EditInputCount(*this); }

void TBTSub::Calculate() {
    long double result = GetInputValue(0);
    const int n = static_cast<int>(Inputs.size());
    for (int i = 1; i < n; ++i) result -= GetInputValue(i);
    SetOutputValue(0, result);
}

void TBTSub::SimStart() { SetOutputValue(0, 0.0L); }

void TBTSub::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) Inputs[i]->PinLabel = "E" + std::to_string(i);
}

void TBTSub::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTSub::GetTypeName() const {
    switch (LanguageIndex()) {
        case 0: return "Subtrahierer";
        case 1: return "Subtraction";
        case 2: return "Soustraction";
        default: return {};
    }
}

}  // namespace nemrix
