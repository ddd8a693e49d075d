#pragma once
// T7Segment: one seven-segment LCD digit whose segments the circuit drives one by one. The digit
// fills the element inside its frame (2 pixels clear on each side) with segments a tenth of the
// inner height thick, plus 2. The dialog's colours show at the display's next rebuild (a segment
// change, a resize or loading).
//
// Record tail: Integers width and height, raw 4-byte lit colour, raw 4-byte unlit colour.
#include <cstdint>

#include "frontpanel/elements/SegmentFace.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

class TLcdDisplay;

class T7Segment : public TFP_Element, public TSegmentFace {
    NEMRIX_CLASS(T7Segment, TFP_Element)

public:
    T7Segment();
    ~T7Segment() override;

    TLcdDisplay& Display() const {
        TakeStepPattern();
        return *display_;
    }
    // Digit height, width and line width from the element's size.
    void Relayout();
    // How often the element marked its display changed.
    int RepaintCount() const {
        TakeStepPattern();
        return repaints_;
    }

    void ShowSegments(uint8_t pattern) override;
    TStepValue<uint8_t>* StepPattern() final { return &pattern_; }
    void ApplyStepValue(TStepMark& value) override;
    void SwitchSegmentsOff() override;
    uint8_t SegmentPattern() const override;

    void SetHintergrundFarbe(int32_t colour) override;
    void PaintToBitmap(QImage& bitmap) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RepaintDisplay();
    // The display takes the pattern's segments; marked when one changed.
    void ApplyPattern(uint8_t pattern);
    // A pattern the step set since the refresh is applied now.
    void TakeStepPattern() const;

    TLcdDisplay* display_ = nullptr;
    int repaints_ = 0;
    TStepValue<uint8_t> pattern_{this, 0};  // the pattern set last, by the step or ShowSegments
};

}  // namespace nemrix
