#pragma once
// The LED component: it lights its LED element while its input is high (an unconnected input
// reads high) and tells the element only when the level changed. With the sensor option it has
// three outputs that report the mouse on the LED: "S" pointer inside, "R" right button held, "L"
// left button held. The board symbol is a lamp in the element's colour while the board shows
// live states.
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/DisplayLink.h"
#include "frontpanel/elements/LedFace.h"

namespace nemrix {

// The lamp of the LED components' symbols: a circle of radius 10 above the body's centre, pen 2,
// red when selected.
void DrawLedSymbol(QPainter* canvas, const TIOBauteil& component, uint32_t fill);

class TBTLed : public TBTFront {
    NEMRIX_CLASS(TBTLed, TBTFront)

public:
    static constexpr uint32_t kGrey = 0x808080;

    TBTLed();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    // A new element shows nothing passed yet: the next step passes it the level the inputs hold.
    void SetFrontElement(TFP_Element* element) override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
    void DrawLiveState(QPainter* canvas) override;
    int EditProperties() override;

    bool ShownOn = false;  // the on state the symbol shows

private:
    // The step the general way (sensor outputs, text sources, the face's setters).
    [[gnu::noinline]] void StepThroughFace();

    struct TKeep {
        // The input level last passed to the element (0 or 1), or kNothingPassed.
        static constexpr uint8_t kNothingPassed = 2;
        uint8_t LastState = 0;
    };
    TDisplayLink<TLedFace, bool, &TLedFace::StepOn, TKeep> on_;
};

}  // namespace nemrix
