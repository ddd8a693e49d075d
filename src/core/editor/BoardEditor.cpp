/*
 * Turns mouse events and editor commands into changes of a TPlatine board: selecting, dragging,
 * wiring, placing, mirroring, deleting, zooming and scrolling. The board's EditMode decides what a
 * press, move or release does, and the drag state is split between the board (Dragging,
 * DragAnchor, FirstMove, Moved) and the editor (selector, rubber line, rubber points, exact
 * anchor). A drag starts in StartOrSelect or PlacingStarted, advances through MoveSelectionTo and
 * must end in FinishMove, which resets that state for the next one. DragAnchor is a device point
 * while objects move but a board point while a wire is drawn, and anchorValid_ keeps the two uses
 * apart. Zoom commands set the zoom first, then the offsets, then call Changed, so that the view,
 * the anchor and the hooks follow.
 */
#include "core/editor/BoardEditor.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "core/board/BT_Makro.h"
#include "core/board/BT_Textlabel.h"
#include "core/board/Bt_pin.h"
#include "core/model/HintFileName.h"
#include "core/model/Iobt.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"
#include "core/editor/XorFigures.h"
#include "core/run/CompactRun.h"
#include "core/run/Netze.h"

namespace nemrix {

namespace {

TSegment* AsSegment(TBauteil* o) { return dynamic_cast<TSegment*>(o); }

// A hardware component (its class lives with the hardware framework): found by class name.
bool IsHardwareComponent(const TBauteil* o) {
    if (o == nullptr) return false;
    // Walks from the object's own class up through its parents, so classes derived from
    // TBTHardware count as well.
    for (const TClassInfo* c = &o->ClassType(); c != nullptr; c = c->Parent()) {
        if (c->Name() == "TBTHardware") return true;
    }
    return false;
}

// Packs both coordinates into one key, x in the high half and y in the low half. The casts through
// uint32_t keep a negative y from spreading its sign over x: (1, -1) becomes 0x00000001FFFFFFFF.
uint64_t PointKey(QPoint p) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(p.x())) << 32) | static_cast<uint32_t>(p.y());
}

// Also true when start and end are the same point, so FinishMove tests for that case separately.
bool OnOneLine(const TGummibandPoint& r) { return r.Start.x() == r.End.x() || r.Start.y() == r.End.y(); }

// Rounds to the nearest multiple of the grid, halves going to the even step in the default
// rounding mode: with a grid of 10, 14 gives 10, while 15 and 25 both give 20. The grid must not
// be 0; MoveSelectionTo raises it to at least 1.
int SnapDelta(double d, int grid) { return static_cast<int>(std::nearbyint(d / grid)) * grid; }

}  // namespace

// The one shared set of hooks, built on the first call. Its entries may be unset, so callers test
// them before calling.
TWebPublishingHooks& WebPublishingHooks() {
    static TWebPublishingHooks hooks;
    return hooks;
}

// A null view is replaced by defaultView_, here and in SetView, which is why the rest of the code
// uses view_ without a null test. The board, in contrast, may be null, and the public entry points
// check for it.
TBoardEditor::TBoardEditor(TPlatine* board, TBoardEditorView* view) : board_(board), view_(view ? view : &defaultView_) {}

TBoardEditor::~TBoardEditor() = default;

void TBoardEditor::SetBoard(TPlatine* board) {
    if (board == board_) return;
    if (board_ != nullptr) {
        // A drag in edit or wire mode ends here, because the editor state it depends on is dropped
        // below. A placement stays pending on the old board.
        if (board_->Dragging && board_->EditMode != TPlatine::kModePlace) board_->Dragging = false;
        board_->AutoScroll = false;
    }
    board_ = board;
    selector_ = TSelector();
    rubberLine_ = TRubberLine();
    crosshair_ = TCrosshair();
    rubber_.clear();
    rubberShown_ = false;
    // If the new board has a placement pending, MoveSelection works out the exact anchor again
    // from that board's DragAnchor.
    anchorValid_ = false;
    Confine(false);
    view_->AutoScrollSwitched(false);
    view_->OverlayChanged();
}

void TBoardEditor::SetView(TBoardEditorView* view) { view_ = view ? view : &defaultView_; }

QPainter* TBoardEditor::HitCanvas() { return hitCanvas_.For(*board_); }

int TBoardEditor::AutoScrollDirection() const { return board_ ? board_->AutoScrollDirection : 0; }

QPointF TBoardEditor::ExactBoardPoint(QPoint device) const {
    // Board units per pixel, left unrounded so that repeated moves and zooms do not add up
    // rounding errors. With PixelsPer254 at 127 and ScrollX at 10, device x 110 gives (110 - 10) *
    // 2 = 200. The lower limit of 1 avoids a division by zero.
    const double k = 254.0 / std::max(1, board_->PixelsPer254());
    return QPointF((device.x() - board_->ScrollX) * k, (device.y() - board_->ScrollY) * k);
}

// =============================================================================== small helpers

void TBoardEditor::SetEditMode(uint8_t mode, bool notify) {
    board_->EditMode = mode;
    // WireClick and PlaceText pass notify as false and raise ModeChanged themselves, after
    // SetModified.
    if (notify) board_->Hooks().ModeChanged(*board_);
}

void TBoardEditor::SetCursor(int cursor) {
    // Mouse moves come through here constantly; the view hears only of a real change.
    if (board_->Cursor == cursor) return;
    board_->Cursor = cursor;
    view_->CursorChanged(cursor);
}

void TBoardEditor::SetAutoScroll(bool on) {
    board_->AutoScroll = on;
    view_->AutoScrollSwitched(on);
}

void TBoardEditor::Confine(bool on) { view_->ConfineMouse(on); }

void TBoardEditor::Changed() {
    // The view comes first because it may limit the scroll offsets; SyncAnchor must work with the
    // offsets that finally hold.
    view_->ScrollChanged();
    SyncAnchor();
    board_->Hooks().Changed(*board_);
}

