/*
 * Draws a lamp widget from two cached images, one lit and one unlit, and lets its parent add a
 * glow around it. A property change passes through Changed, which refits the window and its
 * outlines if the size is affected, marks the images out of date and asks for a repaint; the
 * rendering itself waits until Image is next called. Rendering reads the window size and the
 * rounded outlines, so UpdateSize and BuildGeometry must have run first. While sizing_ is set,
 * resizeEvent ignores the size changes the lamp makes itself. The glow lies outside the lamp's
 * window, so an event filter on the parent paints it.
 */
#include "frontpanel/ui/IAgaloLED.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>

#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/PictureCache.h"

namespace nemrix {

namespace {

constexpr double kPi = 3.14159265358979323846;
// InstallHaloHook looks for this object name among the parent's direct children, so one hook
// serves several lamps.
constexpr const char* kHaloHookName = "nemrixHaloHook";

// Paints the glow of the parent's lit lamps after the parent painted itself, inside the same
// paint event, so the glow lies over the parent's own drawing and under its child windows.
class THaloHook : public QObject {
public:
    explicit THaloHook(QWidget* parent) : QObject(parent) { setObjectName(QLatin1String(kHaloHookName)); }

    // Returning true keeps Qt from delivering the paint event a second time, which would draw the
    // parent over the glow. Other events, and paints that arrive while the parent is already
    // painting, pass through untouched.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || watched != parent() || busy_) return false;
        auto* w = static_cast<QWidget*>(watched);
        busy_ = true;
        // QWidget::event is protected, so the call goes through QObject, where it is public.
        // Calling it directly also bypasses the event filters, this one included.
        static_cast<QObject*>(w)->event(e);  // the parent's own painting
        busy_ = false;
        QPainter p(w);
        // The glow is added to what is there, so it must stay within the region the parent has
        // just redrawn; pixels kept from an earlier paint would grow brighter each time.
        p.setClipRegion(static_cast<QPaintEvent*>(e)->region());
        for (QObject* child : w->children())
            if (auto* led = dynamic_cast<TIAgaloLED*>(child); led && !led->isHidden()) led->PaintHalo(p);
        return true;
    }

private:
    bool busy_ = false;
};

int ClampByte(int v) { return std::clamp(v, 0, 255); }

// Works on raw bytes, three to a pixel, so the source must be in a 24-bit format such as RGB888.
// Each byte is clamped: 230 + 64 gives 255, not a wrapped 38.
QImage ShiftBytes(const QImage& src, int delta) {
    QImage out = src.copy();
    for (int y = 0; y < out.height(); ++y) {
        uchar* row = out.scanLine(y);
        for (int i = 0; i < out.width() * 3; ++i) row[i] = uchar(ClampByte(row[i] + delta));
    }
    return out;
}

QColor Shifted(QRgb rgb, int delta) {
    return QColor(ClampByte(qRed(rgb) + delta), ClampByte(qGreen(rgb) + delta), ClampByte(qBlue(rgb) + delta));
}

}  // namespace

TIAgaloLED::TIAgaloLED(QWidget* parent) : QWidget(parent) {
    // Qt need not erase the background first, because paintEvent covers the window with the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    sizing_ = true;
    resize(24, 14);
    sizing_ = false;
    onImage_ = QImage(24, 14, QImage::Format_RGB32);
    offImage_ = QImage(24, 14, QImage::Format_RGB32);
    onImage_.fill(Qt::black);
    offImage_.fill(Qt::black);
    BuildGeometry();
    RenderImages();
    // A parent passed to the constructor is set while the QWidget base is being built, before this
    // class's changeEvent can be reached, so the hook is installed here as well.
    InstallHaloHook();
}

// ================================================================================ properties

