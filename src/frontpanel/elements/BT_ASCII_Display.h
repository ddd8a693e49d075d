#pragma once
// The ASCII display component: on a rising edge of "CLK" it latches the byte on "D0" … "D7"
// (unconnected inputs read high), on the falling edge it hands a latched byte other than 0 to its
// element (into the element's step bytes, which the element takes at the display refresh).
// "/CLR" low clears the display and ignores the clock. Every run starts empty.
#include <cstdint>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/AsciiFace.h"
#include "frontpanel/elements/InputBits.h"

namespace nemrix {

class TBTASCII_Display : public TBTFront {
    NEMRIX_CLASS(TBTASCII_Display, TBTFront)

public:
    TBTASCII_Display();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;

    uint8_t Latch = 0;
    bool LastClk = false;

private:
    TElementRef<TAsciiFace> face_;
    TDisplayInputs<TAsciiFace, TAsciiStepBytes, &TAsciiFace::StepBytes, 10> step_;
};

}  // namespace nemrix