// The device anchor of a move follows the board point it stands for.
void TBoardEditor::SyncAnchor() {
    // While a wire is drawn DragAnchor holds a board point. WireClick clears anchorValid_ when it
    // starts one, so this test keeps the wire's start from being overwritten with a device point.
    if (!anchorValid_ || !board_->Dragging) return;
    const double s = board_->PixelsPer254() / 254.0;
    board_->DragAnchor = QPoint(static_cast<int>(std::lround(anchorBoard_.x() * s)) + board_->ScrollX,
                                static_cast<int>(std::lround(anchorBoard_.y() * s)) + board_->ScrollY);
}

// =============================================================================== mouse

// Pin ends and invert zones lie within 10 units of a stub's row and inside its component's outer
// rectangle: only such stubs are asked (a pixel may span many units when zoomed out).
std::vector<TPinStub> TBoardEditor::StubsNear(QPoint device) {
    std::vector<TPinStub> near;
    const QPoint p = board_->DeviceToBoard(device);
    // The hit radius of 10 plus twice the size of a pixel in board units, rounded up generously.
    // With PixelsPer254 at 127 a pixel spans 2 units, so the slack is 10 + 2 * 3 = 16; at 1 it
    // grows to 520. This only preselects, and the exact hit test follows in the callers.
    const int slack = 10 + 2 * (254 / std::max(1, board_->PixelsPer254()) + 1);
    for (const auto& o : board_->Objects) {
        auto* component = dynamic_cast<TIOBauteil*>(o.get());
        if (component == nullptr) continue;
        TRect outer;
        component->GetOuterRect(outer);
        if (!InflateRect(outer, slack).Contains(p.x(), p.y())) continue;
        ForEachPinStub(*component, [&](const TPinStub& stub) {
            if (std::abs(p.y() - stub.Pin->StubY) <= slack) near.push_back(stub);
        });
    }
    return near;
}

std::optional<TPinStub> TBoardEditor::StubAtPinEnd(QPoint device) {
    QPainter* canvas = HitCanvas();
    for (const TPinStub& stub : StubsNear(device)) {
        // Where several stubs lie within reach, the first in board order wins, inputs before
        // outputs within a component.
        if (HitPinEnd(stub, device, canvas)) return stub;
    }
    return std::nullopt;
}

std::optional<TPinStub> TBoardEditor::StubAtInvertZone(QPoint device) {
    QPainter* canvas = HitCanvas();
    for (const TPinStub& stub : StubsNear(device)) {
        if (HitInvertZone(stub, device, canvas)) return stub;
    }
    return std::nullopt;
}

void TBoardEditor::MouseDown(TMouseButton button, int shift, QPoint device) {
    if (board_ == nullptr) return;
    lastMouse_ = device;
    haveMouse_ = true;
    // Set by DoubleClick: the next press, whichever button it is, is swallowed and clears the
    // flag.
    if (board_->IgnoreNextClick) {
        board_->IgnoreNextClick = false;
        return;
    }
    const QPoint p = board_->DeviceToBoard(device);
    if (button == TMouseButton::Right) {
        FreeSelector();
        // Selects the object under the mouse before the popup is requested, so the popup applies
        // to it. Text mode is turned into edit mode only afterwards, so a right click there
        // requests the popup without changing the selection.
        if (board_->EditMode == TPlatine::kModeEdit) StartOrSelect(device, button, shift);
        if (board_->EditMode == TPlatine::kModeText) SetEditMode(TPlatine::kModeEdit, true);
        switch (board_->EditMode) {
            case TPlatine::kModeZoom:
                ZoomOutAt(p);
                break;
            case TPlatine::kModeEdit:
                board_->Hooks().PopupRequest(*board_);
                break;
            case TPlatine::kModeWire:
                WireClick(TMouseButton::Right, device);
                break;
            case TPlatine::kModePlace:
                // A right click while placing gives the placement up: FinishMove deletes the
                // selected objects.
                FinishMove(TMouseButton::Right);
                break;
            default:
                break;
        }
        return;
    }
    if (button != TMouseButton::Left) return;

    // A press on a pin end switches to wire mode, and the switch below then handles the same press
    // as the wire's first click.
    if (board_->EditMode == TPlatine::kModeEdit && StubAtPinEnd(device)) {
        SetEditMode(TPlatine::kModeWire, true);
    }
    if (board_->EditMode == TPlatine::kModeEdit) {
        // The press is not used up by the toggle: it goes on to StartOrSelect below, so the
        // component can be selected and dragged with the same click.
        if (const std::optional<TPinStub> stub = StubAtInvertZone(device)) {
            SaveUndoStep();
            ToggleInversion(*stub);
        }
    }
    switch (board_->EditMode) {
        case TPlatine::kModeZoom:
            StartSelector(p);
            break;
        case TPlatine::kModeEdit:
            StartOrSelect(device, button, shift);
            break;
        case TPlatine::kModeWire:
            SaveUndoStep();
            WireClick(TMouseButton::Left, device);
            break;
        case TPlatine::kModeText:
            SaveUndoStep();
            PlaceText(p);
            break;
        default:
            break;
    }
}

void TBoardEditor::MouseMove(int shift, QPoint device) {
    if (board_ == nullptr) return;
    lastMouse_ = device;
    haveMouse_ = true;
    // Must run before the wire branches below: near an edge it hides crosshair and rubber line,
    // and those branches show them again at their new places.
    UpdateAutoScroll(device);
    UpdateCursor(device);
    if (selector_.active) {
        selector_.corner = device;
        selector_.square = (shift & kShift) != 0;
        selector_.centred = (shift & kCtrl) != 0;
        view_->OverlayChanged();
    }
    if (board_->Dragging) {
        if (board_->EditMode == TPlatine::kModeEdit || board_->EditMode == TPlatine::kModePlace) {
            MoveSelection(device);
        } else if (board_->EditMode == TPlatine::kModeWire && rubberLine_.exists) {
            const QPoint end = WireEndFor(device);
            // The end is snapped, so many mouse moves leave it where it was; a redraw is needed
            // only when it jumps or when scrolling has hidden the line.
            if (end != rubberLine_.end || !rubberLine_.visible) {
                board_->WireEnd = end;
                rubberLine_.start = board_->DragAnchor;
                rubberLine_.end = end;
                rubberLine_.visible = true;
                view_->OverlayChanged();
            }
        }
    }
    if (board_->EditMode == TPlatine::kModeEdit) ShowHoverHint(device);
    if (board_->EditMode == TPlatine::kModeWire) {
        HideHoverHintOnLeave(device);
        const QPoint point = SnapToGrid(*board_, board_->DeviceToBoard(device));
        if (!crosshair_.visible || crosshair_.point != point) {
            crosshair_.point = point;
            crosshair_.visible = true;
            view_->OverlayChanged();
        }
    }
}