int TIAgaloLED::TotalInset() const {
    // The inset of one side. A border without a style takes no room even when its depth is set,
    // which matches BuildGeometry, where such a border repeats the outline inside it.
    return gap_ + (innerStyle_ != TIABorderLedStyle::iablsNone ? innerDepth_ : 0) +
           (outerStyle_ != TIABorderLedStyle::iablsNone ? outerDepth_ : 0);
}

bool TIAgaloLED::MultipleOf90() const {
    // The angle is in tenths of a degree. One tenth already gives a sine of about 0.0017, so the
    // tolerance absorbs rounding errors but accepts no neighbouring angle.
    const double a = angle_ * kPi / 1800.0;
    return std::fabs(std::cos(a)) < 0.0001 || std::fabs(std::sin(a)) < 0.0001;
}

void TIAgaloLED::Changed(bool size, bool images) {
    // The size comes first because it rebuilds the outlines that the next rendering reads.
    if (size) UpdateSize();
    if (images) stale_[0] = stale_[1] = true;
    Repaint();
}

void TIAgaloLED::StoreLedPlasticColor(TColor v) {
    if (v == plasticColor_) return;
    plasticColor_ = v;
    stale_[0] = stale_[1] = true;
}

void TIAgaloLED::SetSharedPictures(bool on) {
    shared_ = on;
    // Both images are marked so that the next use of each takes the newly chosen route in Image.
    stale_[0] = stale_[1] = true;
}

// Each generated setter ignores an unchanged value and one that fails its accept condition: a
// plastic depth of 11 leaves the old depth in place. The last two arguments tell Changed whether
// to refit the window and whether to mark the images out of date.
#define NEMRIX_LED_SETTER(Name, field, accept, size, images) \
    void TIAgaloLED::Name(decltype(field) v) {                \
        if (v == field || !(accept)) return;                  \
        field = v;                                            \
        Changed(size, images);                                \
    }

// The two glow setters at the end of the table touch neither size nor images, since the parent
// paints the glow; they only cause a repaint.
NEMRIX_LED_SETTER(SetLedClass, ledClass_, true, true, true)
NEMRIX_LED_SETTER(SetLedWidth, ledWidth_, v >= 0, true, true)
NEMRIX_LED_SETTER(SetLedHeight, ledHeight_, v >= 0, true, true)
NEMRIX_LED_SETTER(SetGap, gap_, v >= 0, true, true)
NEMRIX_LED_SETTER(SetGapColor, gapColor_, true, false, true)
NEMRIX_LED_SETTER(SetInnerBorderStyle, innerStyle_, true, true, true)
NEMRIX_LED_SETTER(SetInnerBorderDepth, innerDepth_, v >= 0, true, true)
NEMRIX_LED_SETTER(SetOuterBorderStyle, outerStyle_, true, true, true)
NEMRIX_LED_SETTER(SetOuterBorderDepth, outerDepth_, v >= 0, true, true)
NEMRIX_LED_SETTER(SetBorderColor, borderColor_, true, false, true)
NEMRIX_LED_SETTER(SetBorderSubsMode, borderSubsMode_, true, false, true)
NEMRIX_LED_SETTER(SetLedPlasticColor, plasticColor_, true, false, true)
NEMRIX_LED_SETTER(SetLedPlasticDepth, plasticDepth_, v >= 1 && v <= 10, false, true)
NEMRIX_LED_SETTER(SetLedPlasticSubsMode, plasticSubsMode_, true, false, true)
NEMRIX_LED_SETTER(SetLedOn, ledOn_, true, false, true)
NEMRIX_LED_SETTER(SetGaloSize, galoSize_, v >= 0 && v <= 49, false, false)
NEMRIX_LED_SETTER(SetGaloIntensity, galoIntensity_, v >= 1 && v <= 10, false, false)
#undef NEMRIX_LED_SETTER

