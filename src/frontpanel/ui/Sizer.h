#pragma once
// TSizer: the selection frame of a front-panel page. A selected element sits inside its frame at
// (6,6); the frame is 12 pixels wider and higher than the element and has eight grab handles.
// Dragging the frame moves the page's whole selection in grid steps (the page does the moving);
// dragging a handle of the only frame resizes its element, keeping its aspect ratio when it has
// one. The sizing rectangle is drawn by the page's overlay.
#include <QWidget>
#include <array>
#include <functional>

namespace nemrix {

class TDesign;
class TFP_Element;
struct TElementCell;

// A rectangle by its edges (left, top, right, bottom), as the sizing computation uses it.
struct TEdges {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TEdges&) const = default;
};

class TSizer : public QWidget {
    Q_OBJECT
public:
    TSizer(TDesign& page, TElementCell* cell);

    TElementCell* ElementCell;
    TFP_Element* Element() const;

    bool Sizeable() const { return sizeable_; }
    void SetSizeable(bool on);

    std::function<void(TSizer* sender)> OnChange;
    std::function<void(TSizer* sender)> OnSetMoving;
    std::function<void(TSizer* sender)> OnResetMoving;
    std::function<void(TSizer* sender)> MachTransparent;

    bool Moving = false;
    int SizingHandle = 0;  // 0: not resizing; 1 .. 8 the handle dragged
    QPoint MoveAnchor;
    QPoint SizingStart;
    QPoint MoveStep;
    bool OverHandle = false;
    bool SnapEdges = false;
    TEdges SizingRect;        // frame coordinates, while resizing
    bool SizingShown = false;
    int32_t Colour = 0;       // the page's background colour

    // The eight handle rectangles (inclusive corners) for the current size.
    std::array<QRect, 8> HandleRects() const;
    bool HandleUsable(int handle) const;
    // The last handle (1 .. 8) containing the point, 0 when none or when it is not usable.
    int HandleAt(QPoint point) const;
    // The rectangle the element would take with the handle dragged to the point (frame
    // coordinates; the unmoved edges are 5 and W - 5, H - 5).
    TEdges ComputeSizingRect(QPoint point) const;
    // The left button went down at the point (frame coordinates) on the element before the frame
    // existed: a drag that follows moves the selection from there, as a drag that starts on the
    // frame does.
    void PressedAt(QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void BeginMoving();
    QPoint Snap(QPoint point) const;

    TDesign& page_;
    bool sizeable_ = true;
    // The left button went down on the frame or its element outside the handles and no move has
    // begun: the move that follows starts where the button went down.
    bool pressed_ = false;
};

}  // namespace nemrix
