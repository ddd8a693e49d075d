/*
 * Draws one line of text on a panel element, with its own font, colour and alignment, and saves
 * and edits these settings. The font is kept as a name, a height and style bits; LabelFont builds
 * a QFont from them for painting and the dialog, and TakeFont converts the dialog's choice back.
 * Text is held in code page 1252 and converted for drawing.
 */
#include "frontpanel/elements/ui/FP_Label.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/DecorationSupport.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// The dialog's list is left, centre, right.
constexpr int kAlignmentOfListItem[3] = {TBeschriftung::laLeft, TBeschriftung::laCenter, TBeschriftung::laRight};

// List index and alignment constant are not interchangeable: the list ends with right, while the
// valid constants end with laCenter. An alignment missing from the table falls back to 0, the left
// entry.
int ListItemOfAlignment(int alignment) {
    for (int i = 0; i < 3; ++i) {
        if (kAlignmentOfListItem[i] == alignment) return i;
    }
    return 0;
}

}  // namespace

TBeschriftung::TBeschriftung() {
    SetColor(PanelColor());
    BackgroundFollowsPanel = true;
    WebTitle = false;
    resize(60, 20);
}

void TBeschriftung::SetText(const std::string& text) {
    text_ = text.substr(0, std::min(text.size(), kMaxText));
    update();
}

void TBeschriftung::SetAlignment(int alignment) {
    // A number outside the valid range leaves the alignment as it was, which also covers values
    // coming from a record.
    if (alignment < laLeft || alignment > laCenter) return;
    alignment_ = alignment;
    update();
}

// The sign of FontHeight is dropped and the size is at least 1, so -13 gives 13 and 0 gives 1.
// Style bits are 1 bold, 2 italic, 4 underline and 8 strikeout; bold with underline is 5.
QFont TBeschriftung::LabelFont() const {
    QFont font = platform::MakeFont(FromCp1252(FontName), std::max(1, std::abs(FontHeight)), (FontStyle & 1) != 0,
                                    (FontStyle & 2) != 0);
    font.setUnderline((FontStyle & 4) != 0);
    font.setStrikeOut((FontStyle & 8) != 0);
    return font;
}

void TBeschriftung::TakeFont(const QFont& font) {
    // The name is replaced just when the family differs from what LabelFont yields, so a font left
    // alone in the dialog keeps its stored name.
    if (font.family() != LabelFont().family()) {
        const std::string name = ToCp1252(font.family());
        FontName = name.substr(0, std::min(name.size(), kFontNameLength));
    }
    if (font.pixelSize() > 0) {
        FontHeight = -font.pixelSize();
    } else if (font.pointSizeF() > 0) {
        // A font sized in points reports no pixel size, so it is converted at 96 dpi: 10 points
        // give 13.33, stored as -13.
        FontHeight = -static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0));
    }
    FontStyle = static_cast<uint8_t>((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                                     (font.strikeOut() ? 8 : 0));
    update();
}

void TBeschriftung::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const int i = FrameInset();
    const QRect inside(i, i, width() - 2 * i, height() - 2 * i);
    if (inside.isEmpty() || text_.empty()) return;
    const QFont font = LabelFont();
    const QFontMetrics metrics(font);
    const QString text = FromCp1252(text_);
    const int textWidth = metrics.horizontalAdvance(text);
    const int textHeight = metrics.height();
    int x = i;
    if (alignment_ == laRight) x = width() - i - textWidth;
    // Text wider than the element gets a negative x, such as (60 - 80) / 2 = -10, and the clip
    // below cuts it on both sides and keeps it off the frame.
    if (alignment_ == laCenter) x = (width() - textWidth) / 2;
    const int y = (height() - textHeight) / 2;
    canvas.save();
    canvas.setClipRect(inside);
    canvas.setFont(font);
    canvas.setPen(ColorFromBGR(static_cast<uint32_t>(FontColor)));
    // drawText expects the baseline, hence the ascent added to the top edge.
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
    canvas.restore();
}

void TBeschriftung::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    WriteRawShortString(writer, FontName, kFontNameLength);
    WriteRawInt16(writer, FontHeight);
    WriteRawByte(writer, FontStyle);
    WriteRawInt32(writer, FontColor);
    WriteRawInt32(writer, alignment_);
    WriteRawShortString(writer, text_, kMaxText);
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
}

void TBeschriftung::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    FontName = ReadRawShortString(reader, kFontNameLength);
    FontHeight = ReadRawInt16(reader);
    FontStyle = ReadRawByte(reader);
    FontColor = ReadRawInt32(reader);
    const int32_t alignment = ReadRawInt32(reader);
    // The field is read in older versions too, to keep the following ones in step, but it counts
    // from version 3 on.
    if (version >= 3) SetAlignment(alignment);
    SetText(ReadRawShortString(reader, kMaxText));
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
}

int TBeschriftung::EditProperties() {
    TPropDialog& dialog = BeginDecorationDialog(Translate("Text"));
    TPropScrollbox& page = dialog.Page();
    std::string text = text_;
    QFont font = LabelFont();
    int colour = FontColor;
    int background = HintergrundFarbe;
    int alignment = ListItemOfAlignment(alignment_);
    page.AddEditRow(Translate("Text"), text, static_cast<int>(kMaxText), 190);
    page.AddFontNameRow(Translate("Schriftart"), font);
    page.AddFontStyleRow(Translate("Stil"), font);
    page.AddColorRow(Translate("Farbe"), colour);
    // Asked once and kept, so that the background is applied exactly when its row was offered.
    const bool ownBackground = OwnBackground(*this);
    if (ownBackground) page.AddColorRow(Translate("Hintergrund"), background);
    page.AddComboRow(Translate("Ausrichtung"), alignment,
                     {Translate("Links"), Translate("Mitte"), Translate("Rechts")}, 80);
    const int result = FinishDecorationDialog(*this, dialog);
    if (result != 1) return result;
    TakeFont(font);
    FontColor = colour;
    if (ownBackground) SetHintergrundFarbe(background);
    SetText(text);
    // The clamp keeps the table index valid even if the list returns -1, which then means left.
    SetAlignment(kAlignmentOfListItem[std::clamp(alignment, 0, 2)]);
    update();
    return result;
}

}  // namespace nemrix
