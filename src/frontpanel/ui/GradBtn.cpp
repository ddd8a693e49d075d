/*
 * Paints a push button with a gradient face, a bevelled frame and shaded text, and rotates
 * pictures in quarter turns by rearranging the pixels of their BMP bytes. The setters and the
 * input events change the state and ask for a repaint; paintEvent then has RenderImage build the
 * whole face off screen and copies it to the widget. Mouse, Return or Enter, the caption's
 * shortcut and DialogChar meet in Click, which runs the OnClick handler. The pressed or released
 * look hangs on shadowTop_, and clickDone_ tells the mouse release that Click has already restored
 * the look. The rotations stand apart from the button: they work on raw bytes, with wrappers that
 * carry a QImage through the BMP format and back.
 */
#include "frontpanel/ui/GradBtn.h"

#include <QBuffer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

#include <cmath>
#include <cstring>
#include <vector>

#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

// The product is formed in 64 bits, so a * b cannot overflow before the division. A zero divisor
// gives 0 instead of a trap.
int GradMulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    return static_cast<int>(static_cast<int64_t>(a) * b / c);  // C++ division truncates toward zero
}

namespace {

struct RawRgb {
    int r, g, b;
};
// The lowest byte is red, then green, then blue; the top byte is ignored.
RawRgb RawBytes(TColor c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return {int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF)};
}

// Step i of n from b to e: i = 0 gives b exactly and i = n gives e exactly. With red going from
// 200 to 100 in 255 steps, step 128 gives 200 + (-12800 / 255) = 200 - 50 = 150.
QColor StepColor(const RawRgb& b, const RawRgb& e, int i, int n) {
    return QColor(b.r + GradMulDiv(i, e.r - b.r, n), b.g + GradMulDiv(i, e.g - b.g, n),
                  b.b + GradMulDiv(i, e.b - b.b, n));
}

}  // namespace