void TBoardEditor::MouseUp(TMouseButton button, int, QPoint device) {
    if (board_ == nullptr || button != TMouseButton::Left) return;
    lastMouse_ = device;
    switch (board_->EditMode) {
        case TPlatine::kModeZoom:
            if (selector_.active) ZoomToRectangle();
            break;
        case TPlatine::kModeEdit:
        case TPlatine::kModePlace:
            if (selector_.active) SelectInSelector();
            // Placed objects land where the click is, whatever mouse moves came before it.
            if (board_->Dragging && board_->EditMode == TPlatine::kModePlace) MoveSelection(device);
            // Also reached after a plain click that moved nothing. The drag state still has to be
            // cleared, and the board is marked as modified only if Moved is set.
            if (board_->Dragging) FinishMove(TMouseButton::Left);
            break;
        default:
            break;
    }
    board_->Hooks().AktTools(*board_);
}

void TBoardEditor::DoubleClick() {
    if (board_ == nullptr || board_->EditMode != TPlatine::kModeEdit || !board_->CanEditSelection()) return;
    board_->IgnoreNextClick = true;
    board_->EditSelection();
}

void TBoardEditor::AreaMouseDown(TMouseButton button, QPoint device) {
    if (board_ == nullptr) return;
    lastMouse_ = device;
    haveMouse_ = true;
    FreeSelector();
    const QPoint p = board_->DeviceToBoard(device);
    // The button alone decides here, whatever the edit mode. The mode counts at the release, where
    // AreaMouseUp zooms to the rectangle in zoom mode and selects with it otherwise.
    if (button == TMouseButton::Left) StartSelector(p);
    if (button == TMouseButton::Right) ZoomOutAt(p);
}

void TBoardEditor::AreaMouseMove(int shift, QPoint device) {
    if (board_ == nullptr) return;
    lastMouse_ = device;
    haveMouse_ = true;
    if (!selector_.active) return;
    selector_.corner = device;
    selector_.square = (shift & kShift) != 0;
    selector_.centred = (shift & kCtrl) != 0;
    view_->OverlayChanged();
}

void TBoardEditor::AreaMouseUp(TMouseButton button, QPoint device) {
    if (board_ == nullptr || button != TMouseButton::Left || !selector_.active) return;
    lastMouse_ = device;
    if (board_->EditMode == TPlatine::kModeZoom) {
        ZoomToRectangle();
    } else {
        SelectInSelector();
    }
    board_->Hooks().AktTools(*board_);
}

void TBoardEditor::HideGuides() {
    if (board_ == nullptr) return;
    // UpdateAutoScroll calls this on every mouse move near an edge, so the overlay is redrawn only
    // when a guide was really showing.
    const bool changed = crosshair_.visible || rubberLine_.visible;
    crosshair_.visible = false;
    rubberLine_.visible = false;
    if (changed) view_->OverlayChanged();
}

void TBoardEditor::PlacingStarted() {
    if (board_ == nullptr) return;
    // The anchor is the centre of the pasted objects (device point); the objects follow the mouse.
    anchorBoard_ = ExactBoardPoint(board_->DragAnchor);
    anchorValid_ = true;
    // Placed objects pull no wires behind them: without rubber points FinishMove creates no
    // segments.
    rubber_.clear();
    rubberShown_ = false;
    // Set directly rather than through SetCursor, so the view is told even when the board already
    // records the hand cursor.
    board_->Cursor = kCursorHand;
    view_->CursorChanged(kCursorHand);
    view_->AutoScrollSwitched(board_->AutoScroll);
    Confine(true);
    const QSize vp = view_->ViewportSize();
    view_->MoveMouse(QPoint(vp.width() / 2, vp.height() / 2));
    view_->InvalidateAll();
}

// =============================================================================== selection

void TBoardEditor::StartOrSelect(QPoint device, TMouseButton button, int shift) {
    if (board_ == nullptr) return;
    QPainter* canvas = HitCanvas();
    const bool withShift = (shift & kShift) != 0;
    bool hit = false;
    // The list may not change while it is walked: hit tests first, then the selection.
    std::vector<TBauteil*> hits;
    for (const auto& o : board_->Objects) {
        if (o->HitTest(device, canvas)) hits.push_back(o.get());
    }
    // Without Shift, an unselected hit replaces the whole selection, so of two overlapping
    // unselected objects the later one in the list ends up selected alone. If everything hit is
    // already selected, the selection stays as it is and can be dragged as a group. With Shift
    // each hit object is toggled and no drag starts.
    for (TBauteil* o : hits) {
        hit = true;
        if (withShift) {
            board_->SelectObject(o, !o->GetSelected());
        } else if (!o->GetSelected()) {
            board_->SelectAll(false);
            board_->SelectObject(o, true);
        }
        if (button == TMouseButton::Left && !withShift) {
            board_->DragAnchor = device;
            anchorBoard_ = ExactBoardPoint(device);
            anchorValid_ = true;
            board_->Dragging = true;
            // Runs again for each hit object, since the selection may have changed with it; the
            // points collected for the last one hold for the drag.
            CollectRubberPoints();
            rubberShown_ = !rubber_.empty();
            Confine(true);
            SetAutoScroll(true);
        }
    }
    if (!hit && button == TMouseButton::Left) {
        if (!withShift) board_->SelectAll(false);
        StartSelector(board_->DeviceToBoard(device));
    }
}