void TIAgaloLED::SetAngle(int v) {
    // The comparison comes before the wrap, so 3600 given to a lamp at 0 still refits and repaints
    // it.
    if (v == angle_) return;
    while (v > 1800) v -= 3600;
    while (v < -1799) v += 3600;
    // By now the value lies in −1799 … 1800: 2700 is stored as −900, and −1800 as 1800.
    angle_ = v;
    Changed(true, true);
}

void TIAgaloLED::SetGaloON(bool v) {
    if (v == galoOn_) return;
    // Once galoOn_ is false, RepaintParentHalo would leave the parent alone; this flag makes it
    // update once more, so the old glow disappears.
    if (galoOn_ && !v) haloEraseNeeded_ = true;
    galoOn_ = v;
    Repaint();
}

void TIAgaloLED::SetBorderSubstance(const QImage& bitmap) {
    if (bitmap.width() > 0 && bitmap.height() > 0) {
        // ShiftBytes needs three bytes per pixel, hence the conversion. The two shifted copies
        // texture the light and dark bevel edges, while the unshifted picture fills the gap.
        borderSubstance_ = bitmap.convertToFormat(QImage::Format_RGB888);
        borderLight_ = ShiftBytes(borderSubstance_, 64);
        borderDark_ = ShiftBytes(borderSubstance_, -64);
    } else {
        // Null images make FillRegion fall back to the plain colour.
        borderSubstance_ = borderLight_ = borderDark_ = QImage();
    }
    Changed(false, true);
}

void TIAgaloLED::SetLedPlasticSubstance(const QImage& bitmap) {
    plasticSubstance_ = bitmap.width() > 0 && bitmap.height() > 0 ? bitmap.convertToFormat(QImage::Format_RGB888) : QImage();
    Changed(false, true);
}

// Derives the light and dark copies again from the border picture; Render also calls it when one
// of them is missing.
void TIAgaloLED::Loaded() {
    if (!borderSubstance_.isNull()) {
        borderLight_ = ShiftBytes(borderSubstance_, 64);
        borderDark_ = ShiftBytes(borderSubstance_, -64);
    }
}

// ==================================================================================== size

void TIAgaloLED::SetWidth(int v) {
    if (!MultipleOf90()) return;
    computedWidth_ = v;
    sizing_ = true;
    resize(v, height());
    sizing_ = false;
    // The resize event was muted by sizing_, so the lamp's own size is derived here by a direct
    // call, which also recomputes the window size.
    Resized(v, height());
}

void TIAgaloLED::SetHeight(int v) {
    if (!MultipleOf90()) return;
    computedHeight_ = v;
    sizing_ = true;
    resize(width(), v);
    sizing_ = false;
    Resized(width(), v);
}

void TIAgaloLED::SetBounds(int left, int top, int w, int h) {
    sizing_ = true;
    setGeometry(left, top, w, h);
    sizing_ = false;
    // At an angle that is not a multiple of 90°, Resized puts the computed size back, so only the
    // new position takes effect.
    Resized(w, h);
    RepaintParentHalo();
}

// Sizes the window to the box around the turned lamp and its insets, keeping the top left corner.
// A 22 × 12 lamp with an inset of 2 needs 26 × 16 at 0° and 16 × 26 at 90°.
void TIAgaloLED::UpdateSize() {
    const int t = TotalInset();
    const double a = ledWidth_ + 2 * t, b = ledHeight_ + 2 * t;
    const double al = angle_ * kPi / 1800.0;
    const double c = std::fabs(std::cos(al)), s = std::fabs(std::sin(al));
    computedWidth_ = int(std::nearbyint(c * a + s * b));
    computedHeight_ = int(std::nearbyint(s * a + c * b));
    sizing_ = true;
    setGeometry(x(), y(), computedWidth_, computedHeight_);
    sizing_ = false;
    // Must follow setGeometry, because the outlines are centred on the new width and height.
    BuildGeometry();
}