void PaintGradient(QPainter& canvas, int W, int H, TGradientStyle style, TColor beginColor, TColor endColor) {
    const RawRgb b = RawBytes(beginColor);
    const RawRgb e = RawBytes(endColor);
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // A fill of the rectangle (l, t) - (r, b), right and bottom excluded.
    auto fill = [&](int l, int t, int r, int bt, const QColor& c) {
        if (r > l && bt > t) canvas.fillRect(QRect(l, t, r - l, bt - t), c);
    };
    switch (style) {
        case TGradientStyle::gsHorizontal:
            // Each band ends where the next one starts, so rounding leaves no gap. Below 256
            // pixels some bands are empty and fill skips them: at W = 75 bands 0 to 2 have no
            // width and band 3 covers column 0.
            for (int i = 0; i <= 255; ++i)
                fill(GradMulDiv(i, W, 256), 0, GradMulDiv(i + 1, W, 256), H, StepColor(b, e, i, 255));
            break;
        case TGradientStyle::gsVertical:
            for (int i = 0; i <= 255; ++i)
                fill(0, GradMulDiv(i, H, 256), W, GradMulDiv(i + 1, H, 256), StepColor(b, e, i, 255));
            break;
        case TGradientStyle::gsElliptic: {
            // The outermost ellipse reaches a third beyond each side so that it covers the corners
            // too. For W = 90 it runs from -30 to 120, a half axis of 75; a corner lies 45 / 75 =
            // 0.6 out on both axes, and 0.36 + 0.36 stays below 1.
            const int x0 = -(W / 3), x1 = W + W / 3, y0 = -(H / 3), y1 = H + H / 3;
            for (int i = 0; i <= 50; ++i) {
                const int tx = (x1 - x0) * i / 100, ty = (y1 - y0) * i / 100;
                // QRect built from two points includes both of them, hence the -1. At i = 50 the
                // two sides meet and an even extent leaves width 0, which the next line skips.
                const QRect box(QPoint(x0 + tx, y0 + ty), QPoint(x1 - tx - 1, y1 - ty - 1));
                if (box.width() <= 0 || box.height() <= 0) continue;
                canvas.setBrush(StepColor(b, e, i, 50));
                canvas.drawEllipse(box);
            }
            break;
        }
        case TGradientStyle::gsRectangle: {
            // The rectangles shrink by a fraction of a pixel per step and each is painted over the
            // middle of the one before, so the order from outside to inside matters. The 2 extra
            // pixels make up for the truncation and the -1 below: at W = 75 the first step runs
            // from int(0.15) = 0 to int(76.85) - 1 = 75, the full width.
            double l = 0, t = 0, r = W + 2, bt = H + 2;
            const double sx = (W / 2.0) / 255.0, sy = (H / 2.0) / 255.0;
            for (int i = 0; i <= 255; ++i) {
                l += sx;
                t += sy;
                r -= sx;
                bt -= sy;
                // A rectangle without outline leaves its right and bottom line out.
                fill(int(l), int(t), int(r) - 1, int(bt) - 1, StepColor(b, e, i, 255));
            }
            break;
        }
        case TGradientStyle::gsVertCenter: {
            // The colour runs from both edges to the middle. With H = 5 the last step paints row 2
            // twice; with H = 4 step 1 paints rows 1 and 2, and step 2 paints the same two again
            // in the end colour. A height below 2 has no steps and takes the begin colour.
            const int n = H / 2;
            if (n == 0) {
                fill(0, 0, W, H, StepColor(b, e, 0, 1));
                break;
            }
            for (int i = 0; i <= n; ++i) {
                const QColor c = StepColor(b, e, i, n);
                fill(0, i, W, i + 1, c);
                fill(0, H - 1 - i, W, H - i, c);
            }
            break;
        }
        case TGradientStyle::gsHorizCenter: {
            const int n = W / 2;
            if (n == 0) {
                fill(0, 0, W, H, StepColor(b, e, 0, 1));
                break;
            }
            for (int i = 0; i <= n; ++i) {
                const QColor c = StepColor(b, e, i, n);
                fill(i, 0, i + 1, H, c);
                fill(W - 1 - i, 0, W - i, H, c);
            }
            break;
        }
    }
    canvas.restore();
}

// Gives the text as it appears on the button, used to measure it. "Save && E&xit" becomes "Save &
// Exit"; a single "&" at the very end has nothing to mark and stays.
QString CleanCaptionText(const QString& caption) {
    QString out;
    const int n = int(caption.size());
    for (int i = 0; i < n; ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < n) {
            ++i;  // the mark goes; the character after it stays (a second "&" included)
        }
        out += caption[i];
    }
    return out;
}

// ============================================================================== rotations