void TBoardEditor::StartSelector(QPoint boardPoint) {
    selector_.active = true;
    // The anchor is kept as a board point and the corner as a device point. The anchor thus stays
    // on its spot of the board when the view scrolls, and SelectorRect converts it afresh on each
    // call.
    selector_.anchor = boardPoint;
    selector_.corner = board_->BoardToDevice(boardPoint);
    selector_.square = false;
    selector_.centred = false;
    view_->OverlayChanged();
}

void TBoardEditor::FreeSelector() {
    if (!selector_.active) return;
    selector_.active = false;
    view_->OverlayChanged();
}

QRect TBoardEditor::SelectorRect() const {
    if (board_ == nullptr) return {};
    const QPoint a = board_->BoardToDevice(selector_.anchor);
    const TRect r = SelectorRectangle(a, selector_.corner, selector_.square, selector_.centred);
    // QRect takes its second corner as the last pixel inside, hence the -1: edges 10 and 30 give
    // left 10, right 29 and width 20. The min and max allow the rectangle to be drawn in any
    // direction.
    return QRect(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                 QPoint(std::max(r.Left, r.Right) - 1, std::max(r.Top, r.Bottom) - 1));
}

void TBoardEditor::SelectInSelector() {
    const QRect r = SelectorRect();
    const QPoint a = board_->DeviceToBoard(r.topLeft());
    // Left plus width gives back the outer edge that SelectorRect reduced by one: 10 + 20 = 30.
    const QPoint b = board_->DeviceToBoard(QPoint(r.left() + r.width(), r.top() + r.height()));
    const TRect area{a.x(), a.y(), b.x(), b.y()};
    FreeSelector();
    std::vector<TBauteil*> meeting;
    for (const auto& o : board_->Objects) {
        TRect outer;
        o->GetOuterRect(outer);
        if (RectsMeet(outer, area)) meeting.push_back(o.get());
    }
    // Adds to the selection without clearing it. A press without Shift on an empty spot has
    // already cleared it in StartOrSelect; a rectangle begun through AreaMouseDown extends what
    // was selected.
    for (TBauteil* o : meeting) board_->SelectObject(o, true);
}

// =============================================================================== wiring

QPoint TBoardEditor::WireEndFor(QPoint device) const {
    const QPoint a = board_->DragAnchor;  // a board point while wiring
    const QPoint raw = board_->DeviceToBoard(device);
    const QPoint m = SnapToGrid(*board_, raw);
    // The axis of the larger displacement wins; equal displacements count as vertical.
    if (std::abs(raw.x() - a.x()) > std::abs(raw.y() - a.y())) return QPoint(m.x(), a.y());
    return QPoint(a.x(), m.y());
}

void TBoardEditor::EndRubberLine() {
    rubberLine_ = TRubberLine();
    view_->OverlayChanged();
}

void TBoardEditor::WireClick(TMouseButton button, QPoint device) {
    if (board_ == nullptr) return;
    // Dragging means a wire has been started. Each left click then adds a piece and goes on from
    // its end, and a right click ends the wire but stays in wire mode. A second right click, with
    // no wire open, returns to edit mode.
    if (board_->Dragging) {
        if (button == TMouseButton::Right) {
            EndWire();
        } else if (button == TMouseButton::Left) {
            const QPoint end = WireEndFor(device);
            board_->AddWire(board_->DragAnchor, end);
            // The next piece starts exactly where this one ended, which keeps the chain of pieces
            // connected.
            board_->DragAnchor = end;
            board_->WireEnd = end;
            rubberLine_.start = rubberLine_.end = end;
            crosshair_.point = SnapToGrid(*board_, board_->DeviceToBoard(device));
            crosshair_.visible = true;
            view_->OverlayChanged();
        }
        return;
    }
    if (button == TMouseButton::Right) {
        crosshair_.visible = false;
        view_->OverlayChanged();
        SetEditMode(TPlatine::kModeEdit, false);
        board_->Hooks().SetModified();
        board_->Hooks().ModeChanged(*board_);
    } else if (button == TMouseButton::Left) {
        board_->SelectAll(false);
        const QPoint p = SnapToGrid(*board_, board_->DeviceToBoard(device));
        rubberLine_.exists = true;
        rubberLine_.visible = true;
        rubberLine_.start = rubberLine_.end = p;
        board_->DragAnchor = p;
        board_->WireEnd = p;
        // DragAnchor holds a board point from here on; a valid anchor would let SyncAnchor replace
        // it with a device point at the next scroll.
        anchorValid_ = false;
        // The mouse stays free between the clicks: tools, menus and other windows answer as
        // ever, and a click beside the board ends the wire (EndWire).
        board_->Dragging = true;
        view_->OverlayChanged();
    }
}

bool TBoardEditor::DrawingWire() const {
    return board_ != nullptr && board_->EditMode == TPlatine::kModeWire && board_->Dragging;
}

void TBoardEditor::EndWire() {
    // Does nothing unless a wire is being drawn, so it can be called at any time. Pieces already
    // added by earlier clicks stay on the board.
    if (!DrawingWire()) return;
    EndRubberLine();
    board_->Dragging = false;
    Confine(false);
    SetAutoScroll(false);
    crosshair_.visible = false;
    view_->OverlayChanged();
    board_->Hooks().SetModified();
}

// =============================================================================== moving

