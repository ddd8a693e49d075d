/*
 * Shows a value as a bar or a moving mark in a cached image. SetWert gives the track the current
 * geometry and lets it work out the percent and the target pixel; the two timers then move the
 * shown pixel towards that target. A move only leaves a level pending and marks the element
 * changed, and the next Paint or Picture call draws it into the image through PaintLevel. Whatever
 * alters size, range, direction, times or limits has to reach the track through SyncTrack before a
 * value is worked out.
 */
#include "frontpanel/elements/ui/FP_Leuchtbalken.h"

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

constexpr uint32_t kUnlit = 0x808080;
constexpr uint32_t kRaster = 0xC0C0C0;

}  // namespace

TLeuchtbalken::TLeuchtbalken() {
    ColorFollowsPanel = true;
    connect(&fallTimer_, &QTimer::timeout, this, [this] { DecayStep(); });
    connect(&riseTimer_, &QTimer::timeout, this, [this] { AttackStep(); });
    ApplyStepTimer(fallTimer_, decay_);
    ApplyStepTimer(riseTimer_, attack_);
    Hint = ByLanguage("Leuchtbalken", "Luminous row", "Rampe lumineuse");
    resize(16, 160);
    // Snapped before the track is shaped, since its pixels depend on the final length: 160 becomes
    // 161.
    SnapSize();
    SyncTrack();
    TBarTrack& t = EditTrack();
    t.Wert = 0;
    // Shown and target pixel start equal, so there is no distance for the timers to cover.
    t.Anzeige = t.Ziel = PercentToPixel(0);
}

void TLeuchtbalken::SyncTrack() {
    const int m = FrameInset();
    const int size = IsVertical(orientation_) ? height() : width();
    const int limits[3] = {Zones.Grenze1, Zones.Grenze2, Zones.Grenze3};
    // The length handed over, size - 2 * m - 2, is the one PercentToPixel uses; the two must agree
    // or the track's pixels and the zone borders drift apart. A time of 0 is passed on as a flag
    // for that direction.
    track_.Edit().Shape(Von, Bis, m, size - 2 * m - 2, RisesTowardSmaller(), attack_ == 0, decay_ == 0, false,
                        LevelsDrawnAlike() ? TBarTrack::kNoColourLimits : limits);
}

bool TLeuchtbalken::LevelsDrawnAlike() const {
    // The bar draws each zone from its lower limit's pixel up to the next limit's or to the bar
    // end. Two percents on one level whose zones differ have every limit between them on that
    // level too (the pixels follow the percents in order): the zones between them end where they
    // begin, and both draw the same spans in the same colours. Limits out of order do not keep
    // to that.
    return modus_ == TModus::Balken && Zones.Grenze1 <= Zones.Grenze2 && Zones.Grenze2 <= Zones.Grenze3;
}

// Maps a percent to a pixel along the bar, cutting fractions off. With size 161 and inset 2 the
// span is 155: rising toward smaller pixels, 0 % gives 158, 50 % gives 2 + 77 + 1 = 80 and 100 %
// gives 3. p is not limited here, so values outside 0 to 100 land beyond the ends.
int TLeuchtbalken::PercentToPixel(double p) const {
    const int m = FrameInset();
    const int size = IsVertical(orientation_) ? height() : width();
    const double f = RisesTowardSmaller() ? (100.0 - p) / 100.0 : p / 100.0;
    return m + static_cast<int>((size - 2 * m - 2) * f) + 1;
}

void TLeuchtbalken::SetLEDAttack(int ms) {
    attack_ = std::max(0, ms);
    // The track holds its own flag for a time of 0, so it is told before the timer is set.
    SyncTrack();
    ApplyStepTimer(riseTimer_, attack_);
}

void TLeuchtbalken::SetLEDDecay(int ms) {
    decay_ = std::max(0, ms);
    SyncTrack();
    ApplyStepTimer(fallTimer_, decay_);
}

void TLeuchtbalken::SetLEDModus(TModus m) {
    modus_ = m;
    // The mode decides whether LevelsDrawnAlike holds, so the track is shaped anew before it gets
    // the percent again.
    SyncTrack();
    SetLEDProzent(Track().Prozent);
}

