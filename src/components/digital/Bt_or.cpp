#include "components/digital/Bt_or.h"

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBTOr::TBTOr() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "OR";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTOr::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    // "1" with a greater-or-equal sign built from ">" over "=".
    DrawSymbolText(canvas, *this, "1", 60, cx - 5, cy - 30);
    DrawSymbolText(canvas, *this, ">", 40, cx - 28, cy - 28);
    DrawSymbolText(canvas, *this, "=", 40, cx - 28, cy - 10);
}

int TBTOr::EditProperties() { return EditInputCount(*this); }

void TBTOr::Calculate() {
    bool result = false;
    for (const auto& pin : Inputs) {
        if (InputPinBool(pin.get())) result = true;
    }
    SetOutputBool(0, result);
}

void TBTOr::NameInputPins() {
    for (auto& pin : Inputs) pin->PinLabel.clear();
}

void TBTOr::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTOr::GetTypeName() const { return "OR"; }

}  // namespace nemrix
