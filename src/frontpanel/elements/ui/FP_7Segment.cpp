/*
 * Keeps a one-digit LCD in step with a seven-bit segment pattern. A pattern arrives directly
 * through ShowSegments, or waits in pattern_ until the refresh calls ApplyStepValue or a reader
 * calls TakeStepPattern. Each of these ends in ApplyPattern, which disturbs the display only when
 * a segment differs. Size changes go through Relayout, and the record is read in exactly the order
 * it is written.
 */
#include "frontpanel/elements/ui/FP_7Segment.h"

#include <algorithm>

#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/FP_HEX_Display.h"
#include "frontpanel/ui/LcdDisplay.h"

namespace nemrix {

T7Segment::T7Segment() {
    SetBevelOuter(bvNone);
    SetBevelWidth(1);
    display_ = new TLcdDisplay(this);
    display_->SetNumDigits(1);
    display_->SetBackgroundColor(0x000000);
    display_->setEnabled(false);
    display_->setAttribute(Qt::WA_TransparentForMouseEvents);
    HintergrundFarbe = 0x000000;
    BackgroundFollowsPanel = false;
    setMinimumSize(10, 16);
    resize(32, 64);
    Hint = ByLanguage("7-Segment-Anzeige", "7 segment display", "Afficheur 7 segments");
    Relayout();
}

T7Segment::~T7Segment() = default;

void T7Segment::Relayout() {
    const int i = FrameInset();
    display_->setGeometry(InsideRect());
    display_->SetDigitHeight(height() - 2 * i - 4);
    display_->SetDigitWidth(width() - 2 * i - 4);
    display_->SetDigitLineWidth((height() - 2 * i) / 10 + 2);
}

void T7Segment::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    Relayout();
}

void T7Segment::RepaintDisplay() {
    ++repaints_;
    MarkChanged(display_->geometry());
}

void T7Segment::ShowSegments(uint8_t pattern) {
    pattern_.Store(pattern);
    // Taking the pattern off the queue keeps a later TakeStepPattern from applying it a second
    // time.
    pattern_.Unqueue();
    ApplyPattern(pattern);
}

void T7Segment::ApplyStepValue(TStepMark&) { ApplyPattern(pattern_.Value()); }

// Const because the getters call it before they answer; the cast is needed since applying a
// pattern changes the display and the repaint count.
void T7Segment::TakeStepPattern() const {
    if (!pattern_.Queued()) return;
    auto* self = const_cast<T7Segment*>(this);
    self->pattern_.Unqueue();
    self->ApplyPattern(pattern_.Value());
}

void T7Segment::ApplyPattern(uint8_t pattern) {
    bool changed = false;
    for (int k = 0; k < 7; ++k) {
        const bool lit = ((pattern >> k) & 1) != 0;
        // Bit k belongs to segment k + 1, so pattern 0x06 lights segments 2 and 3. The comparison
        // has to come before the store, which overwrites the old state.
        changed = changed || display_->Seg(k + 1) != lit;
        display_->StoreSegByte(k + 1, lit ? 1 : 0);
    }
    if (!changed) return;
    display_->RebuildLater();
    RepaintDisplay();
}

void T7Segment::SwitchSegmentsOff() { ShowSegments(0); }

uint8_t T7Segment::SegmentPattern() const {
    TakeStepPattern();
    uint8_t pattern = 0;
    for (int k = 0; k < 7; ++k) {
        if (display_->Seg(k + 1)) pattern = static_cast<uint8_t>(pattern | (1u << k));
    }
    return pattern;
}

void T7Segment::SetHintergrundFarbe(int32_t colour) {
    // display_ is null until the constructor has created it; the base class takes the colour in
    // either case.
    if (display_ != nullptr && colour != display_->BackgroundColor()) display_->SetBackgroundColor(colour);
    TFP_Element::SetHintergrundFarbe(colour);
}

void T7Segment::PaintToBitmap(QImage& bitmap) {
    TakeStepPattern();
    PaintWithChildren(*this, bitmap);
}

void T7Segment::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    writer.WriteInteger(int32_t{width()});
    writer.WriteInteger(int32_t{height()});
    WriteRawInt32(writer, display_->LightOnColor());
    WriteRawInt32(writer, display_->LightOffColor());
}

void T7Segment::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int w = reader.ReadInteger();
    const int h = reader.ReadInteger();
    const int32_t on = ReadRawInt32(reader);
    const int32_t off = ReadRawInt32(reader);
    // The record holds only the size here, so the position stays as it is. Negative sizes become
    // 0.
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    // Called explicitly because Qt holds back the resize event of a widget that is not visible.
    Relayout();
    display_->SetLightOnColor(on);
    display_->SetLightOffColor(off);
}

int T7Segment::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18045);
    TPropScrollbox& page = dialog.Page();
    // The colour rows edit these copies, so the display keeps its colours unless the dialog
    // returns 1.
    int on = display_->LightOnColor();
    int off = display_->LightOffColor();
    page.AddColorRow("Segment [H]", on);
    page.AddColorRow("Segment [L]", off);
    page.AddEditRow(Translate("Hinweistext"), Hint, 0, 190);
    if (userEdit) page.AddCheckRow(Translate("Zur Laufzeit einstellbar"), RuntimeEditable);
    const int result = dialog.ShowModal();
    if (result == 1) {
        // A digit still waiting for its build takes the colours it was set with; the dialog's
        // colours show at the rebuild after.
        TakeStepPattern();
        display_->DigitImage(0);
        display_->StoreLightOnColor(on);
        display_->StoreLightOffColor(off);
    }
    return result;
}

}  // namespace nemrix
