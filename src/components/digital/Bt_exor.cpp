#include "components/digital/Bt_exor.h"

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBTExor::TBTExor() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "EXOR";
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTExor::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    DrawSymbolText(canvas, *this, "1", 60, cx - 5, cy - 30);
    DrawSymbolText(canvas, *this, "=", 40, cx - 28, cy - 20);
}

int TBTExor::EditProperties() { return EditInputCount(*this); }

void TBTExor::Calculate() {
    int highCount = 0;
    for (const auto& pin : Inputs) {
        if (InputPinBool(pin.get())) ++highCount;
    }
    SetOutputBool(0, (highCount & 1) != 0);
}

void TBTExor::NameInputPins() {
    for (auto& pin : Inputs) pin->PinLabel.clear();
}

void TBTExor::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTExor::GetTypeName() const { return "EXOR"; }

}  // namespace nemrix
