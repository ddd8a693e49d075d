/*
 * Turns mouse events on a selection frame into a move or a resize. A press picks the mode: a
 * usable handle sets SizingHandle, any other spot sets MoveAnchor and, without Shift, Moving.
 * Mouse moves then either write MoveStep and call OnChange, which leaves the moving to the
 * callback, or refill SizingRect through ComputeSizingRect; only the release applies that
 * rectangle to the frame and its element. Painting, hit testing, cursors and sizing all rely on
 * one numbering of the handles, 1 to 8.
 */
#include "frontpanel/ui/Sizer.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "core/model/GrundBT.h"
#include "frontpanel/ui/FP_Designer.h"

namespace nemrix {

namespace {

int Round(long double v) { return static_cast<int>(std::nearbyint(v)); }

// Snapping steps only exist from 2 pixels on.
int GridStep() { return std::max(1, FrontPanelState().GridStep); }

// Indexed by handle number minus one, so the order has to match HandleRects: left column from top
// to bottom, top middle, bottom middle, right middle, top right, bottom right.
const Qt::CursorShape kHandleCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::SizeBDiagCursor,
                                           Qt::SizeVerCursor,   Qt::SizeVerCursor, Qt::SizeHorCursor,
                                           Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};

}  // namespace

TSizer::TSizer(TDesign& page, TElementCell* cell) : QWidget(&page), ElementCell(cell), page_(page) {
    // Without tracking, Qt sends moves only while a button is held, and the hover cursor and the
    // page's hints would not follow the pointer.
    setMouseTracking(true);
}

TFP_Element* TSizer::Element() const { return ElementCell->Element; }

void TSizer::SetSizeable(bool on) {
    if (sizeable_ == on) return;
    sizeable_ = on;
    update();
}

std::array<QRect, 8> TSizer::HandleRects() const {
    const int W = width(), H = height(), w2 = W / 2, h2 = H / 2;
    const auto r = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr, b)); };
    return {r(0, 0, 5, 5),          r(0, h2 - 3, 5, h2 + 2),      r(0, H - 6, 5, H - 1),
            r(w2 - 3, 0, w2 + 2, 5), r(w2 - 3, H - 6, w2 + 2, H - 1), r(W - 6, h2 - 3, W - 1, h2 + 2),
            r(W - 6, 0, W - 1, 5),  r(W - 6, H - 6, W - 1, H - 1)};
}

bool TSizer::HandleUsable(int handle) const {
    const TFP_Element* e = Element();
    const bool h = e->GetBisteHSkalierbar(), v = e->GetBisteVSkalierbar();
    switch (handle) {
        case 2:
        case 6: return h;
        case 4:
        case 5: return v;
        case 1:
        case 3:
        case 7:
        case 8: return h && v;
        default: return false;
    }
}

// On a small frame the rectangles overlap. Usability is tested only on the highest match: with
// vertical scaling alone, a point in both 4 and 7 gives 0, although 4 is usable.
int TSizer::HandleAt(QPoint point) const {
    const auto rects = HandleRects();
    int found = 0;
    for (int i = 0; i < 8; ++i) {
        if (rects[std::size_t(i)].contains(point)) found = i + 1;
    }
    return found != 0 && HandleUsable(found) ? found : 0;
}

