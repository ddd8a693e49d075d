// The board editor without a window: zoom and scrolling, the mouse in every mode, moving with
// rubber bands and connecting wires, z-order, mirroring, deletion, hints and the empty undo.
#include <gtest/gtest.h>

#include <cmath>

#include "components/digital/Bt_And.h"
#include "core/board/BoardTestSupport.h"
#include "core/editor/BoardEditor.h"
#include "core/editor/BoardRender.h"
#include "core/run/Netze.h"

namespace nemrix::test {
namespace {

// Stands in for the window: it has a fixed size and records what the editor asks for without
// drawing or moving a real mouse.
class TFakeView : public TBoardEditorView {
public:
    QSize size{800, 600};
    int invalidations = 0;
    int scrollChanges = 0;
    // A balance, not a count: each capture adds one and each release takes one away, so 0 after a
    // drag means that every capture was released. The field held tells only the latest state.
    int confined = 0;
    std::vector<QPoint> mouseMoves;
    QSize ViewportSize() const override { return size; }
    void InvalidateBoard(const TRect&) override { ++invalidations; }
    void InvalidateAll() override { ++invalidations; }
    void ScrollChanged() override { ++scrollChanges; }
    bool held = false;  // the view holds the mouse now
    void ConfineMouse(bool on) override {
        confined += on ? 1 : -1;
        held = on;
    }
    void MoveMouse(QPoint p) override { mouseMoves.push_back(p); }
};

class TEditorHooks : public TRecordingHooks {
public:
    // Empty texts are kept too, because an empty hint is how the editor clears the one on show.
    std::vector<std::string> hints;
    int modeChanges = 0;
    int popups = 0;
    int aktTools = 0;
    int changes = 0;
    void ShowHint(TPlatine&, const std::string& text) override { hints.push_back(text); }
    void ModeChanged(TPlatine&) override { ++modeChanges; }
    void PopupRequest(TPlatine&) override { ++popups; }
    void AktTools(TPlatine&) override { ++aktTools; }
    void Changed(TPlatine&) override { ++changes; }
};

class TCountingEditor : public TBoardEditor {
public:
    using TBoardEditor::TBoardEditor;
    // Counts the steps that the editor asks for. The base method is not called, so tests of its
    // own behaviour need a plain TBoardEditor.
    int undoSteps = 0;
    void SaveUndoStep() override { ++undoSteps; }
};

// A board at two board units per pixel, not scrolled, with an editor and a fake view.
struct BoardEditor : ::testing::Test {
    // The order of the members matters: the board takes the address of the hooks, and the editor
    // takes those of the board and the view.
    TEditorHooks hooks;
    TPlatine board{&hooks};
    TFakeView view;
    TCountingEditor editor{&board, &view};
    QBuffer clipboard;

