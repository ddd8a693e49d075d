/*
 * Turns a knob element's value into eight digital outputs, highest bit first. Calculate has
 * PassByte round the value and compare it with LastValue, and WriteByteOutputs sets the pins only
 * after a change. NameByteOutputs labels them in the same order.
 */
#include "frontpanel/elements/BT_Poti_digital.h"

#include <cmath>

#include "core/text/Translator.h"
#include "frontpanel/elements/DisplaySymbols.h"

namespace nemrix {

void WriteByteOutputs(TIOBauteil& component, int value) {
    // Bit k goes to output 7 - k: the value 5 (00000101) sets outputs 5 and 7. Bits above the
    // eighth are dropped.
    for (int k = 0; k < 8; ++k) component.SetOutputBool(7 - k, ((value >> k) & 1) != 0);
}

void PassByte(TIOBauteil& component, TValueFace* face, int& last) {
    if (face == nullptr) return;
    // Compared after rounding, so a move from 2.3 to 2.4 writes nothing. In the default rounding
    // mode halves go to the even number: 2.5 gives 2, 3.5 gives 4.
    const int n = static_cast<int>(std::nearbyint(face->GetValue()));
    if (n == last) return;
    WriteByteOutputs(component, n);
    last = n;
}

void NameByteOutputs(TIOBauteil& component) {
    // The limit of 8 also keeps the unsigned 7 - k from wrapping around.
    for (std::size_t k = 0; k < component.Outputs.size() && k < 8; ++k) {
        component.Outputs[k]->PinLabel = "D" + std::to_string(7 - k);
    }
}

TBTDPoti::TBTDPoti() {
    SetInputCount(0);
    SetOutputCount(8);
}

void TBTDPoti::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    static const TAdjustorSymbol kSymbol{5, QRect(QPoint(-18, -60), QPoint(17, 39)), 2,
                                         {{{0, -78, 0, -60}, {0, 58, 0, 40}, {-36, 22, 36, -42},
                                           {36, -42, 24, -42}, {36, -42, 36, -30}}},
                                         90};
    PaintAdjustorSymbol(canvas, *this, kSymbol);
}

void TBTDPoti::Calculate() { PassByte(*this, face_.Get(*this), LastValue); }

void TBTDPoti::NameOutputPins() { NameByteOutputs(*this); }

std::string TBTDPoti::GetTypeName() const {
    return ByLanguage("Einsteller digital\r(Potentiometer)", "Adjustor digital\r(Potentiometer)",
                      "Ajusteur digital\r(Potentiom\xE8tre)");
}

}  // namespace nemrix
