/*
 * Shows a number as a needle over a drawn scale, with the face kept as a picture in movement_.
 * SetMWert clamps a value to the range and turns it into a target angle; without inertia the
 * needle then waits until the element is painted or Movement() is called, with inertia a timer
 * moves it step by step. Values can also wait in stepWert_, so the setters that redraw the face
 * take a queued value first. A change of scale, colour or text redraws the face, while a moving
 * needle repaints only the areas it leaves and takes.
 */
#include "frontpanel/elements/ui/FP_Zeigerinstrument.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "uikit/KitBitmapList.h"
#include "uikit/KitColors.h"

namespace nemrix {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Milliseconds between two inertia steps, so about 20 steps a second.
constexpr int kTimerInterval = 50;

}  // namespace

TMeter::TMeter(QWidget* parent) : TFP_Element(parent) {
    SetSolidUnlessTransparent(true);
    resize(160, 96);
    SetBevelInner(bvLowered);
    SetBevelOuter(bvRaised);
    SetBevelWidth(1);
    SetBorderWidth(0);
    HintergrundFarbe = 0xFFFFFF;
    movement_.Texts[tmesswerk::kUnit].Text = mEinheit_;
    KeepAspectFromWidth();
    // The resize event of a widget not shown yet comes later, so the movement gets its size here,
    // before the texts are laid out and the face is drawn.
    SizeMovement();
    UpdateTexts();
    SetFarbStil(weiss);
    Hint = ByLanguage("Zeigerinstrument", "Meter", "Vum\xE8tre");
    setMinimumSize(20, 20);
    timer_.setInterval(kTimerInterval);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Without inertia the needle is placed by painting, so a tick has nothing to move.
        if (movement_.Busy() || movement_.MTraegheit == 0) return;
        TakeStepWert();
        DrawPendingNeedle();
        const QRect before = ShownNeedleArea();
        movement_.InertiaStep();
        MarkNeedleMoved(before);
    });
    timer_.start();
}

// =============================================================================== values

void TMeter::SetMWert(double x) {
    const QRect before = ShownNeedleArea();
    stepWert_.Store(x);
    // The value given here replaces one still queued; left in the queue, the old one would be
    // applied by the next TakeStepWert.
    stepWert_.Unqueue();
    movement_.Durchsichtig = GetBisteTransparent() || BackgroundFollowsPanel;
    mWert_ = x;
    const double l = mLinks_;
    const double r = mRechts_;
    // Ends this close together would make the divisions below meaningless. The value is kept, but
    // the needle's target stays where it was.
    if (std::fabs(l - r) < 1e-6) return;
    double angle;
    if (l < r) {
        // Written as a negated comparison so that NaN, for which every ordering test is false,
        // also ends at the lower end.
        if (!(mWert_ > l)) mWert_ = l;
        if (mWert_ >= r) mWert_ = r;
        const double f = (mWert_ - l) / (r - l);
        // All three curves cover a quarter turn but spread it differently. For 50 in a range of 0
        // to 100, the linear curve turns half of it away from the start; case 1 turns log10(5.5),
        // about 74 %, away from the start; case 2 stays the same 74 % away from the end, so it
        // stretches the upper values.
        switch (Charakteristik) {
            case 1: angle = kMeterStartAngle - std::log10(9 * f + 1) * kPi / 2; break;
            case 2: angle = kMeterEndAngle + std::log10(9 * (r - mWert_) / (r - l) + 1) * kPi / 2; break;
            default: angle = kMeterStartAngle - f * kPi / 2; break;
        }
    } else {
        // A falling range, with the larger number on the left, is linear whatever Charakteristik
        // says. With 10 on the left and 0 on the right, 2.5 lies a quarter of the sweep from the
        // end angle.
        if (mWert_ >= l) mWert_ = l;
        if (!(mWert_ > r)) mWert_ = r;
        angle = kMeterEndAngle + (mWert_ - r) / (l - r) * kPi / 2;
    }
    movement_.Zielwinkel = angle;
    if (movement_.MTraegheit == 0) {
        // The needle moves when the element is painted (or its movement asked for).
        needlePending_ = true;
        MarkNeedleMoved(before);
    }
}

