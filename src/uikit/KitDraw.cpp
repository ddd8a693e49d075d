/*
 * Paints the kit's borders, bevels, arrows, bitmaps and text through QPainter, and holds the
 * rectangle, colour and image arithmetic they need. Rectangles are half-open: the right and bottom
 * coordinates lie just outside the painted area. Border styles go through KitDrawEdge, which
 * paints one-pixel rings by way of KitFillRect; the frame and edge functions take their rectangle
 * by reference and can leave in it the space inside the border, so the order of calls decides what
 * lies within what. Two replaceable callbacks are the shared state: one supplies window rectangles
 * and is guarded by a mutex, the other answers whether a font is TrueType.
 */
#include "uikit/KitDraw.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <vector>

namespace nemrix {

namespace {

// Guards g_windowQuery, which KitSetWindowRectQuery replaces and KitReferenceRect copies.
std::mutex g_windowQueryMutex;
std::function<bool(int, TRect&)> g_windowQuery;

// A filled one-pixel rectangle leaves the painter's pen alone and does not depend on its width.
void Pixel(QPainter& p, int x, int y, TColor color) { p.fillRect(QRect(x, y, 1, 1), KitColor(color)); }

// One ring of an edge on the flagged sides: top-left lines first, the bottom-right ones own
// the top-right and bottom-left corners.
void EdgeRing(QPainter& p, const TRect& q, unsigned flags, TColor tl, TColor br) {
    if (q.IsEmpty()) return;
    const bool left = flags & BF_LEFT, top = flags & BF_TOP, right = flags & BF_RIGHT, bottom = flags & BF_BOTTOM;
    // The left line stops one pixel short only when a bottom line follows to own that corner; with
    // no bottom flag it runs the full height. The top line treats the right side the same way.
    if (left) KitFillRect(p, Rect(q.Left, q.Top, q.Left + 1, bottom ? q.Bottom - 1 : q.Bottom), tl);
    if (top) KitFillRect(p, Rect(q.Left, q.Top, right ? q.Right - 1 : q.Right, q.Top + 1), tl);
    if (right) KitFillRect(p, Rect(q.Right - 1, q.Top, q.Right, q.Bottom), br);
    if (bottom) KitFillRect(p, Rect(q.Left, q.Bottom - 1, q.Right, q.Bottom), br);
}

// Moves only the flagged sides, so the next ring still reaches right up to a side that has no
// border.
void Shrink(TRect& r, unsigned flags, int n) {
    if (flags & BF_LEFT) r.Left += n;
    if (flags & BF_TOP) r.Top += n;
    if (flags & BF_RIGHT) r.Right -= n;
    if (flags & BF_BOTTOM) r.Bottom -= n;
}

// Gives the picture an alpha channel, so that a pixel set to 0 afterwards is see-through instead
// of black.
QImage ToArgb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

}  // namespace

// Moves each side outwards by the given amount; negative values shrink the rectangle. Nothing
// stops the sides from crossing when it is too small.
void KitInflateRect(TRect& r, int dx, int dy) {
    r.Left -= dx;
    r.Right += dx;
    r.Top -= dy;
    r.Bottom += dy;
}

void KitFillRect(QPainter& p, const TRect& r, TColor color) {
    if (r.IsEmpty()) return;
    p.fillRect(r.ToQRect(), KitColor(color));
}

// The end point is not painted, and equal points paint nothing. Horizontal and vertical lines
// become a single fill; anything else is stepped pixel by pixel at 45 degrees.
void KitLine(QPainter& p, int x1, int y1, int x2, int y2, TColor color) {
    const int dx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
    const int dy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    if (dy == 0) {
        if (dx > 0) KitFillRect(p, Rect(x1, y1, x2, y1 + 1), color);
        // Going left, the start pixel belongs to the line and the end pixel does not, hence the
        // shift by one: from 5 to 2 the columns 3, 4 and 5 are painted.
        if (dx < 0) KitFillRect(p, Rect(x2 + 1, y1, x1 + 1, y1 + 1), color);
        return;
    }
    if (dx == 0) {
        if (dy > 0) KitFillRect(p, Rect(x1, y1, x1 + 1, y2), color);
        if (dy < 0) KitFillRect(p, Rect(x1, y2 + 1, x1 + 1, y1 + 1), color);
        return;
    }
    // Stops as soon as either coordinate reaches its end, so a line that is not exactly diagonal
    // is cut short: (0,0) to (5,3) paints (0,0), (1,1) and (2,2).
    for (int x = x1, y = y1; x != x2 && y != y2; x += dx, y += dy) Pixel(p, x, y, color);
}

// The frame lies wholly inside r. The side lines leave out the first and last rows, which the top
// and bottom lines have already painted.
void KitFrameRect(QPainter& p, const TRect& r, TColor color) {
    if (r.IsEmpty()) return;
    KitFillRect(p, Rect(r.Left, r.Top, r.Right, r.Top + 1), color);
    KitFillRect(p, Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), color);
    KitFillRect(p, Rect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1), color);
    KitFillRect(p, Rect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1), color);
}

