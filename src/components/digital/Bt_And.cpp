#include "components/digital/Bt_And.h"

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBTAnd::TBTAnd() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "AND";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTAnd::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    DrawSymbolText(canvas, *this, "&", 60, cx - 20, cy - 30);
}

int TBTAnd::EditProperties() { return EditInputCount(*this); }

void TBTAnd::Calculate() {
    bool result = true;
    for (const auto& pin : Inputs) {
        if (!InputPinBool(pin.get())) result = false;
    }
    SetOutputBool(0, result);
}

void TBTAnd::NameInputPins() {
    for (auto& pin : Inputs) pin->PinLabel.clear();
}

void TBTAnd::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTAnd::GetTypeName() const { return "AND"; }

}  // namespace nemrix
