#include "components/analog/BT_Addition.h"

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBTAdd::TBTAdd() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "ADD";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTAdd::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "+", 80, BodyCenterX(*this) - 20, BodyCenterY(*this) - 50);
}

int TBTAdd::EditProperties() { return EditInputCount(*this); }

void TBTAdd::Calculate() {
    long double sum = 0.0L;
    const int n = static_cast<int>(Inputs.size());
    for (int i = 0; i < n; ++i) sum += GetInputValue(i);
    SetOutputValue(0, sum);
}

void TBTAdd::SimStart() { SetOutputValue(0, 0.0L); }

void TBTAdd::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) Inputs[i]->PinLabel = "E" + std::to_string(i);
}

void TBTAdd::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "A";
}

std::string TBTAdd::GetTypeName() const {
    switch (LanguageIndex()) {
        case 0: return "Addierer";
        case 1: return "Addition";
        case 2: return "Addition";
        default: return {};
    }
}

}  // namespace nemrix
