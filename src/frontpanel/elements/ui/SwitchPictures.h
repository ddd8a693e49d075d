#pragma once
// The stock pictures of the switch element: eleven types in five colours, an off and an on
// picture each, numbered 12100 + 100·colour + 2·type (+1 for on). The program draws them itself
// from vector descriptions (SVG) at the sizes of the types. The pictures of the transparent types
// have a plain background in the colour of their pixel (0,0), which is left out when drawn.
#include <QImage>
#include <QSize>

namespace nemrix {

constexpr int kSwitchTypeCount = 11;
constexpr int kSwitchColorCount = 5;
constexpr int kFirstSwitchPicture = 12100;

// The size of the pictures of a type (0 × 0 outside 0 … 10).
QSize StockSwitchSize(int type);
// Whether the type's pictures are drawn with their corner colour left out.
bool HasTransparentPicture(int type);
// The picture of that number; an empty image for a number that names no picture.
QImage StockSwitchPicture(int number);
// The SVG text of a picture (empty for a number that names no picture).
QByteArray StockSwitchSvg(int number);

}  // namespace nemrix
