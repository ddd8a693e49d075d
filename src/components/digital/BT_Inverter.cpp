#include "components/digital/BT_Inverter.h"

#include "components/digital/GateCommon.h"
#include "core/Translator.h"

namespace nemrix {

TBTInverter::TBTInverter() {
    SetInputCount(1);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "INV";
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTInverter::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    DrawSymbolText(canvas, *this, "1", 48, cx - 10, cy - 34);
    DrawNegationStroke(canvas, *this);
}

void TBTInverter::Calculate() {
    SetOutputBool(0, !GetInputBool(0));
}

void TBTInverter::NameInputPins() {
    for (auto& pin : Inputs) pin->PinLabel.clear();
}

void TBTInverter::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTInverter::GetTypeName() const {
    switch (LanguageIndex()) {
        case 1: return "Inverter";
        case 2: return "Inverseur";
        default: return "Inverter";
    }
}

}  // namespace nemrix
