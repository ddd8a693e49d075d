// Board painting: mapping, the objects that meet the painted area, background and grid, rendered
// pictures probed pixel by pixel, the live display of a run, print painting and the
// configuration tree.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/model/BoardCanvas.h"
#include "core/board/BoardConfigTree.h"
#include "core/editor/BoardRender.h"
#include "core/model/GrundBT.h"
#include "core/run/Netze.h"
#include "core/board/BoardTestSupport.h"

namespace nemrix::test {
namespace {

// An object with a fixed area that records how it was painted.
class TProbeObject : public TBauteil {
    NEMRIX_CLASS(TProbeObject, TBauteil)

public:
    // Default area for a probe placed without one; AddProbe overwrites it with the rectangle the
    // test asks for.
    TRect Area{1000, 1000, 1100, 1050};
    int Paints = 0;
    bool SelectedWhilePainted = false;
    bool MonochromeWhilePainted = false;
    bool GradientsWhilePainted = true;
    // The flags are copied while painting is under way because the board painters set them only
    // for the duration of the call and put them back afterwards; reading them from outside would
    // show just the restored values. The rectangle is filled in board units, so its place on the
    // picture depends wholly on the painter's transform.
    void Paint(QPainter* canvas) override {
        ++Paints;
        SelectedWhilePainted = Selected;
        MonochromeWhilePainted = Monochrome;
        GradientsWhilePainted = GradientsEnabled;
        canvas->fillRect(QRect(Area.Left, Area.Top, Area.Width(), Area.Height()), QColor(0, 0, 255));
    }
    void GetOuterRect(TRect& rect) const override { rect = Area; }
};

// The object is moved into the board, so from here on the test reaches it only through the raw
// pointer that AppendObject returns. That pointer must not be used after the board is gone.
TProbeObject* AddProbe(TPlatine& board, TRect area) {
    auto o = NewObject<TProbeObject>();
    o->Area = area;
    return static_cast<TProbeObject*>(board.AppendObject(std::move(o)));
}

// Inverse of the board's scale of 16 pixels per 254 units at zoom 1: 127 pixels give zoom 7.9375,
// which makes one pixel exactly two board units and keeps the expected pixels whole numbers.
void SetZoomPixels(TPlatine& board, int pixelsPer254) { board.Zoom = pixelsPer254 / 16.0; }

// The magenta fill marks what PaintBoard left alone, so a test can tell "not painted" from
// "painted as background". The canvas is declared before the painter and the painter is ended
// before the image is returned, since a paint device has to outlive the painting on it.
QImage Render(TPlatine& board, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    TBoardCanvas canvas(&image);
    QPainter p(&canvas);
    PaintBoard(p, board, QRect(QPoint(0, 0), size));
    p.end();
    return image;
}

// Uses the board's present zoom and scroll, so these must still be the ones the image was rendered
// with. The point must also fall inside the image.
QColor PixelAtBoard(const QImage& image, const TPlatine& board, QPoint b) {
    const QPoint d = board.BoardToDevice(b);
    return image.pixelColor(d);
}

// All three channels must be low, so the red of a selected or high wire (255, 0, 0) does not pass
// as dark.
bool Dark(const QColor& c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }

// A line one pixel wide may fall on the row above the rounded device point.
QColor LineColourAtBoard(const QImage& image, const TPlatine& board, QPoint b) {
    // Only a pixel in the plain background colour sends the probe one row up. With the grid
    // switched on, a grid line's colour would be returned as if it were the wire's.
    const QPoint d = board.BoardToDevice(b);
    const QColor here = image.pixelColor(d);
    return here != BoardColors().Background ? here : image.pixelColor(d - QPoint(0, 1));
}

// A gate whose output is wired to a lamp's input, the lamp 500 units to the right.
struct TSmallCircuit {
    // The board holds the objects; the three pointers only refer into it and live as long as this
    // struct does.
    TPlatine board;
    TBoardTestGate* gate = nullptr;
    TBoardTestLamp* lamp = nullptr;
    TSegment* wire = nullptr;
    TSmallCircuit() {
        RegisterBoardTestClasses();
        gate = PlaceComponent<TBoardTestGate>(board, 1000, 1000);
        lamp = PlaceComponent<TBoardTestLamp>(board, 1600, 1020);
        const TBauteilPin& out = *gate->Outputs[0];
        const TBauteilPin& in = *lamp->Inputs[0];
        board.AddWire(QPoint(out.StubX, out.StubY), QPoint(in.StubX, in.StubY));
        // Taking the first wire is enough here because the board was empty before AddWire was
        // called.
        wire = Wires(board).front();
    }
};

TEST(BoardRender, MappingFollowsZoomAndOffsets) {
    TPlatine board;
    board.Zoom = 5.0;
    EXPECT_EQ(board.BoardToDevice(QPoint(254, 0)), QPoint(80, 0));
    EXPECT_EQ(BoardDeviceSize(board), 6299);  // 20000 x 80 / 254
    board.ScrollX = -100;
    board.ScrollY = -40;
    EXPECT_EQ(board.BoardToDevice(QPoint(254, 254)), QPoint(-20, 40));
    // The floating-point transform must agree with the integer mapping: 254 units are 80 pixels,
    // so x is 80 - 100 = -20 and y is 80 - 40 = 40.
    EXPECT_EQ(BoardTransform(board).map(QPointF(254, 254)), QPointF(-20, 40));
    // A device rectangle's board rectangle covers it, and maps back over it.
    const QRect device(10, 20, 30, 40);
    const QRect back = BoardToDeviceRect(board, DeviceToBoardRect(board, device));
    EXPECT_TRUE(back.contains(device)) << back.x() << "," << back.y() << " " << back.width() << "x" << back.height();
    // Snapping works in steps of 20 units, not in the step of the drawn grid, which is 40 at this
    // zoom: 29 / 20 = 1.45 goes to 1 and gives 20, 31 / 20 = 1.55 goes to 2 and gives 40. The
    // scroll offsets set above play no part.
    EXPECT_EQ(SnapToGrid(board, QPoint(29, 31)), QPoint(20, 40));
    EXPECT_EQ(SnapToGrid(board, QPoint(30, -10)), QPoint(40, 0));  // halves to even: 1.5 -> 2, -0.5 -> 0
    EXPECT_EQ(SnapToGrid(board, QPoint(10, 50)), QPoint(0, 40));   // 0.5 -> 0, 2.5 -> 2
}

// The step starts at 20 units and doubles while it is narrower than ten pixels. At zoom 1, 20
// units are 1.26 pixels, and 40, 80 and 160 units give 2.5, 5.04 and 10.08, so 160 is taken; at
// zoom 8, 20 units are already 10.08 pixels.
TEST(BoardRender, GridStepDoublesUntilTenPixels) {
    TPlatine board;
    const struct {
        double zoom;
        int step;
    } cases[] = {{1.0, 160}, {4.0, 40}, {5.0, 40}, {8.0, 20}, {20.0, 20}, {0.5, 320}};
    for (const auto& c : cases) {
        board.Zoom = c.zoom;
        EXPECT_EQ(GridStep(board), c.step) << c.zoom;
    }
}

TEST(BoardRender, OnlyObjectsMeetingTheAreaArePainted) {
    TPlatine board;
    SetZoomPixels(board, 127);  // two board units per pixel
    TProbeObject* inside = AddProbe(board, {100, 100, 200, 200});
    TProbeObject* outside = AddProbe(board, {1000, 1000, 1100, 1100});
    TProbeObject* edge = AddProbe(board, {400, 100, 500, 200});  // begins just beyond the area, within 1
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter p(&image);
    // PaintObjects is called directly here, without PaintBoard, so the test sets the board's
    // mapping on the painter itself.
    SetMapping(p, board);
    PaintObjects(p, board, TRect{0, 0, 400, 400});
    EXPECT_EQ(inside->Paints, 1);
    EXPECT_EQ(outside->Paints, 0);
    EXPECT_EQ(edge->Paints, 1);  // the area grows by 1 on every side
    // With the right side at 399 the grown area ends at 400, exactly where the edge probe begins.
    // Touching there is not meeting, so its count stays at 1.
    PaintObjects(p, board, TRect{0, 0, 399, 400});
    EXPECT_EQ(edge->Paints, 1);
}

TEST(BoardRender, BackgroundGridAndRunningColour) {
    TPlatine board;
    SetZoomPixels(board, 127);
    const QColor background = BoardColors().Background;
    QImage image = Render(board, QSize(200, 200));
    EXPECT_EQ(image.pixelColor(50, 55), background);

    board.BoardGrid = true;
    image = Render(board, QSize(200, 200));
    // Step 20 units = 10 pixels: lines at every 10th pixel.
    EXPECT_EQ(GridStep(board), 20);
    // Pixel (50, 55) is board point (100, 110): x lies on a vertical grid line, y halfway between
    // two horizontal ones. Pixel (55, 55) is (110, 110) and lies on neither.
    EXPECT_EQ(image.pixelColor(50, 55), BoardColors().Grid);
    EXPECT_EQ(image.pixelColor(55, 55), background);

    board.Running = true;  // the running root board: no grid, the running colour
    image = Render(board, QSize(200, 200));
    EXPECT_EQ(image.pixelColor(50, 55), RunningBackground());
    EXPECT_EQ(image.pixelColor(55, 55), RunningBackground());
    EXPECT_EQ(RunningBackground(), QColor(0xEA, 0xEA, 0xEF));

    // Beyond the board's edge nothing is painted.
    board.Running = false;
    // At two units per pixel the 20000 units of the board are 10000 pixels wide, so scrolling by
    // -9900 leaves 100 pixels of it in view. Pixel 150 keeps the magenta from Render.
    board.ScrollX = -9900;  // the right edge at x = 100
    image = Render(board, QSize(200, 200));
    EXPECT_EQ(image.pixelColor(150, 55), QColor(Qt::magenta));
}

TEST(BoardRender, SmallCircuitPictureAtZoomOneAndFour) {
    TSmallCircuit c;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (double zoom : {1.0, 4.0}) {
        // At zoom 4 there are 64 pixels per 254 units, so the lowest probe, y = 1400, lands near
        // row 353 and still fits the 400 rows. A higher zoom or a lower probe would need a larger
        // image.
        c.board.Zoom = zoom;
        const QString path = dir.filePath(QStringLiteral("circuit_%1.png").arg(zoom));
        ASSERT_TRUE(Render(c.board, QSize(600, 400)).save(path));
        QImage image(path);
        ASSERT_FALSE(image.isNull());
        const QPoint wireMiddle((c.wire->X + c.wire->X2) / 2, c.wire->Y);
        EXPECT_TRUE(Dark(LineColourAtBoard(image, c.board, wireMiddle))) << zoom;
        EXPECT_EQ(PixelAtBoard(image, c.board, QPoint(1350, 1400)), BoardColors().Background) << zoom;
        // Inside the gate's body: the light body colours.
        const QColor body = PixelAtBoard(image, c.board, QPoint(1030, 1040));
        EXPECT_GT(body.red(), 200) << zoom;
        EXPECT_NE(body, BoardColors().Background) << zoom;
        // A selected wire is red.
        c.board.SelectObject(c.wire, true);
        image = Render(c.board, QSize(600, 400));
        EXPECT_EQ(LineColourAtBoard(image, c.board, wireMiddle), QColor(255, 0, 0)) << zoom;
        // Deselected again so that the next zoom starts with a dark wire; otherwise its first
        // check would find red.
        c.board.SelectObject(c.wire, false);
    }
}

TEST(BoardRender, DestroyedBoardPaintsNothing) {
    TPlatine board;
    // The flag is put back before the board goes out of scope, so its destructor runs from the
    // normal state.
    board.Destroying = true;
    QImage image = Render(board, QSize(20, 20));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::magenta));
    board.Destroying = false;
}

