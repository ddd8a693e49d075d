#pragma once
// The board as an editing surface: zoom and scrolling, the editing modes and their mouse handling,
// selection (click, rubber band, Shift to add), moving with rubber bands and the connecting wires a
// purely horizontal or vertical move adds, wiring with the rubber line, mirroring, z-order,
// deletion, text labels, the invert zones on pins and the hover hint.
//
// TBoardEditor works on a TPlatine and on what the view that shows the board tells it (device
// points of the mouse, the size of the visible area). It paints nothing: it changes the board and
// asks the view (TBoardEditorView) to repaint areas, and keeps the state of the overlays the view
// draws over the board (selection rectangle, rubber line, crosshair, rubber bands). Everything
// the mouse does is also reachable as an operation, so tests drive the editor without a window.
//
// Device points are the view's pixels; see core/BoardRender.h for the mapping.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/editor/BoardRender.h"

namespace nemrix {

class TPlatine;
class TBauteil;
class TSegment;
class TBauteilPin;
struct TPinStub;

enum class TMouseButton { Left, Right, Middle };

// Shift state of a mouse event.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;

// Cursor numbers the board asks for (the main window's cursor resources).
constexpr int kCursorDefault = 0;
constexpr int kCursorZoom = 1;        // "LUPE"
constexpr int kCursorHand = 4;        // "HAND"
constexpr int kCursorPinEnd = 14;     // "ANSCHLUSS"
constexpr int kCursorText = 15;       // "TEXT": the next left click places a text label
constexpr int kCursorInvert = 16;     // "INVERT"
constexpr int kCursorNone = -1;       // wiring: the crosshair replaces the cursor

// A rubber band: a fixed start and a moving end, both board points.
struct TGummibandPoint {
    QPoint Start;
    QPoint End;
};

// What the editor asks of the view that shows the board. The defaults do nothing (a board edited
// without a window).
class TBoardEditorView {
public:
    virtual ~TBoardEditorView() = default;
    // The visible area of the board (the scroll box's client area) in device pixels.
    virtual QSize ViewportSize() const { return QSize(800, 600); }
    // The board's content in this area changed (board units).
    virtual void InvalidateBoard(const TRect& area) {}
    virtual void InvalidateAll() {}
    // One of the overlays changed (selection rectangle, rubber line, crosshair, rubber bands).
    virtual void OverlayChanged() {}
    // Paints what is pending at once.
    virtual void UpdateWindow() {}
    // Zoom or scroll offsets changed: the view takes them (it may keep the offsets inside the
    // scroll range, writing them back to the board).
    virtual void ScrollChanged() {}
    // The mouse stays with the view (also outside it) until released.
    virtual void ConfineMouse(bool on) {}
    // Moves the mouse pointer to a device point of the view.
    virtual void MoveMouse(QPoint device) {}
    virtual void CursorChanged(int cursor) {}
    virtual void AutoScrollSwitched(bool on) {}
};

// The web-publishing stop and start that deleting objects brackets (the front-panel window's).
struct TWebPublishingHooks {
    std::function<void()> Stop;
    std::function<void()> Start;
};
TWebPublishingHooks& WebPublishingHooks();

class TBoardEditor {
public:
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 20.0;

    explicit TBoardEditor(TPlatine* board = nullptr, TBoardEditorView* view = nullptr);
    virtual ~TBoardEditor();
    TBoardEditor(const TBoardEditor&) = delete;
    TBoardEditor& operator=(const TBoardEditor&) = delete;

    // The board being edited; a change ends every pending operation of the previous one.
    void SetBoard(TPlatine* board);
    TPlatine* Board() const { return board_; }
    void SetView(TBoardEditorView* view);

    // The main window's component-hint button ("Bauteilhinweise anzeigen").
    bool ComponentHints = false;

    // ---- mouse (device points of the view)
    void MouseDown(TMouseButton button, int shift, QPoint device);
    void MouseMove(int shift, QPoint device);
    void MouseUp(TMouseButton button, int shift, QPoint device);
    void DoubleClick();
    // The mouse left the view or the view is about to scroll: crosshair and rubber line go.
    void HideGuides();

    // ---- the board area around the board, which covers the whole board while a run locks it
    // A left press starts a selection rectangle that the moves (square with Shift, centred with
    // Ctrl) draw and the release finishes (a zoom in the zoom mode, else a selection); a right
    // press zooms out about the point. Nothing else: no hints, no cursor of the editing modes.
    void AreaMouseDown(TMouseButton button, QPoint device);
    void AreaMouseMove(int shift, QPoint device);
    void AreaMouseUp(TMouseButton button, QPoint device);
    // Pasted objects follow the mouse from now on (the board's PlacingStarted hook).
    void PlacingStarted();

    // ---- zoom and scrolling
    void SetZoom(double zoom);  // limited to 0.5 .. 20
    void ZoomToBoard();
    void ZoomToObjects(bool selectedOnly);
    void ZoomInAt(QPoint boardPoint);
    void ZoomOutAt(QPoint boardPoint);
    void WheelZoom(bool up, QPoint deviceCursor);
    void ZoomToRectangle();
    // Sets both offsets (device pixels) and lets the view take them.
    void ScrollTo(int scrollX, int scrollY);
    // The direction in which the view scrolls by itself (0 none, 1 up, 2 down, 3 left, 4 right)
    // from the mouse position in the view.
    void UpdateAutoScroll(QPoint deviceCursor);
    // One tick of the 20 ms autoscroll timer.
    void AutoScrollTick();