// Works back from a window size to a lamp size. This has a direct answer only at multiples of 90°;
// at other angles a size that differs from the computed one is undone.
void TIAgaloLED::Resized(int w, int h) {
    if (MultipleOf90()) {
        const int t = TotalInset();
        const double c = std::fabs(std::cos(angle_ * kPi / 1800.0));
        int lw, lh;
        // A cosine of ±1 means 0° or 180°. At 90° and −90° the window's width holds the lamp's
        // height, so the two are exchanged.
        if (std::fabs(c - 1.0) < 0.0001) {
            lw = w - 2 * t;
            lh = h - 2 * t;
        } else {
            lh = w - 2 * t;
            lw = h - 2 * t;
        }
        // A window smaller than its insets gives a lamp of 0, and UpdateSize then enlarges the
        // window again: a width of 2 with an inset of 2 becomes 4.
        ledWidth_ = std::max(lw, 0);
        ledHeight_ = std::max(lh, 0);
        UpdateSize();
        stale_[0] = stale_[1] = true;
        update();
    } else if (w == computedWidth_ && h == computedHeight_) {
        UpdateSize();
        stale_[0] = stale_[1] = true;
        update();
    } else {
        sizing_ = true;
        resize(computedWidth_, computedHeight_);
        sizing_ = false;
    }
}

void TIAgaloLED::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Qt holds back the resize event of a hidden widget until it is shown, when sizing_ is no
    // longer set; the size comparison catches that late event.
    if (sizing_ || size() == QSize(computedWidth_, computedHeight_)) return;
    Resized(width(), height());
    RepaintParentHalo();
}

void TIAgaloLED::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // The parent must clear the glow at the old place and paint it at the new one.
    RepaintParentHalo();
}

// ================================================================================ geometry