TEST(BoardRender, LiveDisplayPaintsChangedWires) {
    TSmallCircuit c;
    TPlatine& board = c.board;
    SetZoomPixels(board, 127);
    // A wire nobody drives counts as high.
    TSegment* loose = board.CreateSegment(QPoint(3000, 3000), QPoint(3200, 3000));
    // Both wires exist before the simulation is prepared. SimStopAll at the end of the test is the
    // counterpart of this call.
    PrepareSimulation(board);
    SetShowLevels(board, true);
    EXPECT_TRUE(c.wire->ShowLevels);
    TBauteilPin& out = *c.gate->Outputs[0];
    const QPoint wireMiddle((c.wire->X + c.wire->X2) / 2, c.wire->Y);

    QImage image = Render(board, QSize(1200, 800));
    TBoardCanvas canvas(&image);
    QPainter p(&canvas);
    SetMapping(p, board);
    // The driver's value changes only after the full picture was rendered, so the red found below
    // must come from DrawWireStates. The loose wire lies at x = 1500 pixels and beyond, outside
    // the 1200 wide image, and is therefore checked by its flag alone.
    out.Value = 5.0L;
    TRect drawn = DrawWireStates(board, &p);
    EXPECT_TRUE(c.wire->LiveHigh);
    EXPECT_TRUE(loose->LiveHigh);
    EXPECT_GT(drawn.Width(), 0);
    // The stubs' components redrew their pin lines (LevelsDirty cleared) and still owe a state.
    EXPECT_FALSE(c.gate->LevelsDirty);
    EXPECT_TRUE(c.gate->StateDirty);
    EXPECT_EQ(PixelAtBoard(image, board, wireMiddle), QColor(255, 0, 0));
    // A wired input shows its driver's level; an input without a wire reads 0 and shows low.
    ASSERT_FALSE(c.gate->Inputs.empty());
    EXPECT_TRUE(c.lamp->Inputs[0]->StubLiveHigh);
    for (const auto& open : c.gate->Inputs) EXPECT_FALSE(open->StubLiveHigh);

    // Nothing changed: nothing drawn.
    drawn = DrawWireStates(board, &p);
    // An empty rectangle is how DrawWireStates reports that no level changed since its last call.
    EXPECT_EQ(drawn.Width(), 0);

    out.Value = 0.0L;
    DrawWireStates(board, &p);
    EXPECT_FALSE(c.wire->LiveHigh);
    // The fall of the gate's output concerns only its own wire; the undriven one stays high.
    EXPECT_TRUE(loose->LiveHigh);
    EXPECT_TRUE(Dark(PixelAtBoard(image, board, wireMiddle)));

    // The second stage of the live display: DrawWireStates left StateDirty set on the gate, and
    // this call draws the states and clears it.
    DrawLiveStates(board, &p);
    EXPECT_FALSE(c.gate->StateDirty);
    p.end();

    // Without a view the live display only keeps the flags.
    out.Value = 5.0L;
    BoardDrawWireStates(board);
    EXPECT_TRUE(c.wire->LiveHigh);
    SetShowLevels(board, false);
    EXPECT_FALSE(c.wire->ShowLevels);
    SimStopAll(board);
}