void TLeuchtbalken::SetLEDOrientation(TOrientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    // The same value has other pixels in the new direction, so it is worked out again before the
    // picture is rebuilt.
    SetWert(Track().Wert);
    SnapSize();
    RebuildPicture();
}

void TLeuchtbalken::SetWert(long double value) {
    // Von, Bis and Zones are public and can change without a setter; syncing on each call picks
    // that up.
    SyncTrack();
    if (EditTrack().LuminousValue(value)) MarkChanged();
}

void TLeuchtbalken::ApplyStepValue(TStepMark&) {
    // The step worked the values out already; a bar end it left waiting is drawn at the refresh.
    SyncTrack();
    if (Track().LevelPending) MarkChanged();
}

// Sets both times to 0 so that the track does not leave the fall to the timers, applies a value
// far below ordinary ranges, then restores the times. They are saved first because the setters
// overwrite them.
void TLeuchtbalken::ClearAtOnce() {
    const int attack = attack_, decay = decay_;
    SetLEDAttack(0);
    SetLEDDecay(0);
    SetWert(-1e8L);
    SetLEDAttack(attack);
    SetLEDDecay(decay);
}

void TLeuchtbalken::SetLEDProzent(int p) {
    if (EditTrack().LuminousPercent(p)) MarkChanged();
}

void TLeuchtbalken::AttackStep() {
    TBarTrack& t = EditTrack();
    // A tenth of the remaining distance, at least 1 pixel: 50 pixels away moves 5, then 45 away
    // moves 4, so the end slows down as it nears the target and cannot overshoot it.
    const int step = std::max(1, std::abs(t.Ziel - t.Anzeige) / 10);
    if (RisesTowardSmaller()) {
        // A rise means smaller pixels in this direction. A target on the falling side is left to
        // DecayStep.
        if (t.Ziel < t.Anzeige) t.Anzeige -= step;
    } else if (t.Ziel > t.Anzeige) {
        t.Anzeige += step;
    }
    DrawLevel(t.Anzeige);
}

void TLeuchtbalken::DecayStep() {
    TBarTrack& t = EditTrack();
    const int step = std::max(1, std::abs(t.Ziel - t.Anzeige) / 10);
    if (RisesTowardSmaller()) {
        // Mirror of AttackStep: from 58 towards 158 the step is 10 and gives 68, then 9 and gives
        // 77.
        if (t.Ziel > t.Anzeige) t.Anzeige += step;
    } else if (t.Ziel < t.Anzeige) {
        t.Anzeige -= step;
    }
    DrawLevel(t.Anzeige);
}

void TLeuchtbalken::FillSpan(QPainter& p, int from, int to, uint32_t colour) {
    // Along the bar [min, max); across it from m + 1 to the cross size - m - 2.
    const int m = FrameInset();
    // Callers pass the ends in either order, since pixels run down as percents rise in two of the
    // orientations. Equal ends draw nothing, which drops empty zones.
    const int a = std::min(from, to), b = std::max(from, to);
    if (b <= a) return;
    const QColor c = ColorFromBGR(colour);
    if (IsVertical(orientation_)) {
        p.fillRect(QRect(m + 1, a, width() - 2 * m - 3, b - a), c);
    } else {
        p.fillRect(QRect(a, m + 1, b - a, height() - 2 * m - 3), c);
    }
}

void TLeuchtbalken::DrawLevel(int y) {
    if (EditTrack().DrawLevel(y)) MarkChanged();
}

void TLeuchtbalken::DrawPendingLevel() const {
    // The track keeps one pending level, so several moves between two paints cost a single
    // drawing.
    if (!Track().LevelPending) return;
    TBarTrack& t = const_cast<TLeuchtbalken*>(this)->EditTrack();
    t.LevelPending = false;
    const_cast<TLeuchtbalken*>(this)->PaintLevel(t.PendingLevel, t.PendingPercent);
}

const QImage& TLeuchtbalken::Picture() const {
    DrawPendingLevel();
    return picture_;
}

