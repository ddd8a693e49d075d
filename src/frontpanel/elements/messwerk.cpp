/*
 * Draws a pointer instrument into a QImage and moves its needle there. SetSize makes the image,
 * places the texts and calls Paint, which draws background, scale and texts and hands over to
 * DrawNeedle. ComputePivot, NeedleTip and ScalePoint turn an angle on the arc into pixels for the
 * current Typ. InertiaStep moves Zeigerwinkel toward Zielwinkel and redraws through DrawNeedle.
 * Since a second XOR removes the needle, lastNeedle_, lastXor_ and the two needle flags must match
 * what the image holds. After a change of Typ, call SetSize, which renews both text places and
 * face, before the needle moves again.
 */
#include "frontpanel/elements/messwerk.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "core/model/Bauteil.h"
#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "platform/Fonts.h"
#include "uikit/KitColors.h"

namespace nemrix {

namespace {

constexpr double kPi = std::numbers::pi;

// In the default rounding mode halves go to the even neighbour: Round(2.5) is 2, Round(3.5) is 4.
// Trunc cuts toward zero, so -2.9 gives -2. Swapping one for the other shifts points by a pixel.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// $00BBGGRR (or a system colour) as an opaque Qt colour.
QColor Bgr(int32_t colour) { return QColor::fromRgb(KitColorToRgb(colour)); }
// Resolves the colour first, then packs it with red in the low byte, the order of the colour
// fields: pure red gives 0x0000FF.
int32_t RgbValue(int32_t colour) {
    const QRgb rgb = KitColorToRgb(colour);
    return static_cast<int32_t>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

// Small faces divide down to 0 (h / 12 for h = 10), hence the lower bound of 1 pixel.
QFont HolderFont(int pixelHeight) {
    return platform::MakeFont(QStringLiteral("Arial"), std::max(1, pixelHeight), true);
}

}  // namespace

// Measured with the holder's current font, so the font has to be set before a width or height is
// asked for.
int tmesswerk::TTextHolder::TextWidth() const { return QFontMetrics(Font).horizontalAdvance(FromCp1252(Text)); }
int tmesswerk::TTextHolder::TextHeight() const { return QFontMetrics(Font).height(); }

tmesswerk::tmesswerk() : SpiegelFarbe(clBtnFace) {
    for (TTextHolder& t : Texts) t.Font = HolderFont(12);
}

// Sizes below 1 are raised to 1, because a zero size would give a null image, on which nothing is
// painted. With an unchanged size the image is kept, but texts and face are still done again.
void tmesswerk::SetSize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (image_.width() != width || image_.height() != height) {
        image_ = QImage(width, height, QImage::Format_RGB32);
        image_.fill(Qt::white);
        needleDrawn_ = false;
        needleHidden_ = false;
    }
    LayoutTexts();
    Paint();
}

// The pivot may lie outside the image: for types 0 and 1 it is half a height below the lower edge,
// for 2 and 3 half a width beyond the left or right one. Types 4 to 7 put it near a corner: type 4
// at 200 × 160 gives (20, 140).
QPoint tmesswerk::ComputePivot() const {
    const int w = Width();
    const int h = Height();
    switch (Typ) {
        case 2: return {-(w / 2), h / 2};
        case 3: return {w + w / 2, h / 2};
        case 4: return {Round(w / 10.0), Round(h - h * 1.25 / 10)};
        case 5: return {Round(w - w / 10.0), Round(h - h * 1.25 / 10)};
        case 6: return {Round(w / 10.0), Round(h * 1.25 / 10)};
        case 7: return {Round(w - w / 10.0), Round(h * 1.25 / 10)};
        default: return {w / 2, h + h / 2};
    }
}

// f runs from 0.5 at the scale start to -0.5 at its end, c from π to π/2. Type 1 with w = 200 thus
// moves its tip from x = 100 - 80 = 20 to 180. For type 4 the needle lies level to the right at
// the start and stands upright at the end. Type 0 at angle π with h = 100 has the pivot at y = 150
// and r = 117.86, cut to 117, so the tip is at y = 33.
QPoint tmesswerk::NeedleTip(double angle) const {
    const QPoint p = ComputePivot();
    const int w = Width();
    const int h = Height();
    const double f = (angle - kPi) / (kPi / 2);
    const double c = angle - kPi / 4;
    const double rho = std::nearbyint(h * 8 / 10.0);
    switch (Typ) {
        case 1: return {p.x() - Round(f * w * 8 / 10), Round(h / 3.0)};
        case 2: return {Round(w * 2 / 3.0), Round(h * 8 / 10.0 * f) + p.y()};
        case 3: return {Round(w - w * 2 / 3.0), Round(h * 8 / 10.0 * f) + p.y()};
        case 4: return {p.x() - Trunc(std::cos(c) * rho), p.y() - Trunc(rho * std::sin(c))};
        case 5: return {p.x() + Trunc(std::cos(c) * rho), p.y() - Trunc(rho * std::sin(c))};
        case 6: return {p.x() + Trunc(rho * std::sin(c)), p.y() - Trunc(rho * std::cos(c))};
        case 7: return {p.x() - Trunc(rho * std::sin(c)), p.y() - Trunc(rho * std::cos(c))};
        default: {
            const double r = h + h / 5.6;
            return {p.x() + Trunc(std::sin(angle) * r), p.y() + Trunc(r * std::cos(angle))};
        }
    }
}

// For types 2 to 5 the scale runs against NeedleTip: at the start angle type 2 gives a point near
// the top, while its needle is near the bottom. TickAngle makes up for this on logarithmic scales.
// In types 1 to 3 the radius counts three times, as a shift of the straight scale line across the
// needle's travel.
QPoint tmesswerk::ScalePoint(double radius, double angle) const {
    const QPoint p = ComputePivot();
    const int w = Width();
    const int h = Height();
    const double f = (angle - kPi) / (kPi / 2);
    const double c = angle - kPi / 4;
    const double d = radius * 6 / 10;
    switch (Typ) {
        case 1: return {p.x() - Round(f * w * 8 / 10), p.y() + Round(h * 20 / 8.0) - Round(3 * radius)};
        case 2: return {Round(3 * radius) + p.x() - Round(w * 20 / 8.0), p.y() - Round(h * 8 / 10.0 * f)};
        case 3: return {p.x() + Round(w * 20 / 8.0) - Round(3 * radius), p.y() - Round(h * 8 / 10.0 * f)};
        case 4: return {p.x() + Trunc(d * std::sin(c)), p.y() + Trunc(d * std::cos(c))};
        case 5: return {p.x() - Trunc(d * std::sin(c)), p.y() + Trunc(d * std::cos(c))};
        case 6: return {p.x() + Trunc(d * std::sin(c)), p.y() - Trunc(d * std::cos(c))};
        case 7: return {p.x() - Trunc(d * std::sin(c)), p.y() - Trunc(d * std::cos(c))};
        default: return {p.x() + Trunc(std::sin(angle) * radius), p.y() + Trunc(radius * std::cos(angle))};
    }
}

// Walks from tick 0 up to k, counting the ticks since the last long one. With MGrossStart 1 and
// MGrossSchritt 5, ticks 0, 5, 10, 15 and 20 are long. A MGrossSchritt of 0 or less is never
// reached by the count, which leaves just the first long tick.
bool tmesswerk::IsLongTick(int k) const {
    if (MGrossStart <= 0) return false;
    int since = -1;  // ticks since the last long one; -1 before the first
    for (int i = 0; i <= k; ++i) {
        bool isLong = false;
        if (i + 1 == MGrossStart) {
            isLong = true;
        } else if (i + 1 > MGrossStart && since >= 0) {
            ++since;
            isLong = since == MGrossSchritt;
        }
        if (isLong) since = 0;
        if (i == k) return isLong;
    }
    return false;
}

// g goes from log10(1) = 0 at k = 0 to log10(10) = 1 at k = n; halfway, with k = 10 and n = 20, it
// is log10(5.5) = 0.74. Types 2 to 5 count from the other end of the arc because ScalePoint
// mirrors them; Skalenart 2 swaps the two ends.
double tmesswerk::TickAngle(int k, int n) const {
    if (n < 1) n = 1;
    const bool fromLeft = Typ == 0 || Typ == 1 || Typ == 6 || Typ == 7;
    const double g = std::log10(9.0 * k / n + 1);
    switch (Skalenart) {
        case 1: return fromLeft ? kMeterStartAngle - g * kPi / 2 : kMeterEndAngle + g * kPi / 2;
        case 2: return fromLeft ? kMeterEndAngle + g * kPi / 2 : kMeterStartAngle - g * kPi / 2;
        default: return kMeterStartAngle - (kPi / 2) * k / n;
    }
}

// A red needle 0x0000FF on white 0xFFFFFF gives the pen 0xFFFF00, and white XOR that pen is red
// again.
int32_t tmesswerk::XorColor(int32_t needle, int32_t background) {
    return (RgbValue(needle) ^ RgbValue(background)) & 0x00FFFFFF;
}

// The needle has its exact colour where the face shows this very colour. Over the gradient, a
// picture or the scale the result differs, but a second XOR restores those pixels just the same.
int32_t tmesswerk::NeedleBackground() const { return Durchsichtig ? PanelColor : GrundFarbe; }

void tmesswerk::DrawScale(QPainter& p) {
    if (Skalenart == 3) return;
    // s is the image's extent across the needle's travel. For type 0 with h = 160, r0 is 180 and
    // the pivot is at y = 240, which puts the middle of the arc at y = 60.
    const int s = (Typ == 2 || Typ == 3) ? Width() : Height();
    const int r0 = s + s / 8;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(Qt::NoBrush);

    // The arc.
    p.setPen(QPen(Bgr(SkaleFarbe), 1));
    QPoint from = ScalePoint(r0, kMeterEndAngle);
    double angle = kMeterEndAngle;
    // 100 chords of π/200 make up the quarter turn from the scale end to its start.
    for (int i = 0; i < 100; ++i) {
        angle += kPi / 200;
        const QPoint to = ScalePoint(r0, angle);
        p.drawLine(from, to);
        from = to;
    }

    // The mirror.
    const int r1 = (Typ >= 1 && Typ <= 3) ? r0 - s / 25 : r0 - s / 10;
    // The mirror lies below the arc's radius. Types 1 to 3 take s / 25 because their radius counts
    // three times: for s = 160 that is 6 × 3 = 18 pixels, against 16 for the others.
    p.setPen(QPen(Bgr(SpiegelFarbe), 2));
    from = ScalePoint(r1, kMeterEndAngle);
    angle = kMeterEndAngle;
    for (int i = 0; i < 50; ++i) {
        angle += kPi / 100;
        const QPoint to = ScalePoint(r1, angle);
        p.drawLine(from, to);
        from = to;
    }

    // The ticks.
    p.setPen(QPen(Bgr(SkaleFarbe), 1));
    // At least one division, which gives two ticks, one at either end of the arc.
    const int n = std::max(1, MSkalenteile);
    for (int k = 0; k <= n; ++k) {
        const double theta = TickAngle(k, n);
        const int length = IsLongTick(k) ? s / 7 : s / 12;
        p.drawLine(ScalePoint(r0, theta), ScalePoint(r0 + length, theta));
    }
}

void tmesswerk::LayoutTexts() {
    const int w = Width();
    const int h = Height();
    TTextHolder& unit = Texts[kUnit];
    TTextHolder& start = Texts[kStart];
    TTextHolder& end = Texts[kEnd];
    TTextHolder& caption = Texts[kCaption];
    // The font comes first, since left and top are worked out from the text's size in that font.
    auto place = [](TTextHolder& t, int fontHeight, auto left, auto top) {
        t.Font = HolderFont(fontHeight);
        const int tw = t.TextWidth();
        const int th = t.TextHeight();
        t.Pos = QPoint(left(tw, th), top(tw, th));
    };
    using F = std::function<int(int, int)>;
    // Both branches of the ?: choices below need one common type, which two different lambdas
    // don't have; hence std::function. v is captured by value because the function outlives this
    // call.
    auto at = [](int v) { return F([v](int, int) { return v; }); };
    switch (Typ) {
        case 0:
            // Products are formed before the integer division, so small heights lose less: h = 120
            // puts the start value at 1440 / 14 = 102.
            place(unit, h / 6, F([&](int tw, int) { return w / 2 - tw / 2; }), at((h * 12) / 20));
            place(start, h / 10, at(w / 13), at((h * 12) / 14));
            place(end, h / 10, F([&](int tw, int) { return w - w / 13 - tw; }), at((h * 12) / 14));
            place(caption, h / 9, F([&](int tw, int) { return w / 2 - tw / 2; }), at(h / 9));
            break;
        case 1:
            place(unit, h / 6, F([&](int tw, int) { return w / 2 - tw / 2; }), at(Round(16.0 * h / 20)));
            place(start, Round(h / 8.0), at(w / 13), at(Round(h / 20.0)));
            place(end, Round(h / 8.0), F([&](int tw, int) { return w - w / 13 - tw; }), at(Round(h / 20.0)));
            place(caption, Round(h / 8.0), F([&](int tw, int) { return w / 2 - tw / 2; }), at(Round(h / 20.0)));
            break;
        case 4:
        case 5: {
            // Start and end values sit where the needle points: for type 4 the start is at the
            // lower right and the end at the upper left; type 5 is its mirror image.
            const double unitLeft = Typ == 4 ? w / 3.0 : 2.0 * w / 3;
            place(unit, h / 6, F([&](int tw, int) { return Round(unitLeft - tw / 2.0); }),
                  F([&](int, int th) { return Round(2.0 * h / 3 - th / 2.0); }));
            const F right = [&](int tw, int) { return Round(w - tw - 2.0); };
            place(start, h / 12, Typ == 4 ? right : at(2), F([&](int, int th) { return Round(double(h - th)); }));
            place(end, h / 12, Typ == 4 ? at(2) : right, at(2));
            place(caption, h / 9, Typ == 4 ? right : at(2), at(2));
            break;
        }
        case 6:
        case 7: {
            const double unitLeft = Typ == 6 ? w / 3.0 : 2.0 * w / 3;
            place(unit, h / 6, F([&](int tw, int) { return Round(unitLeft - tw / 2.0); }),
                  F([&](int, int th) { return Round(h / 3.0 - th / 2.0); }));
            const F right = [&](int tw, int) { return Round(w - tw - 3.0); };
            const F bottom = [&](int, int th) { return Round(double(h - th)); };
            place(start, h / 12, Typ == 6 ? at(2) : right, bottom);
            place(end, h / 12, Typ == 6 ? right : at(2), at(2));
            place(caption, h / 9, Typ == 6 ? right : at(2), bottom);
            break;
        }
        default: {  // 2 and 3
            // The two heights differ by their rounding: h = 200 gives 6 + 4 = 10 for small, but
            // 10.67 rounded to 11 for rounded.
            const int small = h / 30 + 4;
            const int rounded = -Round(-h / 30.0 - 4);
            place(unit, small, at(Round(16.0 * w / 20)), F([&](int, int th) { return h / 2 - th / 2; }));
            place(start, rounded, at(Round(w / 4.0)), F([&](int, int th) { return h - th; }));
            place(end, rounded, at(Round(w / 4.0)), at(0));
            place(caption, rounded, at(Round(w / 20.0)), F([&](int, int th) { return h / 2 - th / 2; }));
            break;
        }
    }
}

void tmesswerk::Paint() {
    if (image_.isNull()) return;
    busy_ = true;
    // DrawNeedle starts its lines at pivot_, so it must be fresh before the needle is drawn.
    pivot_ = ComputePivot();
    {
        // The block ends this painter before DrawNeedle opens its own; one image can't have two
        // active painters.
        QPainter p(&image_);
        if (Durchsichtig) {
            if (!Underground.isNull()) {
                p.drawImage(0, 0, Underground);
            } else {
                p.fillRect(image_.rect(), Bgr(PanelColor));
            }
        } else {
            const TRect all{0, 0, Width(), Height()};
            const uint32_t base = static_cast<uint32_t>(RgbValue(GrundFarbe));
            FillGradientRect(&p, all, base, ScaleColor(base, 1.08), true, true);
        }
        DrawScale(p);
        p.setPen(Bgr(SkaleFarbe));
        p.setBrush(Qt::NoBrush);
        auto draw = [&](const TTextHolder& t, const std::string& text) {
            p.setFont(t.Font);
            const QFontMetrics m(t.Font);
            // Pos is the text's upper left corner, whereas drawText wants the baseline; the ascent
            // bridges the two.
            p.drawText(t.Pos.x(), t.Pos.y() + m.ascent(), FromCp1252(text));
        };
        // For these types the unit follows the start and end values instead of standing at its own
        // place.
        if (Typ == 2 || Typ == 3) {
            draw(Texts[kStart], Texts[kStart].Text + " " + Texts[kUnit].Text);
            draw(Texts[kEnd], Texts[kEnd].Text + " " + Texts[kUnit].Text);
        } else {
            for (int i : {kUnit, kCaption, kStart, kEnd}) draw(Texts[i], Texts[i].Text);
        }
    }
    // The face has just been painted over the old needle. With the flags left set, DrawNeedle
    // would XOR the vanished needle once more and so make it visible.
    needleDrawn_ = false;
    needleHidden_ = false;
    DrawNeedle(NeedleTip(MTraegheit > 0 ? Zeigerwinkel : Zielwinkel));
    busy_ = false;
}

// The second line is shifted across the needle's direction to thicken it: types 4 and 7 slope up
// to the right, so it moves by (1, 1), types 5 and 6 slope the other way and take (1, -1). Types 1
// to 3 start at the image's edge and don't use pv.
void tmesswerk::DrawNeedleLines(QPainter& p, QPoint pv, QPoint t) const {
    const int w = Width();
    const int h = Height();
    switch (Typ) {
        case 1:
            p.drawLine(QPoint(t.x(), h - 1), t);
            p.drawLine(QPoint(t.x() + 1, h - 1), QPoint(t.x() + 1, t.y()));
            break;
        case 2:
            p.drawLine(QPoint(1, t.y()), t);
            p.drawLine(QPoint(1, t.y() + 1), QPoint(t.x(), t.y() + 1));
            break;
        case 3:
            p.drawLine(QPoint(w, t.y()), t);
            p.drawLine(QPoint(w, t.y() + 1), QPoint(t.x(), t.y() + 1));
            break;
        case 4:
        case 7:
            p.drawLine(pv, t);
            p.drawLine(QPoint(pv.x() + 1, pv.y() + 1), QPoint(t.x() + 1, t.y() + 1));
            break;
        case 5:
        case 6:
            p.drawLine(pv, t);
            p.drawLine(QPoint(pv.x() + 1, pv.y() - 1), QPoint(t.x() + 1, t.y() - 1));
            break;
        default:
            p.drawLine(pv, t);
            p.drawLine(QPoint(pv.x() + 1, pv.y()), QPoint(t.x() + 1, t.y()));
            break;
    }
}

// The painter must already be in XOR mode without antialiasing. Colour and end points are those of
// the last drawing, so a changed ZeigerFarbe still erases cleanly; Typ and size are read anew and
// must not have changed since.
void tmesswerk::EraseNeedle(QPainter& p) const {
    p.setPen(QPen(Bgr(lastXor_), 1));
    DrawNeedleLines(p, lastNeedle_.p1(), lastNeedle_.p2());
}

// Uses the same early exit and colours as DrawNeedle, but records nothing, so a later DrawNeedle
// still starts from the needle in the image.
void tmesswerk::DrawNeedleOver(QPainter& canvas, QPoint at, QPoint tip) const {
    if (image_.isNull() || (tip == lastTip_ && needleDrawn_ && !needleHidden_)) return;
    canvas.save();
    canvas.translate(at);
    canvas.setClipRect(image_.rect(), Qt::IntersectClip);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (needleDrawn_ && !needleHidden_) EraseNeedle(canvas);
    canvas.setPen(QPen(Bgr(XorColor(ZeigerFarbe, NeedleBackground())), 1));
    DrawNeedleLines(canvas, pivot_, tip);
    canvas.restore();
}

void tmesswerk::DrawNeedle(QPoint tip) {
    if (image_.isNull()) return;
    // With an unchanged tip a new ZeigerFarbe doesn't show; that takes a moved needle or a Paint.
    if (tip == lastTip_ && needleDrawn_ && !needleHidden_) return;
    busy_ = true;
    {
        QPainter p(&image_);
        // Antialiasing would blend edge pixels, and a second XOR would then not bring back the old
        // ones.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        if (needleDrawn_ && !needleHidden_) EraseNeedle(p);
        needleHidden_ = false;
        lastXor_ = XorColor(ZeigerFarbe, NeedleBackground());
        lastNeedle_ = QLine(pivot_, tip);
        p.setPen(QPen(Bgr(lastXor_), 1));
        DrawNeedleLines(p, pivot_, tip);
    }
    lastTip_ = tip;
    needleDrawn_ = true;
    // Clears the flag even if it was set through SetBusy.
    busy_ = false;
}

void tmesswerk::ToggleNeedle(bool hidden) {
    // Asking for the state already in force must do nothing, since one more XOR would flip it.
    if (image_.isNull() || !needleDrawn_ || needleHidden_ == hidden) return;
    // Drawn in XOR once more, the needle leaves the image; once again, it is back.
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    EraseNeedle(p);
    needleHidden_ = hidden;
}

// d is taken once for the five substeps. With k = 20 and d = 1.2 each adds 0.01 rad, 0.05 per
// call; below 0.6 the divisor is halved, so d = 0.3 adds 0.005 each instead of 0.0025. A k of 0
// returns first, because the steps divide by it. Once the tip's pixel stays the same, DrawNeedle
// draws nothing.
void tmesswerk::InertiaStep() {
    const int k = MTraegheit;
    if (busy_ || k == 0) return;
    auto clamp = [this] {
        if (Zeigerwinkel < kMeterEndAngle) Zeigerwinkel = kMeterEndAngle;
        if (!(Zeigerwinkel < kMeterStartAngle)) Zeigerwinkel = kMeterStartAngle;
    };
    const double d = Zielwinkel - Zeigerwinkel;
    for (int i = 0; i < 5; ++i) {
        if (std::fabs(d) < 0.6) {
            Zeigerwinkel += d / (k / 2.0) / 6;
            clamp();
        } else {
            clamp();
            Zeigerwinkel += d / k / 6;
        }
        DrawNeedle(NeedleTip(Zeigerwinkel));
    }
}

}  // namespace nemrix