TEST(BoardRender, ShowSwitchesReachMacroBoards) {
    RegisterBoardTestClasses();
    TPlatine board;
    // The two pins give the inner board contents. With an empty inner board the loops below would
    // pass without checking anything.
    TMakro* macro = PlaceMacro(board, "M", {"a", "b"});
    TPlatine& inner = *macro->InnerBoard();
    SetShowStates(board, true);
    for (const auto& o : inner.Objects) EXPECT_TRUE(o->ShowStates);
    EXPECT_TRUE(macro->ShowStates);
    SetShowLevels(board, true);
    for (const auto& o : inner.Objects) EXPECT_TRUE(o->ShowLevels);
    SetShowStates(board, false);
    for (const auto& o : inner.Objects) EXPECT_FALSE(o->ShowStates);
}

TEST(BoardRender, SelectionPictureDrawsObjectsUnselected) {
    TPlatine board;
    TProbeObject* a = AddProbe(board, {1000, 1000, 1100, 1050});
    TProbeObject* b = AddProbe(board, {2000, 2000, 2100, 2050});
    a->Selected = true;
    TRect bounds;
    ASSERT_TRUE(ObjectsBounds(board, true, bounds));
    EXPECT_EQ(bounds, (TRect{1000, 1000, 1100, 1050}));
    // 100 board units are 20 mm, so one unit is 0.2 mm.
    EXPECT_DOUBLE_EQ(BoardUnitsToMillimetres(bounds.Width()), 20.0);
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // No mapping is set on the painter: the picture is drawn at one pixel per board unit with the
    // bounds' corner moved to (0, 0), so the 100 x 50 image is filled exactly, up to pixel (99,
    // 49).
    PaintSelectionPicture(p, board, bounds);
    p.end();
    EXPECT_EQ(a->Paints, 1);
    EXPECT_FALSE(a->SelectedWhilePainted);
    EXPECT_TRUE(a->Selected);
    EXPECT_EQ(b->Paints, 0);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 255));  // the bounds' corner at the origin
    EXPECT_EQ(image.pixelColor(99, 49), QColor(0, 0, 255));
}