// Paints up to two nested rings, working on a copy of the rectangle. The caller's r changes only
// with BF_ADJUST, and then by one pixel per painted ring on the flagged sides.
void KitDrawEdge(QPainter& p, TRect& r, unsigned edge, unsigned flags) {
    // The raised and sunken bits select a ring and its pair of colours; flat and mono each replace
    // both colours of the pair.
    struct Ring {
        unsigned raised, sunken;
        TColor raisedTL, raisedBR, sunkenTL, sunkenBR, flat, mono;
    };
    // The order of the rows is the order of painting: the outer ring must come first, because the
    // second is painted in the rectangle the first has shrunk.
    static const Ring kRings[2] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, cl3DLight, cl3DDkShadow, clBtnShadow, clBtnHighlight, clBtnShadow, clWindowFrame},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, clBtnHighlight, clBtnShadow, cl3DDkShadow, cl3DLight, clBtnFace, clWindow},
    };
    TRect q = r;
    int rings = 0;
    for (const Ring& ring : kRings) {
        if ((edge & (ring.raised | ring.sunken)) == 0) continue;
        // When both bits of a ring are set, raised wins.
        const bool raised = edge & ring.raised;
        TColor tl = raised ? ring.raisedTL : ring.sunkenTL;
        TColor br = raised ? ring.raisedBR : ring.sunkenBR;
        if (flags & BF_FLAT) tl = br = ring.flat;
        // Tested after BF_FLAT, so BF_MONO prevails when both are given.
        if (flags & BF_MONO) tl = br = ring.mono;
        EdgeRing(p, q, flags, tl, br);
        Shrink(q, flags, 1);
        ++rings;
    }
    if (flags & BF_MIDDLE) KitFillRect(p, q, (flags & BF_MONO) ? clWindow : clBtnFace);
    if (flags & BF_ADJUST) Shrink(r, flags, rings);
}

// Returns false and leaves r alone when the style or width calls for no bevel; otherwise r becomes
// the area inside the bevel.
bool KitDrawBevel(QPainter& p, TRect& r, TKitBevelStyle style, int width, TColor light, TColor shadow) {
    if (width <= 0 || style == TKitBevelStyle::bvNone || style == TKitBevelStyle::bvShadow) return false;
    // The lowered styles are the raised ones with the two colours exchanged, so the painting below
    // needs no case of its own for them.
    if (style == TKitBevelStyle::bvLowered || style == TKitBevelStyle::bvFrameLowered) std::swap(light, shadow);
    if (style == TKitBevelStyle::bvNormal) light = shadow = clBlack;
    if (style == TKitBevelStyle::bvFrameLowered || style == TKitBevelStyle::bvFrameRaised) {
        // The light frames keep their bottom-right corner and the shadow frames their top-left
        // one, while the opposite corner moves in by a pixel each round. Shadow is painted second
        // and wins where the two cross.
        for (int i = 0; i < width; ++i) {
            KitFrameRect(p, Rect(r.Left + i + 1, r.Top + i + 1, r.Right, r.Bottom), light);
            KitFrameRect(p, Rect(r.Left, r.Top, r.Right - i - 1, r.Bottom - i - 1), shadow);
        }
        // The two frames are offset by one pixel, so the border takes width + 1 on each side:
        // (0,0,10,10) with width 1 leaves (2,2,8,8).
        r = Rect(r.Left + width + 1, r.Top + width + 1, r.Right - width - 1, r.Bottom - width - 1);
        return true;
    }
    // Mitred bands: a pixel is light when it lies nearer the left or top edge than the right or
    // bottom one; ties (the top-right and bottom-left corners) are shadow.
    const QColor lightColor = KitColor(light), shadowColor = KitColor(shadow);
    for (int y = r.Top; y < r.Bottom; ++y) {
        for (int x = r.Left; x < r.Right; ++x) {
            const int dl = x - r.Left, dt = y - r.Top, dr = r.Right - 1 - x, db = r.Bottom - 1 - y;
            const int nearTL = std::min(dl, dt), nearBR = std::min(dr, db);
            if (std::min(nearTL, nearBR) >= width) {
                // The loop's own increment then lands on the first column of the right band: with
                // columns 0 to 19 and width 2, x jumps from 2 to 17 and continues at 18.
                x = std::max(x, r.Right - width - 1);  // skip the inside
                continue;
            }
            p.fillRect(QRect(x, y, 1, 1), nearTL < nearBR ? lightColor : shadowColor);
        }
    }
    KitInflateRect(r, -width, -width);
    return true;
}