namespace {

// memcpy because the header fields sit at offsets such as 10 that are not aligned for a 32-bit
// read. The bytes are taken in the machine's order, which must be little-endian as BMP is.
uint32_t Rd32(const QByteArray& a, int at) {
    uint32_t v;
    std::memcpy(&v, a.constData() + at, 4);
    return v;
}
uint16_t Rd16(const QByteArray& a, int at) {
    uint16_t v;
    std::memcpy(&v, a.constData() + at, 2);
    return v;
}
void Wr32(QByteArray& a, int at, uint32_t v) { std::memcpy(a.data() + at, &v, 4); }

// Rows are padded to a multiple of 4 bytes, which stride includes. Rows are stored bottom first
// unless topDown is set.
struct BmpLayout {
    int offBits = 0, width = 0, height = 0, bits = 0, stride = 0;
    bool topDown = false;
};

// Checks everything the pixel access relies on: after true, each row of the picture lies inside
// the array, so GetPixel and SetPixel need no bounds checks of their own. Compressions 0 and 3
// both store plain pixels of a fixed size; run-length data is refused.
bool ReadLayout(const QByteArray& bmp, BmpLayout& l) {
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return false;
    const uint32_t off = Rd32(bmp, 10), infoSize = Rd32(bmp, 14);
    if (infoSize < 40 || 14u + infoSize > uint32_t(bmp.size()) || off < 14u + infoSize || off > uint32_t(bmp.size()))
        return false;
    const int32_t w = int32_t(Rd32(bmp, 18)), h = int32_t(Rd32(bmp, 22));
    const int bits = Rd16(bmp, 28);
    const uint32_t compression = Rd32(bmp, 30);
    if (compression != 0 && compression != 3) return false;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    // INT32_MIN has to be ruled out before std::abs, which cannot represent its positive value.
    if (w <= 0 || h == 0 || h == INT32_MIN || w > 65536 || std::abs(h) > 65536) return false;
    l.offBits = int(off);
    l.width = w;
    l.topDown = h < 0;
    l.height = std::abs(h);
    l.bits = bits;
    // Bits rounded up to whole 32-bit words: 75 pixels of 24 bits are 1800 bits, 57 words, so 228
    // bytes for 225 bytes of pixels.
    l.stride = int((int64_t(w) * bits + 31) / 32 * 4);
    return int64_t(off) + int64_t(l.stride) * l.height <= bmp.size();
}

// The byte offset of row y (counted from the top) in the pixel data.
int RowAt(const BmpLayout& l, int y) { return l.offBits + (l.topDown ? y : l.height - 1 - y) * l.stride; }

// Returns the stored value, a palette index or packed colour, without interpreting it; moving
// these values about leaves the palette valid.
uint32_t GetPixel(const QByteArray& a, const BmpLayout& l, int x, int y) {
    const uint8_t* row = reinterpret_cast<const uint8_t*>(a.constData()) + RowAt(l, y);
    if (l.bits >= 8) {
        uint32_t v = 0;
        std::memcpy(&v, row + x * (l.bits / 8), size_t(l.bits / 8));
        return v;
    }
    const int bit = x * l.bits;
    // At 4 bits, x = 2 starts at bit 8 and gives shift 4, the high half of byte 1; x = 3 gives
    // shift 0, the low half. Sizes 1, 2 and 4 divide 8, so no pixel spans two bytes.
    const int shift = 8 - l.bits - bit % 8;  // the leftmost pixel sits in the high bits
    return (row[bit / 8] >> shift) & ((1u << l.bits) - 1);
}

void SetPixel(QByteArray& a, const BmpLayout& l, int x, int y, uint32_t v) {
    uint8_t* row = reinterpret_cast<uint8_t*>(a.data()) + RowAt(l, y);
    if (l.bits >= 8) {
        std::memcpy(row + x * (l.bits / 8), &v, size_t(l.bits / 8));
        return;
    }
    const int bit = x * l.bits;
    const int shift = 8 - l.bits - bit % 8;
    // The mask keeps the neighbouring pixels that share the byte.
    const uint8_t mask = uint8_t(((1u << l.bits) - 1) << shift);
    row[bit / 8] = uint8_t((row[bit / 8] & ~mask) | ((v << shift) & mask));
}

}  // namespace

// Width and height change places, so the stride is computed anew. On an unsupported picture it
// returns false and leaves bmp as it was.
bool RotateBmpQuarterAnticlockwise(QByteArray& bmp) {
    BmpLayout src;
    if (!ReadLayout(bmp, src)) return false;
    BmpLayout dst = src;
    dst.width = src.height;
    dst.height = src.width;
    dst.stride = int((int64_t(dst.width) * dst.bits + 31) / 32 * 4);
    // Headers, palette and colour masks before the pixel data are carried over unchanged; the size
    // fields are then corrected below.
    QByteArray out = bmp.left(src.offBits);
    out.append(QByteArray(dst.stride * dst.height, '\0'));
    Wr32(out, 18, uint32_t(dst.width));
    Wr32(out, 22, uint32_t(dst.topDown ? -dst.height : dst.height));
    // The stored image size no longer fits the new stride; 0 stands for "not given" in a plain
    // BMP.
    Wr32(out, 34, 0);
    Wr32(out, 2, uint32_t(out.size()));
    // Pixel (x, y) goes to (y, width - 1 - x): the top right corner lands top left and the top
    // left corner bottom left.
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) SetPixel(out, dst, y, src.width - 1 - x, GetPixel(bmp, src, x, y));
    bmp = out;
    return true;
}

