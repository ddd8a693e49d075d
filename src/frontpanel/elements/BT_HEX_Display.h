#pragma once
// The hexadecimal display component: the digit E0 + 2 E1 + 4 E2 + 8 E3 of its four logic inputs
// (an unconnected input reads high, so an unconnected display shows "F"), passed to the element
// only when it differs from the element's digit. Each run starts at 0.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/HexFace.h"
#include "frontpanel/elements/InputBits.h"

namespace nemrix {

class TBTHexDisplay : public TBTFront {
    NEMRIX_CLASS(TBTHexDisplay, TBTFront)

public:
    TBTHexDisplay();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    void DrawLiveState(QPainter* canvas) override;

    char ShownChar = '\0';  // the character the symbol shows

private:
    void DrawSymbol(QPainter* canvas, THexFace* face);
    // The step in any other case than the usual one (see Calculate), through the value attached
    // or the face's setter.
    [[gnu::noinline]] void StepOther();
    // The step of an element that takes its digit through the face's setter.
    [[gnu::noinline]] void ShowThroughFace();

    TElementRef<THexFace> face_;
    TDisplayInputs<THexFace, int, &THexFace::StepStand, 4> step_;
};

}  // namespace nemrix
