/*
 * Draws an indicator lamp in one of several shapes, with an optional text, and tracks the mouse
 * over it. Setters for the lit state, the two-colour status and the RGB colour store their value
 * and ask for a redraw; the paint then derives the one colour to show from these values and the
 * mode flags. The duo and RGB variants only set a flag, and the shared class does the rest. The
 * mouse handlers keep three states: left button held, right button held and pointer inside. The
 * record is written in its newest layout and read in the older ones too, where a single size word
 * gave the geometry.
 */
#include "frontpanel/elements/ui/FP_PanelLED.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

// The font height as stored: negative, the character height in pixels.
int32_t StoredFontHeight(const QFont& font) {
    // Qt returns -1 for the size that was not set, so pixels are tried first and points second.
    // Points are converted at 96 dpi: 8 points are 10.67 pixels and are stored as -11.
    if (font.pixelSize() > 0) return -font.pixelSize();
    if (font.pointSize() > 0) return -static_cast<int32_t>(std::lround(font.pointSize() * 96.0 / 72.0));
    return -11;
}

void SetStoredFontHeight(QFont& font, int32_t height) {
    // A positive height is the cell height: the character takes about four fifths of it.
    const int64_t h = height;
    // A height of -11 gives 11 pixels, 16 gives 12 and 0 gives the default 11. The 64-bit
    // arithmetic keeps the negation and the multiplication by 4 from overflowing on extreme
    // values, and the clamp is needed because setPixelSize accepts only sizes above zero.
    const int64_t pixels = h < 0 ? -h : (h > 0 ? std::max<int64_t>(1, h * 4 / 5) : 11);
    font.setPixelSize(static_cast<int>(std::clamp<int64_t>(pixels, 1, 2000)));
}

}  // namespace

std::vector<std::string> LEDShapeTexts() {
    // The order is the numbering of the shapes: the dialog uses the position in this list directly
    // as Stil.
    return {Translate("Rund"),          Translate("Eckig"),          Translate("Dreieck oben"),
            Translate("Dreieck unten"), Translate("Dreieck links"),  Translate("Dreieck rechts"),
            Translate("Leuchttext")};
}

// Outline and fill are the pen and brush the caller has set. The shape comes first, so that the
// text lies on top of it.
void DrawLEDShape(QPainter& canvas, const QRect& r, int style, const QFont& font, QColor fontColor,
                  const std::string& text) {
    // Exclusive right and bottom, as the shapes are given.
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    switch (style) {
        // With a one-pixel pen Qt's outline reaches one pixel beyond the given width and height.
        // At width 16 the rectangle is therefore 15 wide, and the outline ends on the sixteenth
        // pixel.
        case lsRund: canvas.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1)); break;
        case lsEckig: canvas.drawRect(QRect(left, top, right - left - 1, bottom - top - 1)); break;
        case lsDreieckOben:
            canvas.drawPolygon(QPolygon({QPoint(left, bottom - 1), QPoint(left + (right - left) / 2, top),
                                         QPoint(right, bottom - 1)}));
            break;
        case lsDreieckUnten:
            canvas.drawPolygon(
                QPolygon({QPoint(left, top), QPoint(left + (right - left) / 2, bottom), QPoint(right, top)}));
            break;
        case lsDreieckLinks:
            canvas.drawPolygon(QPolygon({QPoint(right - 1, top), QPoint(left, top + (bottom - top) / 2),
                                         QPoint(right - 1, bottom)}));
            break;
        case lsDreieckRechts:
            canvas.drawPolygon(
                QPolygon({QPoint(left, top), QPoint(right, top + (bottom - top) / 2), QPoint(left, bottom)}));
            break;
        default: break;  // the luminous text has no shape
    }
    if (text.empty()) return;
    const QString t = FromCp1252(text);
    canvas.save();
    canvas.setFont(font);
    // The luminous text has no area to fill, so the letters themselves take the brush colour,
    // which is the lamp's. On the other shapes the text has its own colour.
    canvas.setPen(style == lsLeuchttext ? canvas.brush().color() : fontColor);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(t);
    const int h = fm.height();
    // drawText expects the baseline, hence the ascent: in a height of 16 a font 14 high with
    // ascent 11 is drawn at 1 + 11 = 12. A text larger than the shape sticks out evenly on both
    // sides.
    canvas.drawText(left + (right - left - w) / 2, top + (bottom - top - h) / 2 + fm.ascent(), t);
    canvas.restore();
}

// =============================================================================== TPLED

TPLED::TPLED() {
    resize(16, 16);
    SetBorderWidth(1);
    ColorFollowsPanel = true;
    Hint = "LED";
    SetBisteTransparent(true);
    LedFont.setFamily(QStringLiteral("MS Sans Serif"));
    SetStoredFontHeight(LedFont, -11);
    // Without tracking Qt sends move events only while a button is held, and sensorDrin_ would not
    // notice a pointer that merely passes over.
    setMouseTracking(true);
}

