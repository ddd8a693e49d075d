#pragma once
// The widget that shows one board (TPlatine) and lets the user edit it: the scroll area with its
// scroll bars kept in step with the board's ScrollX/ScrollY, the board painted through a backing
// image (the live display of a run draws straight into it), the editor's overlays (selection
// rectangle, rubber line, crosshair, rubber bands) painted over it, the mouse and wheel handed to
// the board editor, the 20 ms autoscroll, the hover hint through a hint box, and the picture of
// a selection for the system clipboard.
#include <QAbstractScrollArea>
#include <QByteArray>
#include <QCursor>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "core/editor/BoardEditor.h"
#include "core/editor/BoardRender.h"

namespace nemrix {

class THintBox;
class TPlatine;
class TBauteil;

class TBoardView : public QAbstractScrollArea, public TBoardEditorView, public TBoardDisplay {
    Q_OBJECT
public:
    explicit TBoardView(QWidget* parent = nullptr);
    ~TBoardView() override;

    // The board shown (not owned; nullptr shows nothing). The view registers itself as the
    // board's display for the live display of a run.
    void SetBoard(TPlatine* board);
    TPlatine* Board() const { return board_; }
    TBoardEditor& Editor() { return *editor_; }
    // Replaces the editor (a descendant with its own SaveUndoStep); the view keeps the board.
    void SetEditor(std::unique_ptr<TBoardEditor> editor);

    // The hint box that shows component hints (not owned; its parent may be any widget).
    void SetHintBox(THintBox* box) { hintBox_ = box; }
    // The main window's hint message: shows the text at the mouse, or hides the box without text.
    void ShowHintText(const std::string& text);
    // Message 1025: the object's area is painted again.
    void RedrawObject(TBauteil* object);
    // An area of the board (board units) is painted again.
    void InvalidateBoardArea(const TRect& area);

    // A run locks the board: it takes no edits, and the mouse over it acts as over the board area
    // around it (a rectangle selects or zooms, a right click zooms out, the wheel zooms).
    void SetLocked(bool locked);
    bool Locked() const { return locked_; }
    // During a run the board area shows the zoom cursor over the board too.
    void SetRunCursor(bool on);
    // A wheel step (delta > 0 up, < 0 down) over a point of the board area (viewport
    // coordinates, outside the viewport too): the board zooms about it, unless it is wired or
    // given a text.
    void WheelZoom(QPoint at, int delta);

    // The cursor for a board cursor number; the main window may give its own cursors.
    void SetCursorProvider(std::function<QCursor(int)> provider);
    static QCursor DefaultCursor(int number);

    // The board as it is painted now (the backing image brought up to date).
    QImage RenderedImage();

    // TBoardEditorView.
    QSize ViewportSize() const override;
    void InvalidateBoard(const TRect& area) override;
    void InvalidateAll() override;
    void OverlayChanged() override;
    void UpdateWindow() override;
    void ScrollChanged() override;
    void ConfineMouse(bool on) override;
    // The board holds the pointer (a placement, a move or a wire in progress).
    bool HoldsPointer() const { return grabbed_; }
    void MoveMouse(QPoint device) override;
    void CursorChanged(int cursor) override;
    void AutoScrollSwitched(bool on) override;

    // TBoardDisplay: the live display of a run.
    void DrawWireStates() override;
    void DrawLiveStates() override;

    QTimer& AutoScrollTimer() { return autoScroll_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // Watches the program's other windows and widgets: a click there ends a wire being drawn.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnsureBacking();
    // Brings the backing image to the board's current zoom and offsets: a change of the offsets
    // alone moves the picture and leaves only the uncovered strips to paint.
    void FollowMapping();
    void RenderDirty();
    // Draws a live layer (wire levels, component states) into the backing image and shows what it drew.
    void DrawLive(TRect (*draw)(TPlatine& board, QPainter* canvas));
    void PaintOverlays(QPainter& painter);
    void SyncScrollBars();
    void ApplyCursor();

    TPlatine* board_ = nullptr;
    std::unique_ptr<TBoardEditor> editor_;
    THintBox* hintBox_ = nullptr;
    std::function<QCursor(int)> cursorProvider_;
    QImage backing_;
    QRegion dirty_;
    bool renderedValid_ = false;  // the backing image shows the board at these values
    int renderedPixels_ = 0;
    QPoint renderedScroll_;
    QTimer autoScroll_;
    QPoint lastMouse_;
    bool syncing_ = false;
    bool grabbed_ = false;
    bool locked_ = false;
    bool runCursor_ = false;
};

// ---- the selection picture for the system clipboard

// The selected objects as SVG, drawn unselected, with their physical size (one board unit =
// 0.2 mm); empty when nothing is selected.
QByteArray SelectionSvg(TPlatine& board);
// The same as a bitmap at the board's current zoom, on white.
QImage SelectionBitmap(TPlatine& board);
// Both on the system clipboard (the board's CopySelectionPicture hook).
void CopySelectionPictureToClipboard(TPlatine& board);

}  // namespace nemrix
