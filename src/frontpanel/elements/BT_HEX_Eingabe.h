#pragma once
// The hexadecimal selector component: the selector's digit on "D3" … "D0" (outputs 0 … 3) and, as
// one upper-case hexadecimal character, on the text output "$" (output 4, when the component has
// it). It writes in the first step of every run and then only when the digit changed.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/HexFace.h"

namespace nemrix {

// The digit of the hexadecimal symbols: a grey box from (cx - 26, top) to (cx + 26, bottom) with
// the element's current character in green while the board shows live states (else a silver
// "F"), and "HEX" at (cx - 28, labelY).
void DrawHexSymbol(QPainter* canvas, const TIOBauteil& component, THexFace* face, int top, int bottom, int labelY);

class TBTHexInput : public TBTFront {
    NEMRIX_CLASS(TBTHexInput, TBTFront)

public:
    TBTHexInput();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
    void DrawLiveState(QPainter* canvas) override;

    int LastDigit = 0;       // the digit last written (-1 at run start)
    char ShownChar = '\0';   // the character the symbol shows

private:
    TElementRef<THexFace> face_;
};

}  // namespace nemrix
