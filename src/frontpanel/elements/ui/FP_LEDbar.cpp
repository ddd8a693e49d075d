/*
 * Turns a value into a pattern of lit LEDs and draws it; the zone, dialog and timer helpers serve
 * a second kind of bar as well. SetWert passes the value to track_, which works out percent and
 * levels, and the two timers then move the shown level towards the target. A new level is merely
 * stored; ApplyPendingLevel turns it into lit_ when a refresh, a paint, the picture key or Lit
 * needs it. SyncTrack has to follow a change of range, LED count or step times before the track
 * works on a value again.
 */
#include "frontpanel/elements/ui/FP_LEDbar.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"

namespace nemrix {

// =============================================================================== shared parts

uint32_t TBarZones::ColorAt(double percent, bool atLimit) const {
    // Limits are tested from the top zone down and the first hit wins, so with limits out of order
    // the higher-numbered zone takes precedence. With 40, 60 and 80, a percent of 60 gives zone 3
    // if atLimit is set, otherwise zone 2.
    const auto reaches = [&](int limit) { return atLimit ? percent >= limit : percent > limit; };
    if (reaches(Grenze3)) return Zone4Farbe;
    if (reaches(Grenze2)) return Zone3Farbe;
    if (reaches(Grenze1)) return Zone2Farbe;
    return Zone1Farbe;
}

void TBarZones::Write(TWriter& writer) const {
    WriteRawInt32(writer, static_cast<int32_t>(Zone2Farbe));
    WriteRawInt32(writer, static_cast<int32_t>(Zone3Farbe));
    WriteRawInt32(writer, static_cast<int32_t>(Zone4Farbe));
    WriteRawInt32(writer, static_cast<int32_t>(Zone1Farbe));
    WriteRawInt16(writer, Grenze1);
    WriteRawInt16(writer, Grenze2);
    WriteRawInt16(writer, Grenze3);
}

void TBarZones::Read(TReader& reader) {
    Zone2Farbe = static_cast<uint32_t>(ReadRawInt32(reader));
    Zone3Farbe = static_cast<uint32_t>(ReadRawInt32(reader));
    Zone4Farbe = static_cast<uint32_t>(ReadRawInt32(reader));
    Zone1Farbe = static_cast<uint32_t>(ReadRawInt32(reader));
    Grenze1 = ReadRawInt16(reader);
    Grenze2 = ReadRawInt16(reader);
    Grenze3 = ReadRawInt16(reader);
}

TBarDialogValues::TBarDialogValues(double low, double high, TOrientation o, TModus m, int rise, int fall,
                                   const TBarZones& z)
    : von(low, TFP_Element::FloatToText(low)),
      bis(high, TFP_Element::FloatToText(high)),
      orientation(static_cast<int>(o)),
      modus(static_cast<int>(m)),
      attack(rise),
      decay(fall),
      zones(z) {}

// The clamp precedes the cast so that an index outside the list, such as -1, still gives a valid
// enumerator, here LBoben.
TOrientation TBarDialogValues::Orientation() const { return static_cast<TOrientation>(std::clamp(orientation, 0, 3)); }

// The combo entries stand in the order of TOrientation and TModus because the chosen index becomes
// the enum value; reordering one side alone would select the wrong direction or mode.
void AddBarRangeRows(TPropScrollbox& page, TBarDialogValues& v) {
    page.AddRangeRow(Translate("Bereich"), v.von.Text, v.bis.Text);
    page.AddComboRow(Translate("Orientierung"), v.orientation,
                     {Translate("Auf"), Translate("Ab"), Translate("Rechts"), Translate("Links")}, 120);
    page.AddComboRow(Translate("Modus"), v.modus, {Translate("Balken"), Translate("Punkt")}, 120);
    page.AddSpinRow(Translate("Anstiegszeit"), v.attack, 0, 10, 64);
    page.AddSpinRow(Translate("Abfallzeit"), v.decay, 0, 10, 64);
}

void AddBarZoneRows(TPropScrollbox& page, TBarDialogValues& v) {
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Farbe") + " 1", v.zones.Zone1Farbe);
    page.AddSpinRow(Translate("Grenze") + " 1 [%]", v.zones.Grenze1, 1, 100, 64);
    page.AddColorRow(Translate("Farbe") + " 2", v.zones.Zone2Farbe);
    page.AddSpinRow(Translate("Grenze") + " 2 [%]", v.zones.Grenze2, 1, 100, 64);
    page.AddColorRow(Translate("Farbe") + " 3", v.zones.Zone3Farbe);
    page.AddSpinRow(Translate("Grenze") + " 3 [%]", v.zones.Grenze3, 1, 100, 64);
    page.AddColorRow(Translate("Farbe") + " 4", v.zones.Zone4Farbe);
}

// Both bounds change together or not at all. A reversed or empty range is refused, and so is 10 to
// 10.00005, whose span is below 1e-4.
void ApplyBarRange(const TBarDialogValues& v, double& von, double& bis) {
    const double low = static_cast<double>(v.von.Value(TFP_Element::TextToFloat));
    const double high = static_cast<double>(v.bis.Value(TFP_Element::TextToFloat));
    if (high > low && high - low > 1e-4) {
        von = low;
        bis = high;
    }
}

// =============================================================================== TLEDBAR

TLEDBAR::TLEDBAR() {
    ColorFollowsPanel = true;
    SetLEDAnzahl(10);
    fallTimer_.setInterval(decay_);
    connect(&fallTimer_, &QTimer::timeout, this, [this] { DecayStep(); });
    connect(&riseTimer_, &QTimer::timeout, this, [this] { AttackStep(); });
    ApplyStepTimer(fallTimer_, decay_);
    ApplyStepTimer(riseTimer_, attack_);
    SyncTrack();
    Hint = ByLanguage("LED-Bar", "LED bar", "Bargraph \xE0 leds");
    resize(16, 160);
    // A new bar shows the level of its value already, as its dialog leaves it.
    ShowAtOnce(Track().Wert);
}

void ApplyStepTimer(QTimer& timer, int interval) {
    timer.setInterval(interval);
    if (interval > 0) {
        timer.start();
    } else {
        timer.stop();
    }
}

// Besides range and count, the track learns whether a rise or a fall has no step time. Von and Bis
// are public fields without a setter, which is why SetWert and ApplyStepValue call this too.
void TLEDBAR::SyncTrack() {
    track_.Edit().Shape(Von, Bis, 0, n_, true, attack_ == 0, decay_ == 0, true);
}

// Puts all LEDs out and colours them by the percentage at their lower edge. With 10 LEDs and
// limits 40, 60 and 80, LED 10 stands at 0 and LED 1 at 90: LEDs 10 to 7 get zone 1, 6 and 5 zone
// 2, 4 and 3 zone 3, 2 and 1 zone 4.
void TLEDBAR::Recolor() {
    lit_.assign(static_cast<std::size_t>(n_), false);
    colors_.resize(static_cast<std::size_t>(n_));
    for (int k = 1; k <= n_; ++k) {
        const double pct = static_cast<double>(n_ - k) * 100.0 / n_;
        colors_[static_cast<std::size_t>(k - 1)] = Zones.ColorAt(pct, true);
    }
}

void TLEDBAR::SetLEDAnzahl(int n) {
    // The lower bound also keeps the divisions by n_ in Recolor and LEDRect away from zero.
    n_ = std::clamp(n, 3, 100);
    SyncTrack();
    Recolor();
    update();
}

void TLEDBAR::SetLEDAttack(int ms) {
    attack_ = std::max(0, ms);
    SyncTrack();
    ApplyStepTimer(riseTimer_, attack_);
}

void TLEDBAR::SetLEDDecay(int ms) {
    decay_ = std::max(0, ms);
    SyncTrack();
    ApplyStepTimer(fallTimer_, decay_);
}

void TLEDBAR::SetLEDModus(TModus m) {
    modus_ = m;
    SetLEDProzent(Track().Prozent);
}

void TLEDBAR::SetLEDPeakHold(bool on) {
    peakHold_ = on;
    SetLEDProzent(Track().Prozent);
}

void TLEDBAR::SetLEDOrientation(TOrientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    update();
}

void TLEDBAR::SetWert(long double value) {
    SyncTrack();
    if (EditTrack().LedBarValue(value)) MarkChanged(QRect());
}

void TLEDBAR::ApplyStepValue(TStepMark&) {
    // The step worked the values out already; a level it left waiting is lit at the refresh.
    SyncTrack();
    if (Track().LevelPending) MarkChanged(QRect());
}

void TLEDBAR::ClearAtOnce() { ShowAtOnce(-1e8L); }

// Sets both step times to 0 around the SetWert call, so that SyncTrack reports an immediate rise
// and fall, and turns peak hold off meanwhile. The saved settings go back through their setters,
// which also restart the timers where the time is above 0.
void TLEDBAR::ShowAtOnce(long double value) {
    const int attack = attack_, decay = decay_;
    const bool peak = peakHold_;
    SetLEDAttack(0);
    SetLEDDecay(0);
    SetLEDPeakHold(false);
    SetWert(value);
    SetLEDAttack(attack);
    SetLEDDecay(decay);
    SetLEDPeakHold(peak);
}

void TLEDBAR::SetLEDProzent(int p) {
    if (EditTrack().LedBarPercent(p)) MarkChanged(QRect());
}

// Level numbers shrink as the bar climbs. From Anzeige 51 towards Ziel 11 the first step is 40 /
// 10 = 4, giving 47, the next 36 / 10 = 3, giving 44. Close to the target the minimum of 1
// applies, so the level reaches Ziel without passing it.
void TLEDBAR::AttackStep() {
    TBarTrack& t = EditTrack();
    const int step = std::max(1, (t.Anzeige - t.Ziel) / 10);
    if (t.Anzeige > t.Ziel) t.Anzeige -= step;
    ShowLevel(t.Anzeige);
}

// Mirrors AttackStep with growing level numbers. Both timers may run at once, but their conditions
// exclude each other, so they do not pull a level back and forth.
void TLEDBAR::DecayStep() {
    TBarTrack& t = EditTrack();
    const int step = std::max(1, (t.Ziel - t.Anzeige) / 10);
    if (t.Anzeige < t.Ziel) t.Anzeige += step;
    ShowLevel(t.Anzeige);
}

void TLEDBAR::ShowLevel(int s) {
    // Only stored: which LEDs change is worked out at the refresh (or when asked).
    if (EditTrack().ShowLevel(s)) MarkChanged(QRect());
}

void TLEDBAR::ApplyPendingLevel() const {
    if (!Track().LevelPending) return;
    TBarTrack& t = const_cast<TLEDBAR*>(this)->EditTrack();
    // The flag drops before LightLevel runs, so an InvalidateRect override that calls Lit does not
    // start the lighting a second time.
    t.LevelPending = false;
    const_cast<TLEDBAR*>(this)->LightLevel(t.PendingLevel);
}

// While collecting_ is set, InvalidateRect gathers rectangles instead of marking them, so the LEDs
// found to have changed are repainted in this same refresh.
void TLEDBAR::RefreshChanged(const QRect& part) {
    collecting_ = true;
    collected_ = QRect();
    ApplyPendingLevel();
    collecting_ = false;
    TFP_Element::RefreshChanged(part | collected_);
}

void TLEDBAR::InvalidateRect(const QRect& rect) {
    if (collecting_) {
        collected_ |= rect;
    } else {
        MarkChanged(rect);
    }
}

// k runs from 1 to the LED count. For other numbers at() throws std::out_of_range, 0 included,
// because k - 1 then wraps to a huge index.
bool TLEDBAR::Lit(int k) const {
    ApplyPendingLevel();
    return lit_.at(static_cast<std::size_t>(k - 1));
}

void TLEDBAR::LightLevel(int s) {
    // The LEDs lie in a row: the changed ones repaint as the rectangle from the first to the last.
    int first = 0, last = 0;
    // Walking from the bottom LED up, last keeps the first change met and first the final one; 0
    // means none, as numbering starts at 1. Going from level 8 to 5 in Balken mode without a peak
    // changes LEDs 7, 6 and 5, so last is 7 and first is 5.
    for (int k = n_; k >= 1; --k) {
        const bool lit = modus_ == TModus::Balken ? (k >= s || (peakHold_ && k == Track().Spitze)) : k == s;
        if (lit != lit_[static_cast<std::size_t>(k - 1)]) {
            lit_[static_cast<std::size_t>(k - 1)] = lit;
            if (last == 0) last = k;
            first = k;
        }
    }
    if (first == 0) return;
    InvalidateRect(first == last ? LEDRect(first) : LEDRect(first) | LEDRect(last));
}

QRect TLEDBAR::LEDRect(int k) const {
    const int m = FrameInset();
    const int lf = m, tp = m, rt = width() - m, bt = height() - m;
    const int g = Abstand;
    const int a = k - 1;
    if (IsVertical(orientation_)) {
        // The LED length is rounded down and the leftover pixels are split between both ends. With
        // a height of 160, no inset, 10 LEDs and a gap of 2, l is 142 / 10 = 14 and off is (160 -
        // 140 - 18) / 2 = 1; under LBoben LED 1 starts at 1 and LED 10 at 145.
        const int l = static_cast<int>(static_cast<double>(bt - tp - g * (n_ - 1)) / n_);
        const int off = (bt - tp - l * n_ - g * (n_ - 1)) / 2;
        const int j = orientation_ == TOrientation::LBoben ? a : n_ - 1 - a;
        const int top = tp + off + j * (l + g);
        int left = lf, right = rt;
        // Form 0 gets a square of side l centred across the bar: a width of 16 and l = 14 give
        // columns 1 to 14.
        if (Form == 0) {
            left = (width() - l) / 2;
            right = (width() + l) / 2;
        }
        return QRect(QPoint(left, top), QPoint(right - 1, top + l - 1));
    }
    const int l = static_cast<int>(static_cast<double>(rt - lf - g * (n_ - 1)) / n_);
    const int off = (rt - lf - l * n_ - g * (n_ - 1)) / 2;
    const int j = orientation_ == TOrientation::LBrechts ? n_ - 1 - a : a;
    const int left = lf + off + j * (l + g);
    int top = tp, bottom = bt;
    if (Form == 0) {
        top = (height() - l) / 2;
        bottom = (height() + l) / 2;
    }
    return QRect(QPoint(left, top), QPoint(left + l - 1, bottom - 1));
}

bool TLEDBAR::PictureState(TPictureKey& key) const {
    ApplyPendingLevel();
    key.Add(n_).Add(Abstand).Add(Form).Add(static_cast<int>(orientation_));
    for (const uint32_t colour : colors_) key.Add(colour);
    // LED k sits at bit (k - 1) % 64, and a word is added when it is full or the LEDs end: 64 LEDs
    // give one word, 100 give two.
    uint64_t bits = 0;
    for (std::size_t i = 0; i < lit_.size(); ++i) {
        if (lit_[i]) bits |= uint64_t{1} << (i % 64);
        if (i % 64 == 63 || i + 1 == lit_.size()) {
            key.Add(static_cast<int64_t>(bits));
            bits = 0;
        }
    }
    return true;
}

void TLEDBAR::Paint(QPainter& canvas) {
    ApplyPendingLevel();
    TFP_Element::Paint(canvas);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(QColor(0xC0, 0xC0, 0xC0));
    for (int k = 1; k <= n_; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        canvas.setBrush(ColorFromBGR(lit_[i] ? colors_[i] : 0x808080));
        DrawLEDShape(canvas, LEDRect(k), Form, font(), Qt::black, "");
    }
    canvas.restore();
}

// =============================================================================== record

void TLEDBAR::WriteToStream(QIODevice* stream, TWriter& writer) {
    // Mode and orientation are stored as their enum numbers, so reordering TModus or TOrientation
    // would change the meaning of saved records.
    TFP_Element::WriteToStream(stream, writer);
    Zones.Write(writer);
    WriteRawByte(writer, Form);
    WriteRawInt16(writer, n_);
    WriteRawByte(writer, static_cast<uint8_t>(modus_));
    WriteRawByte(writer, static_cast<uint8_t>(peakHold_ ? 1 : 0));
    WriteRawInt16(writer, attack_);
    WriteRawInt16(writer, decay_);
    WriteRawByte(writer, static_cast<uint8_t>(orientation_));
    WriteRawInt16(writer, 0);
    WriteRawDouble(writer, Von);
    WriteRawDouble(writer, Bis);
    WriteRawInt16(writer, Abstand);
}

void TLEDBAR::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    Zones.Read(reader);
    Form = ReadRawByte(reader);
    if (Form > 5) Form = 0;
    const int n = ReadRawInt16(reader);
    const uint8_t modus = ReadRawByte(reader);
    modus_ = modus == 1 ? TModus::Punkt : TModus::Balken;
    const bool peak = ReadRawByte(reader) != 0;
    const int attack = ReadRawInt16(reader);
    const int decay = ReadRawInt16(reader);
    const uint8_t orientation = ReadRawByte(reader);
    orientation_ = orientation <= 3 ? static_cast<TOrientation>(orientation) : TOrientation::LBoben;
    ReadRawInt16(reader);  // reserved
    Von = ReadRawDouble(reader);
    Bis = ReadRawDouble(reader);
    if (version >= 40) {
        Abstand = std::max<int>(0, ReadRawInt16(reader));
    } else {
        // Records before version 40 end without a gap, so it follows from Form: 2 for Form 0,
        // otherwise 0.
        Abstand = Form == 0 ? 2 : 0;
        if (Form == 2) Form = 1;
    }
    // SetLEDPeakHold feeds Prozent back into the track; zeroing it first keeps the percentage of
    // the earlier value out of the loaded bar.
    EditTrack().Prozent = 0;
    SetLEDPeakHold(peak);
    SetLEDAttack(attack);
    SetLEDDecay(decay);
    SetLEDAnzahl(n);
    // A loaded bar is empty at once, without the fall timer's steps.
    ClearAtOnce();
    update();
}