bool RotateBmpHalf(QByteArray& bmp) {
    BmpLayout l;
    if (!ReadLayout(bmp, l)) return false;
    // The pixels go to a copy, since writing in place would overwrite ones still to be read. The
    // layout stays the same, so the header needs no change.
    QByteArray out = bmp;
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x) SetPixel(out, l, l.width - 1 - x, l.height - 1 - y, GetPixel(bmp, l, x, y));
    bmp = out;
    return true;
}

// A quarter anticlockwise and a half turn make three quarters anticlockwise, which is one
// clockwise. The work copy keeps bmp untouched if either step fails.
bool RotateBmpQuarterClockwise(QByteArray& bmp) {
    QByteArray work = bmp;
    if (!RotateBmpQuarterAnticlockwise(work) || !RotateBmpHalf(work)) return false;
    bmp = work;
    return true;
}

namespace {
// Any failure on the way leaves the image as it was. On success it has the pixel format that Qt's
// BMP reader delivers, which may differ from the one it came with.
void RotateThroughBmp(QImage& image, bool (*op)(QByteArray&)) {
    if (image.isNull()) return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) return;
    if (!op(bytes)) return;
    QImage rotated;
    if (rotated.loadFromData(bytes, "BMP")) image = rotated;
}
}  // namespace

void RotateQuarterAnticlockwise(QImage& image) { RotateThroughBmp(image, &RotateBmpQuarterAnticlockwise); }
void RotateHalf(QImage& image) { RotateThroughBmp(image, &RotateBmpHalf); }
void RotateQuarterClockwise(QImage& image) { RotateThroughBmp(image, &RotateBmpQuarterClockwise); }

// ================================================================================= button

TGradBtn::TGradBtn(QWidget* parent) : QWidget(parent) {
    resize(75, 25);
    setFocusPolicy(Qt::StrongFocus);  // a tab stop
    // Qt does not clear the background before painting, so paintEvent has to cover the whole
    // widget; RenderImage's picture of full size does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_Hover);
}

void TGradBtn::SetColorProp(TColor& field, TColor value) {
    if (field == value) return;
    field = value;
    update();
}

void TGradBtn::SetBtnFrameSize(int n) {
    // A size too large for the present widget is silently ignored, so set the widget's size first.
    // At 75 x 25 the limits are 32 and 7, so 7 is the largest frame accepted.
    if (n == frameSize_ || n > width() / 2 - 5 || n > height() / 2 - 5) return;
    frameSize_ = n;
    update();
}

void TGradBtn::SetGradientStyle(TGradientStyle v) {
    if (v == gradientStyle_) return;
    gradientStyle_ = v;
    update();
}
void TGradBtn::SetTextStyle(TTextStyle v) {
    if (v == textStyle_) return;
    textStyle_ = v;
    update();
}
void TGradBtn::SetTextShadeType(TShadeType v) {
    if (v == shadeType_) return;
    shadeType_ = v;
    update();
}
void TGradBtn::SetJustification(TJustification v) {
    if (v == justification_) return;
    justification_ = v;
    update();
}

void TGradBtn::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    UpdateShortcut();
    update();
}

