/*
 * Draws a decorative bevel in white and grey: a box, a double outlined frame or a two-pixel line
 * along one side. TRahmen hands the area inside its frame inset, with its shape and style, to
 * DrawBevelShape, which keeps no state of its own. Values from the record and from the dialog both
 * pass through SetShape and SetStyle, which ignore unknown ones and ask for a repaint.
 */
#include "frontpanel/elements/ui/FP_Rahmen.h"

#include <QPainter>
#include <algorithm>

#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/DecorationSupport.h"

namespace nemrix {

namespace {

const QColor kHighlight(0xFF, 0xFF, 0xFF);
const QColor kShadow(0x80, 0x80, 0x80);

// The dialog's "Stil" list: frame, box, then the lines left, right, top, bottom.
constexpr int kShapeOfListItem[6] = {bsFrame, bsBox, bsLeftLine, bsRightLine, bsTopLine, bsBottomLine};

// A rectangle's outline: the left and top edges in the first colour, the right and bottom edges
// in the second (the corner at the bottom left stays the first's).
void BevelRect(QPainter& canvas, QRect r, const QColor& first, const QColor& second) {
    // The far edges lie at left plus width and top plus height, so the outline covers one pixel
    // more than the rectangle each way. Callers pass a reduced size to match: for an area 10 wide,
    // a box passes 9 and fills columns 0 to 9.
    const int l = r.left(), t = r.top(), rt = l + r.width(), b = t + r.height();
    DrawLineExcludingEnd(canvas, first, QPoint(l, b), QPoint(l, t - 1));
    DrawLineExcludingEnd(canvas, first, QPoint(l, t), QPoint(rt, t));
    DrawLineExcludingEnd(canvas, second, QPoint(rt, t), QPoint(rt, b));
    DrawLineExcludingEnd(canvas, second, QPoint(rt, b), QPoint(l, b));
}

}  // namespace

void DrawBevelShape(QPainter& canvas, const QRect& area, int shape, int style) {
    // Lowered puts the shadow on the left and top edges and the highlight opposite; any other
    // style is drawn as raised, with the colours exchanged.
    const QColor first = style == bsLowered ? kShadow : kHighlight;
    const QColor second = style == bsLowered ? kHighlight : kShadow;
    const int x = area.x(), y = area.y(), w = area.width(), h = area.height();
    if (w <= 0 || h <= 0) return;
    switch (shape) {
        case bsBox: BevelRect(canvas, QRect(x, y, w - 1, h - 1), first, second); break;
        case bsFrame:
            // Two outlines one pixel apart: at width 10 the second colour spans columns 1 to 9 and
            // the first 0 to 8. The first is drawn last and so wins where they cross.
            BevelRect(canvas, QRect(x + 1, y + 1, w - 2, h - 2), second, second);
            BevelRect(canvas, QRect(x, y, w - 2, h - 2), first, first);
            break;
        case bsTopLine:
            DrawLineExcludingEnd(canvas, first, QPoint(x, y), QPoint(x + w, y));
            DrawLineExcludingEnd(canvas, second, QPoint(x, y + 1), QPoint(x + w, y + 1));
            break;
        case bsBottomLine:
            DrawLineExcludingEnd(canvas, first, QPoint(x, y + h - 2), QPoint(x + w, y + h - 2));
            DrawLineExcludingEnd(canvas, second, QPoint(x, y + h - 1), QPoint(x + w, y + h - 1));
            break;
        case bsLeftLine:
            DrawLineExcludingEnd(canvas, first, QPoint(x, y), QPoint(x, y + h));
            DrawLineExcludingEnd(canvas, second, QPoint(x + 1, y), QPoint(x + 1, y + h));
            break;
        case bsRightLine:
            DrawLineExcludingEnd(canvas, first, QPoint(x + w - 2, y), QPoint(x + w - 2, y + h));
            DrawLineExcludingEnd(canvas, second, QPoint(x + w - 1, y), QPoint(x + w - 1, y + h));
            break;
        default: break;
    }
}

TRahmen::TRahmen() {
    BackgroundFollowsPanel = true;
    resize(185, 41);
}

void TRahmen::SetShape(int shape) {
    // Takes bsBox and bsRightLine as the ends of the shape range. A value outside it, such as an
    // unknown byte in a record, leaves the shape as it was.
    if (shape < bsBox || shape > bsRightLine) return;
    shape_ = shape;
    update();
}

void TRahmen::SetStyle(int style) {
    if (style != bsLowered && style != bsRaised) return;
    style_ = style;
    update();
}

void TRahmen::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const int i = FrameInset();
    // With an inset of 2, 185 x 41 leaves 181 x 37. An element too small for its inset gives a
    // size of 0 or less, which DrawBevelShape skips.
    DrawBevelShape(canvas, QRect(i, i, width() - 2 * i, height() - 2 * i), shape_, style_);
}

void TRahmen::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
    WriteRawByte(writer, static_cast<uint8_t>(shape_));
    WriteRawByte(writer, static_cast<uint8_t>(style_));
}

void TRahmen::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    SetShape(ReadRawByte(reader));
    SetStyle(ReadRawByte(reader));
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
}

int TRahmen::EditProperties() {
    TPropDialog& dialog = BeginDecorationDialog(Translate("Rahmen"));
    TPropScrollbox& page = dialog.Page();
    // Turns the shape into its place in the list; the captions of the first combo row must keep
    // the order of kShapeOfListItem.
    int shapeItem = static_cast<int>(std::find(std::begin(kShapeOfListItem), std::end(kShapeOfListItem), shape_) -
                                     std::begin(kShapeOfListItem));
    int styleItem = style_ == bsRaised ? 0 : 1;
    const std::string line = Translate("Linie") + " ";
    page.AddComboRow(Translate("Stil"), shapeItem,
                     {Translate("Rahmen"), Translate("Panel"), line + Translate("Links"), line + Translate("Rechts"),
                      line + Translate("Oben"), line + Translate("Unten")},
                     130);
    page.AddComboRow(Translate("Linie"), styleItem, {Translate("Erh\xF6hung"), Translate("Vertiefung")}, 130);
    const int result = FinishDecorationDialog(*this, dialog);
    if (result != 1) return result;
    // std::find yields 6 for a shape that is not in the list, so the index is clamped before it is
    // used.
    SetShape(kShapeOfListItem[std::clamp(shapeItem, 0, 5)]);
    SetStyle(styleItem == 0 ? bsRaised : bsLowered);
    update();
    return result;
}

}  // namespace nemrix
