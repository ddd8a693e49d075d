#include "frontpanel/elements/BT_Lampe.h"

#include <QPainter>

#include "core/text/Translator.h"

namespace nemrix {

TBTLampe::TBTLampe() {
    SetInputCount(1);
    SetOutputCount(0);
}

void TBTLampe::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    TLampFace* face = volts_.Get(*this);
    const uint32_t fill = ShowStates && face != nullptr ? face->ShownFaceColor() : kGrey;
    if (face != nullptr) ShownColor = face->ShownFaceColor();
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    canvas->setPen(QPen(SymbolColor(*this), 2));
    canvas->setBrush(ColorFromBGR(fill));
    canvas->drawRect(QRect(QPoint(cx - 18, cy - 30), QPoint(cx + 18, cy + 6)));
    canvas->restore();
}

void TBTLampe::Calculate() {
    TLampFace* face = volts_.Get(*this);
    if (face == nullptr) return;
    if (TStepValue<long double>* volts = volts_.Value()) {
        volts->Set(GetInputValue(0));
    } else {
        face->SetIstSpannung(GetInputValue(0));
    }
}

void TBTLampe::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = std::string();
}

std::string TBTLampe::GetTypeName() const { return ByLanguage("Plastikleuchte", "Plastic lamp", "Lampe plastique"); }

void TBTLampe::DrawLiveState(QPainter* canvas) {
    if (TLampFace* face = volts_.Get(*this)) {
        if (face->ShownFaceColor() != ShownColor) Paint(canvas);
    }
    TGrundBT::DrawLiveState(canvas);
}

}  // namespace nemrix
