#pragma once
// tmesswerk: the movement of the pointer instrument. It draws scale, mirror arc, texts and needle
// into an image of its own size (the element shows that image). The needle is drawn in XOR
// (source xor destination on red, green and blue) so that drawing it a second time restores the
// face; a new needle position erases the old line the same way. Under inertia a 50 ms step moves
// the needle toward its target angle.
//
// Angles are radians on a fixed quarter arc: 5π/4 is the scale start, 3π/4 its end.
#include <QFont>
#include <QImage>
#include <QLine>
#include <QPoint>
#include <cstdint>
#include <string>

namespace nemrix {

// The colour presets of the pointer instrument (and of the oscilloscope's face).
enum TFarbStil : uint8_t { schwarz = 0, weiss = 1, gelb = 2 };

inline constexpr double kMeterStartAngle = 3.9269908169872414;  // 5π/4
inline constexpr double kMeterEndAngle = 2.356194490192345;     // 3π/4

class tmesswerk {
public:
    // One of the four texts the movement draws (unit, start value, end value, caption).
    struct TTextHolder {
        std::string Text;  // Windows-1252
        QFont Font;
        QPoint Pos;
        int TextWidth() const;
        int TextHeight() const;
    };
    enum { kUnit = 0, kStart = 1, kEnd = 2, kCaption = 3 };

    tmesswerk();

    // ---- fields
    bool Durchsichtig = false;  // no background fill; the needle XORs against PanelColor
    int32_t PanelColor = 0;     // the front panel's colour ($00BBGGRR), set by the element
    int MSkalenteile = 20;      // divisions (ticks 0..n)
    int MGrossStart = 1;        // first long tick counted from 1; 0: none
    int MGrossSchritt = 5;      // ticks from one long tick to the next
    int MTraegheit = 20;        // inertia k; 0: the needle jumps
    double Zielwinkel = kMeterStartAngle;
    double Zeigerwinkel = kMeterStartAngle;
    TTextHolder Texts[4];
    int32_t SkaleFarbe = 0x000000;
    int32_t ZeigerFarbe = 0x0000FF;
    int32_t SpiegelFarbe;  // the system's button face colour
    int32_t GrundFarbe = 0xFFFFFF;
    int Typ = 0;        // instrument type 0..7
    int Skalenart = 0;  // 0 linear, 1 logarithmic up, 2 logarithmic down, 3 none

    // The picture of a transparent movement's surroundings (drawn under the face when
    // Durchsichtig); a null image stands for the panel colour.
    QImage Underground;

    // ---- size and state
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // A new size lays the texts out again and repaints.
    void SetSize(int width, int height);
    const QImage& Image() const { return image_; }
    QPoint Pivot() const { return pivot_; }
    bool Busy() const { return busy_; }
    bool NeedleDrawn() const { return needleDrawn_; }
    QLine LastNeedle() const { return lastNeedle_; }
    // Marks a drawing in progress (the inertia step does nothing meanwhile).
    void SetBusy(bool busy) { busy_ = busy; }

    // ---- geometry
    // The pivot for the current type and size.
    QPoint ComputePivot() const;
    QPoint NeedleTip(double angle) const;
    QPoint ScalePoint(double radius, double angle) const;
    // Whether tick k (0..n) is a long one.
    bool IsLongTick(int k) const;
    // The angle of tick k of n by Skalenart.
    double TickAngle(int k, int n) const;
    // Pen colour that makes the needle show as `needle` over `background` in XOR: byte-wise xor of
    // red, green and blue, the top byte 0.
    static int32_t XorColor(int32_t needle, int32_t background);

    // ---- drawing
    // The whole face: background gradient (unless Durchsichtig), scale, texts and the needle.
    void Paint();
    // The needle at the tip, XORed; the old one erased first. Nothing when the tip equals the
    // last one and a needle is drawn.
    void DrawNeedle(QPoint tip);
    // What DrawNeedle(tip) would change in the image, onto a canvas that shows the image at
    // `at`: the needle drawn now erased (unless it is hidden) and the one at the tip drawn,
    // XORed within the image's rectangle. The image itself stays as it is.
    void DrawNeedleOver(QPainter& canvas, QPoint at, QPoint tip) const;
    // The needle drawn last taken out of the image and put back: while it is hidden the image
    // shows the face alone (a needle that moves with every paint is then drawn over it without
    // erasing one first). It stays the needle drawn; DrawNeedle and a repaint of the face put it
    // back too.
    void HideNeedle() { ToggleNeedle(true); }
    void ShowNeedle() { ToggleNeedle(false); }
    bool NeedleHidden() const { return needleHidden_; }
    // The scale alone (nothing for "Keine").
    void DrawScale(class QPainter& p);
    // Fonts and positions of the four texts for the type and size.
    void LayoutTexts();
    // One inertia step (the 50 ms timer's handler).
    void InertiaStep();

private:
    void EraseNeedle(QPainter& p) const;
    void ToggleNeedle(bool hidden);
    // The needle's two lines from the pivot pv to the tip.
    void DrawNeedleLines(QPainter& p, QPoint pv, QPoint tip) const;
    int32_t NeedleBackground() const;

    QImage image_;
    QPoint pivot_;
    QPoint lastTip_;
    QLine lastNeedle_;
    bool needleDrawn_ = false;
    bool needleHidden_ = false;  // the needle drawn is not in the image now
    bool busy_ = true;  // until the first paint
    int32_t lastXor_ = 0;  // pen colour of the needle drawn last
};

}  // namespace nemrix