// Paints the shadow strips first, takes them off r, then nests the frames in what remains. For
// (0,0,100,50) with depth 4 and one frame, r ends as (1,1,95,45).
void KitDrawShadowFrame(QPainter& p, TRect& r, TColor frame, bool keepCorners, int frameCount, int depth,
                        TColor background, TColor shadow) {
    if (depth > 0) {
        KitFillRect(p, Rect(r.Right - depth, r.Top + depth, r.Right, r.Bottom), shadow);
        KitFillRect(p, Rect(r.Left + depth, r.Bottom - depth, r.Right - depth, r.Bottom), shadow);
        // The shadow is displaced right and down, so the top-right and bottom-left squares belong
        // to neither frame nor shadow. They get the background colour unless the caller wants what
        // is already there kept.
        if (!keepCorners) {
            KitFillRect(p, Rect(r.Right - depth, r.Top, r.Right, r.Top + depth), background);
            KitFillRect(p, Rect(r.Left, r.Bottom - depth, r.Left + depth, r.Bottom), background);
        }
        r.Right -= depth;
        r.Bottom -= depth;
    }
    for (int i = 0; i < frameCount; ++i) {
        KitFrameRect(p, r, frame);
        KitInflateRect(r, -1, -1);
    }
}

// Any style not named here, including a value outside the enumeration, counts as two pixels wide.
int KitStandardBorderWidth(TKitBorderStyle style) {
    switch (style) {
        case TKitBorderStyle::lsNone: return 0;
        case TKitBorderStyle::lsSingle:
        case TKitBorderStyle::lsSingleRaised:
        case TKitBorderStyle::lsSingleLowered: return 1;
        default: return 2;
    }
}

// A style made of two edges passes the same r to both calls. KitDrawEdge shrinks r when BF_ADJUST
// is among the flags, so the second edge is painted inside the first and the calls cannot be
// swapped. The caller's f is added to the flags of most edges, and lsNone leaves r as it was.
void KitDrawFrame(QPainter& p, TRect& r, TKitBorderStyle style, unsigned f) {
    using S = TKitBorderStyle;
    switch (style) {
        case S::lsNone: break;
        case S::lsSingle:
            KitDrawEdge(p, r, BDR_SUNKENOUTER, f | 0x3003);
            KitDrawEdge(p, r, BDR_RAISEDOUTER, f | 0x300C);
            break;
        case S::lsLowered: KitDrawEdge(p, r, EDGE_SUNKEN, f | 0x300F); break;
        case S::lsRaised: KitDrawEdge(p, r, EDGE_RAISED, f | 0x300F); break;
        case S::lsRaisedspb:
            KitDrawEdge(p, r, BDR_RAISEDOUTER, f | 0x300F);
            KitDrawEdge(p, r, BDR_RAISEDINNER, 0x200C);
            break;
        case S::lsLoweredspb:
            KitDrawEdge(p, r, BDR_SUNKENOUTER, f | 0x200F);
            KitDrawEdge(p, r, BDR_SUNKENINNER, f | 0x2003);
            break;
        case S::lsRaisedExt:
            KitDrawEdge(p, r, BDR_RAISEDOUTER, f | 0x300F);
            KitDrawEdge(p, r, BDR_RAISEDINNER, 0x200C);
            ++r.Top;
            ++r.Left;
            break;
        case S::lsLoweredExt:
            KitDrawEdge(p, r, BDR_SUNKENOUTER, f | 0x200F);
            KitDrawEdge(p, r, BDR_SUNKENINNER, 0x2003);
            --r.Right;
            --r.Bottom;
            break;
        case S::lsFrameInset: KitDrawEdge(p, r, EDGE_ETCHED, f | 0x200F); break;
        case S::lsFrameOffset:
            KitDrawEdge(p, r, BDR_RAISEDINNER, f | 0x200F);
            KitDrawEdge(p, r, BDR_SUNKENOUTER, f | 0x200F);
            break;
        case S::lsWindowBorder:
            KitDrawEdge(p, r, BDR_RAISEDOUTER, f | 0x200C);
            ++r.Top;
            ++r.Left;
            KitDrawEdge(p, r, BDR_RAISEDINNER, f | 0x200F);
            break;
        case S::lsSingleRaised: KitDrawEdge(p, r, BDR_RAISEDINNER, f | 0x200F); break;
        case S::lsSingleLowered: KitDrawEdge(p, r, BDR_SUNKENOUTER, f | 0x200F); break;
        case S::lsDoubleRaised:
            KitDrawEdge(p, r, BDR_RAISEDINNER, f | 0x200F);
            KitDrawEdge(p, r, BDR_RAISEDINNER, f | 0x200F);
            break;
        case S::lsDoubleLowered:
            KitDrawEdge(p, r, BDR_SUNKENOUTER, f | 0x200F);
            KitDrawEdge(p, r, BDR_SUNKENOUTER, f | 0x200F);
            break;
    }
}

// Only state 1 gives a nonzero result. In that state, style 0 or the flag gives 1 and everything
// else gives 2: style 3 without the flag yields 2.
int KitComboEdgeState(int style, int state, bool flag) {
    if (state != 1) return 0;
    return style == 0 || flag ? 1 : 2;
}