QRect TMeter::NeedleArea(const QLine& needle) const {
    // The needle's two lines (DrawNeedleLines) run from a start point to the tip and one pixel
    // beside them; types 1 to 3 start at an edge instead of the pivot.
    const QPoint tip = needle.p2();
    QPoint start = needle.p1();
    switch (movement_.Typ) {
        case 1: start = QPoint(tip.x(), movement_.Height() - 1); break;
        case 2: start = QPoint(1, tip.y()); break;
        case 3: start = QPoint(movement_.Width(), tip.y()); break;
        default: break;
    }
    // Two pixels are added on each side to cover the second line, then the area is cut to the
    // movement and shifted into element coordinates. For type 2 with the tip at (40, 30), the
    // start is (1, 30), and the area spans x 0 to 42 and y 28 to 32 before the shift.
    const QRect lines = QRect(start, tip).normalized().adjusted(-2, -2, 2, 2);
    const int inset = FrameInset();
    return lines.intersected(QRect(0, 0, movement_.Width(), movement_.Height())).translated(inset, inset);
}

// The area of the needle as the operator sees it: a pending needle is painted at its target
// although the picture does not hold it yet, otherwise the last needle drawn into the picture
// counts. It is empty when neither exists.
QRect TMeter::ShownNeedleArea() const {
    if (needlePending_ && movement_.MTraegheit == 0) {
        return NeedleArea(QLine(movement_.Pivot(), movement_.NeedleTip(movement_.Zielwinkel)));
    }
    return movement_.NeedleDrawn() ? NeedleArea(movement_.LastNeedle()) : QRect();
}

void TMeter::MarkNeedleMoved(const QRect& before) {
    // Only the needle changed: the places it leaves and takes repaint (the face lies in the
    // movement's picture, the needle over it is drawn again there).
    const QRect after = ShownNeedleArea();
    // A change too small to move the tip by a pixel gives the same area and costs no repaint.
    if (after == before) return;
    MarkChanged(before | after);
}

void TMeter::ApplyStepValue(TStepMark&) { SetMWert(stepWert_.Value()); }

// Applies a queued value, if there is one. It is const because the const Movement() needs it too,
// hence the cast; SetMWert empties the queue, so a second call does nothing.
void TMeter::TakeStepWert() const {
    if (!stepWert_.Queued()) return;
    const_cast<TMeter*>(this)->SetMWert(stepWert_.Value());
}

// Brings the needle in the picture up to the target angle. The flag is cleared with inertia as
// well, but then nothing is drawn, because the timer moves the needle.
void TMeter::DrawPendingNeedle() const {
    if (!needlePending_) return;
    needlePending_ = false;
    if (movement_.MTraegheit == 0) movement_.DrawNeedle(movement_.NeedleTip(movement_.Zielwinkel));
}

// Access to the movement first catches up on everything postponed: the queued value, the pending
// needle and a needle hidden by Paint. Keep this order, since taking the value may make a needle
// pending.
tmesswerk& TMeter::Movement() {
    TakeStepWert();
    DrawPendingNeedle();
    movement_.ShowNeedle();
    return movement_;
}

const tmesswerk& TMeter::Movement() const {
    TakeStepWert();
    DrawPendingNeedle();
    movement_.ShowNeedle();
    return movement_;
}

void TMeter::SetMLinks(double value) { SetRange(value, mRechts_); }

void TMeter::SetMRechts(double value) { SetRange(mLinks_, value); }

// Sets both ends together and fits the current value into the new range. A value clamped earlier
// does not come back: 150 in 0 to 100 became 100 and remains 100 when the range grows to 0 to 200.
void TMeter::SetRange(double links, double rechts) {
    // Has to come before the SetMWert below, which empties the queue and would lose a waiting
    // value.
    TakeStepWert();
    if (std::fabs(links - rechts) < 1e-16) return;  // the range may not become empty
    mLinks_ = links;
    mRechts_ = rechts;
    UpdateTexts();
    SetMWert(mWert_);
    movement_.Paint();
    update();
}

void TMeter::SetMEinheit(const std::string& unit) {
    TakeStepWert();
    // Cut to the length that the record's short string is written with, so the unit shown is the
    // one stored.
    mEinheit_ = unit.substr(0, kUnitLength);
    UpdateTexts();
    movement_.Paint();
    update();
}

