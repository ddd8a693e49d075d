/*
 * A decorative shape is drawn inside the element's frame: a rectangle, square, ellipse or circle,
 * with rounded corners as an option for the first two. DrawShape does the geometry and painting
 * from plain values and keeps no state. TFlaeche stores shape, pen and brush, hands them over in
 * Paint, and fills them from a record or the property dialog. Both ways set the shape through
 * SetShapeType, which drops unknown numbers.
 */
#include "frontpanel/elements/ui/FP_Flaeche.h"

#include <QPainter>
#include <algorithm>

#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/DecorationSupport.h"

namespace nemrix {

namespace {

// The dialog's "Stil" list: circle, ellipse, rectangle, rounded rectangle, square, rounded square.
constexpr int kShapeOfListItem[6] = {stCircle, stEllipse, stRectangle, stRoundRect, stSquare, stRoundSquare};

}  // namespace

void DrawShape(QPainter& canvas, const QRect& area, int type, int penWidth, uint32_t penColour,
               uint32_t brushColour) {
    const int pw = std::max(0, penWidth);
    // Qt centres the pen on the outline, so the shape shrinks by the pen width to stay inside the
    // area. An area of 100 by 40 with a pen of 4 leaves 96 by 36, moved in by 2.
    int x = area.x() + pw / 2;
    int y = area.y() + pw / 2;
    int w = area.width() - pw;
    int h = area.height() - pw;
    // These shapes take the shorter side and are centred along the longer one: 96 by 36 becomes 36
    // by 36, moved right by 30.
    if (type == stSquare || type == stRoundSquare || type == stCircle) {
        if (w < h) {
            y += (h - w) / 2;
            h = w;
        } else {
            x += (w - h) / 2;
            w = h;
        }
    }
    // A pen wider than the area leaves no room, and nothing is drawn.
    if (w < 0 || h < 0) return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    if (pw > 0) {
        QPen pen(ColorFromBGR(penColour));
        pen.setWidth(pw);
        pen.setJoinStyle(Qt::MiterJoin);
        canvas.setPen(pen);
    } else {
        // A Qt pen of width 0 still draws a thin line, so no outline needs NoPen.
        canvas.setPen(Qt::NoPen);
    }
    canvas.setBrush(ColorFromBGR(brushColour));
    const QRect r(x, y, std::max(1, w), std::max(1, h));
    switch (type) {
        case stRoundRect:
        case stRoundSquare: {
            // An eighth of the shorter side: 36 gives a radius of 4.5.
            const qreal radius = std::min(w, h) / 8.0;
            canvas.drawRoundedRect(r, radius, radius);
            break;
        }
        case stEllipse:
        case stCircle: canvas.drawEllipse(r); break;
        default: canvas.drawRect(r); break;
    }
    canvas.restore();
}

TFlaeche::TFlaeche() { resize(185, 41); }

void TFlaeche::SetShapeType(int type) {
    // A number out of range keeps the present shape. The test relies on stRectangle being the
    // lowest and stCircle the highest number.
    if (type < stRectangle || type > stCircle) return;
    shape_ = type;
    update();
}

void TFlaeche::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const int i = FrameInset();
    DrawShape(canvas, QRect(i, i, width() - 2 * i, height() - 2 * i), shape_, PenWidth,
              static_cast<uint32_t>(PenColor), static_cast<uint32_t>(BrushColor));
}

void TFlaeche::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    WriteRawByte(writer, static_cast<uint8_t>(shape_));
    WriteRawInt32(writer, BrushColor);
    WriteRawInt32(writer, PenColor);
    WriteRawInt16(writer, PenWidth);
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
}

void TFlaeche::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    // The byte is consumed even if its value is refused, so the fields after it are still read
    // from the right place.
    SetShapeType(ReadRawByte(reader));
    BrushColor = ReadRawInt32(reader);
    PenColor = ReadRawInt32(reader);
    PenWidth = std::max<int>(0, ReadRawInt16(reader));
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
}

int TFlaeche::EditProperties() {
    TPropDialog& dialog = BeginDecorationDialog(Translate("Fl\xE4" "che"));
    TPropScrollbox& page = dialog.Page();
    // The dialog lists the shapes in its own order, so the shape is turned into its position in
    // the table here and back again on OK.
    int item = static_cast<int>(std::find(std::begin(kShapeOfListItem), std::end(kShapeOfListItem), shape_) -
                                std::begin(kShapeOfListItem));
    // A stored width above 20 appears as 20 and is replaced by that on OK; a cancel keeps it.
    int penWidth = std::clamp(PenWidth, 0, 20);
    int penColour = PenColor;
    int brushColour = BrushColor;
    page.AddComboRow(Translate("Stil"), item,
                     {Translate("Kreis"), Translate("Ellipse"), Translate("Rechteck"), Translate("Rechteck, abgerundet"),
                      Translate("Quadrat"), Translate("Quadrat, abgerundet")},
                     130);
    page.AddSpinRow(Translate("Stiftbreite"), penWidth, 0, 20, 64);
    page.AddColorRow(Translate("Stiftfarbe"), penColour);
    page.AddColorRow(Translate("F\xFCllfarbe"), brushColour);
    const int result = FinishDecorationDialog(*this, dialog);
    if (result != 1) return result;
    PenWidth = penWidth;
    PenColor = penColour;
    BrushColor = brushColour;
    SetShapeType(kShapeOfListItem[std::clamp(item, 0, 5)]);
    update();
    return result;
}

}  // namespace nemrix
