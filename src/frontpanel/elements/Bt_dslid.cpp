/*
 * Puts the slider's value on eight output bits: Calculate hands the value from face_ to PassByte
 * together with LastValue, which SimStart has set back for the new run.
 */
#include "frontpanel/elements/Bt_dslid.h"


#include "core/text/Translator.h"
#include "frontpanel/elements/BT_Poti_digital.h"
#include "frontpanel/elements/DisplaySymbols.h"

namespace nemrix {

TBTDSlider::TBTDSlider() {
    SetInputCount(0);
    SetOutputCount(8);
}

void TBTDSlider::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    // QRect counts both corners as inside, so this one is 36 wide (-18 to 17) and 100 high.
    static const TAdjustorSymbol kSymbol{5, QRect(QPoint(-18, -64), QPoint(17, 35)), 2,
                                         {{{0, -82, 0, -64}, {0, 54, 0, 36}, {20, -28, 56, -28},
                                           {20, -28, 29, -37}, {20, -28, 29, -19}}},
                                         86};
    PaintAdjustorSymbol(canvas, *this, kSymbol);
}

// Eight bits give 0 to 255, so -1 differs from every byte and the first step writes.
void TBTDSlider::SimStart() { LastValue = -1; }

void TBTDSlider::Calculate() { PassByte(*this, face_.Get(*this), LastValue); }

void TBTDSlider::NameOutputPins() { NameByteOutputs(*this); }

std::string TBTDSlider::GetTypeName() const {
    return ByLanguage("Einsteller digital\r(Schieber)", "Slider (digital)", "Curseur (digital)");
}

}  // namespace nemrix