void TMeter::SetFarbStil(TFarbStil style) {
    TakeStepWert();
    farbStil_ = style;
    switch (style) {
        case schwarz:
            movement_.ZeigerFarbe = 0x808000;
            movement_.SkaleFarbe = 0xFFFFFF;
            movement_.GrundFarbe = 0x000000;
            break;
        case gelb:
            movement_.ZeigerFarbe = 0x0000FF;
            movement_.SkaleFarbe = 0x808000;
            movement_.GrundFarbe = clInfoBk;
            break;
        default:
            movement_.ZeigerFarbe = 0x0000FF;
            movement_.SkaleFarbe = 0x000000;
            movement_.GrundFarbe = 0xFFFFFF;
            break;
    }
    // The element's background follows, so that its paint keeps the preset's face.
    HintergrundFarbe = movement_.GrundFarbe;
    movement_.Paint();
    update();
}

void TMeter::SetCaption(const std::string& caption) {
    TakeStepWert();
    movement_.Texts[tmesswerk::kCaption].Text = caption;
    movement_.LayoutTexts();
    movement_.Paint();
    update();
}

void TMeter::SetMSkalenteile(int n) {
    TakeStepWert();
    // Only the upper limit is enforced here; the dialog and the stream reader keep the number of
    // divisions at 1 or more themselves.
    movement_.MSkalenteile = std::min(n, 100);
    movement_.Paint();
    update();
}

void TMeter::SetMGrossStart(int n) {
    TakeStepWert();
    movement_.MGrossStart = std::min(n, 100);
    movement_.Paint();
    update();
}

void TMeter::SetMGrossSchritt(int n) {
    TakeStepWert();
    movement_.MGrossSchritt = std::min(n, 100);
    movement_.Paint();
    update();
}

// Switches between the jumping and the moving needle. The timer is started or stopped to match,
// and the value is set again so that a needle without inertia becomes pending at its target.
void TMeter::SetMTraegheit(int k) {
    TakeStepWert();
    // With inertia the picture's needle shows instead of one waiting to be drawn.
    movement_.ShowNeedle();
    // Measured while the old inertia still applies, because ShownNeedleArea answers differently
    // with and without it. Going from 0 to 5, a pending needle shown at its target gives way to
    // the one in the picture, and both places need a repaint.
    const QRect before = ShownNeedleArea();
    movement_.MTraegheit = std::min(k, 100);
    RunTimerForInertia();
    SetMWert(mWert_);
    MarkNeedleMoved(before);
}

void TMeter::RunTimerForInertia() {
    // Without inertia the needle jumps: the timer has nothing to do.
    if (movement_.MTraegheit == 0) {
        timer_.stop();
    } else if (!timer_.isActive()) {
        timer_.start();
    }
}

std::string TMeter::ValueText(double value) { return LocalizeDecimalSeparator(FormatGeneral(value, 15, 0)); }

void TMeter::UpdateTexts() {
    movement_.Texts[tmesswerk::kUnit].Text = mEinheit_;
    movement_.Texts[tmesswerk::kStart].Text = ValueText(mLinks_);
    movement_.Texts[tmesswerk::kEnd].Text = ValueText(mRechts_);
    movement_.LayoutTexts();
}

// =============================================================================== look

long double TMeter::AspectRatio() const {
    // Width divided by height: 5:3 for type 0, square for the types from 4 up. The negative result
    // for types 1 to 3 means that any shape is allowed, and callers test for it before dividing.
    const int typ = movement_.Typ;
    if (typ == 0) return 5.0L / 3.0L;
    if (typ >= 1 && typ <= 3) return -1.0L;
    return 1.0L;
}

void TMeter::KeepAspectFromWidth() {
    const long double ratio = AspectRatio();
    // For type 0 a width of 160 gives a height of 96.
    if (ratio > 0) resize(width(), static_cast<int>(std::nearbyint(width() / ratio)));
}

void TMeter::SetBisteTransparent(bool on) {
    TakeStepWert();
    TFP_Element::SetBisteTransparent(on);
    const bool durchsichtig = on || BackgroundFollowsPanel;
    // The face is redrawn only when its own transparency changes; with BackgroundFollowsPanel set
    // it is transparent either way.
    if (durchsichtig == movement_.Durchsichtig) return;
    movement_.Durchsichtig = durchsichtig;
    movement_.Paint();
}

