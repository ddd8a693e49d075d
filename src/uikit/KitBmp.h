#pragma once
// Pixel routines of the kit's bitmap effects on 24- and 32-bit images (Format_BGR888 and
// Format_RGB32/ARGB32: the colour bytes in blue, green, red order; the fourth byte is left
// alone). Each reads a rectangle of the source and writes the result into the target at a point;
// source and target may be the same image. A source of another format is copied to the target
// unchanged. Rectangles are clipped to both images.
#include <QImage>
#include <QPoint>

#include <stdexcept>
#include <string>

#include "uikit/KitDraw.h"

namespace nemrix {

class EKitWrongPixelFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 3, 4, or 0 for other formats.
int BytesPerPixel(const QImage& image);
// Raises "Wrong PixelFormat in <role> bitmap!" unless the image has 24 or 32 bits.
void CheckPixelFormat(const QImage& image, const std::string& role);

void FlipBitmapVertical(QImage& target, const TRect& r, const QImage& source, QPoint at);
void FlipBitmapHorizontal(QImage& target, const TRect& r, const QImage& source, QPoint at);
// 0.30 red + 0.59 green + 0.11 blue, each term to the nearest integer (halves to even).
void GrayBitmap(QImage& target, const TRect& r, const QImage& source, QPoint at);
void InvertBitmap(QImage& target, const TRect& r, const QImage& source, QPoint at);
void BrightenBitmap(QImage& target, const TRect& r, const QImage& source, QPoint at, int16_t amount);
// target = source2 + (source1 - source2) * factor per colour byte; factor 1 gives source 1.
void BlendBitmaps(const QImage& source1, const QImage& source2, const TRect& r, QPoint at, double factor,
                  QImage& target, QPoint source2At);

}  // namespace nemrix