// Keeps the shortcut in step with the caption's "&" mark; a caption without one drops the shortcut
// object, and a later one makes it again.
void TGradBtn::UpdateShortcut() {
    const QKeySequence seq = QKeySequence::mnemonic(caption_);
    if (seq.isEmpty()) {
        delete shortcut_;
        shortcut_ = nullptr;
        return;
    }
    if (!shortcut_) {
        shortcut_ = new QShortcut(this);
        shortcut_->setContext(Qt::WindowShortcut);
        connect(shortcut_, &QShortcut::activated, this, [this] {
            if (isEnabled()) Click();
        });
    }
    shortcut_->setKey(seq);
}

// Looks for the first "&" that marks a character, passing over "&&": "R&&D &Go" answers to G, in
// either case. True tells the caller that the character was taken.
bool TGradBtn::DialogChar(QChar ch) {
    const QString clean = caption_;
    QChar accel;
    for (int i = 0; i + 1 < clean.size(); ++i) {
        if (clean[i] != QLatin1Char('&')) continue;
        if (clean[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        accel = clean[i + 1];
        break;
    }
    if (accel.isNull() || !isEnabled() || accel.toUpper() != ch.toUpper()) return false;
    Click();
    return true;
}

void TGradBtn::PressLook() {
    if (swapColors_) ExchangeColors();
    update();
}

void TGradBtn::ReleaseLook() {
    if (shadowTop_) return;
    if (swapColors_) ExchangeColors();
    shadowTop_ = true;
    update();
}

void TGradBtn::SetPressed(bool pressed) {
    if (pressed != pressedState_) ExchangeColors();
    pressedState_ = pressed;
    if (pressed)
        PressLook();
    else
        ReleaseLook();
    // Written last because ReleaseLook tests the old value and may set it to true itself.
    shadowTop_ = pressed;
}

// BisteKnopf blocks the click altogether, handler included. A false shadowTop_ means that the
// mouse still holds the button down; a click from the keyboard finds it true and goes straight to
// the handler.
void TGradBtn::Click() {
    if (BisteKnopf) return;
    if (!shadowTop_) {
        clickDone_ = true;
        if (swapColors_) ExchangeColors();
        shadowTop_ = true;
        repaint();  // the released look is on the screen before the handler runs
    }
    if (OnClick) OnClick(this);
}

void TGradBtn::mousePressEvent(QMouseEvent* e) {
    QWidget::mousePressEvent(e);
    if (BisteKnopf || !shadowTop_) return;
    if (e->button() == Qt::LeftButton) {
        shadowTop_ = false;
        PressLook();
    }
}

void TGradBtn::mouseReleaseEvent(QMouseEvent* e) {
    // A release outside the button gives no click and just restores the look. Members are still
    // used after Click returns, so the OnClick handler must not delete the button directly.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Click();
    QWidget::mouseReleaseEvent(e);
    if (BisteKnopf) return;
    // Click has already restored the look; running ReleaseLook again could undo a state the
    // handler has set with SetPressed.
    if (clickDone_)
        clickDone_ = false;
    else
        ReleaseLook();
}

void TGradBtn::keyPressEvent(QKeyEvent* e) {
    QWidget::keyPressEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) Click();
}

void TGradBtn::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) update();
}
void TGradBtn::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
}
void TGradBtn::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}
void TGradBtn::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (OnMouseEnter) OnMouseEnter(this);
}
void TGradBtn::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (OnMouseLeave) OnMouseLeave(this);
}

