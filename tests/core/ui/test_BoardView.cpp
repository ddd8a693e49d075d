// The board widget driven by synthetic mouse events: every step must leave the circuit exactly as
// the model operations leave a second board. Also the painted view, the live display through
// the view, the hover hint and the clipboard picture.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QDialog>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/editor/BoardEditor.h"
#include "core/editor/BoardRender.h"
#include "core/run/Netze.h"
#include "core/ui/BoardView.h"
#include "core/ui/Hintbox.h"
#include "core/board/BoardTestSupport.h"

namespace nemrix::test {
namespace {

// The main window's side of the hooks, for one view.
class TViewHooks : public TRecordingHooks {
public:
    TBoardView* view = nullptr;
    void RepaintObject(TPlatine& board, TBauteil& object) override {
        TRecordingHooks::RepaintObject(board, object);
        if (view != nullptr && view->Board() == &board) view->RedrawObject(&object);
    }
    void InvalidateArea(TPlatine& board, const TRect& area) override {
        if (view != nullptr && view->Board() == &board) view->InvalidateBoardArea(area);
    }
    void PlacingStarted(TPlatine& board) override {
        TRecordingHooks::PlacingStarted(board);
        if (view != nullptr && view->Board() == &board) view->Editor().PlacingStarted();
    }
    void ShowHint(TPlatine&, const std::string& text) override {
        if (view != nullptr) view->ShowHintText(text);
    }
    void CopySelectionPicture(TPlatine& board) override { CopySelectionPictureToClipboard(board); }
};

void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
    Qt::MouseButtons buttons = (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) ? Qt::NoButton : button;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

struct BoardView : ::testing::Test {
    TViewHooks hooksA;
    TRecordingHooks hooksB;
    TPlatine a{&hooksA};  // edited through the widget
    TPlatine b{&hooksB};  // edited through the model operations
    TBoardEditor editorB{&b};
    TBoardView view;

    BoardView() {
        RegisterBoardTestClasses();
        for (TPlatine* board : {&a, &b}) board->Zoom = 127 / 16.0;  // two board units per pixel
        hooksA.view = &view;
        view.resize(800, 600);
        view.SetBoard(&a);
        view.show();
    }
    ~BoardView() override { view.SetBoard(nullptr); }

    QWidget* Port() { return view.viewport(); }
    static QPoint Dev(QPoint p) { return QPoint(p.x() / 2, p.y() / 2); }
    static QPoint StubPoint(const TBauteilPin& pin) { return QPoint(pin.StubX, pin.StubY); }
    static QPoint BodyCentre(const TIOBauteil& c) {
        return Dev(QPoint((c.BodyRect.Left + c.BodyRect.Right) / 2, (c.BodyRect.Top + c.BodyRect.Bottom) / 2));
    }

    void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton) { SendMouse(Port(), QEvent::MouseButtonPress, p, button); }
    void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        SendMouse(Port(), QEvent::MouseButtonRelease, p, button);
    }
    void Move(QPoint p) { SendMouse(Port(), QEvent::MouseMove, p, Qt::NoButton); }
    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton) {
        Press(p, button);
        Release(p, button);
    }

    // One component of class T at (300, 300) as the palette hands it over.
    template <class T>
    static QByteArray OneComponent() {
        TPlatine temp;
        PlaceComponent<T>(temp, 300, 300);
        temp.SelectAll(true);
        return WriteBlockToMemory(temp, true);
    }
    // Pastes on the widget's board and clicks it down at the device point.
    void PlaceWithMouse(const QByteArray& block, QPoint device) {
        QByteArray copy = block;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        a.PasteFromStream(&buffer, 45);
        Move(device);
        Click(device);
    }
    // The model's way: read the block and move it by delta.
    void PlaceWithModel(const QByteArray& block, QPoint delta) {
        b.SelectAll(false);
        ReadBlockFromMemory(b, block);
        editorB.MoveSelectedBy(delta);
    }
    void ExpectSameCircuit(const char* step) {
        EXPECT_EQ(WriteBlockToMemory(a).toHex().toStdString(), WriteBlockToMemory(b).toHex().toStdString()) << step;
    }
    static bool WireEndsAt(const TPlatine& board, QPoint p) {
        for (TSegment* s : Wires(board)) {
            if (s->StartPoint() == p || s->EndPoint() == p) return true;
        }
        return false;
    }
    template <class T>
    static T* Only(const TPlatine& board) {
        auto list = ObjectsOf<T>(board);
        return list.size() == 1 ? list[0] : nullptr;
    }
};

