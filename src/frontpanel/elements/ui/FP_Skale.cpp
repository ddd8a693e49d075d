/*
 * Draws evenly spaced ticks inside the element's frame and keeps the scale's settings in the
 * record and the property dialog. Paint takes the division count, the start and step of the long
 * ticks and the orientation as they stand, without checking them. Loading and the dialog therefore
 * pass these values through the setters, which clamp them and ask for a repaint. The tick colour
 * is a plain field that bypasses this.
 */
#include "frontpanel/elements/ui/FP_Skale.h"

#include <QPainter>
#include <algorithm>

#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/DecorationSupport.h"

namespace nemrix {

TSkale::TSkale() { resize(200, 30); }

void TSkale::SetSKTeile(int value) {
    teile_ = std::clamp(value, 1, 100);
    update();
}

// Paint takes a remainder by this step, so 0 must not get through; it becomes 1, which makes each
// tick from the start tick on a long one.
void TSkale::SetSKGrossSchritt(int value) {
    grossSchritt_ = std::clamp(value, 1, 100);
    update();
}

void TSkale::SetSKGrossStart(int value) {
    grossStart_ = std::clamp(value, 1, 100);
    update();
}

void TSkale::SetSKOrientierung(int value) {
    orientierung_ = std::clamp(value, 0, 3);
    update();
}

void TSkale::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    canvas.save();
    // Without smoothing the ticks stay one pixel wide and crisp; restore() below gives the caller
    // its own hint back.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = ColorFromBGR(static_cast<uint32_t>(SkaleFarbe));
    const int i = FrameInset();
    const int w = width();
    const int h = height();
    for (int t = 1; t <= teile_ + 1; ++t) {
        // Multiplying before dividing spreads the rounding over the whole scale and puts the last
        // tick on the last pixel inside the frame. With a width of 200, an inset of 2 and 20
        // divisions the span is 195: tick 2 lies at offset 9, tick 11 at 97 and tick 21 at 195.
        const int dy = ((h - 2 * i - 1) * (t - 1)) / teile_;
        const int dx = ((w - 2 * i - 1) * (t - 1)) / teile_;
        // With start 1 and step 5, ticks 1, 6, 11, 16 and 21 are long; ticks before the start stay
        // short.
        const bool longTick = t >= grossStart_ && (t - grossStart_) % grossSchritt_ == 0;
        if (longTick) {
            if (IsVertical(orientierung_)) {
                DrawLineExcludingEnd(canvas, colour, QPoint(i, i + dy), QPoint(w - i, i + dy));
            } else {
                DrawLineExcludingEnd(canvas, colour, QPoint(i + dx, i), QPoint(i + dx, h - i));
            }
        }
        switch (orientierung_) {
            case soRechts: DrawLineExcludingEnd(canvas, colour, QPoint(i, i + dy), QPoint(w / 2, i + dy)); break;
            case soLinks: DrawLineExcludingEnd(canvas, colour, QPoint(w - i, i + dy), QPoint(w / 2, i + dy)); break;
            case soAuf: DrawLineExcludingEnd(canvas, colour, QPoint(i + dx, h - i), QPoint(i + dx, h / 2)); break;
            default: DrawLineExcludingEnd(canvas, colour, QPoint(i + dx, i), QPoint(i + dx, h / 2)); break;
        }
    }
    canvas.restore();
}

void TSkale::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    // The order and widths here are the file format and must match ReadFromStream; the start comes
    // before the step.
    WriteRawInt16(writer, teile_);
    WriteRawInt16(writer, grossStart_);
    WriteRawInt16(writer, grossSchritt_);
    WriteRawByte(writer, static_cast<uint8_t>(orientierung_));
    WriteRawInt16(writer, width());
    WriteRawInt16(writer, height());
    writer.WriteInteger(SkaleFarbe);
}

void TSkale::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    SetSKTeile(ReadRawInt16(reader));
    SetSKGrossStart(ReadRawInt16(reader));
    SetSKGrossSchritt(ReadRawInt16(reader));
    const uint8_t orientation = ReadRawByte(reader);
    // An orientation the scale does not know keeps the current one.
    if (orientation <= soAb) SetSKOrientierung(orientation);
    const int w = ReadRawInt16(reader);
    const int h = ReadRawInt16(reader);
    // Older records end before the colour, so the current colour stays.
    if (version >= 40) SkaleFarbe = reader.ReadInteger();
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
}

int TSkale::EditProperties() {
    TPropDialog& dialog = BeginDecorationDialog(Translate("Skale"));
    TPropScrollbox& page = dialog.Page();
    int orientation = orientierung_;
    int teile = teile_;
    int schritt = grossSchritt_;
    int start = grossStart_;
    int colour = SkaleFarbe;
    int background = HintergrundFarbe;
    page.AddComboRow(Translate("Orientierung"), orientation,
                     {Translate("Rechts"), Translate("Links"), Translate("Auf"), Translate("Ab")}, 120);
    page.AddSpinRow(Translate("Teilungen"), teile, 1, 100, 64);
    page.AddSpinRow(Translate("Abstand"), schritt, 1, 100, 64);
    page.AddSpinRow(Translate("Start"), start, 1, 100, 64);
    page.AddColorRow(Translate("Farbe"), colour);
    const bool ownBackground = OwnBackground(*this);
    if (ownBackground) page.AddColorRow(Translate("Hintergrund"), background);
    const int result = FinishDecorationDialog(*this, dialog);
    // The dialog edited copies, so any result but 1 leaves the scale's own fields unchanged here.
    if (result != 1) return result;
    SkaleFarbe = colour;
    if (ownBackground) SetHintergrundFarbe(background);
    SetSKTeile(teile);
    SetSKGrossSchritt(schritt);
    SetSKGrossStart(start);
    orientation = std::clamp(orientation, 0, 3);
    // Compared before the setter replaces the old orientation. Going from "Auf" to "Rechts" turns
    // a 200 by 30 scale into 30 by 200; going from "Rechts" to "Links" keeps the size.
    if (IsVertical(orientation) != IsVertical(orientierung_)) resize(height(), width());
    SetSKOrientierung(orientation);
    update();
    return result;
}

}  // namespace nemrix
