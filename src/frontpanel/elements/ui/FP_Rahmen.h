#pragma once
// TRahmen: a frame or a line on a front panel: a bevel over the element's area inside its frame
// (a box, a double frame, or a two-pixel line at one edge), lowered or raised. The bevel takes no
// mouse input: the element gets it.
//
// Record tail: raw int16 width and height; raw byte shape; raw byte style.
#include <QRect>
#include <cstdint>

#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

enum TBevelShape : uint8_t { bsBox = 0, bsFrame = 1, bsTopLine = 2, bsBottomLine = 3, bsLeftLine = 4, bsRightLine = 5 };
enum TBevelStyle : uint8_t { bsLowered = 0, bsRaised = 1 };

// Draws the bevel into the rectangle: highlight white, shadow grey; a lowered bevel has its
// shadow at the top and left, a raised one its highlight.
void DrawBevelShape(QPainter& canvas, const QRect& area, int shape, int style);

class TRahmen : public TFP_Element {
    NEMRIX_CLASS(TRahmen, TFP_Element)

public:
    TRahmen();

    int Shape() const { return shape_; }
    int Style() const { return style_; }
    void SetShape(int shape);  // 0 … 5; others are not taken
    void SetStyle(int style);  // 0 … 1; others are not taken

    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    bool IsPublished() const override { return false; }

private:
    int shape_ = bsBox;
    int style_ = bsLowered;
};

}  // namespace nemrix
