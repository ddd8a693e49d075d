/*
 * Puts the slider's value on a single output: Calculate hands the value from face_ to PassValue
 * together with LastValue, which SimStart sets back before a run.
 */
#include "frontpanel/elements/Bt_slide.h"


#include "core/text/Translator.h"
#include "frontpanel/elements/BT_Poti_analog.h"
#include "frontpanel/elements/DisplaySymbols.h"

namespace nemrix {

TBTSlider::TBTSlider() {
    SetInputCount(0);
    SetOutputCount(1);
}

void TBTSlider::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    // The base class gets the call even with a null canvas; only the symbol is left out.
    if (canvas == nullptr) return;
    static const TAdjustorSymbol kSymbol{3, QRect(QPoint(-25, -24), QPoint(24, -5)), 1,
                                         {{{-35, -14, -25, -14}, {35, -14, 25, -14}, {-5, 8, -5, -4},
                                           {-5, -4, -13, 4}, {-5, -4, 3, 4}}}};
    PaintAdjustorSymbol(canvas, *this, kSymbol);
}

// Not 0, since a slider resting at 0 would then look unchanged and the first step would not write
// it.
void TBTSlider::SimStart() { LastValue = 1e-8L; }

void TBTSlider::Calculate() { PassValue(*this, face_.Get(*this), LastValue); }

void TBTSlider::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTSlider::GetTypeName() const {
    return ByLanguage("Einsteller analog\r(Schieber)", "Adjustor analogue\r(Slider)", "Ajusteur analog.\r(Curseur)");
}

}  // namespace nemrix