void TMeter::SetHintergrundFarbe(int32_t colour) {
    TakeStepWert();
    // Worked out before the redraw below, so that the face is drawn with the current transparency.
    movement_.Durchsichtig = GetBisteTransparent() || BackgroundFollowsPanel;
    if (movement_.GrundFarbe != colour) {
        movement_.GrundFarbe = colour;
        movement_.Paint();
    }
    TFP_Element::SetHintergrundFarbe(colour);
}

void TMeter::SizeMovement() {
    const int inset = FrameInset();
    // The movement fills the inside of the frame and never gets smaller than one pixel, even when
    // the frame takes up the whole element.
    movement_.SetSize(std::max(1, width() - 2 * inset), std::max(1, height() - 2 * inset));
}

void TMeter::resizeEvent(QResizeEvent* event) {
    TakeStepWert();
    TFP_Element::resizeEvent(event);
    SizeMovement();
    UpdateTexts();
    movement_.Paint();
}

// Brings value, size and underground up to date before the picture is copied to the canvas. The
// face itself is redrawn only when its size, the panel colour or the picture below has changed;
// the needle is added last.
void TMeter::Paint(QPainter& canvas) {
    TakeStepWert();
    TFP_Element::Paint(canvas);
    const int inset = FrameInset();
    // The frame inset can change without a resize event, so the size is compared again at each
    // paint.
    if (movement_.Width() != width() - 2 * inset || movement_.Height() != height() - 2 * inset) SizeMovement();
    if (movement_.Durchsichtig) {
        // A transparent face shows what lies under the element; the needle XORs against the panel.
        QImage under;
        if (GetBisteTransparent() && !BackgroundBitmap.isNull()) {
            under = BackgroundBitmap.copy(inset, inset, movement_.Width(), movement_.Height())
                        .convertToFormat(QImage::Format_RGB32);
        }
        // Compared before the new values are stored. The images are compared by content, so an
        // unchanged background does not redraw the face.
        const bool changed = movement_.PanelColor != PanelColor() || under != movement_.Underground;
        movement_.PanelColor = PanelColor();
        if (changed) {
            movement_.Underground = under;
            movement_.Paint();
        }
    }
    // A needle that moved since the face was last brought up to date is XORed over the face on
    // the canvas: the face's picture changes only when asked for (Movement()). Without inertia
    // the needle moves with the values: the picture is kept without its needle meanwhile, so
    // that the paint does not erase it first.
    const bool pending = needlePending_ && movement_.MTraegheit == 0;
    if (pending) movement_.HideNeedle();
    canvas.drawImage(inset, inset, movement_.Image());
    if (pending) {
        movement_.DrawNeedleOver(canvas, QPoint(inset, inset), movement_.NeedleTip(movement_.Zielwinkel));
    }
}

// =============================================================================== record

void TMeter::WriteToStream(QIODevice* stream, TWriter& writer) {
    TFP_Element::WriteToStream(stream, writer);
    WriteRawDouble(writer, mLinks_);
    WriteRawDouble(writer, mRechts_);
    WriteRawShortString(writer, mEinheit_, kUnitLength);
    WriteRawShortString(writer, Caption(), kCaptionLength);
    WriteRawInt16(writer, movement_.MTraegheit);
    WriteRawInt16(writer, movement_.MSkalenteile);
    WriteRawInt16(writer, movement_.MGrossStart);
    WriteRawInt16(writer, movement_.MGrossSchritt);
    WriteRawByte(writer, static_cast<uint8_t>(farbStil_));
    WriteRawInt16(writer, width());
    WriteRawInt32(writer, movement_.SkaleFarbe);
    WriteRawInt32(writer, movement_.ZeigerFarbe);
    WriteRawInt32(writer, movement_.SpiegelFarbe);
    WriteRawInt32(writer, movement_.GrundFarbe);
    writer.WriteInteger(int32_t{height()});
    writer.WriteInteger(int32_t{movement_.Typ});
    writer.WriteInteger(int32_t{Charakteristik});
    writer.WriteInteger(int32_t{movement_.Skalenart});
}

