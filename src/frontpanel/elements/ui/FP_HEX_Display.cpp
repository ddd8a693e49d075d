/*
 * Draws one hexadecimal digit centred in a framed element and supplies two helpers, a font search
 * by line height and the rendering of an element with its children. SetStand stores the value and
 * reports the change; PictureState and Paint each turn the value into a character before using it.
 * That character and the digit font are kept between calls, because an out-of-range value repeats
 * the former and an unchanged height reuses the latter.
 */
#include "frontpanel/elements/ui/FP_HEX_Display.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "platform/Fonts.h"

namespace nemrix {

// Starts at the cell height and lowers the pixel size one by one until the measured line height
// fits. Size 1 ends the search even if it is still too high; a zero or negative height counts as
// 1.
QFont CellHeightFont(const QString& name, int cellHeight, bool bold) {
    const int wanted = std::max(1, cellHeight);
    QFont font = platform::MakeFont(name, wanted, bold);
    for (int size = wanted; size > 1 && QFontMetrics(font).height() > wanted; --size) font.setPixelSize(size - 1);
    return font;
}

void PaintWithChildren(TFP_Element& element, QImage& bitmap) {
    // At least 1×1, because a QImage with a zero side is null and cannot be painted on. A new
    // image holds undefined pixels, hence the white fill.
    bitmap = QImage(std::max(1, element.width()), std::max(1, element.height()), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter p(&bitmap);
    element.Paint(p);
    for (QWidget* child : element.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Children of an element that was never shown count as hidden too. Skipping just those
        // hidden by an explicit call keeps the buttons in the picture of an unshown panel.
        if (child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        child->render(&p, child->pos(), QRegion(), QWidget::DrawChildren);
    }
}

THexDisplay::THexDisplay() {
    SetBevelOuter(bvLowered);
    SetBevelWidth(1);
    resize(21, 26);
    HintergrundFarbe = 0x000000;
    Hint = ByLanguage("HEX-Display", "HEX display", "Afficheur HEX");
}

void THexDisplay::SetStand(int value) {
    if (value == stand_.Value()) return;
    stand_.Store(value);
    MarkChanged();
}

// The search measures several fonts, so its result is kept until the inner height changes. The
// starting height of -1 makes the first call build the font.
const QFont& THexDisplay::DigitFont() const {
    const int cellHeight = height() - 2 * FrameInset();
    if (cellHeight != fontHeight_) {
        font_ = CellHeightFont(QStringLiteral("Arial"), cellHeight, true);
        fontHeight_ = cellHeight;
    }
    return font_;
}

bool THexDisplay::PictureState(TPictureKey& key) const {
    // Updated before it enters the key, so 11 followed by 20 gives "B" both times and the same
    // key.
    lastChar_ = HexDigitChar(stand_.Value(), lastChar_);
    key.Add(lastChar_).Add(zeichenFarbe_);
    return true;
}

void THexDisplay::SetZeichenFarbe(uint32_t colour) {
    zeichenFarbe_ = colour;
    update();
}

void THexDisplay::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const QFont& font = DigitFont();
    const QFontMetrics metrics(font);
    lastChar_ = HexDigitChar(stand_.Value(), lastChar_);
    const QString text = QString(QLatin1Char(lastChar_));
    canvas.save();
    canvas.setFont(font);
    canvas.setPen(ColorFromBGR(zeichenFarbe_));
    const int x = (width() - metrics.horizontalAdvance(text)) / 2;
    const int y = (height() - metrics.height()) / 2;
    // drawText expects the baseline, so the ascent is added to the top of the centred line.
    canvas.drawText(QPoint(x, y + metrics.ascent()), text);
    canvas.restore();
}

void THexDisplay::WriteToStream(QIODevice* stream, TWriter& writer) {
    // The base part comes first and then the two colours; ReadFromStream must take them in the
    // same order.
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt32(writer, static_cast<int32_t>(zeichenFarbe_));
    WriteRawInt32(writer, HintergrundFarbe);
}

void THexDisplay::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    zeichenFarbe_ = static_cast<uint32_t>(ReadRawInt32(reader));
    SetHintergrundFarbe(ReadRawInt32(reader));
    update();
}

int THexDisplay::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18040);
    TPropScrollbox& page = dialog.Page();
    uint32_t colour = zeichenFarbe_;
    int32_t background = HintergrundFarbe;
    page.AddColorRow(Translate("Farbe"), colour);
    if (!BackgroundFollowsPanel) page.AddColorRow(Translate("Hintergrund"), background);
    const int result = FinishPropertyDialog(dialog);
    if (result == 1) {
        SetZeichenFarbe(colour);
        SetHintergrundFarbe(background);
    }
    update();
    return result;
}

}  // namespace nemrix
