/*
 * Pixel effects built on one driver: the flips, gray, invert and brighten pass a per-pixel
 * function to ForEach, which prepares the target, clips the rectangle, copies the source region
 * and walks it. BlendBitmaps reads two sources and so has its own loop, and it raises an error for
 * a wrong format where ForEach copies the source. Both loops use Clipped to stay inside source and
 * target. The top left corner of r corresponds to the point at in the target.
 */
#include "uikit/KitBmp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace nemrix {

namespace {

// The part of r that lies in the source and, moved to at, in the target.
TRect Clipped(const TRect& r, const QImage& source, const QImage& target, QPoint at) {
    // Source column x lands on at.x + x - r.Left, and the limits solve this for x. With r from 10
    // to 30, at.x = -5 and a target 20 wide, Left becomes 10 + 5 = 15, which lands on 0; the
    // target would allow Right up to 10 + 20 + 5 = 35.
    TRect c = r;
    c.Left = std::max(c.Left, 0);
    c.Top = std::max(c.Top, 0);
    c.Right = std::min({c.Right, source.width(), r.Left + target.width() - at.x()});
    c.Bottom = std::min({c.Bottom, source.height(), r.Top + target.height() - at.y()});
    if (at.x() < 0) c.Left = std::max(c.Left, r.Left - at.x());
    if (at.y() < 0) c.Top = std::max(c.Top, r.Top - at.y());
    return c;
}

// Prepares the target: false when the source is not 24 or 32 bits (the target is then a copy).
bool Prepare(QImage& target, const QImage& source) {
    if (BytesPerPixel(source) == 0) {
        target = source;
        return false;
    }
    if (target.isNull()) target = QImage(source.size(), source.format());
    // With one common format a single bytes-per-pixel value serves both images; the caller's
    // target may therefore come back in another format.
    if (target.format() != source.format()) target = target.convertToFormat(source.format());
    return true;
}

using PixelOp = std::function<void(const uchar* in, uchar* out)>;

// Applies op to every pixel of r, the source region read whole first (so in place works).
void ForEach(QImage& target, const TRect& r, const QImage& source, QPoint at, const PixelOp& op,
             bool flipV = false, bool flipH = false) {
    if (!Prepare(target, source)) return;
    const TRect c = Clipped(r, source, target, at);
    if (c.IsEmpty()) return;
    const QImage region = source.copy(c.ToQRect());
    const int bpp = BytesPerPixel(source);
    const int w = c.Width(), h = c.Height();
    for (int k = 0; k < h; ++k) {
        // Flipping mirrors inside the clipped rectangle: with h = 4, row 0 goes to 3 and row 3 to
        // 0.
        const int ty = at.y() + (c.Top - r.Top) + (flipV ? (h - 1 - k) : k);
        const uchar* in = region.constScanLine(k);
        uchar* out = target.scanLine(ty);
        for (int x = 0; x < w; ++x) {
            const int tx = at.x() + (c.Left - r.Left) + (flipH ? (w - 1 - x) : x);
            op(in + x * bpp, out + tx * bpp);
        }
    }
}

void CopyColour(const uchar* in, uchar* out) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

uchar Clamp(int v) { return uchar(std::clamp(v, 0, 255)); }

}  // namespace

int BytesPerPixel(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_BGR888: return 3;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32: return 4;
        default: return 0;
    }
}

void CheckPixelFormat(const QImage& image, const std::string& role) {
    if (BytesPerPixel(image) == 0) throw EKitWrongPixelFormat("Wrong PixelFormat in " + role + " bitmap!");
}

void FlipBitmapVertical(QImage& target, const TRect& r, const QImage& source, QPoint at) {
    ForEach(target, r, source, at, CopyColour, true, false);
}

void FlipBitmapHorizontal(QImage& target, const TRect& r, const QImage& source, QPoint at) {
    ForEach(target, r, source, at, CopyColour, false, true);
}