// Builds the triangle from horizontal lines of odd length. Sizes outside 2 to 15 paint nothing.
void KitDrawArrow(QPainter& p, int x, int y, bool enabled, bool down, TColor color, int size) {
    if (size < 2 || size > 15) return;
    auto draw = [&](int ox, int oy, TColor c) {
        if (down) {
            // Each row loses a pixel at both ends: size 4 gives rows of 7, 5 and 3 pixels starting
            // at ox, and the single tip pixel follows below.
            for (int i = 0; i <= size - 2; ++i) KitLine(p, ox + i, oy + i, ox + 2 * size - i - 1, oy + i, c);
            Pixel(p, ox + size - 1, oy + size - 1, c);
        } else {
            // Rows grow from the tip around column ox + size / 2, so the base can begin left of
            // ox: with size 4 the last row covers ox - 1 to ox + 5.
            for (int i = 0; i <= size - 1; ++i) KitLine(p, ox + size / 2 - i, oy + i, ox + size / 2 + i + 1, oy + i, c);
        }
    };
    // The highlight copy, one pixel lower and to the right, must be painted first so that the grey
    // arrow covers it and only its rim shows, which looks engraved.
    if (!enabled) {
        draw(x + 1, y + 1, clHighlightText);
        draw(x, y, clGrayText);
    } else {
        draw(x, y, color);
    }
}

// The sideways counterpart of KitDrawArrow, built from columns of 1, 3, 5... pixels centred on row
// oy + size / 2. For size 4 the tallest column runs from oy - 1 to oy + 5.
void KitDrawSideArrow(QPainter& p, int x, int y, bool enabled, bool right, TColor color, int size) {
    if (size < 2 || size > 15) return;
    auto draw = [&](int ox, int oy, TColor c) {
        for (int i = 0; i <= size - 1; ++i) {
            // The one-pixel tip is column i = 0, so a right arrow counts its columns back from the
            // right end.
            const int column = right ? ox + size - 1 - i : ox + i;
            KitLine(p, column, oy + size / 2 - i, column, oy + size / 2 + i + 1, c);
        }
    };
    if (!enabled) {
        draw(x + 1, y + 1, clHighlightText);
        draw(x, y, clGrayText);
    } else {
        draw(x, y, color);
    }
}

// Only the size of r matters, not its position. An empty r releases the image; an image already of
// that size is refilled and keeps its format.
void KitFillBitmap(QImage& bitmap, const TRect& r, TColor color) {
    if (r.Width() <= 0 || r.Height() <= 0) {
        bitmap = QImage();
        return;
    }
    if (bitmap.size() != QSize(r.Width(), r.Height()) || bitmap.isNull())
        bitmap = QImage(r.Width(), r.Height(), QImage::Format_RGB32);
    bitmap.fill(KitColor(color));
}

// The bottom-left pixel names the see-through colour. Its alpha is forced to opaque, so callers
// must compare against pixels treated the same way. A null image gives white.
QRgb KitTransparentColor(const QImage& image) {
    if (image.isNull()) return qRgb(255, 255, 255);
    return image.pixel(0, image.height() - 1) | 0xFF000000u;
}

// Reduces a picture to white, highlight, shadow and black, according to how bright each pixel is
// compared with the picture's mean. The background is the colour of the top-left pixel, not the
// bottom-left one as in KitTransparentColor; it stays out of the mean and is not recoloured.
QImage KitGreyImage(const QImage& source) {
    QImage out = source.convertToFormat(QImage::Format_RGB32);
    if (out.isNull()) return out;
    const QRgb background = out.pixel(0, 0);
    int64_t sum = 0, count = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            if (c == background) continue;
            sum += qRed(c) + qGreen(c) + qBlue(c);
            ++count;
        }
    }
    // The mean of the red, green and blue sums, from 0 to 765. With no pixel but background it is
    // 0, and the second pass then changes nothing.
    const int m = count > 0 ? int(sum / count) : 0;
    const QRgb highlight = KitColorToRgb(clBtnHighlight), shadow = KitColorToRgb(clBtnShadow);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            if (c == background) continue;
            const int b = qRed(c) + qGreen(c) + qBlue(c);
            QRgb n = qRgb(0, 0, 0);
            // The limits move with the mean. For m = 300, sums above 650 turn white, 351 to 650
            // highlight, 151 to 350 shadow, and the rest stay black.
            if (b > (m - 200) + 550) n = qRgb(255, 255, 255);
            else if (b > (m - 200) + 250) n = highlight;
            else if (b > (m - 200) + 50) n = shadow;
            out.setPixel(x, y, n);
        }
    }
    return out;
}

// Paints the picture as an embossed silhouette on its own see-through colour. Target and source
// must be different images, because the target is filled before the source is read.
void KitDisabledImage(QImage& target, const QImage& source, int x, int y) {
    if (source.isNull()) return;
    const QRgb key = KitTransparentColor(source);
    // An existing target keeps its size, which is why paintDark checks every pixel against the
    // target's bounds.
    if (target.isNull()) target = QImage(source.size(), QImage::Format_RGB32);
    target.fill(key);
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    // Every pixel that differs from the key takes the one given colour, whatever its brightness.
    auto paintDark = [&](int ox, int oy, QRgb color) {
        for (int sy = 0; sy < src.height(); ++sy) {
            for (int sx = 0; sx < src.width(); ++sx) {
                if ((src.pixel(sx, sy) | 0xFF000000u) == key) continue;
                const int tx = sx + ox, ty = sy + oy;
                if (tx >= 0 && ty >= 0 && tx < target.width() && ty < target.height()) target.setPixel(tx, ty, color);
            }
        }
    };
    // The highlight goes down first, one pixel lower and to the right, so that the shadow
    // silhouette covers all but its rim.
    paintDark(x + 1, y + 1, KitColorToRgb(clBtnHighlight));
    paintDark(x, y, KitColorToRgb(clBtnShadow));
}