// Reads the fields in the order of WriteToStream, then applies size, texts, needle and face once
// at the end, when all the settings they depend on are in place.
void TMeter::ReadFromStream(QIODevice* stream, TReader& reader, int version) {
    TakeStepWert();
    TFP_Element::ReadFromStream(stream, reader, version);
    const double links = ReadRawDouble(reader);
    const double rechts = ReadRawDouble(reader);
    const std::string unit = ReadRawShortString(reader, kUnitLength);
    const std::string caption = ReadRawShortString(reader, kCaptionLength);
    const int traegheit = ReadRawInt16(reader);
    const int teile = ReadRawInt16(reader);
    const int grossStart = ReadRawInt16(reader);
    const int grossSchritt = ReadRawInt16(reader);
    const uint8_t style = ReadRawByte(reader);
    // Sets the preset colours first, so that the four colours stored from version 3 on can replace
    // them. An older record keeps the preset and the current height, type and characteristic.
    SetFarbStil(style <= gelb ? static_cast<TFarbStil>(style) : weiss);
    const int w = ReadRawInt16(reader);
    int h = height();
    if (version > 2) {
        movement_.SkaleFarbe = ReadRawInt32(reader);
        movement_.ZeigerFarbe = ReadRawInt32(reader);
        movement_.SpiegelFarbe = ReadRawInt32(reader);
        movement_.GrundFarbe = ReadRawInt32(reader);
        HintergrundFarbe = movement_.GrundFarbe;
        h = reader.ReadInteger();
        // The limits match the eight types, three characteristics and four scale kinds that the
        // dialog offers.
        movement_.Typ = std::clamp(reader.ReadInteger(), 0, 7);
        Charakteristik = std::clamp(reader.ReadInteger(), 0, 2);
        movement_.Skalenart = std::clamp(reader.ReadInteger(), 0, 3);
    }
    // Both ends at once: applied one after the other, a falling range would meet the old other end.
    if (!(std::fabs(links - rechts) < 1e-16)) {
        mLinks_ = links;
        mRechts_ = rechts;
    }
    mEinheit_ = unit;
    movement_.Texts[tmesswerk::kCaption].Text = caption;
    // Written directly instead of through SetMTraegheit, so the timer has to be matched to it
    // separately.
    movement_.MTraegheit = std::clamp(traegheit, 0, 100);
    RunTimerForInertia();
    movement_.MSkalenteile = std::clamp(teile, 1, 100);
    movement_.MGrossSchritt = std::min(grossSchritt, 100);
    movement_.MGrossStart = std::min(grossStart, 100);
    resize(std::max(0, w), std::max(0, h));
    // Types with a fixed shape take their height from the width; for types 1 to 3 the height set
    // above stays.
    KeepAspectFromWidth();
    SizeMovement();
    UpdateTexts();
    SetMWert(mWert_);
    movement_.Paint();
    update();
}

// =============================================================================== dialog