void TBoardEditor::CollectRubberPoints() {
    if (board_ == nullptr) return;
    // A rubber point arises where something that moves and something that stays share exactly the
    // same coordinates. With a selected wire from (0, 0) to (50, 0) and an unselected one starting
    // at (50, 0), only (50, 0) is collected. The selection must be final before this runs.
    rubber_.clear();
    // Wire ends and stub ends (a component's right after it) that stay and that move.
    std::unordered_set<uint64_t> unselectedEnds;
    for (const auto& o : board_->Objects) {
        if (const TSegment* s = AsSegment(o.get())) {
            if (s->Selected) continue;
            unselectedEnds.insert(PointKey(s->StartPoint()));
            unselectedEnds.insert(PointKey(s->EndPoint()));
        } else if (auto* component = dynamic_cast<TIOBauteil*>(o.get())) {
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                if (!stub.Pin->StubSelected) unselectedEnds.insert(PointKey(stub.End()));
            });
        }
    }
    std::unordered_set<uint64_t> taken;
    auto moving = [&](QPoint p) {
        const uint64_t key = PointKey(p);
        // The set taken allows one rubber point per place, even when several moving ends meet
        // there; otherwise FinishMove would create the same wire twice.
        if (unselectedEnds.count(key) != 0 && taken.insert(key).second) rubber_.push_back({p, p});
    };
    for (const auto& o : board_->Objects) {
        if (const TSegment* s = AsSegment(o.get())) {
            if (!s->Selected) continue;
            for (const QPoint p : {s->StartPoint(), s->EndPoint()}) moving(p);
        } else if (auto* component = dynamic_cast<TIOBauteil*>(o.get())) {
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                if (stub.Pin->StubSelected) moving(stub.End());
            });
        }
    }
}

void TBoardEditor::InvalidateRubberBands() {
    for (const TGummibandPoint& r : rubber_) {
        const TRect area{std::min(r.Start.x(), r.End.x()), std::min(r.Start.y(), r.End.y()),
                         std::max(r.Start.x(), r.End.x()), std::max(r.Start.y(), r.End.y())};
        view_->InvalidateBoard(InflateRect(area, 4));
    }
}

void TBoardEditor::MoveSelection(QPoint device) {
    if (board_ == nullptr) return;
    // Happens after SetBoard has dropped the exact anchor of a pending placement. DragAnchor must
    // be a device point here.
    if (!anchorValid_) {
        anchorBoard_ = ExactBoardPoint(board_->DragAnchor);
        anchorValid_ = true;
    }
    MoveSelectionTo(board_->DeviceToBoard(device));
}

bool TBoardEditor::MoveSelectionTo(QPoint mouseBoard) {
    const int grid = std::max(1, board_->GridSize);
    // The distance is measured from the anchor, which below advances by the snapped step only, so
    // the remainder carries over to the next call. With a grid of 10 and the anchor at 100, the
    // mouse at 107 moves by 10 and the anchor goes to 110. Objects that lie off the grid keep
    // their offset to it.
    const int dx = SnapDelta(mouseBoard.x() - anchorBoard_.x(), grid);
    const int dy = SnapDelta(mouseBoard.y() - anchorBoard_.y(), grid);
    if (dx == 0 && dy == 0) return false;

    TRect bounds;
    if (!ObjectsBounds(*board_, true, bounds)) return false;
    // A move may not take the selection (further) off the board; a selection that lies partly
    // outside already may still move back in.
    const TRect moved{bounds.Left + dx, bounds.Top + dy, bounds.Right + dx, bounds.Bottom + dy};
    // Crossing an edge counts only in the direction of travel: with Left at -30 a step of 10 is
    // allowed, a step of -10 is refused. A refusal on one axis cancels the step on both.
    if ((moved.Left < 0 && dx < 0) || (moved.Top < 0 && dy < 0) || (moved.Right > kBoardSize && dx > 0) ||
        (moved.Bottom > kBoardSize && dy > 0)) {
        return false;
    }

    board_->Moved = true;
    // Once per drag, before the first object moves; FinishMove sets the flag again for the next
    // drag.
    if (board_->FirstMove) {
        SaveUndoStep();
        board_->CleanUpBeforeMove();
        board_->FirstMove = false;
    }
    view_->InvalidateBoard(InflateRect(bounds, 50));
    // Collected only after the clean-up above, so the pointers come from the list as it stands
    // now.
    std::vector<TBauteil*> selected;
    for (const auto& o : board_->Objects) {
        if (o->Selected) selected.push_back(o.get());
    }
    for (TBauteil* o : selected) o->MoveBy(dx, dy);
    view_->InvalidateBoard(InflateRect(moved, 50));
    view_->UpdateWindow();

    // Called before and after the ends move, so both the old and the new area of the bands are
    // repainted.
    InvalidateRubberBands();
    for (TGummibandPoint& r : rubber_) r.End += QPoint(dx, dy);
    // Each band starts as a point and gets the same steps, so the first one speaks for the rest:
    // after a total of (20, 0) they are straight, after (20, 10) they are diagonal. Once switched
    // off, the bands stay off for this drag, even if the selection returns to a straight line.
    if (rubberShown_ && !rubber_.empty() && !OnOneLine(rubber_.front())) rubberShown_ = false;
    InvalidateRubberBands();
    view_->OverlayChanged();

    anchorBoard_ += QPointF(dx, dy);
    SyncAnchor();
    return true;
}

void TBoardEditor::FinishMove(TMouseButton button) {
    if (board_ == nullptr) return;
    if (rubberShown_ && board_->Moved) {
        for (const TGummibandPoint& r : rubber_) {
            // A band without length means the selection came back to where it started, so no wire
            // is needed there.
            if (r.Start == r.End || !OnOneLine(r)) continue;
            TSegment* s = board_->CreateSegment(r.Start, r.End);
            // The new wire has to be selected before the call below, which works on the selected
            // objects.
            s->Selected = true;
            board_->CleanUpSelected();
        }
    }
    // Left keeps the objects where they are and tidies the wires; right discards the selection,
    // which is how a placement is cancelled.
    if (button == TMouseButton::Left) {
        board_->CleanUpSelected();
    } else if (button == TMouseButton::Right) {
        DeleteSelection();
    }
    if (board_->Moved) {
        board_->Hooks().SetModified();
        board_->Moved = false;
    }
    if (board_->EditMode == TPlatine::kModePlace) {
        SetEditMode(board_->SavedMode, false);
        SetCursor(board_->SavedCursor);
        view_->UpdateWindow();
        if (board_->PlacedFromPalette && button == TMouseButton::Left) {
            // The mouse is released before the properties open, not just at the end of the method.
            Confine(false);
            // The last object placed shows its properties at once when it is a hardware component.
            if (!board_->Objects.empty() && IsHardwareComponent(board_->Objects.back().get())) board_->EditSelection();
        }
    }
    // Has to come before rubber_ is cleared, since it repaints the areas of the points still in
    // it.
    InvalidateRubberBands();
    rubberShown_ = false;
    rubber_.clear();
    board_->Dragging = false;
    anchorValid_ = false;
    SetAutoScroll(false);
    board_->FirstMove = true;
    board_->PlacedFromPalette = false;
    Confine(false);
    view_->OverlayChanged();
}