// Splits a picture into two: the mask is white where the key colour was and black elsewhere, and
// the image has its key pixels blackened.
void KitMakeMask(const QImage& source, TColor key, QImage& image, QImage& mask) {
    image = source.convertToFormat(QImage::Format_RGB32);
    mask = QImage(image.size(), QImage::Format_RGB32);
    const QRgb k = KitColorToRgb(key);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool keyed = (image.pixel(x, y) | 0xFF000000u) == k;
            mask.setPixel(x, y, keyed ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            if (keyed) image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
}

// Integer steps between two colours: step 0 gives from and step == steps gives to. A channel going
// from 100 to 200 is 133 at step 1 of 3. The step should lie between 0 and steps, as nothing
// clamps the channels.
TColor KitBlendColor(TColor from, TColor to, int step, int steps) {
    if (steps == 0) return from;
    const QRgb a = KitColorToRgb(from), b = KitColorToRgb(to);
    auto mix = [&](int x, int y) { return x + step * (y - x) / steps; };
    return KitRgbToColor(qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b))));
}

// Works in two stages: prepare the picture's see-through pixels, then place it. In each stage the
// first matching flag wins: brush copy, mask, colour key; then tile, stretch, centre, and
// otherwise the top-left corner. Returns the area covered, or r when that area is empty.
TRect KitPlaceBitmap(QPainter& p, const TRect& r, const QImage& source, const QImage* mask, TColor color,
                     unsigned flags, const TRect& sourceRect, QPoint regionOffset) {
    if (r.IsEmpty() || source.isNull()) return r;
    QImage src = sourceRect.IsEmpty() ? source : source.copy(sourceRect.ToQRect());
    QImage srcMask = mask != nullptr && !mask->isNull()
                         ? (sourceRect.IsEmpty() ? *mask : mask->copy(sourceRect.ToQRect()))
                         : QImage();
    const int w = src.width(), h = src.height();

    // What is drawn: the picture with its see-through pixels.
    QImage picture;
    if (flags & kpBrushCopy) {
        picture = src.convertToFormat(QImage::Format_RGB32);
        // The key is read after cropping, so it is the bottom-left pixel of the chosen part. Here
        // color is the fill that replaces the key; with kpColorKey it is the key itself.
        const QRgb key = KitTransparentColor(src), fill = KitColorToRgb(color);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((picture.pixel(x, y) | 0xFF000000u) == key) picture.setPixel(x, y, fill);
    } else if ((flags & kpMasked) && !srcMask.isNull()) {
        // White in the mask means see-through, as in KitMakeMask. Picture pixels beyond a smaller
        // mask stay opaque.
        picture = ToArgb(src);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w && x < srcMask.width(); ++x)
                if (y < srcMask.height() && qGray(srcMask.pixel(x, y)) >= 128) picture.setPixel(x, y, 0);
    } else if (flags & kpColorKey) {
        QImage keyed, keyMask;
        // Only the mask is used from here on; the blackened picture is discarded.
        KitMakeMask(src, color, keyed, keyMask);
        picture = ToArgb(src);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (qGray(keyMask.pixel(x, y)) >= 128) picture.setPixel(x, y, 0);
    } else {
        picture = src;
    }

    p.save();
    // Narrows whatever clip the painter already has, and regionOffset moves the clip but not the
    // picture. The restore at the end removes it again.
    if (flags & kpClip) p.setClipRect(r.ToQRect().translated(regionOffset), Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    TRect covered;
    if (flags & kpTile) {
        // The extra column and row cover the remainder: 100 pixels with a tile of 30 take 4
        // columns, reaching 120. Without kpClip the tiles therefore run past r, though r is what
        // is returned.
        const int cols = r.Width() / w + 1, rows = r.Height() / h + 1;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) p.drawImage(QPoint(r.Left + i * w, r.Top + j * h), picture);
        covered = r;
    } else if (flags & kpStretch) {
        covered = r;
        // All bits of kpFit must be set; a flag that holds only some of them falls through to the
        // width or height case.
        if ((flags & kpFit) == kpFit) {
            covered = KitFitRect(Rect(0, 0, w, h), r);
        } else if (flags & kpFitWidth) {
            // The height follows the picture's proportions: 200 by 100 in a width of 50 gives 25.
            // The product is taken in 64 bits so that large sizes do not overflow.
            covered = Rect(r.Left, r.Top, r.Right, r.Top + int(int64_t(h) * r.Width() / w));
        } else if (flags & kpFitHeight) {
            covered = Rect(r.Left, r.Top, r.Left + int(int64_t(w) * r.Height() / h), r.Bottom);
        }
        p.drawImage(covered.ToQRect(), picture);
    } else if (flags & kpCenter) {
        const int x = r.Left + (r.Width() - w) / 2, y = r.Top + (r.Height() - h) / 2;
        covered = Rect(x, y, x + w, y + h);
        p.drawImage(QPoint(x, y), picture);
    } else {
        covered = Rect(r.Left, r.Top, r.Left + w, r.Top + h);
        p.drawImage(QPoint(r.Left, r.Top), picture);
    }
    p.restore();
    // Scaling a very flat or narrow picture can truncate a side to 0; the caller then gets r
    // instead.
    return covered.IsEmpty() ? r : covered;
}