TEST_F(BoardView, MouseEditingMatchesTheModelOperations) {
    // 1. Place a gate and a lamp (the anchor is the centre of the outer rectangle).
    const QByteArray gateBlock = OneComponent<TBoardTestGate>();  // outer centre (350, 360)
    PlaceWithMouse(gateBlock, Dev(QPoint(450, 460)));
    PlaceWithModel(gateBlock, QPoint(100, 100));
    TBoardTestGate* gateA = Only<TBoardTestGate>(a);
    ASSERT_NE(gateA, nullptr);
    EXPECT_EQ(QPoint(gateA->X, gateA->Y), QPoint(400, 400));
    EXPECT_EQ(a.EditMode, TPlatine::kModeEdit);
    ExpectSameCircuit("gate placed");

    const QByteArray lampBlock = OneComponent<TBoardTestLamp>();  // outer centre (320, 340)
    PlaceWithMouse(lampBlock, Dev(QPoint(1020, 460)));
    PlaceWithModel(lampBlock, QPoint(700, 120));
    TBoardTestLamp* lampA = Only<TBoardTestLamp>(a);
    TBoardTestLamp* lampB = Only<TBoardTestLamp>(b);
    ASSERT_NE(lampA, nullptr);
    EXPECT_EQ(QPoint(lampA->X, lampA->Y), QPoint(1000, 420));
    ExpectSameCircuit("lamp placed");

    // 2. Wire the gate's output to the lamp's input.
    const QPoint out = StubPoint(*gateA->Outputs[0]);
    const QPoint in = StubPoint(*lampA->Inputs[0]);
    ASSERT_EQ(out.y(), in.y());
    Move(Dev(out));
    Click(Dev(out));
    EXPECT_EQ(a.EditMode, TPlatine::kModeWire);
    Move(Dev(in));
    Click(Dev(in));
    Click(Dev(in), Qt::RightButton);
    Click(Dev(in), Qt::RightButton);
    EXPECT_EQ(a.EditMode, TPlatine::kModeEdit);
    b.SelectAll(false);
    b.AddWire(out, in);
    EXPECT_TRUE(lampA->Inputs[0]->WireAttached);
    ExpectSameCircuit("wired");

    // 3. A horizontal move keeps the lamp connected.
    QPoint start = BodyCentre(*lampA);
    Press(start);
    Move(start + QPoint(50, 0));
    Move(start + QPoint(100, 0));
    Release(start + QPoint(100, 0));
    b.SelectAll(false);
    b.SelectObject(lampB, true);
    editorB.MoveSelectedBy(QPoint(200, 0));
    EXPECT_EQ(lampA->X, 1200);
    EXPECT_TRUE(WireEndsAt(a, StubPoint(*lampA->Inputs[0])));
    ExpectSameCircuit("moved horizontally");

    // 4. A diagonal move adds no wire.
    start = BodyCentre(*lampA);
    Press(start);
    Move(start + QPoint(50, 50));
    Release(start + QPoint(50, 50));
    editorB.MoveSelectedBy(QPoint(100, 100));
    EXPECT_EQ(QPoint(lampA->X, lampA->Y), QPoint(1300, 520));
    EXPECT_FALSE(WireEndsAt(a, StubPoint(*lampA->Inputs[0])));
    EXPECT_FALSE(lampA->Inputs[0]->WireAttached);
    ExpectSameCircuit("moved diagonally");

    // 5. Mirror (the lamp is selected on both boards).
    view.Editor().MirrorSelected();
    editorB.MirrorSelected();
    EXPECT_TRUE(lampA->Mirrored);
    ExpectSameCircuit("mirrored");

    // 6. Delete the lamp, selected by a click.
    Click(BodyCentre(*lampA));
    view.Editor().SaveUndoStep();
    view.Editor().DeleteSelection();
    editorB.DeleteSelection();
    EXPECT_EQ(Only<TBoardTestLamp>(a), nullptr);
    ExpectSameCircuit("deleted");
}