    // ---- editing
    void StartOrSelect(QPoint device, TMouseButton button, int shift);
    void WireClick(TMouseButton button, QPoint device);
    // A wire is being drawn: its start is set and the next click adds a segment.
    bool DrawingWire() const;
    // Ends the wire being drawn without another segment (as a right click does).
    void EndWire();
    void MoveSelection(QPoint device);
    void CollectRubberPoints();
    void FinishMove(TMouseButton button);
    void DeleteSelection();
    void BringSelectionToFront();
    void SendSelectionToBack();
    void MirrorSelected();
    // Toggles the inversion of the stub's pin.
    void ToggleInversion(const TPinStub& stub);
    // A new text label at the snapped board point, selected, with its properties dialog shown.
    void PlaceText(QPoint boardPoint);
    // Called before every edit; the board keeps no edit history, so it does nothing.
    virtual void SaveUndoStep();
    // The Undo and Redo commands leave the board unchanged.
    void Undo();
    void Redo();

    // A whole drag of the selection by delta (board units), as the mouse does it in one move:
    // rubber bands collected, clean-up before the move, the move (snapped to the grid), the
    // connecting wires of a purely horizontal or vertical move, clean-up after it.
    void MoveSelectedBy(QPoint delta);

    // ---- hints and cursors
    // The hint of the object under the device point goes to the board's hooks (an engine text);
    // the same hint as the screen shows it, with a file name as the system has it, is kept for the
    // view (HoverHintOnScreen).
    void ShowHoverHint(QPoint device);
    // While wiring no new hint shows; the one shown goes once the pointer leaves its object.
    void HideHoverHintOnLeave(QPoint device);
    // The last hover hint: the text handed to the hooks and its form for the screen.
    const std::string& HoverHintText() const { return hoverHintText_; }
    const QString& HoverHintOnScreen() const { return hoverHintOnScreen_; }
    void UpdateCursor(QPoint device);
    // The output driving the wire or pin stub end under the device point during a run (of several
    // there the last in the object list, a component's stub ends right after it), or nullptr.
    TBauteilPin* WireDriverAt(QPoint device);

    // ---- state the view draws
    bool SelectorActive() const { return selector_.active; }
    // The selection rectangle in device pixels (normalised).
    QRect SelectorRect() const;
    bool RubberLineShown() const { return rubberLine_.exists && rubberLine_.visible; }
    QPoint RubberLineStart() const { return rubberLine_.start; }  // board points
    QPoint RubberLineEnd() const { return rubberLine_.end; }
    bool CrosshairShown() const { return crosshair_.visible; }
    QPoint CrosshairPoint() const { return crosshair_.point; }  // board point
    bool RubberBandsShown() const { return rubberShown_; }
    const std::vector<TGummibandPoint>& RubberBands() const { return rubber_; }
    int AutoScrollDirection() const;

    // The hit-test canvas with the board's mapping.
    QPainter* HitCanvas();
    // The hint of the first object under the device point while component hints are on, and its
    // form for the screen where asked for.
    std::string HoverTextAt(QPoint device, QString* onScreen = nullptr);

private:
    struct TSelector {
        bool active = false;
        QPoint anchor;  // board point
        QPoint corner;  // device point
        bool square = false;
        bool centred = false;
    };
    struct TRubberLine {
        bool exists = false;
        bool visible = false;
        QPoint start;
        QPoint end;
    };
    struct TCrosshair {
        bool visible = false;
        QPoint point;
    };

    std::vector<TPinStub> StubsNear(QPoint device);
    std::optional<TPinStub> StubAtPinEnd(QPoint device);
    std::optional<TPinStub> StubAtInvertZone(QPoint device);
    QPoint WireEndFor(QPoint device) const;
    void StartSelector(QPoint boardPoint);
    void FreeSelector();
    void SelectInSelector();
    void SetEditMode(uint8_t mode, bool notify);
    void SetCursor(int cursor);
    void SetAutoScroll(bool on);
    void Confine(bool on);
    void Changed();
    void ApplyZoom(double zoom);
    // Keeps the board point at the device point after a zoom change.
    void KeepPointAt(QPointF boardPoint, QPoint device);
    void SyncAnchor();
    bool MoveSelectionTo(QPoint mouseBoard);
    void InvalidateRubberBands();
    void EndRubberLine();
    QPointF ExactBoardPoint(QPoint device) const;

    TPlatine* board_ = nullptr;
    TBoardEditorView* view_ = nullptr;
    TBoardEditorView defaultView_;
    THitCanvas hitCanvas_;
    TSelector selector_;
    TRubberLine rubberLine_;
    TCrosshair crosshair_;
    std::vector<TGummibandPoint> rubber_;
    bool rubberShown_ = false;
    std::string hoverHintText_;
    QString hoverHintOnScreen_;
    // The drag anchor as an exact board point while objects move, so that the grid steps of a
    // long drag do not add up rounding errors of the device anchor.
    bool anchorValid_ = false;
    QPointF anchorBoard_;
    QPoint lastMouse_;
    bool haveMouse_ = false;
};

}  // namespace nemrix
