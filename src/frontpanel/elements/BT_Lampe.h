#pragma once
// The lamp component: hands its input voltage to its lamp element in every step (the element
// recolours only when the voltage changed). The board symbol is filled with the lamp's colour
// while the board shows live states.
#include <cstdint>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/DisplayLink.h"
#include "frontpanel/elements/LampFace.h"

namespace nemrix {

class TBTLampe : public TBTFront {
    NEMRIX_CLASS(TBTLampe, TBTFront)

public:
    static constexpr uint32_t kGrey = 0x808080;

    TBTLampe();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    void DrawLiveState(QPainter* canvas) override;

    uint32_t ShownColor = kGrey;  // the colour the symbol shows

private:
    // The step the general way: through the face's setter, or any input as a value.
    [[gnu::noinline]] void StepByValue();

    TDisplayLink<TLampFace, long double, &TLampFace::StepVolts> volts_;
};

}  // namespace nemrix
