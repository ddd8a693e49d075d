/*
 * Draws a row of seven-segment digits in cached stages: polygons are painted into one image per
 * digit, the digit images are laid out into a picture of the whole control, and that picture has
 * its background cut out before it reaches the screen. Setters store a value and, where the look
 * of a digit depends on it, set digitsStale_; EnsureDigits does the pending build on demand. Byte
 * keys describe what an image shows, so ShownImage compares keys and skips the work when they
 * match. The caches are mutable, so const getters and painting can refill them.
 */
#include "frontpanel/ui/LcdDisplay.h"

#include <QPainter>

#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/PictureCache.h"

namespace nemrix {

namespace {

// Lit segments of the digits 0 … 9 in drawing order a, f, b, g, e, c, d.
constexpr uint8_t kDigitSegments[10][7] = {
    {1, 1, 1, 0, 1, 1, 1}, {0, 0, 1, 0, 0, 1, 0}, {1, 0, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 1},
    {0, 1, 1, 1, 0, 1, 0}, {1, 1, 0, 1, 0, 1, 1}, {1, 1, 0, 1, 1, 1, 1}, {1, 0, 1, 0, 0, 1, 0},
    {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 1, 1},
};
// Segment states Seg1 … Seg7 (index) for each drawing order position a, f, b, g, e, c, d.
constexpr int kSegOfOrder[7] = {0, 5, 1, 6, 4, 2, 3};

}  // namespace

TLcdDisplay::TLcdDisplay(QWidget* parent) : QWidget(parent) {
    resize(168, 36);
    BuildDigitBitmaps();  // in number mode, so all ten digits exist
    // Switched without marking the digits stale: image 0 keeps the number-mode zero until a
    // rebuild is requested, and digitsKey_ still describes it.
    BisteSeg7 = true;
}

void TLcdDisplay::SetNumDigits(int v) {
    numDigits_ = v;
    update();
}
// The digit images do not depend on the value, so nothing goes stale; in number mode ShownKey
// picks up the change at the next paint.
void TLcdDisplay::SetValue(int v) {
    value_ = v;
    update();
}
void TLcdDisplay::SetDigitHeight(int v) {
    digitHeight_ = v;
    digitsStale_ = true;
    update();
}
void TLcdDisplay::SetDigitWidth(int v) {
    digitWidth_ = v;
    digitsStale_ = true;
    update();
}
void TLcdDisplay::SetDigitLineWidth(int v) {
    digitLineWidth_ = v;
    digitsStale_ = true;
    update();
}
void TLcdDisplay::SetBackgroundColor(TColor v) {
    backgroundColor_ = v;
    digitsStale_ = true;
}
void TLcdDisplay::SetLightOnColor(TColor v) {
    lightOnColor_ = v;
    digitsStale_ = true;
    update();
}
void TLcdDisplay::SetLightOffColor(TColor v) {
    lightOffColor_ = v;
    digitsStale_ = true;
    update();
}

void TLcdDisplay::SetSeg(int n, bool v) {
    if (n < 1 || n > 7) return;
    const uint8_t byte = v ? 1 : 0;
    // An equal state leaves the digit images valid, so writing the same pattern again costs no
    // rebuild.
    if (seg_[size_t(n - 1)] == byte) return;
    seg_[size_t(n - 1)] = byte;
    digitsStale_ = true;
}

std::string TLcdDisplay::DigitsKey() const {
    TPictureKey key{BisteSeg7 ? 1 : 0, digitWidth_, digitHeight_, digitLineWidth_, backgroundColor_, lightOnColor_,
                    lightOffColor_};
    if (BisteSeg7) {
        // Bytes other than 1 count as unlit, as in BuildDigitBitmaps, so stored states 0 and 2
        // give the same key for the same image.
        for (const uint8_t byte : seg_) key.Add(byte == 1 ? 1 : 0);
    }
    return key.Bytes();
}

std::string TLcdDisplay::ShownKey() const {
    TPictureKey key{0x4C4344, width(), height(), numDigits_};
    // While a build is pending, the key of the coming images is used, so a segment switched on and
    // off again between two paints leads back to the old key. Otherwise digitsKey_ counts, because
    // a colour written by StoreLightOnColor is not in the images yet.
    key.Add(digitsStale_ ? DigitsKey() : digitsKey_);
    if (!BisteSeg7) key.Add(value_);
    return key.Bytes();
}

void TLcdDisplay::EnsureDigits() const {
    if (digitsStale_) BuildDigitBitmaps();
}

// The index must be 0 to 9, as the array access is unchecked. The reference points into the cache,
// so a later rebuild changes what it shows.
const QImage& TLcdDisplay::DigitImage(int index) const {
    EnsureDigits();
    return digits_[size_t(index)];
}

int TLcdDisplay::BuildCount(int index) const {
    EnsureDigits();
    return buildCount_[size_t(index)];
}

QPolygon TLcdDisplay::SegmentPolygon(int order, int w, int h, int t) {
    // The middle bar lies around m, with its edges at u and v. For w = 20, h = 30, t = 5 this
    // gives m = 15, u = 13, v = 17, so the middle segment runs from (0, 15) over (4, 13) and (15,
    // 13) to (19, 15) and back along y = 17.
    const int m = h / 2, u = m - t / 2, v = m + t / 2;
    switch (order) {
        case 1: return QPolygon({QPoint(0, 0), QPoint(w - 1, 0), QPoint(w - t, t - 1), QPoint(t - 1, t - 1)});
        case 2: return QPolygon({QPoint(0, 0), QPoint(t - 1, t - 1), QPoint(t - 1, u), QPoint(0, m)});
        case 3: return QPolygon({QPoint(w - 1, 0), QPoint(w - 1, m), QPoint(w - t, u), QPoint(w - t, t - 1)});
        case 4:
            return QPolygon({QPoint(0, m), QPoint(t - 1, u), QPoint(w - t, u), QPoint(w - 1, m), QPoint(w - t, v),
                             QPoint(t - 1, v)});
        case 5: return QPolygon({QPoint(0, m), QPoint(t - 1, v), QPoint(t - 1, h - t), QPoint(0, h - 1)});
        case 6: return QPolygon({QPoint(w - 1, m), QPoint(w - 1, h - 1), QPoint(w - t, h - t), QPoint(w - t, v)});
        case 7: return QPolygon({QPoint(0, h - 1), QPoint(t - 1, h - t), QPoint(w - t, h - t), QPoint(w - 1, h - 1)});
        default: return {};
    }
}

void TLcdDisplay::BuildDigitBitmaps() const {
    // Key and flag are set from the same fields the images are drawn from below; ShownKey relies
    // on digitsKey_ matching the images.
    digitsKey_ = DigitsKey();
    digitsStale_ = false;
    // Segment mode has a single pattern and redraws image 0; images 1 to 9 keep their last
    // number-mode look.
    const int count = BisteSeg7 ? 1 : 10;
    for (int d = 0; d < count; ++d)
        for (int k = 0; k < 7; ++k) {
            // For k = 1 (segment f) segment mode reads seg_[5], which is Seg6, while number mode
            // reads column 1 of the digit's row.
            const uint8_t state = BisteSeg7 ? seg_[size_t(kSegOfOrder[k])] : kDigitSegments[d][k];
            colours_[size_t(d)][size_t(k)] = state == 1 ? lightOnColor_ : lightOffColor_;
        }
    const int w = digitWidth_, h = digitHeight_, t = digitLineWidth_;
    const QColor bg = KitColor(backgroundColor_);
    for (int d = 0; d < count; ++d) {
        ++buildCount_[size_t(d)];
        TFP_Element::CountPictureBuild();
        // A size without area gives a null image, which RenderImage skips; the build is counted
        // all the same.
        if (w <= 0 || h <= 0) {
            digits_[size_t(d)] = QImage();
            continue;
        }
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(bg);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(bg, 0));  // a background line separates neighbouring segments
        for (int k = 0; k < 7; ++k) {
            p.setBrush(KitColor(colours_[size_t(d)][size_t(k)]));
            p.drawPolygon(SegmentPolygon(k + 1, w, h, t));
        }
        p.end();
        digits_[size_t(d)] = img;
    }
}

