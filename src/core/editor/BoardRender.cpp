/*
 * Maps board units to device pixels and paints boards on that mapping, for the screen, for the
 * live display of a run and for print. PaintBoard sets the mapping, turns the device area into
 * board units and lets DrawGrid and PaintObjects skip what lies outside it. During a run,
 * DrawWireStates compares the levels of wires and stub ends with the flags stored on them and
 * draws the changes, while DrawLiveStates draws the component states. BoardDrawWireStates and
 * BoardDrawLiveStates reach the view through a table shared by the whole program, or update only
 * the flags when a board has no view.
 */
#include "core/editor/BoardRender.h"

#include <QImage>
#include <QPainter>
#include <QBrush>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/board/BT_Makro.h"
#include "core/model/BoardCanvas.h"
#include "core/model/GrundBT.h"
#include "core/model/Iobt.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"
#include "core/run/CompactRun.h"
#include "core/run/Netze.h"

namespace nemrix {

namespace {

// Pixels per board unit. The lower limit of 1 keeps it above zero, so DeviceToBoardRect can divide
// by it.
double Scale(const TPlatine& board) { return std::max(1, board.PixelsPer254()) / 254.0; }

int FloorToInt(double v) { return static_cast<int>(std::floor(v)); }
int CeilToInt(double v) { return static_cast<int>(std::ceil(v)); }

const TPlatine& RootOf(const TPlatine& board) { return board.RootBoard != nullptr ? *board.RootBoard : board; }

// Visits a board before the boards inside its macros. The depth limit ends the recursion even if
// macros nest without end.
template <class Fn>
void ForEachBoard(TPlatine& board, const Fn& fn, int depth = 0) {
    if (depth > TPlatine::kMaxMacroNesting) return;
    fn(board);
    for (const auto& o : board.Objects) {
        if (auto* macro = dynamic_cast<TMakro*>(o.get()); macro != nullptr && macro->InnerBoard() != nullptr) {
            ForEachBoard(*macro->InnerBoard(), fn, depth + 1);
        }
    }
}

// The first rectangle replaces the total instead of joining it, since a union with the empty start
// value would stretch the result to the point (0, 0).
void Grow(TRect& total, bool& any, const TRect& r) {
    total = any ? UnionRect(total, r) : r;
    any = true;
}

// Board to the view that shows it. The table owns neither, so a view has to be unregistered before
// it is destroyed, or the next live draw calls a dead object.
std::unordered_map<const TPlatine*, TBoardDisplay*>& Displays() {
    static std::unordered_map<const TPlatine*, TBoardDisplay*> displays;
    return displays;
}

}  // namespace

TBoardColors& BoardColors() {
    static TBoardColors colors;
    return colors;
}

QColor RunningBackground() { return ColorFromBGR(0xEFEAEA); }

// =============================================================================== mapping

QTransform BoardTransform(const TPlatine& board) {
    const double s = Scale(board);
    return QTransform(s, 0.0, 0.0, s, board.ScrollX, board.ScrollY);
}

void SetMapping(QPainter& canvas, const TPlatine& board) { canvas.setWorldTransform(BoardTransform(board)); }

int BoardDeviceSize(const TPlatine& board) {
    return static_cast<int>(std::nearbyint(static_cast<double>(board.BoardWidth) * board.PixelsPer254() / 254.0));
}

// Rounds outwards so that no partly covered board unit is lost. At PixelsPer254 = 100 without
// scrolling, a device column at 1 of width 1 covers 2.54 to 5.08 and gives 2 to 6. The right edge
// is left + width because QRect::right() lies one pixel short of it.
TRect DeviceToBoardRect(const TPlatine& board, const QRect& device) {
    const double k = 1.0 / Scale(board);
    return TRect{FloorToInt((device.left() - board.ScrollX) * k), FloorToInt((device.top() - board.ScrollY) * k),
                 CeilToInt((device.left() + device.width() - board.ScrollX) * k),
                 CeilToInt((device.top() + device.height() - board.ScrollY) * k)};
}

// Also rounds outwards, so going to board units and back can give a larger rectangle than the
// first one, but does not cut anything off. An inverted rectangle gets size 0.
QRect BoardToDeviceRect(const TPlatine& board, const TRect& rect) {
    const double s = Scale(board);
    const int left = FloorToInt(rect.Left * s) + board.ScrollX;
    const int top = FloorToInt(rect.Top * s) + board.ScrollY;
    const int right = CeilToInt(rect.Right * s) + board.ScrollX;
    const int bottom = CeilToInt(rect.Bottom * s) + board.ScrollY;
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

// With a grid of 10, 25 goes to 20 and 35 to 40, as halves go to the even multiple.
QPoint SnapToGrid(const TPlatine& board, QPoint p) {
    const int g = std::max(1, board.GridSize);
    auto snap = [g](int v) { return static_cast<int>(std::nearbyint(static_cast<double>(v) / g)) * g; };
    return {snap(p.x()), snap(p.y())};
}

bool RectsMeet(const TRect& a, const TRect& b) {
    // The comparison below would accept a rectangle of zero width that lies inside the other one,
    // so empty ones are turned away first. Rectangles that only touch at an edge do not meet
    // either.
    if (a.Left >= a.Right || a.Top >= a.Bottom || b.Left >= b.Right || b.Top >= b.Bottom) return false;
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Takes no account of empty rectangles: their corners count like others, which is why callers
// collect through Grow.
TRect UnionRect(const TRect& a, const TRect& b) {
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

TRect InflateRect(const TRect& r, int d) { return TRect{r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }

// When nothing counts, bounds keeps what the caller passed in; otherwise its old content is
// overwritten. The stub ends come before the selection test because a stub end can be selected
// while its component is not.
bool ObjectsBounds(const TPlatine& board, bool selectedOnly, TRect& bounds) {
    bool any = false;
    for (const auto& o : board.Objects) {
        if (auto* component = dynamic_cast<TIOBauteil*>(o.get())) {
            // The stub ends count as selected on their own.
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                if (!selectedOnly || stub.Pin->StubSelected) Grow(bounds, any, StubRect(*stub.Pin));
            });
        }
        if (selectedOnly && !o->Selected) continue;
        TRect r;
        o->GetOuterRect(r);
        if (r.Width() <= 0 || r.Height() <= 0) continue;  // an object without an area
        Grow(bounds, any, r);
    }
    return any;
}

// The painter is declared after the image, so it is destroyed before the image it paints on. One
// pixel is enough, since callers need the transform and not the picture.
struct THitCanvas::TImpl {
    QImage image{1, 1, QImage::Format_ARGB32_Premultiplied};
    QPainter painter;
};

THitCanvas::THitCanvas() : impl_(std::make_unique<TImpl>()) { impl_->painter.begin(&impl_->image); }

THitCanvas::~THitCanvas() {
    impl_->painter.end();
}

// The painter stays owned by this object and is shared by all calls: a call for another board, or
// after a scroll or zoom, replaces the mapping that an earlier pointer carried.
QPainter* THitCanvas::For(const TPlatine& board) {
    SetMapping(impl_->painter, board);
    return &impl_->painter;
}

// =============================================================================== painting

int GridStep(const TPlatine& board) {
    const double s = Scale(board);
    int step = std::max(1, board.GridSize);
    while (step * s < 10.0 && step < kBoardSize) step *= 2;
    return step;
}

void DrawGrid(QPainter& canvas, const TPlatine& board, const TRect& area) {
    const int step = GridStep(board);
    const QColor colour = BoardColors().Grid;
    QPen pen(colour, 0);  // one pixel at every zoom
    canvas.setPen(pen);
    // On a raster target the lines are filled as the pixel rows and columns the pen would draw.
    std::optional<TPixelLines> ownLines;
    // Stays null when the board canvas offers no pixel filling; the lines are then drawn with the
    // pen set above.
    const TPixelLines* lines = nullptr;
    if (auto* boardCanvas = dynamic_cast<TBoardCanvas*>(canvas.device())) {
        boardCanvas->TargetPainter(canvas, &lines);
    } else {
        lines = &ownLines.emplace(canvas);
    }
    const auto line = [&](QPoint a, QPoint b) {
        // Fill may decline a line by returning false, and the pen draws that line instead.
        if (lines == nullptr || !lines->Fill(a, b, colour)) canvas.drawLine(a, b);
    };
    const int last = kBoardSize / step;
    auto first = [step](int v) { return std::max(0, v / step - 1); };
    // Horizontal lines across the board.
    for (int k = first(area.Top); k <= last; ++k) {
        const int y = k * step;
        if (y > area.Bottom) break;
        line(QPoint(0, y), QPoint(kBoardSize, y));
    }
    for (int k = first(area.Left); k <= last; ++k) {
        const int x = k * step;
        if (x > area.Right) break;
        line(QPoint(x, 0), QPoint(x, kBoardSize));
    }
}

void PaintObjects(QPainter& canvas, TPlatine& board, const TRect& area) {
    // RectsMeet does not count touching edges, so without the extra unit an object that ends
    // exactly at the area's edge would be skipped.
    const TRect clip = InflateRect(area, 1);
    // Wires (most of a board's objects) draw straight on a board canvas's target, where that
    // painter's transform is the canvas's (not on a high-resolution image): one-pixel lines are
    // filled as pixels there, and the pen changes only where the colour does.
    auto* boardCanvas = dynamic_cast<TBoardCanvas*>(canvas.device());
    if (boardCanvas != nullptr) {
        const QPainter* target = boardCanvas->TargetPainter(canvas);
        // Drawing on a target with another transform would put the wires in the wrong place, so
        // they then take the slower way through the given painter.
        if (target == nullptr || target->combinedTransform() != canvas.combinedTransform()) boardCanvas = nullptr;
    }
    // Elsewhere a run of wires shares one hold on the painter's pen and brush: they are put back
    // before the next other object paints. One-pixel lines are filled there too.
    std::optional<std::pair<QPen, QBrush>> beforeWires;
    std::optional<TPixelLines> wireLines;
    const TClassInfo* wireClass = &TSegment::ClassInfo();
    for (const auto& o : board.Objects) {
        TRect r;
        o->GetOuterRect(r);
        if (!RectsMeet(r, clip)) continue;
        // Comparing the class info's address picks out wires without a dynamic_cast for each
        // object, and makes the static_cast below valid.
        if (&o->ClassType() == wireClass) {
            const auto& wire = static_cast<const TSegment&>(*o);
            if (boardCanvas != nullptr) {
                const TPixelLines* lines = nullptr;
                // If the target is not available for this wire, it falls through and paints like
                // the other objects.
                if (QPainter* direct = boardCanvas->TargetPainter(canvas, &lines)) {
                    wire.PaintOn(*direct, lines);
                    continue;
                }
            } else {
                // The first wire of a run saves the pen and brush and sets up the line filling;
                // the wires after it reuse both.
                if (!beforeWires) {
                    beforeWires.emplace(canvas.pen(), canvas.brush());
                    if (canvas.hasClipping()) {
                        wireLines.emplace(canvas);
                    } else {
                        wireLines.emplace(canvas, QRect());
                    }
                }
                wire.PaintOn(canvas, wireLines->Active() ? &*wireLines : nullptr);
                continue;
            }
        }
        // Another kind of object ends the run. The reset makes the next wire save the pen and
        // brush afresh, as this object may change them.
        if (beforeWires) {
            canvas.setPen(beforeWires->first);
            canvas.setBrush(beforeWires->second);
            beforeWires.reset();
        }
        // Set only around the call, so a later paint on the screen does not find the object still
        // in print mode.
        o->Monochrome = board.PrintMonochrome;
        o->Paint(&canvas);
        o->Monochrome = false;
    }
    // A list that ends in wires has no other object to end the run.
    if (beforeWires) {
        canvas.setPen(beforeWires->first);
        canvas.setBrush(beforeWires->second);
    }
}

// Only the transform is put back; a caller that needs its own pen afterwards has to save it, since
// DrawGrid sets one.
void PaintBoard(QPainter& canvas, TPlatine& board, const QRect& deviceArea) {
    if (board.Destroying) return;
    const QTransform saved = canvas.worldTransform();
    SetMapping(canvas, board);
    const TRect area = DeviceToBoardRect(board, deviceArea);
    const TPlatine& root = RootOf(board);
    const TRect whole{0, 0, kBoardSize, kBoardSize};
    // The fill is cut to the board, so device pixels beyond its edges are left as they were.
    const TRect fill{std::max(whole.Left, area.Left), std::max(whole.Top, area.Top),
                     std::min(whole.Right, area.Right), std::min(whole.Bottom, area.Bottom)};
    if (fill.Left < fill.Right && fill.Top < fill.Bottom) {
        canvas.fillRect(QRect(fill.Left, fill.Top, fill.Width(), fill.Height()),
                        root.Running ? RunningBackground() : BoardColors().Background);
    }
    // An inner board takes both its running colour and its grid setting from the root, but unlike
    // the root it keeps the grid during a run.
    if (root.BoardGrid && !(&root == &board && root.Running)) DrawGrid(canvas, board, area);
    PaintObjects(canvas, board, area);
    canvas.setWorldTransform(saved);
}

// =============================================================================== live display

TRect DrawWireStates(TPlatine& board, QPainter* canvas) {
    // The caller gets one rectangle for all changes and can refresh just that part of the view.
    TRect drawn;
    bool any = false;
    // The wires of the run: those numbered by its preparation (a wire drawn since has no net).
    const std::vector<TBauteilPin*>& drivers = NetDriverTable(board);
    const TClassInfo* wireClass = &TSegment::ClassInfo();
    for (const auto& o : board.Objects) {
        if (&o->ClassType() != wireClass) continue;
        auto* s = static_cast<TSegment*>(o.get());
        const int net = s->NetNumber;
        if (net == 0) continue;
        // A net number beyond the table is treated like a net without a driver, and both read as
        // high.
        const TBauteilPin* driver = static_cast<std::size_t>(net) < drivers.size() ? drivers[static_cast<std::size_t>(net)] : nullptr;
        const bool high = driver == nullptr || driver->Value >= 2.5L;
        if (high == s->LiveHigh) continue;
        // Stored before painting, so that Paint finds the new level. It is stored without a canvas
        // too, which means that a later call with one does not draw this change again.
        s->LiveHigh = high;
        if (canvas != nullptr) s->Paint(canvas);
        TRect r;
        s->GetOuterRect(r);
        Grow(drawn, any, r);
    }
    // The stub ends of the components: a changed level has the component draw its pin lines and
    // its state again.
    for (TIOBauteil* c : board.Components) {
        ForEachPinStub(*c, [&](const TPinStub& stub) {
            const TBauteilPin* driver = StubDriver(stub);
            // An input that no output drives shows the level its component reads there (see
            // TGrundBT::InputLevel); an output is its own driver.
            bool high = false;
            if (driver != nullptr) {
                high = driver->Value >= 2.5L;
            } else if (stub.Input) {
                // Unlike a wire, a stub end without a driver is low unless its component reads a
                // high level there; a component that is not a TGrundBT gives low.
                const auto* drawnComponent = dynamic_cast<const TGrundBT*>(c);
                high = drawnComponent != nullptr && drawnComponent->InputLevel(*stub.Pin);
            }
            if (high == stub.Pin->StubLiveHigh) return;
            stub.Pin->StubLiveHigh = high;
            Grow(drawn, any, StubRect(*stub.Pin));
            // LevelsDirty is used up by the loop below, while StateDirty stays set until
            // DrawLiveStates or SetShowStates clears it.
            c->LevelsDirty = true;
            c->StateDirty = true;
        });
    }
    // A separate pass after all stub ends have been updated, so a component with several changed
    // pins is drawn once and with its final levels. It also takes in components that were marked
    // before this call.
    for (TIOBauteil* c : board.Components) {
        if (!c->LevelsDirty) continue;
        if (canvas != nullptr) {
            if (auto* drawnComponent = dynamic_cast<TGrundBT*>(c)) {
                // Saving and restoring keeps the pen, brush or transform changes of one component
                // from reaching the next.
                canvas->save();
                drawnComponent->DrawPinLines(canvas);
                canvas->restore();
            } else if (auto* macro = dynamic_cast<TMakro*>(c)) {
                canvas->save();
                macro->DrawMacroPinLines(canvas);
                canvas->restore();
            }
        }
        c->LevelsDirty = false;
        TRect r;
        c->GetOuterRect(r);
        Grow(drawn, any, r);
    }
    return drawn;
}

// Draws each component whether or not StateDirty is set, so the returned rectangle spans all of
// them. Without a canvas it still brings the pins up to date and clears the flags.
TRect DrawLiveStates(TPlatine& board, QPainter* canvas) {
    BringPinsUpToDate(board);  // the states drawn are what the pins hold
    TRect drawn;
    bool any = false;
    for (TIOBauteil* c : board.Components) {
        if (canvas != nullptr) {
            if (auto* drawnComponent = dynamic_cast<TGrundBT*>(c)) {
                canvas->save();
                drawnComponent->DrawLiveState(canvas);
                canvas->restore();
            } else if (auto* macro = dynamic_cast<TMakro*>(c)) {
                canvas->save();
                macro->DrawMacroLiveStates(canvas);
                canvas->restore();
            }
        }
        c->StateDirty = false;
        TRect r;
        c->GetOuterRect(r);
        Grow(drawn, any, r);
    }
    return drawn;
}

// A board has one display at a time: a second registration replaces the first, and a null display
// removes the entry.
void RegisterBoardDisplay(const TPlatine* board, TBoardDisplay* display) {
    if (board == nullptr) return;
    if (display == nullptr) {
        Displays().erase(board);
    } else {
        Displays()[board] = display;
    }
}

void UnregisterBoardDisplay(const TPlatine* board, const TBoardDisplay* display) {
    auto it = Displays().find(board);
    // Removes the entry only while it still belongs to this display. If view B has taken over the
    // board from view A, a late call by A leaves B registered.
    if (it != Displays().end() && it->second == display) Displays().erase(it);
}

TBoardDisplay* BoardDisplay(const TPlatine* board) {
    auto it = Displays().find(board);
    return it == Displays().end() ? nullptr : it->second;
}

void BoardDrawWireStates(TPlatine& board) {
    if (TBoardDisplay* d = BoardDisplay(&board)) {
        d->DrawWireStates();
    } else {
        // Without a view the levels must still be followed, so that the stored flags are right
        // when one is opened.
        DrawWireStates(board, nullptr);
    }
}

void BoardDrawLiveStates(TPlatine& board) {
    if (TBoardDisplay* d = BoardDisplay(&board)) {
        d->DrawLiveStates();
    } else {
        DrawLiveStates(board, nullptr);
    }
}

// The pending marks can be dropped because every object is redrawn here anyway. The new setting is
// stored first, so the redraw uses it.
void SetShowLevels(TPlatine& root, bool on) {
    ForEachBoard(root, [on](TPlatine& b) {
        for (const auto& o : b.Objects) {
            o->LevelsDirty = false;
            o->ShowLevels = on;
            b.RepaintObject(o.get());
        }
    });
}

void SetShowStates(TPlatine& root, bool on) {
    ForEachBoard(root, [on](TPlatine& b) {
        for (const auto& o : b.Objects) {
            o->StateDirty = false;
            o->ShowStates = on;
            b.RepaintObject(o.get());
        }
    });
}

// =============================================================================== exports

void PaintSelectionPicture(QPainter& canvas, TPlatine& board, const TRect& bounds) {
    canvas.save();
    // Adds to the transform the caller has set, so the caller's scaling still applies. With
    // bounds.Left = 300, an object at 350 is painted at 50.
    canvas.translate(-bounds.Left, -bounds.Top);
    for (const auto& o : board.Objects) {
        if (!o->Selected) continue;
        // Cleared only while this object paints, so the selection is the same afterwards.
        o->Selected = false;
        o->Paint(&canvas);
        o->Selected = true;
    }
    canvas.restore();
}

// The two switches end at fixed values, colour and gradients on, not at what they were before the
// call. GradientsEnabled is shared beyond this board, so other painting must not happen in
// between.
void PaintForPrint(QPainter& canvas, TPlatine& board, double scale, QPoint origin, bool monochrome) {
    board.PrintMonochrome = monochrome;
    GradientsEnabled = !monochrome;
    canvas.save();
    // Rounded to thousandths, so 0.12345 becomes 0.123; a scale below 0.0005 becomes 0.
    const double s = std::nearbyint(scale * 1000.0) / 1000.0;
    const QTransform t(s, 0.0, 0.0, s, origin.x(), origin.y());
    canvas.setWorldTransform(t);
    // Half the int range means no limit in practice, and leaves room for PaintObjects to grow the
    // area by 1 without overflow.
    TRect area{-std::numeric_limits<int>::max() / 2, -std::numeric_limits<int>::max() / 2,
               std::numeric_limits<int>::max() / 2, std::numeric_limits<int>::max() / 2};
    // The clip is read after the transform is set, because it is wanted in board units. A scale of
    // 0 cannot be inverted to give them, so the unlimited area stays.
    if (canvas.hasClipping() && s > 0.0) {
        const QRectF clip = canvas.clipBoundingRect();  // in the painter's logical units
        area = TRect{FloorToInt(clip.left()), FloorToInt(clip.top()), CeilToInt(clip.right()), CeilToInt(clip.bottom())};
    }
    PaintObjects(canvas, board, area);
    canvas.restore();
    board.PrintMonochrome = false;
    GradientsEnabled = true;
}

}  // namespace nemrix