void TBoardEditor::MoveSelectedBy(QPoint delta) {
    if (board_ == nullptr || !board_->AnySelected()) return;
    board_->Dragging = true;
    // With the anchor at the origin the wanted shift itself serves as the mouse position, and the
    // move runs through the same steps as a drag, rubber points included. The shift is snapped
    // too: with a grid of 10, a delta of 3 moves nothing.
    anchorBoard_ = QPointF(0, 0);
    anchorValid_ = true;
    CollectRubberPoints();
    rubberShown_ = !rubber_.empty();
    MoveSelectionTo(delta);
    FinishMove(TMouseButton::Left);
}

// =============================================================================== commands

void TBoardEditor::DeleteSelection() {
    if (board_ == nullptr) return;
    if (WebPublishingHooks().Stop) WebPublishingHooks().Stop();
    if (!board_->Destroying) board_->CleanUpBeforeMove();
    std::vector<TBauteil*> victims;
    bool macroPins = false;
    for (const auto& o : board_->Objects) {
        if (!o->Selected) continue;
        victims.push_back(o.get());
        if (dynamic_cast<TBTPin*>(o.get()) != nullptr) macroPins = true;
    }
    if (!victims.empty()) {
        const bool previous = board_->DeletingMacroPin;
        // Set for the time of the removal if a macro pin is among the victims, and put back to its
        // earlier value on success and on an exception. A value already true is kept, so a
        // deletion inside another one does not switch the outer one's flag off.
        board_->DeletingMacroPin = previous || macroPins;
        try {
            board_->RemoveObjects(victims);
        } catch (...) {
            board_->DeletingMacroPin = previous;
            throw;
        }
        board_->DeletingMacroPin = previous;
    }
    view_->InvalidateAll();
    board_->Hooks().AktTools(*board_);
    if (WebPublishingHooks().Start) WebPublishingHooks().Start();
}

void TBoardEditor::BringSelectionToFront() {
    if (board_ == nullptr) return;
    SaveUndoStep();
    auto& list = board_->Objects;
    // Both groups keep their own order: with capitals for selected objects, a B c D becomes a c B
    // D. The end of the list is the front.
    std::stable_partition(list.begin(), list.end(), [](const auto& o) { return !o->Selected; });
    board_->Hooks().SetModified();
    for (const auto& o : list) {
        if (o->Selected) board_->RepaintObject(o.get());
    }
}

void TBoardEditor::SendSelectionToBack() {
    if (board_ == nullptr) return;
    SaveUndoStep();
    auto& list = board_->Objects;
    // Each selected object, scanning from the start, goes to the start: the selected objects end
    // up first, in reverse order.
    TPlatine::TObjectList selected;
    TPlatine::TObjectList others;
    for (auto& o : list) (o->Selected ? selected : others).push_back(std::move(o));
    std::reverse(selected.begin(), selected.end());
    // The entries were moved out above, so the list is emptied before it is refilled. With
    // capitals for selected objects, a B c D becomes D B a c.
    list.clear();
    for (auto& o : selected) list.push_back(std::move(o));
    for (auto& o : others) list.push_back(std::move(o));
    board_->Hooks().SetModified();
    for (const auto& o : list) {
        if (o->Selected) board_->RepaintObject(o.get());
    }
}

void TBoardEditor::MirrorSelected() {
    if (board_ == nullptr) return;
    SaveUndoStep();
    TIOBauteil* component = nullptr;
    for (const auto& o : board_->Objects) {
        // Only the first selected component is mirrored. The assignment inside the condition
        // leaves component null unless the loop was left by the break, so the test below is
        // enough.
        if (o->Selected && (component = dynamic_cast<TIOBauteil*>(o.get())) != nullptr) break;
    }
    if (component == nullptr) return;
    TRect before;
    component->GetOuterRect(before);
    component->SetMirrored(!component->Mirrored);
    // The stub ends depend on the side the pins are on, so they are taken off and added again
    // after the flip. The attachment marks belong to the old places and are cleared before the
    // clean-up runs.
    board_->RemovePinStubs(*component);
    board_->AddPinStubs(*component);
    for (const TIOBauteil::TPinList* pins : {&component->Inputs, &component->Outputs}) {
        for (const auto& pin : *pins) pin->WireAttached = false;
    }
    board_->CleanUpSelected();
    board_->Hooks().SetModified();
    TRect after;
    component->GetOuterRect(after);
    view_->InvalidateBoard(UnionRect(before, after));
    view_->InvalidateAll();
}

void TBoardEditor::ToggleInversion(const TPinStub& stub) {
    if (board_ == nullptr || stub.Pin == nullptr) return;
    stub.Pin->Inverted = !stub.Pin->Inverted;
    // The run's compact step took the inversion in at the start; the run goes on without it.
    DropCompactRun(board_->RootBoard != nullptr ? *board_->RootBoard : *board_);
    board_->Hooks().SetModified();
    if (stub.Component != nullptr) board_->RepaintObject(stub.Component);
    view_->InvalidateAll();
}

void TBoardEditor::PlaceText(QPoint boardPoint) {
    if (board_ == nullptr) return;
    auto label = NewObject<TText>();
    const QPoint p = SnapToGrid(*board_, boardPoint);
    label->X = p.x();
    label->Y = p.y();
    // The board takes over ownership, so from here on the label is reached through the returned
    // pointer. The cast holds because the object was created as a TText just above.
    auto* text = static_cast<TText*>(board_->AppendObject(std::move(label)));
    board_->SelectAll(false);
    board_->SelectObject(text, true);
    board_->RepaintObject(text);
    text->EditProperties();
    SetEditMode(TPlatine::kModeEdit, false);
    board_->Hooks().SetModified();
    board_->Hooks().ModeChanged(*board_);
}

