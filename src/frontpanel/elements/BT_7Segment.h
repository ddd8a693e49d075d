#pragma once
// The seven-segment component: inputs "a" … "g" drive the segments of its element's digit. The
// element's image is rebuilt and repainted only in a step whose input pattern differs from the
// last one; each run starts with all segments off. The board symbol shows the lit segments in
// green while the board shows live states.
#include <cstdint>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/InputBits.h"
#include "frontpanel/elements/SegmentFace.h"

namespace nemrix {

class TBT7Segment : public TBTFront {
    NEMRIX_CLASS(TBT7Segment, TBTFront)

public:
    TBT7Segment();

    void Paint(QPainter* canvas) override;
    void Calculate() override;
    void SimStart() override;
    // A new element shows nothing passed yet: the next step passes it the level the inputs hold.
    void SetFrontElement(TFP_Element* element) override;
    void NameInputPins() override;
    std::string GetTypeName() const override;
    void DrawLiveState(QPainter* canvas) override;

    uint8_t LastPattern = 0;   // the input pattern last passed on (bit 0 = a)
    uint8_t DrawnPattern = 0;  // the pattern the symbol shows

private:
    TElementRef<TSegmentFace> face_;
    TDisplayInputs<TSegmentFace, uint8_t, &TSegmentFace::StepPattern, 7> step_;
};

}  // namespace nemrix
