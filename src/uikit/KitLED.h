#pragma once
// TKitLED: the painter of the kit's LED label. Every character takes one cell of sixteen
// segments: seven bars, two centre bars, four diagonals and three dots, each lit (ActiveColor) or
// unlit (InActiveColor dithered over the background by an 8 x 8 checkerboard). The segment
// polygons are data computed from the segment sizes; the unlit cell is kept as an image.
#include <QImage>
#include <QPoint>

#include <array>
#include <cstdint>
#include <string>

#include "uikit/KitColors.h"
#include "uikit/KitObject.h"
#include "uikit/KitRect.h"

class QPainter;

namespace nemrix {

inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clGreen = 0x008000;

class TKitLED : public TKitObject {
    Q_OBJECT
public:
    explicit TKitLED(QObject* parent = nullptr);

    // 0 ActiveColor, 1 InActiveColor, 2 the background colour.
    TColor GetColorProp(int index) const;
    void SetColorProp(int index, TColor value);
    // 1 Horzsize, 2 Thickness, 3 Vertsize; a byte each (values outside 0 ... 255 are limited).
    int GetByteProp(int index) const;
    void SetByteProp(int index, int value);
    TColor ActiveColor() const { return colors_[0]; }
    TColor InActiveColor() const { return colors_[1]; }
    TColor BackgroundColor() const { return colors_[2]; }
    int Horzsize() const { return horz_; }
    int Thickness() const { return thick_; }
    int Vertsize() const { return vert_; }
    // Digits of a disabled owner are drawn unlit.
    bool DisabledDigits() const { return disabledDigits_; }
    void SetDisabledDigits(bool value);

    void Assign(const TKitObject* source) override;

    virtual void StartBlink();
    virtual void StopBlink();
    bool Blinking() const { return blink_; }

    // The segments a character lights (bit n: segment n); 0 for every character without any.
    static uint16_t SegmentCode(unsigned char c);

    using TSegment = std::array<QPoint, 6>;
    // The sixteen polygons in cell coordinates (an empty diagonal has six equal points).
    std::array<TSegment, 16> SegmentPolygons() const;
    int CellWidth() const { return horz_ + 5 * thick_; }
    int CellHeight() const { return 2 * vert_ + 7 * thick_; }

    // Draws (paint) or only measures the text from rect's top-left corner: a cell per character
    // above 31, a new line at every CR, other characters below 32 ignored. Keyed (only where
    // CellsArePictures), every pixel of the background colour in the cells is left out.
    void DrawLEDText(QPainter* p, const TRect& rect, bool paint, bool enabled, const std::string& text,
                     bool keyed = false);
    // Every cell is drawn as one kept picture: no segment reaches beyond its cell.
    bool CellsArePictures() const { return segmentsInsideCell_ && !unlit_.isNull(); }
    // (0, 0, cells wide, cells high) of the text, widened by 2 x border + 1 and heightened by
    // 2 x border; an empty text measures one cell.
    TRect LEDTextExtent(const std::string& text, int border);
    // Lines and longest line of the text last measured or drawn.
    int Lines() const { return lines_; }
    int Columns() const { return columns_; }

    // The unlit cell as last built (rebuilt when empty).
    const QImage& UnlitImage();
    // The checkerboard shared by all LED painters, and how often it has been built.
    static const QImage& Pattern();
    static int PatternBuildCount();
    // Cells drawn for the shared cells so far (all painters together).
    static long long CellBuildCount();

private:
    void Changed();
    void BuildUnlitImage();

    TColor colors_[3] = {clLime, clGreen, clBlack};
    int horz_ = 9;
    int thick_ = 2;
    int vert_ = 7;
    bool disabledDigits_ = true;
    bool blink_ = false;
    bool blinkPhase_ = false;
    int lines_ = 1;
    int columns_ = 1;
    std::string lastText_;
    std::array<TSegment, 16> segments_{};
    QImage unlit_;
    // The cell of a code (0: the unlit cell), keyed or not, from the cells all LED painters of
    // one look share (look: sizes and colours): each drawn once per look and code.
    QImage Cell(uint16_t code, bool keyed);
    bool segmentsInsideCell_ = false;
};

}  // namespace nemrix