void GrayBitmap(QImage& target, const TRect& r, const QImage& source, QPoint at) {
    static const auto tables = [] {
        std::array<std::array<uchar, 256>, 3> t{};
        for (int v = 0; v < 256; ++v) {
            t[0][size_t(v)] = uchar(std::nearbyint(0.30 * v));
            t[1][size_t(v)] = uchar(std::nearbyint(0.59 * v));
            t[2][size_t(v)] = uchar(std::nearbyint(0.11 * v));
        }
        return t;
    }();
    ForEach(target, r, source, at, [](const uchar* in, uchar* out) {
        // in[2] is red and in[0] is blue. White gives the largest sum, 76 + 150 + 28 = 254, so no
        // clamp is needed.
        const uchar g = uchar(tables[0][in[2]] + tables[1][in[1]] + tables[2][in[0]]);
        out[0] = out[1] = out[2] = g;
    });
}

void InvertBitmap(QImage& target, const TRect& r, const QImage& source, QPoint at) {
    ForEach(target, r, source, at, [](const uchar* in, uchar* out) {
        for (int i = 0; i < 3; ++i) out[i] = uchar(255 - in[i]);
    });
}

void BrightenBitmap(QImage& target, const TRect& r, const QImage& source, QPoint at, int16_t amount) {
    ForEach(target, r, source, at, [amount](const uchar* in, uchar* out) {
        // The sum is formed as int and then limited: 250 + 10 gives 255, and a negative amount
        // darkens down to 0.
        for (int i = 0; i < 3; ++i) out[i] = Clamp(in[i] + amount);
    });
}

void BlendBitmaps(const QImage& source1, const QImage& source2, const TRect& r, QPoint at, double factor,
                  QImage& target, QPoint source2At) {
    CheckPixelFormat(source1, "Source 1");
    CheckPixelFormat(source2, "Source 2");
    // A null target raises the error here, since its format has no pixel size; it must be
    // allocated beforehand, unlike in ForEach.
    CheckPixelFormat(target, "Target");
    if (target.format() != source1.format()) target = target.convertToFormat(source1.format());
    std::array<int, 511> table{};
    // One rounded product for each possible byte difference, shifted by 255 so that -255 has index
    // 0. With factor 0.5, bytes 200 and 100 differ by 100, table[355] holds 50, and the result is
    // 100 + 50 = 150.
    for (int d = -255; d <= 255; ++d) table[size_t(d + 255)] = int(std::nearbyint(d * factor));
    const TRect c = Clipped(r, source1, target, at);
    const QImage a = source1.copy(c.ToQRect());
    // If source2 is also the target, b still holds the old pixels, because target.scanLine
    // detaches the shared data before the first write.
    const QImage b = source2.convertToFormat(source1.format());
    const int bpp1 = BytesPerPixel(source1);
    for (int y = 0; y < c.Height(); ++y) {
        const int y2 = source2At.y() + (c.Top - r.Top) + y;
        const int ty = at.y() + (c.Top - r.Top) + y;
        // Rows, and below columns, without a source2 pixel leave the target as it was.
        if (y2 < 0 || y2 >= b.height()) continue;
        const uchar* s1 = a.constScanLine(y);
        const uchar* s2 = b.constScanLine(y2);
        uchar* out = target.scanLine(ty);
        for (int x = 0; x < c.Width(); ++x) {
            const int x2 = source2At.x() + (c.Left - r.Left) + x;
            if (x2 < 0 || x2 >= b.width()) continue;
            const int tx = at.x() + (c.Left - r.Left) + x;
            for (int i = 0; i < 3; ++i) {
                const int v1 = s1[x * bpp1 + i], v2 = s2[x2 * bpp1 + i];
                out[tx * bpp1 + i] = Clamp(v2 + table[size_t(v1 - v2 + 255)]);
            }
        }
    }
}

}  // namespace nemrix