QString TLcdDisplay::ValueText() const {
    if (numDigits_ <= 0) return {};
    // Width and precision are both the digit count, so 42 with six digits becomes "000042". Both
    // are minimums: a longer number is not cut here.
    return QString::asprintf("%*.*d", numDigits_, numDigits_, value_);
}

QImage TLcdDisplay::RenderImage() const {
    EnsureDigits();
    const int W = std::max(width(), 1), H = std::max(height(), 1);
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(KitColor(backgroundColor_));
    if (numDigits_ <= 0) return img;  // nothing to divide the width by
    QPainter p(&img);
    const QString text = ValueText();
    // With the initial 168 x 36 control, six digits of 20 x 30 get cells of 28 pixels; the first
    // digit lands at x = 4, y = 3, the next at x = 32.
    const int cell = width() / numDigits_;
    const int y = (height() - digitHeight_) / 2;
    int x = (cell - digitWidth_) / 2;
    // The text can have more characters than there are cells, so both limits are needed.
    for (int i = 0; i < numDigits_ && i < text.size(); ++i) {
        const QChar ch = text[i];
        // A character without a digit image (the sign) leaves its cell empty.
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            const QImage& digit = digits_[size_t(ch.unicode() - '0')];
            if (!digit.isNull()) p.drawImage(x, y, digit);
        }
        x += cell;
    }
    return img;
}

QImage TLcdDisplay::MakeShownImage() const {
    // The colour of the bottom-left pixel (normally the background) lets the parent show through.
    QImage img = RenderImage().convertToFormat(QImage::Format_ARGB32);
    // The conversion gives each pixel full alpha, so whole values can be compared; 0 is fully
    // transparent. Segments in exactly this colour vanish as well.
    const QRgb key = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (row[x] == key) row[x] = 0;
    }
    return img;
}

QImage TLcdDisplay::ShownImage() const {
    const std::string key = ShownKey();
    if (BisteSeg7 && numDigits_ == 1) {
        TPictureKey shared;
        shared.Add(key);
        return SharedPicture(shared, [this] { return MakeShownImage(); });
    }
    if (key != shownKey_) {
        shown_ = MakeShownImage();
        shownKey_ = key;
        TFP_Element::CountPictureBuild();
    }
    return shown_;
}

void TLcdDisplay::paintEvent(QPaintEvent*) {
    TFP_Element::CountPaint();
    QPainter p(this);
    p.drawImage(0, 0, ShownImage());
}

}  // namespace nemrix