void TIAgaloLED::BuildGeometry() {
    // The direction in which a point moves when its outline grows by d pixels.
    struct Offset {
        double x, y;
        bool halfX;  // the x offset is d div 2
    };
    const int T = TotalInset();
    const int LW = ledWidth_, LH = ledHeight_;
    std::vector<QPointF> lamp;
    std::vector<Offset> off;
    auto add = [&](double x, double y, double ox, double oy, bool half = false) {
        lamp.emplace_back(x, y);
        off.push_back({ox, oy, half});
    };
    switch (ledClass_) {
        case TIALedClass::ialcRect:
            add(T, T, -1, -1);
            add(T + LW, T, 1, -1);
            add(T + LW, T + LH, 1, 1);
            add(T, T + LH, -1, 1);
            break;
        case TIALedClass::ialcRound: {
            // The 1 keeps the divisor above zero for an empty lamp. A 22 × 12 lamp gets 44 points,
            // clockwise from the top.
            const int k = std::max({LW, LH, 1});
            for (int i = 0; i < 2 * k; ++i) {
                const double th = i * kPi / k;
                add(T + LW / 2.0 + (LW / 2.0) * std::sin(th), T + LH / 2.0 - (LH / 2.0) * std::cos(th), std::sin(th),
                    -std::cos(th));
            }
            break;
        }
        case TIALedClass::ialcRomb:
            add(T + LW / 2, T, 0, -1);
            add(T + LW, T + LH / 2, 1, 0);
            add(T + LW / 2, T + LH, 0, 1);
            add(T, T + LH / 2, -1, 0);
            break;
        case TIALedClass::ialcHalfCircle: {
            // At least 2 points, so n − 1 below cannot be zero.
            const int n = 2 * std::max({LW, LH, 1});
            for (int i = 0; i < n; ++i) {
                const double th = i * kPi / (n - 1);
                add(T + LW * std::sin(th), T + LH / 2.0 - (LH / 2.0) * std::cos(th), std::sin(th), -std::cos(th));
            }
            // These corners coincide with the ends of the arc on the lamp itself, but their
            // diagonal offsets let the outer outlines grow past the flat left side too.
            add(T, T + LH, -1, 1);
            add(T, T, -1, -1);
            break;
        }
        case TIALedClass::ialcTriangle:
            add(T + LW / 2, T, 0, -1);
            add(T + LW, T + LH, 1, 1);
            add(T, T + LH, -1, 1);
            break;
        case TIALedClass::ialcTrapezium:
            // The slanted sides need less sideways growth at the top, so these two points move by
            // half the depth, rounded down: 1 across and 3 up for a depth of 3.
            add(T + LW / 4, T, -1, -1, true);
            add(T + (3 * LW) / 4, T, 1, -1, true);
            add(T + LW, T + LH, 1, 1);
            add(T, T + LH, -1, 1);
            break;
    }
    auto moved = [&](const std::vector<QPointF>& from, int d) {
        std::vector<QPointF> to(from.size());
        for (size_t i = 0; i < from.size(); ++i) {
            const double dx = off[i].halfX ? off[i].x * (d / 2) : off[i].x * d;
            to[i] = from[i] + QPointF(dx, off[i].y * d);
        }
        return to;
    };
    outlines_[kLamp] = lamp;
    outlines_[kGap] = moved(lamp, gap_);
    // Each outline starts from the one before it, so the depths add up in the order gap, inner
    // border, outer border.
    outlines_[kInner] = innerStyle_ == TIABorderLedStyle::iablsNone ? outlines_[kGap] : moved(outlines_[kGap], innerDepth_);
    outlines_[kOuter] =
        outerStyle_ == TIABorderLedStyle::iablsNone ? outlines_[kInner] : moved(outlines_[kInner], outerDepth_);

    const double al = angle_ * kPi / 1800.0;
    const double c = std::cos(al), s = std::sin(al);
    const double bx = (LW + 2 * T) / 2.0, by = (LH + 2 * T) / 2.0;
    const double cx = width() / 2.0, cy = height() / 2.0;
    for (int k = 0; k < 4; ++k) {
        QPolygon ints;
        ints.reserve(int(outlines_[k].size()));
        for (QPointF& p : outlines_[k]) {
            const double x = p.x() - bx, y = p.y() - by;
            // With y pointing down, these signs turn the lamp anticlockwise for a positive angle:
            // at 90° the point to the right of the centre moves above it.
            p = QPointF(cx + c * x + s * y, cy - s * x + c * y);
            ints << QPoint(int(std::nearbyint(p.x())), int(std::nearbyint(p.y())));
        }
        intOutlines_[k] = ints;
    }
    // The mask gives the window the shape of the outermost outline, for drawing as well as for
    // mouse events.
    setMask(QRegion(intOutlines_[kOuter], Qt::OddEvenFill));
}

// =============================================================================== rendering

void TIAgaloLED::RenderImages() {
    ++renderCount_;
    // Both renderings draw from the same noise generator, so their order must stay fixed for a
    // given seed to repeat the same pictures.
    offImage_ = Render(false);
    onImage_ = Render(true);
    stale_[0] = stale_[1] = false;
    // Counted twice because two pictures were made, while renderCount_ counts the pair as one.
    TFP_Element::CountPictureBuild();
    TFP_Element::CountPictureBuild();
}

// Holds the properties Render depends on, apart from the state of the noise generator. A new
// property that affects the picture must be added here, or lamps of different looks would share
// one image. The textures enter through cacheKey, with 0 for none.
std::string TIAgaloLED::PictureKey(bool lit) const {
    TPictureKey key{0x4C414D50,
                    width(),
                    height(),
                    static_cast<int>(ledClass_),
                    ledWidth_,
                    ledHeight_,
                    angle_,
                    gap_,
                    gapColor_,
                    static_cast<int>(innerStyle_),
                    innerDepth_,
                    static_cast<int>(outerStyle_),
                    outerDepth_,
                    borderColor_,
                    borderSubstance_.isNull() ? 0 : borderSubstance_.cacheKey(),
                    static_cast<int>(borderSubsMode_),
                    plasticColor_,
                    plasticDepth_,
                    plasticSubstance_.isNull() ? 0 : plasticSubstance_.cacheKey(),
                    static_cast<int>(plasticSubsMode_),
                    lit ? 1 : 0};
    return key.Bytes();
}

