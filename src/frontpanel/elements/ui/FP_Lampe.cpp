/*
 * Turns a voltage into the colour of a child face, in two stages, so that several voltage changes
 * between refreshes cost one colour computation. A voltage from SetIstSpannung or from the step
 * value passes through ApplyVolts, which limits it and leaves the colour pending. ApplyColour
 * later computes the colour with LampColor and hands it to the face; refresh, painting and access
 * to the face call it first. The getters of the switch state and the actual voltage take a queued
 * step voltage before they answer.
 */
#include "frontpanel/elements/ui/FP_Lampe.h"

#include <algorithm>
#include <cmath>

#include "core/text/PinValueText.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/ui/IAgaloLED.h"

namespace nemrix {

namespace {

// Zero would divide by zero in LampColor; isfinite turns away NaN and the infinities.
bool IsNominal(long double volts) { return std::isfinite(volts) && volts > 0.0L; }

// Only the top is limited, so callers must pass 0 or more, as LampColor does for voltages within
// its range.
int Channel(double value) { return std::min(255, static_cast<int>(std::nearbyint(value))); }

}  // namespace

TPLampe::TPLampe() {
    face_ = new TIAgaloLED(this);
    face_->SetSharedPictures(true);
    face_->SetLedPlasticDepth(1);
    // Disabled and transparent to the mouse, the face leaves clicks to the lamp element itself.
    face_->setEnabled(false);
    face_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(16, 16);
    setGeometry(x(), y(), 32, 32);
    Hint = ByLanguage("Plastiklampe", "Plastic lamp", "Lampe plastique");
    // The face's default colour replaces the field's initial value; SetNennSpannung below captures
    // it, so it must be set by then.
    FullColor = static_cast<uint32_t>(face_->LedPlasticColor());
    AlignFace();
    // A new lamp shows its nominal brightness, as its dialog and its record leave it.
    SetNennSpannung(nennSpannung_);
}

void TPLampe::AlignFace() {
    const QRect inside = InsideRect();
    face_->SetBounds(inside.x(), inside.y(), inside.width(), inside.height());
}

void TPLampe::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    AlignFace();
}

// =============================================================================== voltage and colour

void TPLampe::SetEingeschaltet(bool on) {
    TakeStepVolts();  // a voltage set before switches the lamp on before this
    if (on == eingeschaltet_) return;
    eingeschaltet_ = on;
    face_->StoreLedOn(on);
    MarkChanged();
}

bool TPLampe::SetNennSpannung(long double volts) {
    if (!IsNominal(volts)) return false;
    nennSpannung_ = volts;
    applied_ = false;  // computed afresh even for the voltage last applied
    // ApplyVolts captures FullColor again here, so this call also brings a changed full colour to
    // the face.
    SetIstSpannung(volts);
    ApplyColour();
    face_->update();
    return true;
}

// Red is the low byte, and nominal must be above 0. With nominal 5, a channel of 200 becomes 160
// at 4 V (factor 0.8), but 60 at 2 V and still 60 at 0 V, where the factor is fixed at 0.3.
uint32_t TPLampe::LampColor(uint32_t full, long double volts, long double nominal) {
    int rgb[3] = {static_cast<int>(full & 0xFF), static_cast<int>((full >> 8) & 0xFF),
                  static_cast<int>((full >> 16) & 0xFF)};
    if (volts <= nominal) {
        const double q = static_cast<double>(volts / nominal);
        const double m = q >= 0.5 ? q : 0.3;
        for (int& c : rgb) c = Channel(c * m);
    } else {
        // The same amount is added to all three channels, at most what the brightest one lacks to
        // 255. Channels 200, 100, 0 at twice the nominal voltage: h = 55, k = 55, result 255, 155,
        // 55. If a channel is already 255, h is 0 and the colour stays.
        const int h = 255 - std::max({rgb[0], rgb[1], rgb[2]});
        const double k = h * static_cast<double>((volts - nominal) / nominal);
        for (int& c : rgb) c = Channel(c + k);
    }
    return static_cast<uint32_t>(rgb[0] + 256 * rgb[1] + 65536 * rgb[2]);
}

void TPLampe::SetIstSpannung(long double volts) {
    stepVolts_.Store(volts);
    // Nothing may stay queued, or the next TakeStepVolts would apply a voltage a second time.
    stepVolts_.Unqueue();
    ApplyVolts(volts);
}

void TPLampe::ApplyStepValue(TStepMark&) { ApplyVolts(stepVolts_.Value()); }

void TPLampe::TakeStepVolts() const {
    if (!stepVolts_.Queued()) return;
    auto* self = const_cast<TPLampe*>(this);
    self->stepVolts_.Unqueue();
    self->ApplyVolts(stepVolts_.Value());
}

void TPLampe::ApplyVolts(long double volts) {
    // Polarity does not count: with nominal 5, -12 V becomes 12 and is then limited to 10.
    long double x = std::fabs(volts);
    if (x > 2 * nennSpannung_) x = 2 * nennSpannung_;
    // Negated so that NaN, for which every such comparison is false, becomes 0 as well.
    if (!(x >= 0)) x = 0;
    // Compared after limiting: with nominal 5, 11 V followed by 12 V gives 10 twice, and the
    // second marks nothing.
    if (applied_ && x == appliedVoltage_) return;
    appliedVoltage_ = x;
    applied_ = true;
    istSpannung_ = x;
    eingeschaltet_ = true;
    // FullColor is public and may change before the refresh; the colour belongs to the moment the
    // voltage was set.
    pendingFull_ = FullColor;
    colourPending_ = true;
    MarkChanged();
}