void TLeuchtbalken::PaintLevel(int y, int pct) {
    // The picture already shows this level. Changes of colour or mode alone do not get past this
    // test; they need RebuildPicture.
    if (y == Track().LastDrawn) return;
    if (picture_.size() != size() || picture_.isNull()) {
        // Called without a repaint request, since this can run from inside Paint.
        RebuildPicture(false);
        return;
    }
    // Taken now because LastDrawn is overwritten at the end; the point mode needs it to erase the
    // old mark.
    const int previous = Track().LastDrawn;
    QPainter p(&picture_);
    const auto P = [this](double q) { return PercentToPixel(q); };
    const TBarZones& z = Zones;
    if (modus_ == TModus::Balken) {
        // The test is strict, so a percent equal to a limit stays in the lower zone. With limits
        // 60, 80, 90 and percent 85 the next branch runs: zone 3 from 80 to y, zone 2 from 60 to
        // 80, zone 1 from 0 to 60.
        if (z.Grenze3 < pct) {
            FillSpan(p, P(z.Grenze3), y, z.Zone4Farbe);
            FillSpan(p, P(z.Grenze2), P(z.Grenze3), z.Zone3Farbe);
            FillSpan(p, P(z.Grenze1), P(z.Grenze2), z.Zone2Farbe);
            FillSpan(p, P(0), P(z.Grenze1), z.Zone1Farbe);
        } else if (z.Grenze2 < pct) {
            FillSpan(p, P(z.Grenze2), y, z.Zone3Farbe);
            FillSpan(p, P(z.Grenze1), P(z.Grenze2), z.Zone2Farbe);
            FillSpan(p, P(0), P(z.Grenze1), z.Zone1Farbe);
        } else if (z.Grenze1 < pct) {
            FillSpan(p, P(z.Grenze1), y, z.Zone2Farbe);
            FillSpan(p, P(0), P(z.Grenze1), z.Zone1Farbe);
        } else {
            FillSpan(p, P(0), y, z.Zone1Farbe);
        }
        // Greys the rest from the bar end to 100 %, which also clears what a falling bar leaves
        // behind.
        FillSpan(p, P(100), y, kUnlit);
    } else {
        // The mark is 3 pixels long, 78 to 80 for a level of 80. Old and new may overlap, so
        // erasing comes first.
        FillSpan(p, previous - 2, previous + 1, kUnlit);
        FillSpan(p, y - 2, y + 1, z.ColorAt(pct, false));
    }
    // The raster.
    const int m = FrameInset();
    // Drawn last, because the fills above cover the lines. Size 161 with inset 2 gives length 155
    // and 39 lines, at 3, 7 and so on up to 155.
    const int size = IsVertical(orientation_) ? height() : width();
    int length = size - 2 * m - 2;
    // Keeps one line on a very short bar: size 5 with inset 2 gives -1, then 2, and the loop runs
    // once.
    if (length < 0) length = size - 2 * m + 1;
    if (length >= 0) {
        p.setPen(ColorFromBGR(kRaster));
        std::vector<QLine> lines;
        lines.reserve(static_cast<std::size_t>(length / 4 + 1));
        for (int h = 0; h <= length / 4; ++h) {
            const int at = m + 1 + 4 * h;
            if (IsVertical(orientation_)) {
                lines.emplace_back(m + 1, at, width() - m - 3, at);
            } else {
                lines.emplace_back(at, m + 1, at, height() - m - 3);
            }
        }
        p.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    p.end();
    EditTrack().LastDrawn = y;
    TFP_Element::CountPictureBuild();
}

void TLeuchtbalken::RebuildPicture(bool repaint) {
    // The whole picture is drawn from the current level below, so a waiting one is obsolete.
    EditTrack().LevelPending = false;
    picture_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    // The rim outside the bar stays transparent, so the frame painted beneath shows through.
    picture_.fill(Qt::transparent);
    const int m = FrameInset();
    QPainter p(&picture_);
    p.setPen(ColorFromBGR(kUnlit));
    p.setBrush(ColorFromBGR(kUnlit));
    p.drawRect(QRect(QPoint(m + 1, m + 1), QPoint(width() - m - 2, height() - m - 2)));
    p.end();
    // Any value other than the shown level would do: it keeps PaintLevel from returning at its
    // first test.
    EditTrack().LastDrawn = Track().Anzeige - 1;
    PaintLevel(Track().Anzeige, Track().Prozent);
    // Paint passes false, as an update from there would ask for yet another paint.
    if (repaint) update();
}

// Brings the length to a multiple of 4 plus 1: 160 to 161, 163 to 161, 164 to 165. A snapped
// length maps to itself, so the resize event this triggers does not resize again.
void TLeuchtbalken::SnapSize() {
    if (IsVertical(orientation_)) {
        const int h = height() / 4 * 4 + 1;
        if (h != height()) resize(width(), h);
    } else {
        const int w = width() / 4 * 4 + 1;
        if (w != width()) resize(w, height());
    }
}

void TLeuchtbalken::resizeEvent(QResizeEvent* event) {
    TFP_Element::resizeEvent(event);
    SetWert(Track().Wert);
    SnapSize();
    SyncTrack();
    // A pixel of the old size means nothing in the new one, so the bar end jumps to its target
    // instead of travelling there.
    EditTrack().Anzeige = Track().Ziel;
    RebuildPicture();
}

void TLeuchtbalken::Paint(QPainter& canvas) {
    TFP_Element::Paint(canvas);
    if (picture_.size() != size()) RebuildPicture(false);
    DrawPendingLevel();
    canvas.drawImage(0, 0, picture_);
}

// =============================================================================== record

void TLeuchtbalken::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    writer.WriteInteger(int32_t{width()});
    writer.WriteInteger(int32_t{height()});
    Zones.Write(writer);
    WriteRawByte(writer, static_cast<uint8_t>(modus_));
    WriteRawInt16(writer, attack_);
    WriteRawInt16(writer, decay_);
    WriteRawByte(writer, static_cast<uint8_t>(orientation_));
    WriteRawDouble(writer, Von);
    WriteRawDouble(writer, Bis);
}