TEST(BoardRender, PrintPaintsMonochromeAtScale) {
    TPlatine board;
    TProbeObject* o = AddProbe(board, {1000, 1000, 1100, 1100});
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    PaintForPrint(p, board, 0.5, QPoint(10, 20), true);
    p.end();
    EXPECT_EQ(o->Paints, 1);
    EXPECT_TRUE(o->MonochromeWhilePainted);
    EXPECT_FALSE(o->GradientsWhilePainted);
    EXPECT_FALSE(board.PrintMonochrome);
    // GradientsEnabled is not part of the board, so a value left changed here would reach the
    // tests that run later in the same process.
    EXPECT_TRUE(GradientsEnabled);
    EXPECT_FALSE(o->Monochrome);
    // 1000 units -> 500 pixels, origin at (10, 20).
    EXPECT_EQ(image.pixelColor(511, 521), QColor(0, 0, 255));
    // The block covers 1000 * 0.5 + 10 = 510 to 1100 * 0.5 + 10 = 560 across, and 520 to 570 down.
    // The probes keep a pixel or two away from these edges so that rounding there does not matter.
    EXPECT_EQ(image.pixelColor(508, 518), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(559, 569), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(561, 571), QColor(Qt::white));

    // The same onto a PDF page.
    QTemporaryDir dir;
    const QString path = dir.filePath("board.pdf");
    {
        // The inner block matters: the painter is destroyed first and finishes the page, then the
        // writer closes the file. Only after that is the file's size meaningful.
        QPdfWriter pdf(path);
        QPainter pp(&pdf);
        PaintForPrint(pp, board, 0.5, QPoint(0, 0), false);
    }
    EXPECT_EQ(o->Paints, 2);
    EXPECT_FALSE(o->MonochromeWhilePainted);
    EXPECT_TRUE(o->GradientsWhilePainted);
    EXPECT_GT(QFileInfo(path).size(), 100);
}