const QImage& TIAgaloLED::Image(bool lit) const {
    QImage& image = lit ? onImage_ : offImage_;
    if (!stale_[lit ? 1 : 0]) return image;
    auto* self = const_cast<TIAgaloLED*>(this);
    if (!shared_) {
        // Without sharing, both images are rendered together and both flags cleared; the shared
        // route below makes only the state asked for.
        self->RenderImages();
        return image;
    }
    TPictureKey key;
    key.Add(PictureKey(lit));
    image = SharedPicture(key, [self, lit] { return self->Render(lit); });
    stale_[lit ? 1 : 0] = false;
    ++renderCount_;
    return image;
}

const QImage& TIAgaloLED::OnImage() const { return Image(true); }
const QImage& TIAgaloLED::OffImage() const { return Image(false); }

int TIAgaloLED::RenderCount() const {
    Image(ledOn_);
    return renderCount_;
}

// The texture starts at the window's origin, not at the region, so neighbouring regions show one
// continuous pattern.
void TIAgaloLED::FillRegion(QPainter& p, const QPainterPath& region, const QColor& colour, const QImage& substance,
                            TIAglSubstanceMode mode) const {
    p.save();
    p.setClipPath(region);
    if (substance.isNull()) {
        p.fillRect(rect(), colour);
    } else if (mode == TIAglSubstanceMode::iasmStretch) {
        p.drawImage(rect(), substance);
    } else {
        // The steps cannot be zero, because the setters replace an empty picture with a null one,
        // which was handled above.
        for (int y = 0; y < height(); y += substance.height())
            for (int x = 0; x < width(); x += substance.width()) p.drawImage(x, y, substance);
    }
    p.restore();
}


void TIAgaloLED::DrawBorder(QPainter& p, int from, int to, TIABorderLedStyle style, const QColor& light,
                            const QColor& dark) {
    const QPolygon& a = intOutlines_[from];
    const QPolygon& b = intOutlines_[to];
    const int n = int(b.size());
    QRegion lightRegion, darkRegion;
    for (int i = 0; i < n; ++i) {
        const QPoint p0 = b[i], p1 = b[(i + 1) % n];
        int phi = 0;
        // The direction of the edge in tenths of a degree, with y negated because it grows
        // downwards on screen. Rounding can make neighbouring points equal; such an edge keeps 0.
        if (p0 != p1) phi = int(std::nearbyint(std::atan2(double(p0.y() - p1.y()), double(p1.x() - p0.x())) * 1800.0 / kPi));
        // The light falls on the lamp as drawn before turning it: a lamp turned by 180° shows its
        // light edges at the bottom and right.
        phi -= angle_;
        if (style == TIABorderLedStyle::iablsDown) phi += 1800;
        const double beta = phi * kPi / 1800.0;
        const double sb = std::sin(beta), cb = std::cos(beta);
        const double r = 1.0 / std::sqrt(2.0);
        // Dark edges are those pointing outside roughly −45° … 135°. The outline of an unturned
        // raised rectangle runs clockwise: its top (0°) and left (90°) edges are light, its right
        // (−90°) and bottom (180°) edges dark. The 1800 added for iablsDown swaps the two groups.
        const bool isDark = (sb > 0 && cb <= -r) || (sb <= 0 && cb <= r);
        QPolygon quad;
        quad << a[i] << b[i] << b[(i + 1) % n] << a[(i + 1) % n];
        (isDark ? darkRegion : lightRegion) += QRegion(quad, Qt::OddEvenFill);
    }
    QPainterPath lp, dp;
    lp.addRegion(lightRegion);
    dp.addRegion(darkRegion);
    // Edges are collected per shade and filled in one go; dark comes second and wins where the
    // quads overlap.
    FillRegion(p, lp, light, borderLight_, borderSubsMode_);
    FillRegion(p, dp, dark, borderDark_, borderSubsMode_);
}