void TLeuchtbalken::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TFP_Element::ReadFromStream(stream, reader, version);
    const int w = reader.ReadInteger();
    const int h = reader.ReadInteger();
    Zones.Read(reader);
    // Byte 1 selects the point mode and any other the bar. Mode and orientation are set directly,
    // because their setters would work out the value before range and size are in place.
    modus_ = ReadRawByte(reader) == 1 ? TModus::Punkt : TModus::Balken;
    const int attack = ReadRawInt16(reader);
    const int decay = ReadRawInt16(reader);
    const uint8_t orientation = ReadRawByte(reader);
    orientation_ = orientation <= 3 ? static_cast<TOrientation>(orientation) : TOrientation::LBoben;
    Von = ReadRawDouble(reader);
    Bis = ReadRawDouble(reader);
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    SetLEDAttack(attack);
    SetLEDDecay(decay);
    // The value is unchanged, but range, direction and size are new, so its percent and pixels are
    // worked out again.
    SetWert(Track().Wert);
    RebuildPicture();
}

// =============================================================================== dialog

int TLeuchtbalken::EditProperties() {
    TPropDialog& dialog = BeginPropertyDialog(18025);
    TPropScrollbox& page = dialog.Page();
    TBarDialogValues v(Von, Bis, orientation_, modus_, attack_, decay_, Zones);
    AddBarRangeRows(page, v);
    AddBarZoneRows(page, v);
    page.AddCaptionRow(Translate("Optionen"));
    page.AddEditRow(Translate("Hinweistext"), Hint, 0, 190);
    if (userEdit) page.AddCheckRow(Translate("Zur Laufzeit einstellbar"), RuntimeEditable);
    const int result = dialog.ShowModal();
    if (result == 1) {
        // Set before the setters, whose SyncTrack reads the limits.
        Zones = v.zones;
        SetLEDAttack(v.attack);
        SetLEDDecay(v.decay);
        SetLEDModus(v.Modus());
        const TOrientation orientation = v.Orientation();
        // Turning between upright and lying swaps the sides, so that the length stays along the
        // bar. The test needs the old orientation_, hence before SetLEDOrientation.
        if (IsVertical(orientation) != IsVertical(orientation_)) resize(height(), width());
        SetLEDOrientation(orientation);
        ApplyBarRange(v, Von, Bis);
        SetWert(Track().Wert);
        // Needed even if the level stays put, as new zone colours would otherwise not be drawn.
        RebuildPicture();
    }
    update();
    return result;
}

}  // namespace nemrix
