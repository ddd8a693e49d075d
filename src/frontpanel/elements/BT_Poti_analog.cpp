/*
 * Polls an analog knob element in each step and writes its value to output 0 when it changed.
 * Calculate fetches the element's face and leaves the comparison to PassValue. The value written
 * last is kept in LastValue, which SimStart resets to force a first write.
 */
#include "frontpanel/elements/BT_Poti_analog.h"


#include "core/text/Translator.h"
#include "frontpanel/elements/DisplaySymbols.h"

namespace nemrix {

TBTPoti::TBTPoti() {
    SetInputCount(0);
    SetOutputCount(1);
}

void TBTPoti::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    static const TAdjustorSymbol kSymbol{2, QRect(QPoint(-25, -22), QPoint(24, -3)), 1,
                                         {{{-35, -12, -25, -12}, {35, -12, 25, -12}, {20, -34, -20, 10},
                                           {20, -34, 12, -34}, {20, -34, 20, -26}}}};
    PaintAdjustorSymbol(canvas, *this, kSymbol);
}

void PassValue(TIOBauteil& component, TValueFace* face, long double& last) {
    if (face == nullptr) return;
    const long double v = face->GetValue();
    if (v != last) {
        component.SetOutputValue(0, v);
        last = v;
    }
}

// A start mark: with the knob at 0, 0 differs from 1e-8, so the first step still writes the
// output.
void TBTPoti::SimStart() { LastValue = 1e-8L; }

void TBTPoti::Calculate() { PassValue(*this, face_.Get(*this), LastValue); }

void TBTPoti::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTPoti::GetTypeName() const {
    return ByLanguage("Einsteller analog\r(Potentiometer)", "Adjustor analogue\r(Potentiometer)",
                      "Ajusteur analog.\r(Potentiom\xE8tre)");
}

}  // namespace nemrix