QImage TIAgaloLED::Render(bool lit) {
    if (!borderSubstance_.isNull() && (borderLight_.isNull() || borderDark_.isNull())) Loaded();
    // A QImage without width or height is null and has no scan lines to write to.
    const int W = std::max(width(), 1), H = std::max(height(), 1);
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::black);
    const int T = TotalInset();
    // The plastic is scaled by f / 2, so a lit lamp keeps its full colour and an unlit one gets
    // half.
    const int f = lit ? 2 : 1;

    // Plastic: brightest in the middle, falling off towards the edges, with a little noise.
    if (!plasticSubstance_.isNull()) {
        // This painter ends with the block, before the loop below writes to the pixels directly.
        QPainter p(&img);
        if (plasticSubsMode_ == TIAglSubstanceMode::iasmStretch) {
            p.drawImage(QRect(0, 0, W, H), plasticSubstance_);
        } else {
            for (int y = 0; y < H; y += plasticSubstance_.height())
                for (int x = 0; x < W; x += plasticSubstance_.width()) p.drawImage(x, y, plasticSubstance_);
        }
    }
    // Sets how fast the brightness falls off. For a 26 × 16 window with inset 2 and depth 5: m =
    // 6, v = 1.5, qx + qy = 9.5 + 4.5 = 14. The lamp's corner, 11 + 6 = 17 away, gets 255 − 90 ·
    // 17 / 14 ≈ 146 before noise. A greater depth shrinks the divisor and so steepens the fall.
    const double m = std::min(W / 2.0 - T, H / 2.0 - T);
    const double v = plasticDepth_ / 20.0 * m;
    const double qx = W / 2.0 - T - v, qy = H / 2.0 - T - v;
    const double K = plasticSubstance_.isNull() ? 90.0 : 127.0;
    const QRgb plastic = KitColorToRgb(plasticColor_);
    const int span = 3 * plasticDepth_;
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < W; ++x) {
            // The distance is the sum of the horizontal and vertical parts; the test avoids
            // dividing by zero for a lamp of no size.
            const double q = qx + qy == 0 ? 0.0 : (std::fabs(x - W / 2.0) + std::fabs(y - H / 2.0)) / (qx + qy);
            int b = int(std::nearbyint(255.0 - K * q));
            // Depth 5 adds 1 to 15, depth 10 adds −14 to 15. The setter keeps the depth at 1 or
            // more, so span is at least 3 and the modulo is defined.
            b += 15 - int(noise_() % uint32_t(span));
            b = ClampByte(b);
            // With a texture, the row already holds its pixels from the step above, and these are
            // shaded in place of the plastic colour.
            const QRgb src = plasticSubstance_.isNull() ? plastic : row[x];
            row[x] = qRgb(b * ((qRed(src) * f) / 2) / 255, b * ((qGreen(src) * f) / 2) / 255,
                          b * ((qBlue(src) * f) / 2) / 255);
        }
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (gap_ != 0) {
        QRegion gapRegion;
        const QPolygon& l = intOutlines_[kLamp];
        const QPolygon& g = intOutlines_[kGap];
        // The gap is the ring between two outlines, put together from one quad per edge; the
        // modulo closes it at the last point.
        for (int i = 0; i < l.size(); ++i) {
            QPolygon quad;
            quad << l[i] << g[i] << g[(i + 1) % l.size()] << l[(i + 1) % l.size()];
            gapRegion += QRegion(quad, Qt::OddEvenFill);
        }
        QPainterPath path;
        path.addRegion(gapRegion);
        FillRegion(p, path, KitColor(gapColor_), borderSubstance_, borderSubsMode_);
    }
    // The bevels use this colour 32 steps lighter and darker: a channel of 128 gives 160 and 96.
    const QRgb border = KitColorToRgb(borderColor_);
    if (outerStyle_ != TIABorderLedStyle::iablsNone)
        DrawBorder(p, kInner, kOuter, outerStyle_, Shifted(border, 32), Shifted(border, -32));
    if (innerStyle_ != TIABorderLedStyle::iablsNone)
        DrawBorder(p, kGap, kInner, innerStyle_, Shifted(border, 32), Shifted(border, -32));
    return img;
}