TDuoLED::TDuoLED() {
    DuoModus = true;
    Hint = "Duo-LED";
}

TRGBLED::TRGBLED() {
    RGBModus = true;
    Hint = "RGB-LED";
}

void TPLED::Repaint() {
    // Counts the requests for a redraw, not the paints.
    ++RepaintCount;
    MarkChanged();
}

void TPLED::SetEingeschaltet(bool value) {
    // An unchanged state asks for no redraw, so setting the same value repeatedly costs next to
    // nothing.
    if (value == eingeschaltet_.Value()) return;
    eingeschaltet_.Store(value);
    Repaint();
}

// The look depends on all the values together, so whichever one is applied, the whole lamp is
// redrawn.
void TPLED::ApplyStepValue(TStepMark&) { Repaint(); }

void TPLED::SetDuoLEDStatus(int status) {
    // Anything outside 0 to 3 counts as off. The lit state is derived from the status, so status 2
    // means lit in Farbe2 and status 0 means unlit.
    if (status < 0 || status > 3) status = 0;
    duoStatus_ = static_cast<uint8_t>(status);
    eingeschaltet_.Store(status != 0);
    Repaint();
}

void TPLED::SetRGBFarbe(uint32_t colour) {
    if (colour == rgbFarbe_) return;
    rgbFarbe_ = colour;
    Repaint();
}

// The order of the tests matters: an RGB lamp shows its colour whatever the lit state, the others
// are grey when unlit, and only then does the status choose the colour. A status of 0 stays grey
// even when lit.
uint32_t TPLED::GetLEDColor() const {
    if (RGBModus) return rgbFarbe_;
    if (!eingeschaltet_.Value()) return kGrey;
    switch (duoStatus_) {
        case 1: return Farbe1;
        case 2: return Farbe2;
        case 3: return Farbe3;
        default: return kGrey;
    }
}

// The round shape asks for equal width and height; every other shape returns 0.
long double TPLED::AspectRatio() const { return Stil == lsRund ? 1.0L : 0.0L; }

void TPLED::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    const int inset = FrameInset();
    const QRect r(inset, inset, width() - 2 * inset, height() - 2 * inset);
    // The painter belongs to the caller, so antialiasing, pen and brush are put back afterwards.
    // The outline keeps the same light grey in every state.
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(QPen(QColor(0xC0, 0xC0, 0xC0)));
    canvas.setBrush(ColorFromBGR(GetLEDColor()));
    DrawLEDShape(canvas, r, Stil, LedFont, ColorFromBGR(static_cast<uint32_t>(FontColor)), LEDText);
    canvas.restore();
}

// =============================================================================== mouse

void TPLED::MouseDownAt(Qt::MouseButton button) {
    // Each button has a flag of its own, so releasing one leaves the other held.
    if (button == Qt::LeftButton) sensorLinks_ = true;
    if (button == Qt::RightButton) sensorRechts_ = true;
}

void TPLED::MouseUpAt(Qt::MouseButton button) {
    if (button == Qt::LeftButton) sensorLinks_ = false;
    if (button == Qt::RightButton) sensorRechts_ = false;
}

void TPLED::MouseMoveAt(int x, int y) {
    // The right and bottom limits themselves count as inside: at width 16, x = 16 is in and 17 is
    // out.
    if (x < 0 || y < 0 || x > width() || y > height()) {
        sensorDrin_ = false;
        // The mouse is let go only when the pointer is outside and no button is held, so a drag
        // that leaves the lamp is still followed until the release.
        if (!sensorLinks_ && !sensorRechts_ && mouseGrabber() == this) releaseMouse();
    } else {
        sensorDrin_ = true;
    }
}

void TPLED::mousePressEvent(QMouseEvent* event) {
    TFP_Element::mousePressEvent(event);
    MouseDownAt(event->button());
}

void TPLED::mouseReleaseEvent(QMouseEvent* event) {
    TFP_Element::mouseReleaseEvent(event);
    // The button's flag has to be cleared before MouseMoveAt runs: its test for held buttons would
    // otherwise keep the grab after a release outside the lamp.
    MouseUpAt(event->button());
    const QPoint p = event->position().toPoint();
    MouseMoveAt(p.x(), p.y());
}

void TPLED::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    MouseMoveAt(p.x(), p.y());
    TFP_Element::mouseMoveEvent(event);
}

void TPLED::leaveEvent(QEvent* event) {
    // Needed besides the move handler, because with no button held Qt sends no moves from outside
    // the widget. The button flags are left alone.
    sensorDrin_ = false;
    TFP_Element::leaveEvent(event);
}

// =============================================================================== record