TEST_F(BoardView, PaintsTheBoardAndOverlays) {
    a.BoardGrid = true;
    TBoardTestGate* gate = PlaceComponent<TBoardTestGate>(a, 400, 400);
    TBoardTestLamp* lamp = PlaceComponent<TBoardTestLamp>(a, 1000, 420);
    a.AddWire(StubPoint(*gate->Outputs[0]), StubPoint(*lamp->Inputs[0]));
    view.InvalidateAll();
    const QPoint wire = Dev(QPoint(800, 460));
    QImage image = view.RenderedImage();
    EXPECT_EQ(image.pixelColor(wire), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(Dev(QPoint(850, 850))), BoardColors().Background);
    // The widget shows the board and, in wiring mode, the crosshair over it.
    a.EditMode = TPlatine::kModeWire;
    Move(QPoint(300, 200));
    EXPECT_TRUE(view.Editor().CrosshairShown());
    QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(wire), QColor(0, 0, 0));
    // Exclusive-or in the background colour: here over the grid lines it runs along.
    const QColor inverted(255 ^ BoardColors().Grid.red(), 255 ^ BoardColors().Grid.green(), 255 ^ BoardColors().Grid.blue());
    EXPECT_EQ(shot.pixelColor(QPoint(300, 51)), inverted);
    EXPECT_EQ(shot.pixelColor(QPoint(51, 200)), inverted);
    EXPECT_EQ(shot.pixelColor(QPoint(51, 201)), BoardColors().Background);
    // Leaving the view hides it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(Port(), &leave);
    EXPECT_FALSE(view.Editor().CrosshairShown());
    a.EditMode = TPlatine::kModeEdit;
}

TEST_F(BoardView, ScrollBarsFollowTheBoard) {
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), BoardDeviceSize(a) - view.viewport()->width());
    view.Editor().ScrollTo(-500, -300);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 500);
    EXPECT_EQ(view.verticalScrollBar()->value(), 300);
    view.horizontalScrollBar()->setValue(700);
    EXPECT_EQ(a.ScrollX, -700);
    // Offsets beyond the board are limited.
    view.Editor().ScrollTo(100, 100);
    EXPECT_EQ(a.ScrollX, 0);
    EXPECT_EQ(a.ScrollY, 0);
    // The wheel zooms about the mouse.
    const QPoint at(200, 200);
    const QPoint boardPoint = a.DeviceToBoard(at);
    QWheelEvent wheel(QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Port(), &wheel);
    EXPECT_NEAR(a.Zoom, 127 / 16.0 * 1.1, 1e-9);
    EXPECT_LE((a.BoardToDevice(boardPoint) - at).manhattanLength(), 1);
}

TEST_F(BoardView, ScrollingMovesThePictureAndPaintsTheRest) {
    a.BoardGrid = true;
    for (int i = 0; i < 12; ++i) PlaceComponent<TBoardTestGate>(a, 200 + (i % 4) * 400, 200 + (i / 4) * 350);
    view.RenderedImage();
    for (const QPoint offset : {QPoint(-37, -23), QPoint(-20, -60), QPoint(-5, -5)}) {
        view.Editor().ScrollTo(offset.x(), offset.y());
        const QImage scrolled = view.RenderedImage();
        TBoardView fresh;
        fresh.resize(view.size());
        TPlatine& board = a;
        fresh.SetBoard(&board);
        fresh.show();
        EXPECT_EQ(QPoint(board.ScrollX, board.ScrollY), offset);
        EXPECT_TRUE(fresh.RenderedImage() == scrolled) << offset.x() << "," << offset.y();
        fresh.SetBoard(nullptr);
        // The fresh view took the board's display: bind the view again and paint it whole.
        view.SetBoard(nullptr);
        view.SetBoard(&a);
        view.RenderedImage();
    }
}

TEST_F(BoardView, LiveDisplayDrawsIntoTheView) {
    TBoardTestGate* gate = PlaceComponent<TBoardTestGate>(a, 400, 400);
    TBoardTestLamp* lamp = PlaceComponent<TBoardTestLamp>(a, 1000, 420);
    a.AddWire(StubPoint(*gate->Outputs[0]), StubPoint(*lamp->Inputs[0]));
    PrepareSimulation(a);
    SetShowLevels(a, true);
    const QPoint wire = Dev(QPoint(800, 460));
    EXPECT_EQ(BoardDisplay(&a), &view);
    gate->Outputs[0]->Value = 5.0L;
    BoardDrawWireStates(a);
    EXPECT_EQ(view.RenderedImage().pixelColor(wire), QColor(255, 0, 0));
    gate->Outputs[0]->Value = 0.0L;
    BoardDrawWireStates(a);
    EXPECT_EQ(view.RenderedImage().pixelColor(wire), QColor(0, 0, 0));
    BoardDrawLiveStates(a);
    SimStopAll(a);
    view.SetBoard(nullptr);
    EXPECT_EQ(BoardDisplay(&a), nullptr);
}

TEST_F(BoardView, HoverHintThroughTheHintBox) {
    QWidget window;
    window.resize(900, 700);
    THintBox box(&window);
    view.SetHintBox(&box);
    view.Editor().ComponentHints = true;
    TBoardTestLamp* lamp = PlaceComponent<TBoardTestLamp>(a, 1000, 420);
    Move(BodyCentre(*lamp));
    EXPECT_FALSE(box.isHidden());
    EXPECT_EQ(box.HintText(), lamp->GetHintText());
    Move(QPoint(50, 50));
    EXPECT_TRUE(box.isHidden());
    view.SetHintBox(nullptr);
}