const TKitBitmapList& TMeter::MeterBitmaps() {
    // A bitmap list is a container object: built in place and kept for the program's lifetime.
    static const TKitBitmapList* const list = [] {
        auto* l = new TKitBitmapList();
        // One picture for each type, in the order of the type numbers, because the dialog uses the
        // position in the list as the type.
        for (int typ = 0; typ < 8; ++typ) {
            tmesswerk m;
            m.Typ = typ;
            m.MSkalenteile = 10;
            m.MGrossSchritt = 5;
            m.Zielwinkel = m.Zeigerwinkel = (kMeterStartAngle + kMeterEndAngle) / 2 + 0.3;
            const bool square = typ >= 4;
            const bool tall = typ == 2 || typ == 3;
            m.SetSize(square ? 32 : tall ? 20 : 40, square ? 32 : tall ? 32 : 24);
            QImage picture(40, 32, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter p(&picture);
            // Centres the small meter in its 40 by 32 picture: a 20 by 32 one starts at x 10, a 40
            // by 24 one at y 4.
            p.drawImage((40 - m.Width()) / 2, (32 - m.Height()) / 2, m.Image());
            p.end();
            l->Add(picture);
        }
        return l;
    }();
    return *list;
}

// The rows edit local copies, which reach the element only when the dialog returns 1; any other
// result leaves the meter's own settings as they were.
int TMeter::EditProperties() {
    TakeStepWert();
    TPropDialog& dialog = BeginPropertyDialog(kHelpContext);
    TPropScrollbox& page = dialog.Page();
    const std::string logarithmic = Translate("Logarithmisch");
    const std::vector<std::string> characteristics = {Translate("Linear"), logarithmic + " " + Translate("Auf"),
                                                      logarithmic + " " + Translate("Ab")};
    int skale = movement_.SkaleFarbe;
    int zeiger = movement_.ZeigerFarbe;
    int spiegel = movement_.SpiegelFarbe;
    int hintergrund = HintergrundFarbe;
    page.AddCaptionRow(Translate("Farbe"));
    page.AddColorRow(Translate("Skale"), skale);
    page.AddColorRow(Translate("Zeiger"), zeiger);
    page.AddColorRow(Translate("Spiegel"), spiegel);
    const bool ownBackground = !GetBisteTransparent() && !BackgroundFollowsPanel;
    if (ownBackground) page.AddColorRow(Translate("Hintergrund"), hintergrund);

    TValueText low(mLinks_, FloatToText(mLinks_));
    TValueText high(mRechts_, FloatToText(mRechts_));
    std::string unit = mEinheit_;
    int characteristic = Charakteristik;
    int inertia = movement_.MTraegheit;
    int typ = movement_.Typ;
    page.AddCaptionRow(Translate("Messwerk"));
    page.AddRangeRow(Translate("Bereich"), low.Text, high.Text);
    page.AddEditRow(Translate("Einheit"), unit, static_cast<int>(kUnitLength), 64);
    page.AddComboRow(Translate("Charakteristik"), characteristic, characteristics, 120);
    page.AddSpinRow(Translate("Tr\xE4gheit"), inertia, 0, 10, 64);
    page.AddImageComboRow(Translate("Typ"), typ, {"", "", "", "", "", "", "", ""}, 50, &MeterBitmaps());

    // The same three curves with "none" added as the fourth entry, which is why Skalenart runs to
    // 3 while Charakteristik ends at 2.
    std::vector<std::string> scales = characteristics;
    scales.push_back(Translate("Keine"));
    int skalenart = movement_.Skalenart;
    int teile = movement_.MSkalenteile;
    int abstand = movement_.MGrossSchritt;
    int start = movement_.MGrossStart;
    page.AddCaptionRow(Translate("Skale"));
    page.AddComboRow(Translate("Skale"), skalenart, scales, 120);
    page.AddSpinRow(Translate("Teilungen"), teile, 1, 100, 64);
    page.AddSpinRow(Translate("Abstand"), abstand, 1, 100, 64);
    page.AddSpinRow(Translate("Start"), start, 1, 100, 64);

    const int result = FinishPropertyDialog(dialog);
    if (result != 1) return result;
    movement_.SkaleFarbe = skale;
    movement_.ZeigerFarbe = zeiger;
    movement_.SpiegelFarbe = spiegel;
    if (ownBackground) HintergrundFarbe = hintergrund;
    SetMSkalenteile(std::max(1, teile));
    SetMGrossSchritt(abstand);
    SetMGrossStart(start);
    // Scale kind, type and characteristic are set before SetRange, which already works out the
    // needle and draws the face with them.
    movement_.Skalenart = std::clamp(skalenart, 0, 3);
    movement_.Typ = std::clamp(typ, 0, 7);
    Charakteristik = std::clamp(characteristic, 0, 2);
    SetRange(static_cast<double>(low.Value(TextToFloat)), static_cast<double>(high.Value(TextToFloat)));
    SetMEinheit(unit);
    SetMTraegheit(inertia);
    const long double ratio = AspectRatio();
    if (ratio > 0) {
        // A wide element keeps its height and adapts its width, any other keeps its width. For
        // type 0, 200 by 90 becomes 150 by 90, and 100 by 100 becomes 100 by 60.
        if (width() > height()) {
            resize(static_cast<int>(std::nearbyint(ratio * height())), height());
        } else {
            resize(width(), static_cast<int>(std::nearbyint(width() / ratio)));
        }
    }
    // Repeated after the resize, because the texts' places and the needle's tip depend on the
    // movement's size.
    SizeMovement();
    UpdateTexts();
    SetMWert(mWert_);
    movement_.Paint();
    update();
    return result;
}

}  // namespace nemrix