TRect KitDrawBitmap(QPainter& p, const TRect& r, const QImage& bitmap, TColor color, unsigned flags) {
    if (bitmap.isNull()) return r;
    return KitPlaceBitmap(p, r, bitmap, nullptr, color, flags);
}

// Relies on the alignments being numbered row by row from the top left: value 5 is row 1, column
// 2, the middle right. A size larger than the area gives negative offsets when centred or set to
// the far side.
TRect KitAlignRect(TKitAlignment a, const TRect& size, const TRect& area) {
    const int w = size.Width(), h = size.Height();
    const int ai = int(a);
    const int row = ai / 3, col = ai % 3;
    const int dy = row == 0 ? 0 : row == 1 ? (area.Height() - h) / 2 : area.Height() - h;
    const int dx = col == 0 ? 0 : col == 1 ? (area.Width() - w) / 2 : area.Width() - w;
    return Rect(area.Left + dx, area.Top + dy, area.Left + dx + w, area.Top + dy + h);
}

// The largest rectangle of the source's proportions that fits the target, enlarging as well as
// reducing. It sits at the target's top left and is not centred: 200 by 100 in 50 by 50 gives 50
// by 25. An empty source gives an empty rectangle, which avoids a division by zero.
TRect KitFitRect(const TRect& source, const TRect& target) {
    if (source.Width() <= 0 || source.Height() <= 0) return Rect(target.Left, target.Top, target.Left, target.Top);
    const double f = std::min(double(target.Width()) / source.Width(), double(target.Height()) / source.Height());
    const int w = int(source.Width() * f), h = int(source.Height() * f);
    return Rect(target.Left, target.Top, target.Left + w, target.Top + h);
}

// Points on the right or bottom coordinate count as outside.
bool KitRectContainsPoints(QPoint a, QPoint b, const TRect& r) {
    auto in = [&r](QPoint q) { return q.x() >= r.Left && q.x() < r.Right && q.y() >= r.Top && q.y() < r.Bottom; };
    return in(a) && in(b);
}

// An empty list gives the value that any real element replaces, so the result can be fed into a
// further comparison.
int KitMaxInt(const std::vector<int>& v) { return v.empty() ? INT_MIN : *std::max_element(v.begin(), v.end()); }
int KitMinInt(const std::vector<int>& v) { return v.empty() ? INT_MAX : *std::min_element(v.begin(), v.end()); }
// Unlike the integer versions, an empty list gives 0 here, which cannot be told from a real
// minimum of 0.
long double KitMinExtended(const std::vector<long double>& v) {
    return v.empty() ? 0.0L : *std::min_element(v.begin(), v.end());
}
void KitOffsetPoints(std::vector<QPoint>& points, int dx, int dy) {
    for (QPoint& pt : points) pt += QPoint(dx, dy);
}

// Multiplies in 64 bits and rounds halves away from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives
// -4. A zero denominator gives -1, which is also a possible ordinary result. The quotient must fit
// an int.
int KitMulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const int64_t n = int64_t(number) * numerator;
    const int64_t d = denominator;
    int64_t q = n / d;
    const int64_t rem = n % d;
    // Division truncates towards zero, so the correction goes away from zero, in the direction of
    // the exact quotient's sign. That sign comes from the operands because q may be 0.
    if (rem != 0 && 2 * std::llabs(rem) >= std::llabs(d)) q += ((n < 0) != (d < 0)) ? -1 : 1;
    return int(q);
}

namespace {

// A local static is created on first use, so the query can be registered even while other static
// objects are still being initialised.
std::function<bool(const QFont&)>& TrueTypeFontQuery() {
    static std::function<bool(const QFont&)> query;
    return query;
}

}  // namespace

// An empty function brings back the test by Qt's font database.
void KitSetTrueTypeFontQuery(std::function<bool(const QFont&)> query) { TrueTypeFontQuery() = std::move(query); }

// The table follows the same row-by-row numbering that KitAlignRect uses, so both must change
// together with the enumeration. Values outside 0 to 8 give no flags.
unsigned KitAlignmentTextFlags(TKitAlignment alignment) {
    static const unsigned kFlags[] = {
        0, DT_CENTER, DT_RIGHT, DT_VCENTER, DT_VCENTER | DT_CENTER, DT_VCENTER | DT_RIGHT,
        DT_BOTTOM, DT_BOTTOM | DT_CENTER, DT_BOTTOM | DT_RIGHT,
    };
    const int i = int(alignment);
    return i >= 0 && i < 9 ? kFlags[i] : 0u;
}