// A wire started at a pin whose component shows its hint: the hint goes once the pointer leaves
// the component, while the wire is still being drawn.
TEST_F(BoardView, TheHintGoesWhenThePointerLeavesItsComponentWhileWiring) {
    QWidget window;
    window.resize(900, 700);
    THintBox box(&window);
    view.SetHintBox(&box);
    view.Editor().ComponentHints = true;
    TBoardTestGate* gate = PlaceComponent<TBoardTestGate>(a, 1000, 1000);
    const QPoint from = Dev(StubPoint(*gate->Outputs[0]));
    Move(from);
    ASSERT_FALSE(box.isHidden());
    ASSERT_EQ(box.HintText(), gate->GetHintText());
    Press(from);
    Release(from);
    ASSERT_TRUE(view.Editor().DrawingWire());
    // Still on the component: the hint stays; off it: the hint goes, and no other shows.
    Move(from);
    EXPECT_FALSE(box.isHidden());
    Move(from + QPoint(120, 40));
    EXPECT_TRUE(box.isHidden());
    EXPECT_EQ(a.EditMode, TPlatine::kModeWire);
    Move(BodyCentre(*gate));
    EXPECT_TRUE(box.isHidden());
    Click(from + QPoint(120, 40), Qt::RightButton);
    view.SetHintBox(nullptr);
}

TEST_F(BoardView, AClickBesideTheBoardOrElsewhereEndsTheWireWithoutASegment) {
    QWidget window;
    QPushButton tool(&window);
    tool.show();
    TBoardTestGate* gate = PlaceComponent<TBoardTestGate>(a, 1000, 1000);
    const QPoint from = Dev(StubPoint(*gate->Outputs[0]));
    const std::size_t wires = Wires(a).size();
    // A wire started at the pin's end, then a click on another control.
    Move(from);
    Press(from);
    Release(from);
    ASSERT_TRUE(view.Editor().DrawingWire());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    Move(from + QPoint(80, 0));
    SendMouse(&tool, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
    SendMouse(&tool, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton);
    EXPECT_FALSE(view.Editor().DrawingWire());
    EXPECT_EQ(Wires(a).size(), wires);
    EXPECT_EQ(a.EditMode, TPlatine::kModeWire);
    // Started again, then a click beside the board (left of its edge): no segment to the edge.
    Click(from);
    ASSERT_TRUE(view.Editor().DrawingWire());
    a.ScrollX = 300;
    Click(QPoint(100, from.y()));
    EXPECT_FALSE(view.Editor().DrawingWire());
    EXPECT_EQ(Wires(a).size(), wires);
    // A click on the board still adds its segment.
    a.ScrollX = 0;
    Click(from);
    Click(from + QPoint(100, 0));
    EXPECT_EQ(Wires(a).size(), wires + 1);
    EXPECT_TRUE(view.Editor().DrawingWire());
    Click(from + QPoint(100, 0), Qt::RightButton);
    EXPECT_FALSE(view.Editor().DrawingWire());
}

TEST_F(BoardView, SelectionPictureHasItsPhysicalSize) {
    TBoardTestGate* gate = PlaceComponent<TBoardTestGate>(a, 400, 400);
    PlaceComponent<TBoardTestLamp>(a, 1000, 420);
    EXPECT_TRUE(SelectionSvg(a).isEmpty());
    a.SelectObject(gate, true);
    TRect outer;
    gate->GetOuterRect(outer);
    const QByteArray svg = SelectionSvg(a);
    const QRegularExpression width(QStringLiteral("width=\"([0-9.]+)mm\""));
    const QRegularExpressionMatch m = width.match(QString::fromUtf8(svg));
    ASSERT_TRUE(m.hasMatch()) << svg.left(400).toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), outer.Width() * 0.2, 0.05);
    // The component is drawn unselected: no red in the bitmap.
    const QImage bitmap = SelectionBitmap(a);
    ASSERT_FALSE(bitmap.isNull());
    bool red = false;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) red = red || bitmap.pixelColor(x, y) == QColor(255, 0, 0);
    }
    EXPECT_FALSE(red);
    EXPECT_TRUE(gate->Selected);
    // Copy puts both on the system clipboard.
    QBuffer clip;
    clip.open(QIODevice::ReadWrite);
    a.ClipboardStream = &clip;
    a.CopySelection();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(mime->hasImage());
    a.ClipboardStream = nullptr;
}

}  // namespace
}  // namespace nemrix::test
