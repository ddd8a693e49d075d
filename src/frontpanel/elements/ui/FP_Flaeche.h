#pragma once
// TFlaeche: a geometric shape on a front panel — rectangle, square, rounded rectangle, rounded
// square, ellipse or circle — with its pen (width, colour; width 0: no outline) and fill, drawn
// over the element's area inside its frame. The shape takes no mouse input: the element gets it.
//
// Record tail: raw byte shape type; raw 4-byte brush colour; raw 4-byte pen colour; raw int16 pen
// width; raw int16 width and height.
#include <QRect>
#include <cstdint>

#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

enum TShapeType : uint8_t {
    stRectangle = 0, stSquare = 1, stRoundRect = 2, stRoundSquare = 3, stEllipse = 4, stCircle = 5
};

// Draws the shape into the area: the outline's middle lies half a pen width inside the area; a
// square or circle takes the shorter side and is centred on the longer one; rounded corners have
// a quarter of the shorter side as their diameter.
void DrawShape(QPainter& canvas, const QRect& area, int type, int penWidth, uint32_t penColour,
               uint32_t brushColour);

class TFlaeche : public TFP_Element {
    NEMRIX_CLASS(TFlaeche, TFP_Element)

public:
    TFlaeche();

    int ShapeType() const { return shape_; }
    void SetShapeType(int type);  // 0 … 5; others are not taken
    int PenWidth = 1;             // 0 … 20 in the dialog
    int32_t PenColor = 0;         // $00BBGGRR
    int32_t BrushColor = 0xFFFFFF;

    void Paint(QPainter& canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, int version) override;
    int EditProperties() override;
    bool IsPublished() const override { return false; }

private:
    int shape_ = stRectangle;
};

}  // namespace nemrix
