#include "components/digital/Bt_nand.h"

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBTNand::TBTNand() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "NAND";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTNand::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    DrawSymbolText(canvas, *this, "&", 60, cx - 20, cy - 30);
    DrawNegationStroke(canvas, *this);
}

int TBTNand::EditProperties() { return EditInputCount(*this); }

void TBTNand::Calculate() {
    bool result = false;
    for (const auto& pin : Inputs) {
        if (!InputPinBool(pin.get())) result = true;
    }
    SetOutputBool(0, result);
}

void TBTNand::NameInputPins() {
    for (auto& pin : Inputs) pin->PinLabel.clear();
}

void TBTNand::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTNand::GetTypeName() const { return "NAND"; }

}  // namespace nemrix