bool KitIsTrueTypeFont(const QFont& font) {
    if (const auto& query = TrueTypeFontQuery()) return query(font);
    // QFontInfo describes the font actually matched, which may differ from the one requested.
    const QFontInfo info(font);
    return QFontDatabase::isSmoothlyScalable(info.family(), info.styleName());
}

int KitFontHeight(const QFont& font) {
    const int h = QFontMetrics(font).height();
    return h > 0 ? h : 0;
}

namespace {

// The text without its "&" marks; accel: index of the underlined character or -1.
QString StripPrefix(const QString& text, int* accel) {
    // "&&" becomes one literal "&", a lone "&" at the very end is kept, and only the first mark
    // counts: "A&&B &C" gives "A&B C" with accel 4, the index in the stripped text.
    QString out;
    *accel = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&') && *accel < 0) *accel = int(out.size());
        }
        out += text[i];
    }
    return out;
}

}  // namespace

// A path too wide for the width keeps its last part whole and loses characters before it,
// replaced by "...".
static QString ElidePath(const QFontMetrics& fm, const QString& text, int width) {
    if (fm.horizontalAdvance(text) <= width) return text;
    const qsizetype slash = std::max(text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/')));
    // With no separator, or only one at the very start, there is no leading part to shorten, so
    // the middle is elided.
    if (slash <= 0) return fm.elidedText(text, Qt::ElideMiddle, width);
    const QString tail = text.mid(slash);
    const QString ellipsis = QStringLiteral("...");
    QString head = text.left(slash);
    while (!head.isEmpty() && fm.horizontalAdvance(head + ellipsis + tail) > width) head.chop(1);
    // Even the last part does not fit behind the dots once the head is used up, so it is cut at
    // its end; if it just fits, elidedText returns it unchanged.
    if (head.isEmpty()) return fm.elidedText(ellipsis + tail, Qt::ElideRight, width);
    return head + ellipsis + tail;
}

// Prepares the text, splits it into lines, elides them, then measures or paints. Returns the
// height of all lines; r is changed only with DT_CALCRECT, and then nothing is painted.
int KitDrawText(QPainter& p, const QString& raw, TRect& r, unsigned flags, TColor color) {
    int accel = -1;
    QString text = (flags & DT_NOPREFIX) ? raw : StripPrefix(raw, &accel);
    // The accelerator's place follows the text through the tab expansion and the dropped
    // carriage returns.
    const auto moveAccel = [&](QChar c, int grow) {
        if (accel < 0) return;
        // The accelerator is itself a character about to be removed, so nothing is left to
        // underline.
        if (text[accel] == c && grow < 0) {
            accel = -1;
            return;
        }
        accel += int(text.left(accel).count(c)) * grow;
    };
    if (flags & DT_EXPANDTABS) {
        // Must run before the replacement, since it counts tabs in the old text. Each tab becomes
        // eight spaces and so adds 7: in "a\tb" the index of b goes from 2 to 9.
        moveAccel(QLatin1Char('\t'), 7);
        text.replace(QLatin1Char('\t'), QStringLiteral("        "));
    }
    moveAccel(QLatin1Char('\r'), -1);
    text.remove(QLatin1Char('\r'));
    const QFontMetrics fm(p.font());
    const bool single = flags & DT_SINGLELINE;
    // Lines: broken at line ends unless single-line, and at words to fit r's width on request;
    // each with the place in the text where it starts.
    QStringList lines;
    std::vector<int> starts;
    if (single) {
        // Each line end is replaced by exactly one space, so the accelerator's index stays valid.
        lines << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        starts.push_back(0);
    } else {
        int paraStart = 0;
        for (const QString& para : text.split(QLatin1Char('\n'))) {
            if (!(flags & DT_WORDBREAK) || r.Width() <= 0) {
                lines << para;
                starts.push_back(paraStart);
                paraStart += int(para.size()) + 1;
                continue;
            }
            QString line;
            int lineStart = paraStart, wordStart = paraStart;
            // Words are added while the line fits; one wider than r gets a line to itself and is
            // not broken. If "one two" fits but "one two three" does not, the lines start at 0 and
            // 8, the space at the break being counted but not shown.
            for (const QString& word : para.split(QLatin1Char(' '))) {
                // Also taken while a paragraph begins with spaces: they split into empty words,
                // are dropped, and the line's start moves on with them.
                if (line.isEmpty()) {
                    line = word;
                    lineStart = wordStart;
                } else if (const QString tryLine = line + QLatin1Char(' ') + word; fm.horizontalAdvance(tryLine) > r.Width()) {
                    lines << line;
                    starts.push_back(lineStart);
                    line = word;
                    lineStart = wordStart;
                } else {
                    line = tryLine;
                }
                wordStart += int(word.size()) + 1;
            }
            lines << line;
            starts.push_back(lineStart);
            // The extra one stands for the line end that split removed.
            paraStart += int(para.size()) + 1;
        }
    }
    // Keeps the lines as they were before eliding, to tell later whether the accelerator's
    // character is still in its place.
    const QStringList laid = lines;
    if ((flags & DT_END_ELLIPSIS) && r.Width() > 0)
        for (QString& l : lines) l = fm.elidedText(l, Qt::ElideRight, r.Width());
    else if ((flags & DT_PATH_ELLIPSIS) && r.Width() > 0)
        for (QString& l : lines) l = ElidePath(fm, l, r.Width());
    const int lineHeight = fm.height();
    const int height = lineHeight * int(lines.size());
    if (flags & DT_CALCRECT) {
        int width = 0;
        // Measured after eliding, so the reported width is that of the shortened lines.
        for (const QString& l : lines) width = std::max(width, fm.horizontalAdvance(l));
        r.Right = r.Left + width;
        r.Bottom = r.Top + height;
        return height;
    }
    int y = r.Top;
    // Vertical placement applies to single-line text only; several lines start at the top.
    if (single && (flags & DT_VCENTER)) y = r.Top + (r.Height() - lineHeight) / 2;
    else if (single && (flags & DT_BOTTOM)) y = r.Bottom - lineHeight;
    p.save();
    if (!(flags & DT_NOCLIP)) p.setClipRect(r.ToQRect(), Qt::IntersectClip);
    p.setPen(KitColor(color));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        // Measured only where the place depends on it: text is shaped anew at every measure.
        int x = r.Left;
        if (flags & DT_CENTER) x = r.Left + (r.Width() - fm.horizontalAdvance(l)) / 2;
        else if (flags & DT_RIGHT) x = r.Right - fm.horizontalAdvance(l);
        p.drawText(QPoint(x, y + fm.ascent()), l);
        // The accelerator is underlined on the line that holds it, unless elided away.
        const int at = accel - starts[size_t(i)];
        // The text up to and including the accelerator must match the line before eliding;
        // otherwise the dots have replaced or shifted the character and the underline would mark
        // the wrong one.
        if (accel >= 0 && at >= 0 && at < l.size() && at < laid[i].size() && l.left(at + 1) == laid[i].left(at + 1) &&
            !(flags & DT_HIDEPREFIX)) {
            const int ax = x + fm.horizontalAdvance(l.left(at));
            const int aw = fm.horizontalAdvance(l.at(at));
            KitFillRect(p, Rect(ax, y + fm.ascent() + 1, ax + aw, y + fm.ascent() + 2), color);
        }
        y += lineHeight;
    }
    p.restore();
    return height;
}

