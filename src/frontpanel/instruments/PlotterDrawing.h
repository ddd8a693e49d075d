#pragma once
// The pen plotter's drawing: a 32-bit picture the size of the element's inside on which a pen that
// the circuit moves, lowers, lifts, colours and widens leaves its trace over a cartesian or polar
// grid with four range labels. The trace stays until the drawing is cleared and fades towards the
// background when the fade is above 0. Also the operations the plotter's component calls on its
// element.
//
// The picture is the plotter's content, as a recorder's points are: a plot step records its stroke
// (ends, colour, width) and reports the rectangle it changes; the strokes are drawn into the
// picture, in their order, when the picture is next looked at (the element copies it when it is
// painted at the display refresh, with the pen-head marker over it), before a fade or the grid is
// drawn over them, and in the step once a few thousand wait, so that the strokes kept stay small.
//
// Coordinates are the picture's pixels, W x H its size: a point (X, Y) inside the ranges lies at
// px = round(W (X - X min) / (X max - X min)), py = round(H - H (Y - Y min) / (Y max - Y min)).
// Colours are $00BBGGRR.
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontpanel/elements/ElementOps.h"

class QPainter;

namespace nemrix {

// What the drawing looks like apart from the trace (the element's settings).
struct TPlotterLook {
    enum TGrid { kNoGrid = 0, kCartesian = 1, kPolar = 2 };

    std::string UnitX = "V", UnitY = "V";  // appended to the range labels
    bool LabelTop = true, LabelBottom = true, LabelLeft = true, LabelRight = true;
    bool CentreLineX = true;  // the horizontal centre line
    bool CentreLineY = true;  // the vertical centre line
    bool GridInFront = false;  // the grid is drawn again over the trace whenever it is shown
    int32_t GridKind = kCartesian;
    uint32_t GridColour = 0xC0C0C0;
    uint32_t TextColour = 0x000000;
    uint32_t Background = 0xFFFFFF;
};

class TPlotterDrawing {
public:
    static constexpr int kMaxPenWidth = 50;
    static constexpr int kMaxFade = 254;
    static constexpr int kMarkerSize = 7;
    static constexpr uint32_t kMarkerColour = 0x00FFFF;  // yellow, until the pen colours it
    enum TLabel { kXMin = 0, kXMax = 1, kYMin = 2, kYMax = 3 };

    TPlotterLook Look;

    // ---- the pen, as the component writes it
    long double X = 0, Y = 0;
    bool PenDown = false;
    uint8_t Red = 0, Green = 0, Blue = 0;
    int PenWidth = 0;  // 0 .. 50
    int Fade = 0;      // 0 .. 254; 0: no fading
    long double XMin = -10, YMin = -10, XMax = 10, YMax = 10;

    // The range labels (X min, X max, Y min, Y max: value and unit, e.g. "-10V"), as shown; the
    // element's record keeps them.
    std::array<std::string, 4> Labels;

    // The part of the picture that changed (the whole picture after a clear or a fade). Unset:
    // nobody is told.
    std::function<void(const QRect&)> OnChanged;

    // The strokes a step may record before the step draws them itself.
    static constexpr std::size_t kMaxWaitingStrokes = 4096;

    // ---- the picture
    // The picture with every stroke so far drawn on it.
    const QImage& Picture() const {
        if (!waiting_.empty()) DrawWaitingStrokes();
        return picture_;
    }
    QSize Size() const { return picture_.size(); }
    // Takes a new size: a changed one clears the drawing (true); the same size changes nothing.
    bool Resize(QSize size);

    // Opaque black, the background with a frame of the grid colour 2 pixels wide, then the grid and
    // the labels; the stroke ends.
    void Clear();
    // The grid (centre lines, the cartesian or polar grid) and the labels whose flags are set,
    // drawn onto the picture.
    void DrawGrid();
    void DrawGrid(QPainter& painter) const;
    // One step of the pen (see the header): outside the ranges, or at a point that is not a
    // finite number, the pen lifts; else it moves to the point's pixel and, when it is down and
    // was on the picture before, draws a line there with its colour and width. The labels follow
    // the ranges; a changed label clears the drawing unless it fades.
    void PlotStep();
    // With a fade above 0, every channel of every pixel moves towards the background by fade /
    // 255 of its distance (nearest), then the grid and the labels are drawn again.
    void FadeStep();

    // The pen colour: red + green x 256 + blue x 65536.
    uint32_t PenColour() const { return Red + Green * 256u + Blue * 65536u; }
    // The strokes recorded and not yet drawn into the picture.
    std::size_t WaitingStrokes() const { return waiting_.size(); }
    // The end of the last stroke and whether the next point continues it.
    QPoint LastPoint() const { return last_; }
    bool Stroking() const { return stroking_; }

    // ---- the pen-head marker: a circle of 7 x 7 pixels centred on the pen while it is shown
    bool MarkerVisible() const { return markerVisible_; }
    void SetMarkerVisible(bool visible);
    QRect MarkerRect() const { return marker_; }
    uint32_t MarkerColour() const { return markerColour_; }

    // ---- what the component makes of its inputs
    // A 0 .. 5 V level as 0 .. 255: round(v / 5 x 255) (halves to even), clamped to 0 .. maximum;
    // negative values and values that are no number give 0.
    static int Level(long double volts, int maximum);
    // round(v) clamped to 0 .. 50; no number gives 0.
    static int Width(long double value);
    // A range factor: 0 or no number counts as 1.
    static long double RangeFactor(long double value);
    // A range label: the value with up to 15 significant digits, the locale's decimal separator,
    // then the unit.
    static std::string LabelText(long double value, const std::string& unit);

private:
    // A line from one pixel to another with a round pen of a colour ($00BBGGRR) and width.
    struct TStroke {
        QPoint From, To;
        uint32_t Colour;
        int Width;
    };

    void Changed(const QRect& part);
    void RebuildLabels();
    QRect MarkerAt(QPoint p) const;
    // Draws the recorded strokes into the picture, in their order, with one painter.
    void DrawWaitingStrokes() const;

    // Drawn late: looking at the picture draws the strokes that wait.
    mutable QImage picture_;
    mutable std::vector<TStroke> waiting_;
    QPoint last_{0, 0};
    bool stroking_ = false;
    bool markerVisible_ = false;
    QRect marker_{1, 1, kMarkerSize, kMarkerSize};
    uint32_t markerColour_ = kMarkerColour;
    // The labels as last drawn, and what they were made from (rebuilt only when that changes).
    std::array<std::string, 4> drawnLabels_;
    std::array<long double, 4> labelValues_{};
    std::string labelUnitX_, labelUnitY_;
    bool labelsBuilt_ = false;
};

// What the pen plotter's component calls on its element: the drawing, whose changes the element
// shows at the display refresh.
class TPenPlotterOps : public virtual TElementOps {
public:
    virtual TPlotterDrawing& Drawing() = 0;
};

}  // namespace nemrix
