#pragma once
// The knob pictures "POTI0" … "POTI9" of the rotary knob: square, drawn by the program from
// vector descriptions (SVG): silver metal; grey, blue, green, red and yellow plastic; blue, green,
// red and yellow metal.
#include <QImage>

namespace nemrix {

constexpr int kKnobStyleCount = 10;
// The picture of a style (an empty image outside 0 … 9).
QImage KnobPicture(int style);

}  // namespace nemrix