// An empty function removes the query, after which KitReferenceRect falls back to the screen.
void KitSetWindowRectQuery(std::function<bool(int, TRect&)> query) {
    std::lock_guard<std::mutex> lock(g_windowQueryMutex);
    g_windowQuery = std::move(query);
}

// Kind 1 is the primary screen without the space the system reserves, kinds 2 and 3 are put to the
// registered query, and everything else is the whole screen. A query that is absent or returns
// false also leads to the whole screen; without an application or a screen the result is a default
// rectangle.
TRect KitReferenceRect(int kind) {
    const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    const TRect whole = screen ? TRect::FromQRect(screen->geometry()) : TRect{};
    if (kind == 1) return screen ? TRect::FromQRect(screen->availableGeometry()) : TRect{};
    if (kind == 2 || kind == 3) {
        std::function<bool(int, TRect&)> query;
        {
            // The query is copied under the lock but called after its release, so it may call
            // KitSetWindowRectQuery itself without a deadlock.
            std::lock_guard<std::mutex> lock(g_windowQueryMutex);
            query = g_windowQuery;
        }
        TRect r;
        if (query && query(kind, r)) return r;
    }
    return whole;
}

// Positions 2 to 9 are cells of a three by three grid, counted row by row from position 1 at the
// top left: 6 is column 2, row 1, the middle right. Any other value means the top left of r.
QPoint KitPlaceWindow(const TRect& window, const TRect& r, int position, const TRect& desktop) {
    const int w = window.Width(), h = window.Height();
    int x = r.Left, y = r.Top;
    const int col = position >= 2 && position <= 9 ? (position - 1) % 3 : 0;
    const int row = position >= 2 && position <= 9 ? (position - 1) / 3 : 0;
    if (col == 1) x = r.Left + (r.Width() - w) / 2;
    if (col == 2) x = r.Right - w;
    if (row == 1) y = r.Top + (r.Height() - h) / 2;
    if (row == 2) y = r.Bottom - h;
    // The far edges are corrected first and the lower limit of 0 last, so a window larger than the
    // desktop keeps its top-left corner in view. With a desktop ending at 1920, a window 200 wide
    // at 1800 moves to 1720.
    if (x + w > desktop.Right) x = desktop.Right - w;
    if (y + h > desktop.Bottom) y = desktop.Bottom - h;
    return QPoint(std::max(x, 0), std::max(y, 0));
}

}  // namespace nemrix