void TPLampe::ApplyColour() const {
    // Must come before the pending test, since a queued voltage may be what sets colourPending_.
    TakeStepVolts();
    if (!colourPending_) return;
    colourPending_ = false;
    face_->StoreLedOn(true);
    face_->StoreLedPlasticColor(static_cast<TColor>(LampColor(pendingFull_, istSpannung_, nennSpannung_)));
}

uint32_t TPLampe::ShownFaceColor() const {
    ApplyColour();
    return static_cast<uint32_t>(face_->LedPlasticColor());
}

void TPLampe::RefreshChanged(const QRect&) {
    // The face is an opaque child: it repaints alone.
    ApplyColour();
    face_->update();
}

// =============================================================================== painting

void TPLampe::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    ApplyColour();
}

void TPLampe::PaintToBitmap(QImage& bitmap) {
    ApplyColour();
    PaintWithChildren(*this, bitmap);
}

// =============================================================================== record

void TPLampe::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    writer.WriteInteger(int32_t{width()});
    writer.WriteInteger(int32_t{height()});
    // The full colour is stored, not the dimmed or lightened one on the face.
    WriteRawInt32(writer, static_cast<int32_t>(FullColor));
    WriteRawByte(writer, static_cast<uint8_t>(face_->LedClass()));
    writer.WriteInteger(int32_t{face_->Angle()});
    writer.WriteInteger(int32_t{face_->OuterBorderDepth()});
    WriteRawByte(writer, static_cast<uint8_t>(face_->OuterBorderStyle()));
    writer.WriteFloat(nennSpannung_);
}

void TPLampe::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int w = reader.ReadInteger();
    const int h = reader.ReadInteger();
    FullColor = static_cast<uint32_t>(ReadRawInt32(reader));
    const uint8_t shape = ReadRawByte(reader);
    const int angle = reader.ReadInteger();
    const int depth = reader.ReadInteger();
    const uint8_t style = ReadRawByte(reader);
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    // An unknown shape, like an unknown border style below, is skipped and the face keeps the one
    // it has.
    if (shape <= static_cast<uint8_t>(TIALedClass::ialcTrapezium)) face_->SetLedClass(static_cast<TIALedClass>(shape));
    face_->SetAngle(angle);
    face_->SetOuterBorderDepth(depth);
    if (style <= static_cast<uint8_t>(TIABorderLedStyle::iablsNone)) {
        face_->SetOuterBorderStyle(static_cast<TIABorderLedStyle>(style));
    }
    AlignFace();
    // Comes after FullColor is read, because it computes the face colour from it. A refused value
    // keeps the previous nominal voltage.
    if (version >= 3) SetNennSpannung(reader.ReadFloat());
}

// =============================================================================== dialog

int TPLampe::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18015);
    TPropScrollbox& page = dialog.Page();
    TValueText voltage(nennSpannung_, FloatToText(nennSpannung_));
    uint32_t colour = FullColor;
    int shape = static_cast<int>(face_->LedClass());
    // Angles count tenths of a degree, the combo quarter turns: -900 gives -1, which the loop
    // lifts to 3, the 270 degree entry.
    int turn = face_->Angle() / 900;
    while (turn < 0) turn += 4;
    int style = static_cast<int>(face_->OuterBorderStyle());
    int depth = face_->OuterBorderDepth();
    page.AddEditRow(Translate("Spannung") + " [V]", voltage.Text, 0, 64);
    page.AddColorRow(Translate("Farbe"), colour);
    page.AddComboRow(Translate("Form"), shape,
                     {Translate("Rechteck"), Translate("Kreis"), Translate("Raute"), Translate("Halbkreis"),
                      Translate("Dreieck"), Translate("Trapez")},
                     120);
    page.AddComboRow(Translate("Drehung"), turn, {"0\xB0", "90\xB0", "180\xB0", "270\xB0"}, 64);
    page.AddCaptionRow(Translate("Rand"));
    page.AddComboRow(Translate("Stil"), style, {Translate("Erh\xF6hung"), Translate("Vertiefung"), Translate("Kein")},
                     120);
    page.AddSpinRow(Translate("Breite"), depth, 0, 6, 64);
    const int result = FinishPropertyDialog(dialog);
    if (result == 1) {
        // Must precede SetNennSpannung below, which captures the full colour.
        FullColor = colour;
        face_->SetOuterBorderDepth(depth);
    }
    // Whatever the result: the lamp shows its nominal brightness, computed afresh.
    const long double typed = voltage.Value(TextToFloat);
    // An entry that is refused, such as 0, falls back to the present nominal voltage, so the
    // colour is computed either way.
    if (!SetNennSpannung(typed)) SetNennSpannung(nennSpannung_);
    face_->SetLedClass(static_cast<TIALedClass>(std::clamp(shape, 0, 5)));
    face_->SetAngle(std::clamp(turn, 0, 3) * 900);
    face_->SetOuterBorderStyle(static_cast<TIABorderLedStyle>(std::clamp(style, 0, 2)));
    AlignFace();
    update();
    return result;
}

}  // namespace nemrix