// Starts from edges one pixel outside the element, shifts the dragged ones, snaps them and finally
// derives the dependent edge from the ratio. The ratio has to come last because it computes from
// the edges set before. Left may end up greater than Right; the release sorts that out.
TEdges TSizer::ComputeSizingRect(QPoint point) const {
    const int W = width(), H = height();
    const int dx = point.x() - SizingStart.x(), dy = point.y() - SizingStart.y();
    const long double ratio = Element()->AspectRatio();
    const bool withRatio = ratio > 0;
    const int i = 2 * Element()->AspectInset();
    const bool vertical = std::abs(dy) >= std::abs(dx);
    const int h = SizingHandle;
    TEdges e{5, 5, W - 5, H - 5};

    // The edges the handle drags.
    bool left = false, top = false, right = false, bottom = false;
    switch (h) {
        case 1: top = !withRatio || vertical; left = !withRatio || !vertical; break;
        case 2: left = true; break;
        case 3: bottom = !withRatio || vertical; left = !withRatio || !vertical; break;
        case 4: top = true; break;
        case 5: bottom = true; break;
        case 6: right = true; break;
        case 7: top = !withRatio || vertical; right = !vertical; break;
        case 8: bottom = !withRatio || vertical; right = !vertical; break;
        default: break;
    }
    if (left) e.Left = 5 + dx;
    if (top) e.Top = 5 + dy;
    if (right) e.Right = W - 5 + dx;
    if (bottom) e.Bottom = H - 5 + dy;

    // With Shift the dragged edges snap to the grid of the page.
    const int g = GridStep();
    // The one-pixel offsets make up for the edges lying just outside the element, whose own
    // borders then land on grid lines. With g = 8, a frame at x = 10 and Right = 107, 117 is cut
    // to 112 and Right becomes 112 + 1 - 10 = 103.
    if (SnapEdges && g >= 2) {
        const int ox = x(), oy = y();
        if (left) e.Left = ((e.Left + ox) / g) * g - 1 - ox;
        if (top) e.Top = ((e.Top + oy) / g) * g - 1 - oy;
        if (right) e.Right = ((e.Right + ox) / g) * g + 1 - ox;
        if (bottom) e.Bottom = ((e.Bottom + oy) / g) * g + 1 - oy;
    }

    if (withRatio) {
        // The ratio is width over height and applies to what is left inside the inset. Dragging
        // handle 6 by 20 on a 112 x 62 frame with ratio 2 and no inset gives Right = 127, cw =
        // 122, byWidth = 61 and Bottom = 66.
        const int cw = e.Right - e.Left - i, ch = e.Bottom - e.Top - i;
        const int byHeight = Round(ch * ratio), byWidth = Round(cw / ratio);
        switch (h) {
            case 1:
                if (vertical) e.Left = W - 5 - i - byHeight; else e.Top = H - 5 - i - byWidth;
                break;
            case 2:
            case 6: e.Bottom = 5 + i + byWidth; break;
            case 3:
                if (vertical) e.Left = W - 5 - i - byHeight; else e.Bottom = 5 + i + byWidth;
                break;
            case 4:
            case 5: e.Right = 5 + i + byHeight; break;
            case 7:
                if (vertical) e.Right = 5 + i + byHeight; else e.Top = H - 5 - i - byWidth;
                break;
            case 8:
                if (vertical) e.Right = 5 + i + byHeight; else e.Bottom = 5 + i + byWidth;
                break;
            default: break;
        }
    }
    return e;
}

QPoint TSizer::Snap(QPoint point) const {
    const int g = GridStep();
    return QPoint((point.x() / g) * g, (point.y() / g) * g);
}

// =============================================================================== painting

void TSizer::paintEvent(QPaintEvent*) {
    // A picture of the panel shows the page under the frame, as if the element were not selected.
    if (TFP_Element::PaintingSnapshot()) return;
    QPainter p(this);
    p.fillRect(rect(), ColorFromBGR(static_cast<uint32_t>(Colour)));
    // The page's grid shows through the frame.
    const TFrontPanelState& state = FrontPanelState();
    const int g = state.GridStep;
    if (page_.ShowsGrid()) {
        p.setPen(QPen(ColorFromBGR(static_cast<uint32_t>(state.GridColor)), 1));
        // The offsets keep the lines in step with the page's: at x = 19 with a step of 8, ox is -3
        // and the first lines fall at page positions 16 and 24.
        const int ox = -(x() % g), oy = -(y() % g);
        for (int i = 0; i <= width() / g + 1; ++i) p.drawLine(i * g + ox, 0, i * g + ox, height());
        for (int i = 0; i <= height() / g + 1; ++i) p.drawLine(0, i * g + oy, width(), i * g + oy);
    }
    if (Moving) return;
    const auto rects = HandleRects();
    for (int i = 0; i < 8; ++i) {
        const bool usable = sizeable_ && HandleUsable(i + 1);
        const QRect& r = rects[std::size_t(i)];
        p.fillRect(QRect(r.topLeft(), QSize(6, 6)), usable ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    }
}

// =============================================================================== mouse

void TSizer::BeginMoving() {
    Moving = true;
    if (OnSetMoving) OnSetMoving(this);
    update();
}

void TSizer::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) return;
    TFrontPanelState& state = FrontPanelState();
    if (state.EditPending && state.SaveUndoStep) state.SaveUndoStep();
    state.EditPending = false;
    const QPoint point = event->position().toPoint();
    // A local reference, because the call below can remove this frame, and its members must not be
    // read after that.
    TDesign& page = page_;
    const QPoint onPage = mapToParent(point);
    if (page.Message1038(ElementCell, onPage) == 1) {
        // This frame is gone; the element under the pointer is selected, and its frame takes the
        // drag.
        if (event->button() == Qt::LeftButton && !page.Selection.empty()) {
            page.TakeDrag(page.Selection.back(), onPage);
        }
        return;
    }
    const int handle = HandleAt(point);
    if (handle != 0 && sizeable_) {
        SizingHandle = handle;
        update();
        // Start and later points are snapped alike, so the drag distance is a whole number of grid
        // steps: with a step of 8, a press at 109 and a move to 118 count as 104 and 112.
        SizingStart = (event->modifiers() & Qt::ControlModifier) ? point : Snap(point);
        SnapEdges = (event->modifiers() & Qt::ShiftModifier) != 0;
        SizingRect = ComputeSizingRect(SizingStart);
        SizingShown = true;
        page_.ShowSizingRect(this);
        return;
    }
    MoveAnchor = point;
    pressed_ = event->button() == Qt::LeftButton;
    // A Shift-click on a frame changes nothing.
    if (event->modifiers() & Qt::ShiftModifier) return;
    BeginMoving();
}

