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

    TLcdDisplay& Display() const { return *display_; }
    // Digit height, width and line width from the element's size.
    void Relayout();
    // How often the element marked its display changed.
    int RepaintCount() const { return repaints_; }

    void ShowSegments(uint8_t pattern) override;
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

    TLcdDisplay* display_ = nullptr;
    int repaints_ = 0;
};

}  // namespace nemrix
