#include "components/digital/Bt_nor.h"

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBTNor::TBTNor() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "NOR";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTNor::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    DrawSymbolText(canvas, *this, "1", 60, cx - 5, cy - 30);
    DrawSymbolText(canvas, *this, ">", 40, cx - 28, cy - 28);
    DrawSymbolText(canvas, *this, "=", 40, cx - 28, cy - 10);
    DrawNegationStroke(canvas, *this);
}

int TBTNor::EditProperties() { return EditInputCount(*this); }

void TBTNor::Calculate() {
    bool result = true;
    for (const auto& pin : Inputs) {
        if (InputPinBool(pin.get())) result = false;
    }
    SetOutputBool(0, result);
}

void TBTNor::NameInputPins() {
    for (auto& pin : Inputs) pin->PinLabel.clear();
}

void TBTNor::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTNor::GetTypeName() const { return "NOR"; }

}  // namespace nemrix