// Only arms the drag; mouseMoveEvent begins the move at the first event with the left button still
// down.
void TSizer::PressedAt(QPoint point) {
    MoveAnchor = point;
    pressed_ = true;
}

void TSizer::mouseMoveEvent(QMouseEvent* event) {
    QPoint point = event->position().toPoint();
    const int handle = sizeable_ ? HandleAt(point) : 0;
    OverHandle = handle != 0;
    page_.ShowHintAt(mapToParent(point));
    if (!sizeable_ && !Moving) {
        unsetCursor();
    } else if (handle != 0 && !Moving) {
        setCursor(kHandleCursors[handle - 1]);
    } else if (SizingHandle == 0) {
        unsetCursor();
    }
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool held = (event->buttons() & Qt::LeftButton) != 0;
    if (!Moving && SizingHandle == 0 && (handle == 0 || (pressed_ && held))) {
        // A drag pressed on the frame or its element moves the selection from where the button
        // went down, this move included (also over a handle on its way); otherwise the move starts
        // here.
        const bool fromPress = pressed_ && held;
        pressed_ = false;
        if (!fromPress) MoveAnchor = point;
        // Plain hovering ends here with the anchor refreshed and pressed_ cleared, so a press
        // whose release never arrived starts no move later.
        if (!held) return;
        BeginMoving();
        if (!fromPress) return;
    }
    if (Moving) {
        QPoint step = point - MoveAnchor;
        if (!ctrl) {
            const int g = GridStep();
            step = QPoint((step.x() / g) * g, (step.y() / g) * g);
            if (shift) step += QPoint((x() + 6) % g, (y() + 6) % g);
        }
        // Stored before OnChange, which gets only this frame as its argument, so the step has to
        // be in it by then.
        MoveStep = step;
        if (OnChange) OnChange(this);
        // A move by whole grid steps leaves the grid lines at the same places inside the frame;
        // with Ctrl or Shift they can shift, so the frame is painted again.
        if (ctrl || shift) update();
        return;
    }
    if (!sizeable_) {
        unsetCursor();
        return;
    }
    if (SizingHandle != 0) {
        if (!ctrl) point = Snap(point);
        SnapEdges = shift;
        const TEdges r = ComputeSizingRect(point);
        if (!(r == SizingRect)) {
            SizingRect = r;
            page_.ShowSizingRect(this);
        }
    }
}

void TSizer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) return;
    if (mouseGrabber() == this) releaseMouse();
    pressed_ = false;
    if (sizeable_ && SizingShown) {
        SizingShown = false;
        page_.ShowSizingRect(nullptr);
    }
    const bool wasMoving = Moving;
    Moving = false;
    if (OnResetMoving && wasMoving) OnResetMoving(this);
    unsetCursor();
    update();
    if (OnChange) OnChange(this);
    // What follows also runs for a press on a handle without any dragging, since the press alone
    // sets SizingHandle.
    if (SizingHandle == 0) return;
    SizingHandle = 0;
    TEdges r = SizingRect;
    // An edge dragged past its opposite one gives a mirrored rectangle; swapping keeps the width
    // and height from going negative.
    if (r.Left > r.Right) std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
    // For an undragged frame 112 wide, the edges 5 and 107 give a width of 102, a frame of 110 and
    // then an element of 100; unless the element corrects its size, the last resize restores 112.
    setGeometry(x() + r.Left - 5, y() + r.Top - 5, r.Width() + 8, r.Height() + 8);
    TFP_Element* e = Element();
    e->setGeometry(6, 6, std::max(0, width() - 10), std::max(0, height() - 10));
    // The rectangle holds the ratio within a pixel or two; the element holds it as its double
    // click corrects it, so that a later double click finds nothing to correct.
    e->ApplyAspectRatio();
    // The frame keeps its 6-pixel margin around the element (also when the element keeps limits of
    // its own).
    resize(e->width() + 12, e->height() + 12);
    if (MachTransparent) MachTransparent(this);
    FrontPanelState().EditPending = true;
    if (FrontPanelState().SetModified) FrontPanelState().SetModified();
}

// The pointer that leaves the frame from a handle is over no handle: the page shows the hints again.
void TSizer::leaveEvent(QEvent* event) {
    OverHandle = false;
    QWidget::leaveEvent(event);
}

// The toolkit delivers the second click of a double-click as this event alone, so no mouse-down
// follows that would have to be swallowed.
void TSizer::mouseDoubleClickEvent(QMouseEvent*) {
    TFP_Element* e = Element();
    e->EditByUser();
    // The frame takes its size from the element, so the ratio has to be corrected before the
    // resize.
    e->ApplyAspectRatio();
    resize(e->width() + 12, e->height() + 12);
    if (FrontPanelState().SetModified) FrontPanelState().SetModified();
}

}  // namespace nemrix
