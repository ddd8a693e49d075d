#pragma once
// How a board paints itself and its objects on any QPainter: the mapping of board units to device
// pixels, the background and grid, the objects that meet the area being painted, the live display
// of wire levels and component states during a run, the picture of a selection (drawn unselected,
// one board unit = 0.2 mm) and the painting onto a print canvas.
//
// Device pixels are those of the view that shows the board: the board's top-left corner lies at
// (ScrollX, ScrollY), so both offsets are zero or negative while the view is scrolled, and a
// device point d shows the board point (d - Scroll) x 254 / PixelsPer254 (TPlatine's mapping).
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QTransform>
#include <functional>
#include <memory>

#include "core/model/Bauteil.h"

class QImage;
class QPainter;

namespace nemrix {

class TPlatine;

constexpr int kBoardSize = 20000;  // board units in each direction

// The two entries of the main window's colour palette that the board uses: 1 the background, 2 the
// grid. The main window sets them once from its palette.
struct TBoardColors {
    QColor Background{255, 255, 255};
    QColor Grid{192, 192, 192};
};
TBoardColors& BoardColors();
// The background of the main board while a run is on ($EFEAEA).
QColor RunningBackground();

// ---- mapping

// Board units to device pixels of the view (scale PixelsPer254 / 254, offset ScrollX, ScrollY).
QTransform BoardTransform(const TPlatine& board);
// Sets BoardTransform as the painter's world transform.
void SetMapping(QPainter& canvas, const TPlatine& board);
// The board's size in device pixels: 20000 x PixelsPer254 / 254 to the nearest integer.
int BoardDeviceSize(const TPlatine& board);
// A device rectangle as the board rectangle that covers it, and back.
TRect DeviceToBoardRect(const TPlatine& board, const QRect& device);
QRect BoardToDeviceRect(const TPlatine& board, const TRect& rect);
// Each coordinate to the nearest multiple of the board's GridSize, halves to even.
QPoint SnapToGrid(const TPlatine& board, QPoint p);

// Rectangles meet when they share an inner point (empty rectangles meet nothing).
bool RectsMeet(const TRect& a, const TRect& b);
TRect UnionRect(const TRect& a, const TRect& b);
TRect InflateRect(const TRect& r, int d);

// Union of the outer rectangles of all (or all selected) objects and stub ends; false when there is none.
bool ObjectsBounds(const TPlatine& board, bool selectedOnly, TRect& bounds);

// A painter whose transform maps board units to device pixels, for the hit tests of the board's
// objects (HitTest, HitPinEnd, HitInvertZone take the device point and such a canvas).
class THitCanvas {
public:
    THitCanvas();
    ~THitCanvas();
    THitCanvas(const THitCanvas&) = delete;
    THitCanvas& operator=(const THitCanvas&) = delete;
    // The canvas with the board's current mapping.
    QPainter* For(const TPlatine& board);

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// ---- painting

// The step of the grid lines: GridSize, doubled until it spans at least 10 pixels.
int GridStep(const TPlatine& board);
// The grid lines that meet the board rectangle: y = k x step and x = k x step, k = 0 .. 20000 div
// step, 1-pixel lines in the grid colour. The painter holds the board's mapping.
void DrawGrid(QPainter& canvas, const TPlatine& board, const TRect& area);
// Every object of the board in list order (later ones over earlier ones) whose outer rectangle
// meets the area grown by 1 on every side, with Monochrome set to the board's PrintMonochrome
// while it paints. The painter holds the mapping that the caller chose.
void PaintObjects(QPainter& canvas, TPlatine& board, const TRect& area);
// The board control's paint of a device rectangle: nothing while the board is destroyed;
// otherwise the mapping is set, the board filled with the running colour while the root board
// runs (else the background colour), the grid drawn when the root board's BoardGrid is set
// (except on the running root board itself), then the objects. The painter's clip is left to
// the caller; the transform is restored afterwards.
void PaintBoard(QPainter& canvas, TPlatine& board, const QRect& deviceArea);

// ---- live display

// For every wire of the board's run list: high := no driving output, or its value at least 2.5.
// A segment whose level changed gets LiveHigh and is painted (when a canvas is given). The same
// for the stub end of every pin of the board's components (StubDriver, StubLiveHigh): a change
// marks its component LevelsDirty and StateDirty. Then every component with
// LevelsDirty redraws its pin lines (macros their macro pin lines) and clears the flag. The
// canvas holds the board's mapping; without one only the flags change. Returns the board
// rectangle of everything drawn (empty when nothing changed).
TRect DrawWireStates(TPlatine& board, QPainter* canvas);
// Every drawn component of the board's run list draws its live state (macros their macro live
// states), and StateDirty is cleared. Returns the board rectangle of the components.
TRect DrawLiveStates(TPlatine& board, QPainter* canvas);

// A view that shows a board registers itself; the run's live display then draws into it. A
// board without a view only keeps its flags.
class TBoardDisplay {
public:
    virtual ~TBoardDisplay() = default;
    virtual void DrawWireStates() = 0;
    virtual void DrawLiveStates() = 0;
};
void RegisterBoardDisplay(const TPlatine* board, TBoardDisplay* display);
void UnregisterBoardDisplay(const TPlatine* board, const TBoardDisplay* display);
TBoardDisplay* BoardDisplay(const TPlatine* board);
// What the step and the display refresh call.
void BoardDrawWireStates(TPlatine& board);
void BoardDrawLiveStates(TPlatine& board);

// On the root board and, recursively, on the inner board of every macro: every object gets
// LevelsDirty := false and ShowLevels := on (SetShowLevels), or StateDirty := false and
// ShowStates := on (SetShowStates), and is redrawn.
void SetShowLevels(TPlatine& root, bool on);
void SetShowStates(TPlatine& root, bool on);

// ---- exports

// The selected objects, painted as if unselected, with the top-left corner of bounds at the
// painter's origin and one board unit per painter unit.
void PaintSelectionPicture(QPainter& canvas, TPlatine& board, const TRect& bounds);
// The physical size of the selection picture in millimetres: one board unit = 0.2 mm.
inline double BoardUnitsToMillimetres(int units) { return units * 0.2; }

// Prints the board's objects on a printer or preview canvas: PrintMonochrome := monochrome and
// GradientsEnabled := !monochrome for the duration; 1000 board units to scale x 1000 pixels
// (nearest integer), board origin at origin (device pixels).
void PaintForPrint(QPainter& canvas, TPlatine& board, double scale, QPoint origin, bool monochrome);

}  // namespace nemrix