void TBoardEditor::SaveUndoStep() {}
void TBoardEditor::Undo() {}
void TBoardEditor::Redo() {}

// =============================================================================== zoom and scrolling

void TBoardEditor::ApplyZoom(double zoom) {
    if (!(zoom >= kMinZoom)) zoom = kMinZoom;  // also a zoom that is not a number
    if (zoom > kMaxZoom) zoom = kMaxZoom;
    board_->Zoom = zoom;
}

void TBoardEditor::SetZoom(double zoom) {
    if (board_ == nullptr) return;
    ApplyZoom(zoom);
    // The offsets are not adapted, so the picture grows and shrinks about the board's corner. The
    // other zoom commands set them to keep a chosen point in place.
    view_->ScrollChanged();
    SyncAnchor();
    view_->InvalidateAll();
}

void TBoardEditor::ScrollTo(int scrollX, int scrollY) {
    if (board_ == nullptr) return;
    board_->ScrollX = scrollX;
    board_->ScrollY = scrollY;
    Changed();
}

void TBoardEditor::KeepPointAt(QPointF boardPoint, QPoint device) {
    // Solves device = board * s + offset for the offset, so ApplyZoom must have run before. With s
    // = 0.5, board x 200 and device x 300 the offset becomes 300 - 100 = 200.
    const double s = board_->PixelsPer254() / 254.0;
    board_->ScrollX = device.x() - static_cast<int>(std::lround(boardPoint.x() * s));
    board_->ScrollY = device.y() - static_cast<int>(std::lround(boardPoint.y() * s));
}

void TBoardEditor::ZoomToBoard() {
    if (board_ == nullptr) return;
    const QSize vp = view_->ViewportSize();
    // The smaller ratio wins, so the tighter side of the viewport decides.
    ApplyZoom(std::min(vp.width() * 15.0 / kBoardSize, vp.height() * 15.0 / kBoardSize));
    board_->ScrollX = 0;
    board_->ScrollY = 0;
    view_->InvalidateAll();
    Changed();
}

void TBoardEditor::ZoomToObjects(bool selectedOnly) {
    if (board_ == nullptr) return;
    TRect r;
    // With nothing to show the zoom stays as it is. Bounds without width or height are turned away
    // too, since both are divisors below.
    if (!ObjectsBounds(*board_, selectedOnly, r) || r.Width() <= 0 || r.Height() <= 0) return;
    const QSize vp = view_->ViewportSize();
    const double s = board_->PixelsPer254() / 254.0;
    const double w = r.Width() * s;
    const double h = r.Height() * s;
    // Scales the present zoom by free space over present size, with 30 pixels left as margin: a
    // viewport 630 wide and objects 300 wide give (630 - 30) / 300 = 2 times the zoom, if the
    // height allows it.
    ApplyZoom(std::min((vp.width() - 30) / w * board_->Zoom, (vp.height() - 30) / h * board_->Zoom));
    KeepPointAt(QPointF((r.Left + r.Right) / 2.0, (r.Top + r.Bottom) / 2.0), QPoint(vp.width() / 2, vp.height() / 2));
    view_->InvalidateAll();
    Changed();
}

void TBoardEditor::ZoomInAt(QPoint boardPoint) {
    if (board_ == nullptr) return;
    const QSize vp = view_->ViewportSize();
    ApplyZoom(board_->Zoom * 1.4);
    KeepPointAt(QPointF(boardPoint), QPoint(vp.width() / 2, vp.height() / 2));
    view_->InvalidateAll();
    Changed();
}

void TBoardEditor::ZoomOutAt(QPoint boardPoint) {
    if (board_ == nullptr) return;
    const QSize vp = view_->ViewportSize();
    ApplyZoom(board_->Zoom / 1.4);
    KeepPointAt(QPointF(boardPoint), QPoint(vp.width() / 2, vp.height() / 2));
    view_->InvalidateAll();
    Changed();
}

void TBoardEditor::WheelZoom(bool up, QPoint deviceCursor) {
    if (board_ == nullptr) return;
    // Must be read before the zoom changes: this is the spot that stays under the cursor.
    const QPointF b = ExactBoardPoint(deviceCursor);
    ApplyZoom(up ? board_->Zoom * 1.1 : board_->Zoom / 1.1);
    KeepPointAt(b, deviceCursor);
    view_->ScrollChanged();  // the view may limit the offsets
    const double s = board_->PixelsPer254() / 254.0;
    const QPoint now(static_cast<int>(std::lround(b.x() * s)) + board_->ScrollX,
                     static_cast<int>(std::lround(b.y() * s)) + board_->ScrollY);
    // If the view limited the offsets, the spot is no longer under the cursor, so the mouse is
    // moved to it. Further wheel steps then keep zooming about the same spot.
    if (now != deviceCursor) view_->MoveMouse(now);
    Changed();
    view_->InvalidateAll();
}

void TBoardEditor::ZoomToRectangle() {
    if (board_ == nullptr || !selector_.active) return;
    const QRect r = SelectorRect();
    const QPoint click = board_->BoardToDevice(selector_.anchor);
    const QSize vp = view_->ViewportSize();
    FreeSelector();
    // A rectangle under 5 pixels in either direction counts as a click: it zooms in by a fixed
    // factor and the clicked spot stays where it is.
    if (r.width() < 5 || r.height() < 5) {
        const QPointF b = ExactBoardPoint(click);
        ApplyZoom(board_->Zoom * 1.4);
        KeepPointAt(b, click);
    } else {
        const QPointF centre = ExactBoardPoint(QPoint(r.left() + r.width() / 2, r.top() + r.height() / 2));
        // The smaller factor keeps the whole rectangle visible: 200 by 100 pixels in a viewport of
        // 800 by 600 gives min(4, 6) = 4. The centre was taken above, at the old zoom.
        ApplyZoom(std::min(double(vp.width()) / r.width() * board_->Zoom, double(vp.height()) / r.height() * board_->Zoom));
        KeepPointAt(centre, QPoint(vp.width() / 2, vp.height() / 2));
    }
    Changed();
    view_->InvalidateAll();
}