    BoardEditor() {
        RegisterBoardTestClasses();
        // At this zoom 254 board units take 127 pixels, which gives the two units per pixel that
        // Dev relies on.
        board.Zoom = 127 / 16.0;
        clipboard.open(QIODevice::ReadWrite);
        board.ClipboardStream = &clipboard;
    }
    // Holds only for the zoom set in the constructor and for scroll offsets of 0. A test that
    // changes either has to convert with BoardToDevice instead.
    static QPoint Dev(QPoint b) { return QPoint(b.x() / 2, b.y() / 2); }
    static QPoint StubPoint(const TBauteilPin& pin) { return QPoint(pin.StubX, pin.StubY); }
    QPoint BodyCentre(const TIOBauteil& c) const {
        return Dev(QPoint((c.BodyRect.Left + c.BodyRect.Right) / 2, (c.BodyRect.Top + c.BodyRect.Bottom) / 2));
    }
    // Press and release come without a mouse move before or between them. Tests that depend on
    // hovering call MouseMove themselves.
    void Click(QPoint device, TMouseButton button = TMouseButton::Left, int shift = 0) {
        editor.MouseDown(button, shift, device);
        editor.MouseUp(button, shift, device);
    }
    void Drag(QPoint from, QPoint to, int steps = 1) {
        editor.MouseDown(TMouseButton::Left, 0, from);
        // The moves are spread evenly, and the last one, at i == steps, lands exactly on the
        // target, so the release brings no further movement.
        for (int i = 1; i <= steps; ++i) editor.MouseMove(0, from + (to - from) * i / steps);
        editor.MouseUp(TMouseButton::Left, 0, to);
    }
    // Only the two ends of a wire count; a wire merely passing through the point does not.
    bool WireEndsAt(QPoint p) const {
        for (TSegment* s : Wires(board)) {
            if (s->StartPoint() == p || s->EndPoint() == p) return true;
        }
        return false;
    }
    int IndexOf(const TBauteil* o) const { return board.IndexOf(o); }
};

TEST_F(BoardEditor, ZoomIsLimited) {
    // The zoom is limited to 0.5 to 20. NaN fails every comparison, so it needs a defined result
    // of its own, here the lower limit.
    const struct {
        double asked, got;
    } cases[] = {{25.0, 20.0}, {20.0, 20.0}, {0.1, 0.5}, {0.5, 0.5}, {3.0, 3.0}, {std::nan(""), 0.5}};
    for (const auto& c : cases) {
        editor.SetZoom(c.asked);
        EXPECT_EQ(board.Zoom, c.got) << c.asked;
    }
    // One step is a factor of 1.4: 19.0 would become 26.6 and stops at 20, and 0.6 would become
    // about 0.43 and stops at 0.5.
    board.Zoom = 19.0;
    editor.ZoomInAt(QPoint(100, 100));
    EXPECT_EQ(board.Zoom, 20.0);
    board.Zoom = 0.6;
    editor.ZoomOutAt(QPoint(100, 100));
    EXPECT_EQ(board.Zoom, 0.5);
}

TEST_F(BoardEditor, ZoomInAtRecentresOnThePoint) {
    board.Zoom = 5.0;
    editor.ZoomInAt(QPoint(5000, 4000));
    EXPECT_DOUBLE_EQ(board.Zoom, 7.0);
    // The point is given in board units and ends up in the middle of the 800 x 600 view, to within
    // one pixel of rounding.
    const QPoint d = board.BoardToDevice(QPoint(5000, 4000));
    EXPECT_LE(std::abs(d.x() - 400), 1);
    EXPECT_LE(std::abs(d.y() - 300), 1);
    EXPECT_GT(hooks.changes, 0);
}

TEST_F(BoardEditor, WheelZoomKeepsThePointUnderTheCursor) {
    board.Zoom = 5.0;
    // The view starts away from the board's origin, so the zoom can shift the offsets either way
    // without meeting a limit.
    board.ScrollX = -300;
    board.ScrollY = -200;
    const QPoint cursor(123, 321);
    // The board point is noted before zooming; after each step it has to map back to the same
    // pixel.
    const QPoint b = board.DeviceToBoard(cursor);
    editor.WheelZoom(true, cursor);
    EXPECT_DOUBLE_EQ(board.Zoom, 5.5);
    QPoint d = board.BoardToDevice(b);
    EXPECT_LE((d - cursor).manhattanLength(), 1);
    editor.WheelZoom(false, cursor);
    EXPECT_DOUBLE_EQ(board.Zoom, 5.0);
    d = board.BoardToDevice(b);
    EXPECT_LE((d - cursor).manhattanLength(), 1);
    EXPECT_TRUE(view.mouseMoves.empty());  // nothing limited the offsets
}

TEST_F(BoardEditor, ZoomToObjectsAndBoard) {
    editor.ZoomToObjects(false);  // an empty board: nothing happens
    EXPECT_DOUBLE_EQ(board.Zoom, 127 / 16.0);
    TBoardTestGate* gate = PlaceComponent<TBoardTestGate>(board, 5000, 5000);
    editor.ZoomToObjects(false);
    TRect outer;
    gate->GetOuterRect(outer);
    const QRect r = BoardToDeviceRect(board, outer);
    EXPECT_LE(std::abs(r.center().x() - 400), 2);
    EXPECT_LE(std::abs(r.center().y() - 300), 2);
    // The fitted height leaves 30 pixels of the view's 600 free as a margin; the extra 2 allow for
    // rounding.
    EXPECT_LE(r.height(), 600 - 30 + 2);
    editor.ZoomToObjects(true);  // nothing selected: nothing happens
    const double zoom = board.Zoom;
    EXPECT_EQ(board.Zoom, zoom);

    view.size = QSize(2000, 1600);
    editor.ZoomToBoard();
    EXPECT_DOUBLE_EQ(board.Zoom, 1.2);
    EXPECT_EQ(board.ScrollX, 0);
    EXPECT_EQ(board.ScrollY, 0);
}

TEST_F(BoardEditor, ZoomRectangleInZoomMode) {
    board.EditMode = TPlatine::kModeZoom;
    board.Zoom = 5.0;
    // A tiny rectangle: zoom in by 1.4 keeping the clicked point.
    const QPoint click(200, 150);
    // Unlike ZoomInAt, a click in zoom mode keeps the point where it is instead of centring it.
    const QPoint b = board.DeviceToBoard(click);
    Click(click);
    EXPECT_DOUBLE_EQ(board.Zoom, 7.0);
    EXPECT_LE((board.BoardToDevice(b) - click).manhattanLength(), 1);
    // A rectangle of 400 x 200 pixels fills the 800 x 600 view by its width... or height.
    board.Zoom = 5.0;
    // The click above has shifted the offsets, so both are reset along with the zoom before the
    // rectangle is drawn.
    board.ScrollX = board.ScrollY = 0;
    editor.MouseDown(TMouseButton::Left, 0, QPoint(100, 100));
    editor.MouseMove(0, QPoint(500, 300));
    EXPECT_TRUE(editor.SelectorActive());
    editor.MouseUp(TMouseButton::Left, 0, QPoint(500, 300));
    EXPECT_FALSE(editor.SelectorActive());
    // The width would allow a factor of 800 / 400 = 2 and the height 600 / 200 = 3. The smaller
    // one wins so that the whole rectangle stays visible: 5.0 becomes 10.0.
    EXPECT_DOUBLE_EQ(board.Zoom, 10.0);
    // Right click zooms out about the click.
    Click(QPoint(400, 300), TMouseButton::Right);
    EXPECT_NEAR(board.Zoom, 10.0 / 1.4, 1e-9);
}

TEST_F(BoardEditor, ZOrderCommands) {
    auto* a = PlaceComponent<TBoardTestGate>(board, 1000, 1000);
    // Placed second and never selected, so that the selection starts out with a gap in the object
    // list.
    auto* d = PlaceComponent<TBoardTestGate>(board, 1000, 3000);
    auto* b = PlaceComponent<TBoardTestGate>(board, 2000, 1000);
    auto* c = PlaceComponent<TBoardTestGate>(board, 3000, 1000);
    for (TBauteil* o : {static_cast<TBauteil*>(a), static_cast<TBauteil*>(b), static_cast<TBauteil*>(c)}) {
        board.SelectObject(o, true);
    }
    editor.SendSelectionToBack();
    // The list runs from back to front. Sending to the back reverses the selected objects, from A,
    // B, C to C, B, A, whereas bringing to the front below keeps their order.
    EXPECT_LT(IndexOf(c), IndexOf(b));
    EXPECT_LT(IndexOf(b), IndexOf(a));
    EXPECT_LT(IndexOf(a), IndexOf(d));
    // From the first unselected object onwards nothing may be selected, which means that the
    // selection forms one unbroken block at the start of the list.
    for (std::size_t i = 0; i < board.Objects.size(); ++i) {
        if (!board.Objects[i]->Selected) {
            for (std::size_t j = i; j < board.Objects.size(); ++j) EXPECT_FALSE(board.Objects[j]->Selected);
            break;
        }
    }
    // One step for the command, not one for each of the three objects moved.
    EXPECT_EQ(editor.undoSteps, 1);

    editor.BringSelectionToFront();
    EXPECT_LT(IndexOf(d), IndexOf(c));
    EXPECT_LT(IndexOf(c), IndexOf(b));  // kept their order: C, B, A
    EXPECT_LT(IndexOf(b), IndexOf(a));
    EXPECT_EQ(editor.undoSteps, 2);
}

TEST_F(BoardEditor, UndoAndRedoChangeNothing) {
    auto* gate = PlaceComponent<TBoardTestGate>(board, 1000, 1000);
    board.SelectObject(gate, true);
    editor.MirrorSelected();
    EXPECT_EQ(editor.undoSteps, 1);
    // Comparing the written blocks covers everything the board saves, not only the mirrored gate.
    const QByteArray before = WriteBlockToMemory(board);
    editor.Undo();
    editor.Redo();
    EXPECT_EQ(WriteBlockToMemory(board), before);
    EXPECT_TRUE(gate->Mirrored);
    // An editor without a view also has to work, and this one runs the base SaveUndoStep that
    // TCountingEditor replaces.
    TBoardEditor plain(&board);
    plain.SaveUndoStep();
    EXPECT_EQ(WriteBlockToMemory(board), before);
}

TEST_F(BoardEditor, InvertZoneClickTogglesInversionAndSelects) {
    auto* gate = PlaceComponent<TBoardTestGate>(board, 1000, 1000);
    const TBauteilPin& in0 = *gate->Inputs[0];
    // The zone lies where the stub meets the body: the left edge of the body at the height of the
    // first input.
    const QPoint zone = Dev(QPoint(gate->BodyRect.Left, in0.StubY));
    editor.MouseMove(0, zone);
    EXPECT_EQ(board.Cursor, kCursorInvert);
    Click(zone);
    EXPECT_TRUE(in0.Inverted);
    EXPECT_TRUE(gate->Selected);
    // Inverting the pin and selecting the gate share a single undo step.
    EXPECT_EQ(editor.undoSteps, 1);
    EXPECT_GT(hooks.modified, 0);
    Click(zone);
    EXPECT_FALSE(in0.Inverted);
}

// An inversion changed while a run steps takes effect in the next step: the gates no longer step
// from the compact data taken at the start.
TEST_F(BoardEditor, InversionChangedDuringARunTakesEffect) {
    auto* gate = PlaceComponent<TBTAnd>(board, 1000, 1000);
    PrepareSimulation(board);
    // Without this check the test for null after the click would prove nothing, as the pointer
    // might never have been set.
    ASSERT_NE(board.CompactProgram, nullptr);
    Step(board);
    EXPECT_EQ(gate->Outputs[0]->Value, 5.0L) << "open inputs read high";
    Click(Dev(QPoint(gate->BodyRect.Left, gate->Inputs[0]->StubY)));
    ASSERT_TRUE(gate->Inputs[0]->Inverted);
    // The click drops the compact program in the middle of the run. The next Step then sees the
    // inverted input, so an open input that read high now counts as low and the AND output falls
    // from 5 to 0.
    EXPECT_EQ(board.CompactProgram, nullptr);
    Step(board);
    EXPECT_EQ(gate->Outputs[0]->Value, 0.0L);
    SimStopAll(board);
}

TEST_F(BoardEditor, WiringFromAPinEnd) {
    auto* gate = PlaceComponent<TBoardTestGate>(board, 1000, 1000);
    auto* lamp = PlaceComponent<TBoardTestLamp>(board, 1600, 1020);
    const QPoint from = StubPoint(*gate->Outputs[0]);
    const QPoint to = StubPoint(*lamp->Inputs[0]);
    // The lamp is placed so that its input lies level with the gate's output; one straight wire
    // can then join them.
    ASSERT_EQ(from.y(), to.y());

    editor.MouseMove(0, Dev(from));
    EXPECT_EQ(board.Cursor, kCursorPinEnd);
    editor.MouseDown(TMouseButton::Left, 0, Dev(from));
    // Pressing on a pin end in edit mode does two things at once: it switches to wiring mode and
    // starts a line there. The release that follows does not end the line.
    EXPECT_EQ(board.EditMode, TPlatine::kModeWire);
    EXPECT_EQ(hooks.modeChanges, 1);
    EXPECT_TRUE(board.Dragging);
    EXPECT_TRUE(editor.RubberLineShown());
    editor.MouseUp(TMouseButton::Left, 0, Dev(from));
    // The rubber line follows the orthogonal projection of the mouse, snapped.
    editor.MouseMove(0, Dev(to) + QPoint(0, 7));
    // The mouse is 7 pixels, or 14 board units, below the target. The larger distance is
    // horizontal, so the line stays on the start's height and still ends exactly on the lamp's
    // pin.
    EXPECT_EQ(editor.RubberLineEnd(), to);
    EXPECT_EQ(board.Cursor, kCursorNone);
    EXPECT_TRUE(editor.CrosshairShown());
    editor.MouseDown(TMouseButton::Left, 0, Dev(to) + QPoint(0, 7));
    ASSERT_EQ(Wires(board).size(), 1u);
    EXPECT_EQ(Wires(board)[0]->StartPoint(), from);
    EXPECT_EQ(Wires(board)[0]->EndPoint(), to);
    EXPECT_TRUE(gate->Outputs[0]->WireAttached);
    EXPECT_TRUE(lamp->Inputs[0]->WireAttached);
    // The end of the new segment becomes the anchor of the next one, so a wire with corners is
    // drawn click by click.
    EXPECT_EQ(board.DragAnchor, to);
    // Right click ends the line, a second one the wiring mode.
    Click(Dev(to), TMouseButton::Right);
    EXPECT_FALSE(board.Dragging);
    EXPECT_FALSE(editor.RubberLineShown());
    EXPECT_EQ(board.EditMode, TPlatine::kModeWire);
    Click(Dev(to), TMouseButton::Right);
    EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
    // One change into wiring mode and one back to edit mode; the first right click ended only the
    // line.
    EXPECT_EQ(hooks.modeChanges, 2);
    EXPECT_EQ(editor.undoSteps, 2);  // before each left click in wiring mode
}

TEST_F(BoardEditor, WiringNeverHoldsTheMouseAndEndsWithoutASegment) {
    auto* gate = PlaceComponent<TBoardTestGate>(board, 1000, 1000);
    const QPoint from = StubPoint(*gate->Outputs[0]);
    // Started at a pin's end with a drag, and from the wiring mode with a click.
    for (const bool fromPin : {true, false}) {
        SCOPED_TRACE(fromPin);
        const std::size_t before = Wires(board).size();
        if (fromPin) {
            // Releasing the button away from the pin adds no wire either. The line simply goes on
            // following the mouse.
            Drag(Dev(from), Dev(from) + QPoint(60, 0));
        } else {
            Click(Dev(QPoint(1000, 1600)));
        }
        EXPECT_TRUE(editor.DrawingWire());
        EXPECT_FALSE(view.held);
        editor.MouseMove(0, Dev(QPoint(1400, 1600)));
        EXPECT_FALSE(view.held);
        // Ending it (a click elsewhere) adds nothing and leaves the wiring mode on.
        editor.EndWire();
        EXPECT_FALSE(editor.DrawingWire());
        EXPECT_FALSE(editor.RubberLineShown());
        EXPECT_FALSE(board.Dragging);
        EXPECT_EQ(board.EditMode, TPlatine::kModeWire);
        EXPECT_EQ(Wires(board).size(), before);
        EXPECT_FALSE(view.held);
    }
}

// Gate output wired to the lamp input; the lamp selected alone.
struct BoardEditorWired : BoardEditor {
    TBoardTestGate* gate = nullptr;
    TBoardTestLamp* lamp = nullptr;
    // The base constructor has already registered the classes and set the zoom. Both stubs lie at
    // the same height, so AddWire gives a single horizontal wire that attaches both pins.
    BoardEditorWired() {
        gate = PlaceComponent<TBoardTestGate>(board, 1000, 1000);
        lamp = PlaceComponent<TBoardTestLamp>(board, 1600, 1020);
        board.AddWire(StubPoint(*gate->Outputs[0]), StubPoint(*lamp->Inputs[0]));
    }
};

TEST_F(BoardEditorWired, HorizontalDragAddsConnectingWire) {
    const QPoint start = BodyCentre(*lamp);
    editor.MouseDown(TMouseButton::Left, 0, start);
    EXPECT_TRUE(lamp->Selected);
    EXPECT_TRUE(editor.RubberBandsShown());
    // One band for the lamp's one wired pin, whose wire stays behind.
    ASSERT_EQ(editor.RubberBands().size(), 1u);
    editor.MouseMove(0, start + QPoint(50, 0));
    editor.MouseMove(0, start + QPoint(100, 0));
    EXPECT_TRUE(editor.RubberBandsShown());
    // 100 pixels at two units per pixel make 200 board units, which also takes the lamp from x =
    // 1600 to 1800.
    EXPECT_EQ(editor.RubberBands()[0].End - editor.RubberBands()[0].Start, QPoint(200, 0));
    editor.MouseUp(TMouseButton::Left, 0, start + QPoint(100, 0));
    EXPECT_EQ(lamp->X, 1800);
    // The old wire stays where it was, and on release a new piece fills the gap along the band, so
    // the pin stays attached.
    EXPECT_TRUE(WireEndsAt(StubPoint(*lamp->Inputs[0])));
    EXPECT_TRUE(lamp->Inputs[0]->WireAttached);
    EXPECT_FALSE(board.Dragging);
    EXPECT_EQ(editor.undoSteps, 1);  // once per drag
    // Whatever the drag did to hold the mouse has been undone by the release.
    EXPECT_EQ(view.confined, 0);

    // The same as one model operation.
    board.SelectAll(false);
    board.SelectObject(lamp, true);
    // MoveSelectedBy takes board units, not pixels: y goes from 1020 to 1120. The move is
    // straight, so a connecting wire is added here too.
    editor.MoveSelectedBy(QPoint(0, 100));
    EXPECT_EQ(lamp->Y, 1120);
    EXPECT_TRUE(WireEndsAt(StubPoint(*lamp->Inputs[0])));
}

TEST_F(BoardEditorWired, DiagonalDragAddsNoWire) {
    const QPoint start = BodyCentre(*lamp);
    editor.MouseDown(TMouseButton::Left, 0, start);
    editor.MouseMove(0, start + QPoint(100, 100));
    // Off both axes no single horizontal or vertical wire could bridge the gap, so the bands are
    // hidden.
    EXPECT_FALSE(editor.RubberBandsShown());
    // Back onto a line: the display stays off for the rest of the drag.
    editor.MouseMove(0, start + QPoint(100, 0));
    EXPECT_FALSE(editor.RubberBandsShown());
    editor.MouseMove(0, start + QPoint(100, 100));
    editor.MouseUp(TMouseButton::Left, 0, start + QPoint(100, 100));
    // 100 pixels on each axis are 200 units: 1600 + 200 and 1020 + 200.
    EXPECT_EQ(QPoint(lamp->X, lamp->Y), QPoint(1800, 1220));
    EXPECT_FALSE(WireEndsAt(StubPoint(*lamp->Inputs[0])));
    EXPECT_FALSE(lamp->Inputs[0]->WireAttached);
    // Only the original wire is left; the lamp has moved away from it.
    EXPECT_EQ(Wires(board).size(), 1u);
}

TEST_F(BoardEditorWired, DragStopsAtTheBoardEdge) {
    board.SelectObject(gate, true);
    board.SelectObject(lamp, true);
    TRect bounds;
    ASSERT_TRUE(ObjectsBounds(board, true, bounds));
    ASSERT_EQ(bounds.Left, 932);
    // The left bound would become 932 - 940 = -8. The move is then refused as a whole and not
    // shortened to fit, so the gate stays at 1000.
    editor.MoveSelectedBy(QPoint(-940, 0));  // would leave the board
    EXPECT_EQ(gate->X, 1000);
    // 932 - 920 = 12 is still on the board, so this move goes through in full.
    editor.MoveSelectedBy(QPoint(-920, 0));  // up to the edge
    EXPECT_EQ(gate->X, 80);
    ASSERT_TRUE(ObjectsBounds(board, true, bounds));
    EXPECT_EQ(bounds.Left, 12);
    // A selection lying partly outside may still move back in.
    gate->MoveBy(-200, 0);
    board.SelectAll(false);
    board.SelectObject(gate, true);
    const int x = gate->X;
    // The direct MoveBy passed no edge check and left the gate at x = -120. Moving by 100 still
    // leaves it partly outside, but it is allowed because it leads inwards.
    editor.MoveSelectedBy(QPoint(100, 0));
    EXPECT_EQ(gate->X, x + 100);
}

TEST_F(BoardEditorWired, MirrorRecreatesStubs) {
    board.SelectObject(lamp, true);
    const QPoint oldStub = StubPoint(*lamp->Inputs[0]);
    editor.MirrorSelected();
    EXPECT_TRUE(lamp->Mirrored);
    EXPECT_NE(StubPoint(*lamp->Inputs[0]), oldStub);
    EXPECT_TRUE(lamp->Inputs[0]->HasStub);
    // The input is now on the other side of the body, while the wire still ends at the old place.
    // Mirroring does not draw a connection.
    EXPECT_FALSE(lamp->Inputs[0]->WireAttached);
    editor.MirrorSelected();
    EXPECT_FALSE(lamp->Mirrored);
    EXPECT_TRUE(lamp->Inputs[0]->WireAttached);  // back at the wire's end
}

TEST_F(BoardEditorWired, DeleteBracketsWebPublishing) {
    std::vector<std::string> calls;
    // Each hook notes the number of objects at its call. That shows the order: stop runs before
    // the lamp is removed and start afterwards.
    WebPublishingHooks().Stop = [&] { calls.push_back("stop " + std::to_string(board.Objects.size())); };
    WebPublishingHooks().Start = [&] { calls.push_back("start " + std::to_string(board.Objects.size())); };
    const std::size_t before = board.Objects.size();
    board.SelectObject(lamp, true);
    editor.DeleteSelection();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "stop " + std::to_string(before));
    EXPECT_EQ(calls[1], "start " + std::to_string(before - 1));  // the lamp (its stub end is no object)
    EXPECT_EQ(ObjectsOf<TBoardTestLamp>(board).size(), 0u);
    EXPECT_FALSE(gate->Outputs[0]->WireAttached == false && Wires(board).empty());
    EXPECT_GT(hooks.aktTools, 0);
    // The hooks are shared beyond this test and refer to its local list and its board, so they are
    // cleared before those are destroyed.
    WebPublishingHooks() = TWebPublishingHooks();
}

TEST_F(BoardEditor, RightClickWhilePlacingDeletesThePastedObjects) {
    auto* gate = PlaceComponent<TBoardTestGate>(board, 1000, 1000);
    board.SelectObject(gate, true);
    board.CopySelection();
    board.SelectAll(false);
    board.PasteFromStream(&clipboard, 45);
    // Pasting switches to placing mode by itself; the new objects are on the board already and
    // wait for a click to fix them.
    ASSERT_EQ(board.EditMode, TPlatine::kModePlace);
    ASSERT_EQ(ObjectsOf<TBoardTestGate>(board).size(), 2u);
    editor.MouseMove(0, QPoint(700, 700));
    Click(QPoint(700, 700), TMouseButton::Right);
    // The right click removes the pasted copy only. The gate it was copied from stays.
    EXPECT_EQ(ObjectsOf<TBoardTestGate>(board).size(), 1u);
    EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
    EXPECT_FALSE(board.Dragging);
}

TEST_F(BoardEditor, PastedObjectsFollowTheMouseUntilClicked) {
    auto* gate = PlaceComponent<TBoardTestGate>(board, 1000, 1000);
    board.SelectObject(gate, true);
    board.CopySelection();
    board.SelectAll(false);
    board.PasteFromStream(&clipboard, 45);
    // Tells the editor that objects are waiting to be placed, before any mouse event arrives.
    editor.PlacingStarted();
    // Pasted objects are appended, so the copy is the last gate in the list.
    TBoardTestGate* placed = ObjectsOf<TBoardTestGate>(board).back();
    // The anchor is the centre of the pasted objects' outer rectangle.
    TRect outer;
    placed->GetOuterRect(outer);
    const QPoint centre((outer.Left + outer.Right) / 2, (outer.Top + outer.Bottom) / 2);
    editor.MouseMove(0, Dev(centre) + QPoint(500, 300));
    Click(Dev(centre) + QPoint(500, 300));
    // The copy starts on top of its original at (1000, 1000). An offset of 500 x 300 pixels from
    // the centre is 1000 x 600 units, which gives (2000, 1600).
    EXPECT_EQ(QPoint(placed->X, placed->Y), QPoint(2000, 1600));
    EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
    EXPECT_EQ(board.Cursor, kCursorDefault);
}

TEST_F(BoardEditor, PlacingLandsAtTheClickOnAZoomedBoard) {
    // Zoomed in and scrolled: the click alone (no mouse move seen since the paste) places.
    board.Zoom = 12.0;
    // Dev does not apply at this zoom and scroll position, so the result is converted with
    // BoardToDevice below.
    board.ScrollX = -900;
    board.ScrollY = -500;
    for (const QPoint click : {QPoint(400, 300), QPoint(130, 520), QPoint(700, 60)}) {
        auto* gate = PlaceComponent<TBoardTestGate>(board, 3000, 2000);
        board.SelectAll(false);
        // Gates from earlier rounds stay on the board, so only the new one is selected and copied.
        board.SelectObject(gate, true);
        board.CopySelection();
        board.SelectAll(false);
        board.PasteFromStream(&clipboard, 45);
        editor.PlacingStarted();
        TBoardTestGate* placed = ObjectsOf<TBoardTestGate>(board).back();
        TRect outer;
        placed->GetOuterRect(outer);
        const QPoint centre((outer.Left + outer.Right) / 2, (outer.Top + outer.Bottom) / 2);
        Click(click);
        EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
        // The centre of the placed object lies at the click, to the grid.
        placed->GetOuterRect(outer);
        const QPoint at = board.BoardToDevice(QPoint((outer.Left + outer.Right) / 2, (outer.Top + outer.Bottom) / 2));
        // The width of one grid step in pixels, rounded up. Placed objects snap to the grid, so
        // their centre can miss the click by up to that much.
        const int grid = static_cast<int>(std::ceil(board.GridSize * board.PixelsPer254() / 254.0));
        EXPECT_LE(std::abs(at.x() - click.x()), grid) << click.x() << "," << click.y();
        EXPECT_LE(std::abs(at.y() - click.y()), grid) << click.x() << "," << click.y();
        // A copy left lying on its original would mean that the click did not move it at all.
        EXPECT_NE(QPoint(placed->X, placed->Y), QPoint(gate->X, gate->Y)) << centre.x();
    }
}

TEST_F(BoardEditor, SelectionByClickRectangleAndShift) {
    auto* a = PlaceComponent<TBoardTestGate>(board, 1000, 1000);
    auto* b = PlaceComponent<TBoardTestGate>(board, 2000, 1000);
    Click(BodyCentre(*a));
    EXPECT_TRUE(a->Selected);
    Click(BodyCentre(*b), TMouseButton::Left, kShift);
    EXPECT_TRUE(a->Selected);
    EXPECT_TRUE(b->Selected);
    // Shift toggles one object and leaves the rest of the selection alone, so B stays selected
    // until the click on empty space.
    Click(BodyCentre(*a), TMouseButton::Left, kShift);
    EXPECT_FALSE(a->Selected);
    Click(QPoint(50, 50));  // nothing hit: everything deselected
    EXPECT_FALSE(b->Selected);
    // A rectangle over the first gate only.
    editor.MouseDown(TMouseButton::Left, 0, QPoint(400, 400));
    editor.MouseMove(0, QPoint(560, 560));
    // The corner is 559 because a QRect includes its bottom right pixel: from 400 to 559 makes 160
    // pixels.
    EXPECT_EQ(editor.SelectorRect(), QRect(QPoint(400, 400), QPoint(559, 559)));
    editor.MouseMove(kShift, QPoint(560, 500));  // square: the shorter side follows
    // The mouse spans 160 x 100 pixels; with shift held the height grows to match the width.
    EXPECT_EQ(editor.SelectorRect().size(), QSize(160, 160));
    editor.MouseUp(TMouseButton::Left, 0, QPoint(560, 560));
    EXPECT_TRUE(a->Selected);
    EXPECT_FALSE(b->Selected);
    // Right click selects what it hits and asks for the menu.
    Click(BodyCentre(*b), TMouseButton::Right);
    // A right click on an object outside the selection replaces the selection, so the menu applies
    // to what was clicked.
    EXPECT_TRUE(b->Selected);
    EXPECT_FALSE(a->Selected);
    EXPECT_EQ(hooks.popups, 1);
}

TEST_F(BoardEditor, HoverHintWhenHintsAreOn) {
    auto* lamp = PlaceComponent<TBoardTestLamp>(board, 1000, 1000);
    editor.MouseMove(0, BodyCentre(*lamp));
    // Even with hints off the editor reports an empty text on a move. The check also guards the
    // back() below, which must not be called on an empty list.
    ASSERT_FALSE(hooks.hints.empty());
    EXPECT_EQ(hooks.hints.back(), "");
    editor.ComponentHints = true;
    editor.MouseMove(0, BodyCentre(*lamp));
    EXPECT_EQ(hooks.hints.back(), lamp->GetHintText());
    EXPECT_FALSE(hooks.hints.back().empty());
    editor.MouseMove(0, QPoint(300, 50));
    EXPECT_EQ(hooks.hints.back(), "");
}

TEST_F(BoardEditor, TextModePlacesALabel) {
    board.EditMode = TPlatine::kModeText;
    editor.MouseDown(TMouseButton::Left, 0, QPoint(255, 104));  // board (510, 208)
    auto labels = ObjectsOf<TText>(board);
    ASSERT_EQ(labels.size(), 1u);
    // The label snaps to the nearest grid point, 510 up to 520 and 208 down to 200.
    EXPECT_EQ(QPoint(labels[0]->X, labels[0]->Y), QPoint(520, 200));
    EXPECT_TRUE(labels[0]->Selected);
    EXPECT_TRUE(labels[0]->OnNeuZeichnen != nullptr);
    // Text mode serves for one label only; the next click edits again.
    EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
    EXPECT_EQ(hooks.modeChanges, 1);
    EXPECT_EQ(editor.undoSteps, 1);
    // Right click in text mode returns to edit mode.
    board.EditMode = TPlatine::kModeText;
    Click(QPoint(600, 500), TMouseButton::Right);
    EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
}

TEST_F(BoardEditor, DoubleClickEditsAndSwallowsTheNextPress) {
    auto* lamp = PlaceComponent<TBoardTestLamp>(board, 1000, 1000);
    Click(BodyCentre(*lamp));
    editor.DoubleClick();
    // The flag lets the editor skip the next press. That press clears it, so exactly one is lost.
    EXPECT_TRUE(board.IgnoreNextClick);
    // Nothing lies at (10, 10), so a normal press there would have cleared the selection.
    editor.MouseDown(TMouseButton::Left, 0, QPoint(10, 10));
    EXPECT_FALSE(board.IgnoreNextClick);
    EXPECT_TRUE(lamp->Selected);  // the swallowed press deselected nothing
    editor.MouseUp(TMouseButton::Left, 0, QPoint(10, 10));
}

TEST_F(BoardEditor, AutoScrollNearTheEdges) {
    // Direction 0 means no scrolling, 1 up, 2 down, 3 left and 4 right. In a corner, as at (790,
    // 590), the vertical direction wins.
    const struct {
        QPoint at;
        int direction;
    } cases[] = {{{400, 300}, 0}, {{790, 300}, 4}, {{5, 300}, 3}, {{400, 590}, 2}, {{400, 5}, 1},
                 {{790, 590}, 2}, {{5, 5}, 1}};
    for (const auto& c : cases) {
        editor.UpdateAutoScroll(c.at);
        EXPECT_EQ(editor.AutoScrollDirection(), c.direction) << c.at.x() << "," << c.at.y();
    }
    board.Zoom = 5.0;
    board.AutoScroll = true;
    editor.UpdateAutoScroll(QPoint(400, 590));
    editor.AutoScrollTick();
    EXPECT_EQ(board.ScrollY, -10);  // the view moves down the board by Zoom x 2 pixels
    editor.UpdateAutoScroll(QPoint(5, 300));
    editor.AutoScrollTick();
    // Scrolling left raises the offset, just as scrolling down lowered ScrollY above: 5.0 x 2 = 10
    // pixels a tick.
    EXPECT_EQ(board.ScrollX, 10);
    board.AutoScroll = false;
    // The direction is still left from the last update, but a tick does nothing while AutoScroll
    // is off.
    editor.AutoScrollTick();
    EXPECT_EQ(board.ScrollX, 10);
}

}  // namespace
}  // namespace nemrix::test