// =============================================================================== dialog

int TLEDBAR::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18020);
    TPropScrollbox& page = dialog.Page();
    TBarDialogValues v(Von, Bis, orientation_, modus_, attack_, decay_, Zones);
    AddBarRangeRows(page, v);
    bool peak = peakHold_;
    page.AddCheckRow("Peak hold", peak);
    page.AddCaptionRow("LEDs");
    int count = n_;
    int gap = Abstand;
    int form = Form;
    page.AddSpinRow(Translate("Anzahl") + " [LEDs]", count, 3, 50, 64);
    page.AddSpinRow(Translate("Abstand"), gap, 0, 50, 64);
    const std::string triangle = Translate("Dreieck") + " ";
    page.AddComboRow(Translate("Form"), form,
                     {Translate("Kreis"), Translate("Rechteck"), triangle + Translate("Auf"), triangle + Translate("Ab"),
                      triangle + Translate("Links"), triangle + Translate("Rechts")},
                     120);
    AddBarZoneRows(page, v);
    page.AddCaptionRow(Translate("Optionen"));
    page.AddEditRow(Translate("Hinweistext"), Hint, 0, 190);
    if (userEdit) page.AddCheckRow(Translate("Zur Laufzeit einstellbar"), RuntimeEditable);
    const int result = dialog.ShowModal();
    if (result == 1) {
        Zones = v.zones;
        SetLEDAttack(v.attack);
        SetLEDDecay(v.decay);
        SetLEDModus(v.Modus());
        peakHold_ = peak;
        if (form >= 0 && form <= 5) Form = static_cast<uint8_t>(form);
        const TOrientation orientation = v.Orientation();
        // Has to compare before SetLEDOrientation overwrites the old direction. Turning between
        // vertical and horizontal swaps the sides, so 16 x 160 becomes 160 x 16.
        if (IsVertical(orientation) != IsVertical(orientation_)) resize(height(), width());
        SetLEDOrientation(orientation);
        SetLEDAnzahl(count);
        Abstand = gap;
        ApplyBarRange(v, Von, Bis);
        // Submits the unchanged value again after ApplyBarRange, so that its level is worked out
        // in the new range.
        SetWert(Track().Wert);
    }
    update();
    return result;
}

}  // namespace nemrix