// =============================================================================== painting

void TIAgaloLED::paintEvent(QPaintEvent*) {
    TFP_Element::CountPaint();
    QPainter p(this);
    p.drawImage(0, 0, Image(ledOn_));
    // The marker is drawn over the image, not into it, so the cached pictures do not depend on the
    // focus.
    if (parentWidget() && parentWidget()->hasFocus()) TFP_Element::DrawFocusMarker(p);
}

QRect TIAgaloLED::HaloRect() const { return geometry().adjusted(-galoSize_, -galoSize_, galoSize_, galoSize_); }

void TIAgaloLED::PaintHalo(QPainter& canvas) const {
    if (!ledOn_ || !galoOn_ || galoSize_ <= 0) return;
    const int s = galoSize_;
    const int W = width(), H = height();
    const int bw = W + 2 * s, bh = H + 2 * s;
    const QRgb c = KitColorToRgb(plasticColor_);
    QImage glow(bw, bh, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bh; ++y) {
        auto* row = reinterpret_cast<QRgb*>(glow.scanLine(y));
        for (int x = 0; x < bw; ++x) {
            const double u = 2.0 * y / bh - 1.0, w = 2.0 * x / bw - 1.0;
            // The glow fades from the centre to zero on the ellipse that touches the rectangle's
            // sides; the corners beyond come out negative and are clamped to 0. At intensity 5 the
            // centre gets 128, and a point halfway out 64.
            const int o = ClampByte(int(std::nearbyint((255.0 - 255.0 * std::sqrt(u * u + w * w)) * galoIntensity_ / 10.0)));
            row[x] = qRgba(o * qRed(c) / 255, o * qGreen(c) / 255, o * qBlue(c) / 255, 255);
        }
    }
    // The hook paints several lamps with one painter, so the composition mode has to be put back.
    canvas.save();
    // Adding per channel, clamped at 255: the glow brightens what lies below and never darkens.
    canvas.setCompositionMode(QPainter::CompositionMode_Plus);
    canvas.drawImage(x() - s, y() - s, glow);
    canvas.restore();
}

void TIAgaloLED::RepaintParentHalo() {
    QWidget* parent = parentWidget();
    const QRect now = HaloRect();
    // Covers the old and new rectangles together, so a glow that has moved or shrunk leaves
    // nothing behind. Before the first call there is no old rectangle, and the new one stands in.
    if (parent && (galoOn_ || haloEraseNeeded_)) parent->update(now.united(lastHaloRect_.isNull() ? now : lastHaloRect_));
    haloEraseNeeded_ = false;
    // Recorded even while the glow is off, so that a later update starts from the current place.
    lastHaloRect_ = now;
}

void TIAgaloLED::Repaint() {
    update();
    RepaintParentHalo();
}

void TIAgaloLED::InstallHaloHook() {
    QWidget* parent = parentWidget();
    if (!parent || parent->findChild<QObject*>(QLatin1String(kHaloHookName), Qt::FindDirectChildrenOnly)) return;
    // The parent owns the hook, which therefore outlives the lamp that installed it and goes on
    // serving the others.
    parent->installEventFilter(new THaloHook(parent));
}

void TIAgaloLED::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // A new parent may not have a hook yet, and without one the glow would not be painted there.
    if (e->type() == QEvent::ParentChange) InstallHaloHook();
}

}  // namespace nemrix
