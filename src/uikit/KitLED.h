#pragma once
// TKitLED: the seven-segment painter of the kit's LED label. It draws a caption of digits,
// letters, "-", blanks and points as lit segments over unlit ones, in cells of a segment width,
// a segment height and a thickness.
#include <QRect>
#include <string>

#include "uikit/KitColors.h"
#include "uikit/KitObject.h"

class QPainter;

namespace nemrix {

inline constexpr TColor clLime = 0x00FF00;

class TKitLED : public TKitObject {
    Q_OBJECT
public:
    explicit TKitLED(QObject* parent = nullptr);

    // 0 lit colour, 1 unlit colour.
    TColor GetColorProp(int index) const;
    void SetColorProp(int index, TColor value);
    // 1 segment width, 2 thickness, 3 segment height; 1 to 255.
    int GetByteProp(int index) const;
    void SetByteProp(int index, int value);

    // The segments (bit 0 a, top; 1 b, top right; 2 c, bottom right; 3 d, bottom; 4 e, bottom
    // left; 5 f, top left; 6 g, middle) of a character; 0 for a blank or an unknown character.
    static uint8_t Segments(char c);
    // Width of one character cell and of a point cell.
    int CellWidth() const;
    int PointWidth() const;
    int CellHeight() const;
    // Draws the caption (Windows-1252) left-aligned and vertically centred in the rectangle.
    void Paint(QPainter& p, const QRect& area, const std::string& caption) const;

private:
    void DrawCell(QPainter& p, int x, int y, uint8_t lit) const;

    TColor active_ = clLime;
    TColor inactive_ = 0x004000;
    int horz_ = 8;   // segment width
    int thick_ = 2;  // thickness
    int vert_ = 8;   // segment height
};

}  // namespace nemrix