void TPLED::WriteToStream(QIODevice* stream, TWriter& writer) {
    // Fields have no names in the record, so their order and kind must stay in step with
    // ReadFromStream.
    TFP_Element::WriteToStream(stream, writer);
    WriteRawInt32(writer, static_cast<int32_t>(Farbe1));
    WriteRawInt32(writer, Color());
    WriteRawByte(writer, Stil);
    WriteRawInt16(writer, 0);  // the legacy size
    WriteRawInt32(writer, static_cast<int32_t>(Farbe2));
    WriteRawInt32(writer, static_cast<int32_t>(Farbe3));
    writer.WriteString(LEDText);
    writer.WriteString(ToCp1252(LedFont.family()));
    writer.WriteInteger(StoredFontHeight(LedFont));
    writer.WriteBoolean(LedFont.bold());
    writer.WriteBoolean(LedFont.italic());
    writer.WriteBoolean(LedFont.underline());
    writer.WriteBoolean(LedFont.strikeOut());
    writer.WriteInteger(FontColor);
}

void TPLED::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    Farbe1 = static_cast<uint32_t>(ReadRawInt32(reader));
    const int32_t panel = ReadRawInt32(reader);
    // A negative value is not taken, and the panel colour then stays as it was.
    if (panel >= 0) SetColor(panel);
    Stil = ReadRawByte(reader);
    // Keeps an unknown shape number from the file out of the drawing and the dialog's list.
    if (Stil >= kLEDShapeCount) Stil = lsRund;
    const int16_t size = ReadRawInt16(reader);
    // Files up to version 2 hold only the first colour; the other two then keep their present
    // values.
    if (version > 2) {
        Farbe2 = static_cast<uint32_t>(ReadRawInt32(reader));
        Farbe3 = static_cast<uint32_t>(ReadRawInt32(reader));
    }
    if (version >= 40) {
        LEDText = reader.ReadString();
        LedFont.setFamily(FromCp1252(reader.ReadString()));
        // A positive height is reduced on reading and is saved as negative pixels from then on: 16
        // is read as 12 and written as -12.
        SetStoredFontHeight(LedFont, reader.ReadInteger());
        LedFont.setBold(reader.ReadBoolean());
        LedFont.setItalic(reader.ReadBoolean());
        LedFont.setUnderline(reader.ReadBoolean());
        LedFont.setStrikeOut(reader.ReadBoolean());
        FontColor = reader.ReadInteger();
    } else {
        // A negative legacy size is kept out of the geometry, like the element's own size words.
        const int s = std::max<int>(0, size);
        // A size of 20 gives a round lamp of 20 by 20 and a rectangle of 10 by 20. The number of
        // the upward triangle gives 20 by 10 and is changed to lsEckig, so such a lamp loads as a
        // lying rectangle. The other shapes keep the geometry read before.
        switch (Stil) {
            case lsRund: setGeometry(x(), y(), s, s); break;
            case lsEckig: setGeometry(x(), y(), s / 2, s); break;
            case lsDreieckOben:
                setGeometry(x(), y(), s, s / 2);
                Stil = lsEckig;
                break;
            default: break;
        }
    }
    Repaint();
}

// =============================================================================== dialog

int TPLED::EditProperties() {
    // The RGB flag is tested before the duo flag, and a plain lamp gets the last number.
    TPropDialog& dialog = BeginPropertyDialog(RGBModus ? 18012 : (DuoModus ? 18010 : 18005));
    TPropScrollbox& page = dialog.Page();
    if (DuoModus) {
        page.AddColorRow(Translate("Farbe") + " [LED1]", Farbe1);
        page.AddColorRow(Translate("Farbe") + " [LED2]", Farbe2);
        page.AddColorRow(Translate("Farbe") + " [LED1 + LED2]", Farbe3);
    } else {
        page.AddColorRow(Translate("Farbe"), Farbe1);
    }
    // Background, style and font are edited in copies: the style needs a range check and the
    // background has to go through its setter.
    int32_t background = HintergrundFarbe;
    if (!GetBisteTransparent() && !BackgroundFollowsPanel) page.AddColorRow(Translate("Hintergrund"), background);
    int style = Stil;
    page.AddComboRow(Translate("Stil"), style, LEDShapeTexts(), 190);
    page.AddCaptionRow(Translate("Text"));
    page.AddEditRow(Translate("Text"), LEDText, 0, 190);
    QFont font = LedFont;
    page.AddFontNameRow(Translate("Schriftart"), font);
    page.AddFontStyleRow(Translate("Stil"), font);
    page.AddColorRow(Translate("Farbe"), FontColor);
    page.AddCaptionRow(Translate("Optionen"));
    page.AddEditRow(Translate("Hinweistext"), Hint, 0, 190);
    if (userEdit) page.AddCheckRow(Translate("Zur Laufzeit einstellbar"), RuntimeEditable);
    const int result = dialog.ShowModal();
    if (result == 1) {
        // An index outside the list, such as -1 for no selection, leaves the shape unchanged.
        if (style >= 0 && style < kLEDShapeCount) Stil = static_cast<uint8_t>(style);
        LedFont = font;
        SetHintergrundFarbe(background);
        // Has to follow the assignment of Stil, because AspectRatio depends on the shape: a change
        // to round calls for equal sides.
        ApplyAspectRatio();
    }
    Repaint();
    return result;
}

}  // namespace nemrix