QImage TGradBtn::RenderImage() {
    const int W = width(), H = height();
    // At least 1 x 1, because a painter cannot work on a null image.
    QImage img(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setFont(font());
    PaintGradient(p, W, H, gradientStyle_, beginColor_, endColor_);

    // The frame: BtnFrameSize rings; the corner top right and the lines below and right take
    // the second colour.
    const QColor topLeft = KitColor(shadowTop_ ? btnShadow_ : btnHilite_);
    const QColor bottomRight = KitColor(shadowTop_ ? btnHilite_ : btnShadow_);
    for (int k = 0; k < frameSize_; ++k) {
        const int l = k, t = k, r = W - 1 - k, b = H - 1 - k;
        // Stops when the rings meet, which happens if the widget has shrunk since the frame size
        // was set.
        if (r < l || b < t) break;
        p.fillRect(QRect(QPoint(l, t), QPoint(r - 1, t)), topLeft);   // top, right corner excluded
        p.fillRect(QRect(QPoint(l, t), QPoint(l, b)), topLeft);       // left, down to the corner
        p.fillRect(QRect(QPoint(r, t), QPoint(r, b)), bottomRight);   // right
        p.fillRect(QRect(QPoint(l + 1, b), QPoint(r, b)), bottomRight);  // bottom
    }
    // The face text moves one pixel up and left while shadowTop_ is false.
    const int a = shadowTop_ ? 0 : -1;

    const QString clean = CleanCaptionText(caption_);
    const QFontMetrics fm(font());
    const int th = fm.height();
    // Measured without the marks, while layer draws the caption with them and lets Qt underline
    // the character. The box is exactly as wide as the text, so x decides the position rather than
    // the alignment.
    const int tw = fm.horizontalAdvance(clean);
    int x = 0;
    int align = Qt::AlignLeft;
    switch (justification_) {
        case TJustification::jLeft: x = a + 2; break;
        case TJustification::jCenter: x = a + (W - tw) / 2; align = Qt::AlignHCenter; break;
        case TJustification::jRight: x = W + a - tw - 2; align = Qt::AlignRight; break;
    }
    const int y = a + (H - th) / 2;
    auto layer = [&](TColor colour, int dx, int dy, int alignment) {
        p.setPen(KitColor(colour));
        p.drawText(QRect(x + dx, y + dy, tw, th), alignment | Qt::AlignTop | Qt::TextShowMnemonic, caption_);
    };
    const bool heavy = shadeType_ == TShadeType::stHeavy;
    // A disabled button is drawn inset whatever its own style, with disabledColor_ for the top
    // layer. The shifted layers come first so that the text itself lies over them.
    const TTextStyle style = isEnabled() ? textStyle_ : TTextStyle::tsInset;
    switch (style) {
        case TTextStyle::tsNormal: layer(fontColor_, 0, 0, align); break;
        case TTextStyle::tsRaised:
            layer(txtHilite_, -1, -1, align);
            if (heavy) layer(txtShadow_, 1, 1, Qt::AlignHCenter);
            layer(fontColor_, 0, 0, align);
            break;
        case TTextStyle::tsInset:
            if (heavy) layer(txtShadow_, -1, -1, align);
            layer(txtHilite_, 1, 1, align);
            layer(isEnabled() ? fontColor_ : disabledColor_, 0, 0, align);
            break;
    }

    if (showFocus_ && hasFocus()) {
        // A dotted rectangle that inverts every second pixel.
        p.end();
        const QRect fr(QPoint(2, 2), QPoint(W - 3, H - 3));
        auto invert = [&](int px, int py) {
            // Inverting also clears the alpha byte, so it is set again: 0xFF102030 becomes
            // 0xFFEFDFCF. Pixels with an odd px + py are left alone, which makes the dots.
            if (((px + py) & 1) == 0 && img.rect().contains(px, py)) img.setPixel(px, py, ~img.pixel(px, py) | 0xFF000000u);
        };
        for (int px = fr.left(); px <= fr.right(); ++px) {
            invert(px, fr.top());
            invert(px, fr.bottom());
        }
        // The corners are left out, as the rows above have already inverted them and a second time
        // would restore them.
        for (int py = fr.top() + 1; py < fr.bottom(); ++py) {
            invert(fr.left(), py);
            invert(fr.right(), py);
        }
    }
    return img;
}

void TGradBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, RenderImage());
    // The marker goes on the widget over the finished picture when the parent holds the focus;
    // RenderImage's result does not contain it.
    if (parentWidget() && parentWidget()->hasFocus()) TFP_Element::DrawFocusMarker(p);
}

}  // namespace nemrix