void TBoardEditor::UpdateAutoScroll(QPoint deviceCursor) {
    if (board_ == nullptr) return;
    const QSize vp = view_->ViewportSize();
    int direction = 0;
    // Later tests override earlier ones, so in a corner the vertical direction wins: at the top
    // right, 4 is replaced by 1. AutoScrollTick reads the same codes: 1 up, 2 down, 3 left, 4
    // right.
    if (deviceCursor.x() > vp.width() - 20) direction = 4;
    if (deviceCursor.x() < 20) direction = 3;
    if (deviceCursor.y() > vp.height() - 20) direction = 2;
    if (deviceCursor.y() < 20) direction = 1;
    board_->AutoScrollDirection = direction;
    if (direction != 0) HideGuides();
}

void TBoardEditor::AutoScrollTick() {
    if (board_ == nullptr || !board_->AutoScroll || board_->AutoScrollDirection == 0) return;
    // The step is in device pixels and grows with the zoom: a zoom of 3 scrolls 6 pixels a tick.
    const int step = static_cast<int>(std::nearbyint(board_->Zoom * 2.0));
    // The offsets are where the board's corner lies in the view: scrolling down moves it up.
    switch (board_->AutoScrollDirection) {
        case 1:
            board_->ScrollY += step;
            break;
        case 2:
            board_->ScrollY -= step;
            break;
        case 3:
            board_->ScrollX += step;
            break;
        case 4:
            board_->ScrollX -= step;
            break;
        default:
            break;
    }
    rubberLine_.visible = false;
    // Has to precede the move below, as it fits the anchor to the new offsets. The mouse's
    // unchanged device point then stands for a new board point, and the selection moves by the
    // distance scrolled.
    Changed();
    view_->OverlayChanged();
    // Objects being moved stay under the mouse while the board scrolls beneath it.
    if (board_->Dragging && haveMouse_ &&
        (board_->EditMode == TPlatine::kModeEdit || board_->EditMode == TPlatine::kModePlace)) {
        MoveSelection(lastMouse_);
    }
    view_->UpdateWindow();
}

// =============================================================================== hints and cursors

std::string TBoardEditor::HoverTextAt(QPoint device, QString* onScreen) {
    if (onScreen != nullptr) onScreen->clear();
    if (!ComponentHints) return {};
    QPainter* canvas = HitCanvas();
    for (const auto& o : board_->Objects) {
        // The first object hit in list order supplies both texts, so the hint and its on-screen
        // form belong together.
        if (o->HitTest(device, canvas)) {
            if (onScreen != nullptr) *onScreen = HintOnScreen(*o);
            return o->GetHintText();
        }
    }
    return {};
}

void TBoardEditor::ShowHoverHint(QPoint device) {
    if (board_ == nullptr) return;
    hoverHintText_ = HoverTextAt(device, &hoverHintOnScreen_);
    board_->Hooks().ShowHint(*board_, hoverHintText_);
}

void TBoardEditor::HideHoverHintOnLeave(QPoint device) {
    // The hint stays while the object under the mouse gives the same text. Nothing new is shown
    // here; in wire mode hints only disappear.
    if (board_ == nullptr || hoverHintText_.empty() || HoverTextAt(device) == hoverHintText_) return;
    hoverHintText_.clear();
    hoverHintOnScreen_.clear();
    board_->Hooks().ShowHint(*board_, hoverHintText_);
}

TBauteilPin* TBoardEditor::WireDriverAt(QPoint device) {
    if (board_ == nullptr) return nullptr;
    BringPinsUpToDate(*board_);  // the hint shows the driver's value
    TBauteilPin* driver = nullptr;
    QPainter* canvas = HitCanvas();
    for (const auto& o : board_->Objects) {
        if (auto* segment = dynamic_cast<TSegment*>(o.get())) {
            // Wires without a driver are passed over before the hit test. The loop runs to the
            // end, so with several hits the last object in the list decides, unlike in
            // HoverTextAt.
            if (TBauteilPin* wireDriver = WireDriver(*segment); wireDriver != nullptr && segment->HitTest(device, canvas)) {
                driver = wireDriver;
            }
        } else if (auto* component = dynamic_cast<TIOBauteil*>(o.get())) {
            // A stub end is hit where a wire end there would be.
            ForEachPinStub(*component, [&](const TPinStub& stub) {
                TBauteilPin* stubDriver = StubDriver(stub);
                if (stubDriver != nullptr && DeviceRectContains(StubRect(*stub.Pin), device, canvas)) driver = stubDriver;
            });
        }
    }
    return driver;
}

void TBoardEditor::UpdateCursor(QPoint device) {
    if (board_ == nullptr) return;
    switch (board_->EditMode) {
        case TPlatine::kModeZoom:
            SetCursor(kCursorZoom);
            break;
        case TPlatine::kModeEdit:
            // Tested in the same order as in MouseDown, so the cursor announces what a left click
            // would do there: a pin end goes before an invert zone.
            if (StubAtPinEnd(device)) {
                SetCursor(kCursorPinEnd);
            } else if (StubAtInvertZone(device)) {
                SetCursor(kCursorInvert);
            } else {
                SetCursor(kCursorDefault);
            }
            break;
        case TPlatine::kModeWire:
            // The crosshair at the snapped grid point takes the cursor's place while wiring.
            SetCursor(kCursorNone);
            break;
        case TPlatine::kModePlace:
            SetCursor(kCursorHand);
            break;
        case TPlatine::kModeText:
            SetCursor(kCursorText);
            break;
        default:
            SetCursor(kCursorDefault);
            break;
    }
}

}  // namespace nemrix