class TConfigLamp : public TBoardTestLamp {
    NEMRIX_CLASS(TConfigLamp, TBoardTestLamp)
public:
    int Edits = 0;
    // Counting the calls shows that a tree node's EditProperties reaches the object behind it.
    int EditProperties() override { return ++Edits; }
};

TEST(BoardRender, ConfigTreeListsConfigurableObjects) {
    RegisterBoardTestClasses();
    TPlatine board;
    auto* lampB = PlaceComponent<TConfigLamp>(board, 1000, 1000);
    lampB->SetCaption("beta");
    auto* lampA = PlaceComponent<TConfigLamp>(board, 2000, 1000);
    lampA->SetCaption("Alpha");
    lampA->RuntimeAdjustable = true;
    PlaceComponent<TBoardTestGate>(board, 3000, 1000);  // no dialog
    TMakro* empty = PlaceMacro(board, "Leer", {});
    TMakro* full = PlaceMacro(board, "Voll", {"x"});
    (void)empty;
    // This pin is what brings the second macro into the tree: a macro is listed for the
    // configurable objects inside it, while the first one, with nothing inside to configure, is
    // left out.
    full->InnerBoard()->FindMacroPin(1)->HasDialog = true;

    TConfigTree tree;
    TBoardConfigSource source(board);
    source.BuildConfigTree(tree);
    // Five objects were placed and three are listed. They are sorted by caption, not by placing
    // order: Alpha was placed after beta, as its number TL2 shows, yet comes first.
    ASSERT_EQ(tree.Root.Children.size(), 3u);
    EXPECT_EQ(tree.Root.Children[0]->Text, "Alpha (TL2)");
    EXPECT_EQ(tree.Root.Children[1]->Text, "beta (TL1)");
    EXPECT_EQ(tree.Root.Children[2]->Text, "Voll (MCR2)");
    ASSERT_EQ(tree.Root.Children[2]->Children.size(), 1u);
    EXPECT_EQ(tree.Root.Children[2]->Children[0]->Text, "Pin x (Pin1)");
    tree.Root.Children[0]->EditProperties();
    EXPECT_EQ(lampA->Edits, 1);
    EXPECT_TRUE(tree.Root.Children[0]->RuntimeAdjustable());

    // During a run only what may be set at run time.
    board.Running = true;
    tree.Clear();
    source.BuildConfigTree(tree);
    // Only lampA was marked RuntimeAdjustable, so beta and the macro with its pin drop out of the
    // list while the board runs.
    ASSERT_EQ(tree.Root.Children.size(), 1u);
    EXPECT_EQ(tree.Root.Children[0]->Text, "Alpha (TL2)");
    EXPECT_TRUE(source.Running());
    board.Running = false;
}

}  // namespace
}  // namespace nemrix::test
