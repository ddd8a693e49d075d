// The live display of open inputs (H/L): an input no wire drives shows the level its component
// reads there, drawn red when high and black when low; high for the Boolean and digital reads, low
// for a value. Like a wire's level it is the level before the input's inversion: an inverted open
// input of a gate is drawn high, and the gate takes it as low.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "common/CircuitHarness.h"
#include "components/analog/BT_Addition.h"
#include "components/analog/BT_Funktionsgenerator.h"
#include "components/digital/Bt_And.h"
#include "core/editor/BoardRender.h"
#include "core/model/BoardCanvas.h"
#include "core/model/GrundBT.h"
#include "frontpanel/instruments/BT_Tabelle.h"

namespace nemrix {
namespace {

using test::CircuitHarness;

struct TRunningScope {
    TRunningScope() { SetRunningFlag(true); }
    ~TRunningScope() { SetRunningFlag(false); }
};

// The colour of an input's pin line on the board as the live display draws it.
QColor PinLineColour(TPlatine& board, const QImage& image, const TGrundBT& c, int input) {
    const TBauteilPin& pin = *c.Inputs.at(static_cast<std::size_t>(input));
    const int x = pin.StubX + (c.PinOnLeft(true) ? 20 : -20);
    return image.pixelColor(board.BoardToDevice(QPoint(x, pin.StubY)));
}

TEST(OpenInputLevels, EachOpenInputShowsWhatItsComponentReads) {
    CircuitHarness h;
    auto& generator = h.Add<TBTFktGenerator>();  // f and a read as values
    auto& gate = h.Add<TBTAnd>();                // Boolean reads, one input inverted
    gate.Inputs[1]->Inverted = true;
    auto& sum = h.Add<TBTAdd>();                  // a value record of the compact step
    // Two adders whose outputs share a net: each takes its own step, not the compact one.
    auto& joinedA = h.Add<TBTAdd>();
    auto& joinedB = h.Add<TBTAdd>();
    h.Wire(joinedA, *joinedA.Outputs[0], *joinedB.Outputs[0]);
    auto& table = h.Add<TBTTabelle>();            // its channels read as values when a row comes
    ASSERT_GE(table.Inputs.size(), 3u);
    TRunningScope running;
    h.Start();

    // Before the first step: what each component says its open inputs read.
    EXPECT_FALSE(table.InputLevel(*table.Inputs[0]));
    EXPECT_TRUE(gate.InputLevel(*gate.Inputs[0]));
    EXPECT_TRUE(gate.InputLevel(*gate.Inputs[1]));

    h.Step(2);
    // The generator's open f and a read 0; it runs on f = 0.
    EXPECT_FALSE(generator.InputLevel(*generator.Inputs[0]));
    EXPECT_FALSE(generator.InputLevel(*generator.Inputs[1]));
    // The AND gate reads its open inputs high; the inverted one enters as low: its output is low.
    EXPECT_TRUE(gate.InputLevel(*gate.Inputs[0]));
    EXPECT_TRUE(gate.InputLevel(*gate.Inputs[1]));
    EXPECT_EQ(CircuitHarness::Out(gate, 0), 0.0L);
    // The adders' open inputs read 0, stepped compact or not.
    for (const TBTAdd* adder : {&sum, &joinedA, &joinedB}) {
        for (const auto& pin : adder->Inputs) EXPECT_FALSE(adder->InputLevel(*pin));
    }
    // The table's channels read 0; its add and enable inputs read high.
    const std::size_t n = table.Inputs.size();
    EXPECT_FALSE(table.InputLevel(*table.Inputs[0]));
    EXPECT_TRUE(table.InputLevel(*table.Inputs[n - 2]));
    EXPECT_TRUE(table.InputLevel(*table.Inputs[n - 1]));

    // Drawn: red for high, black for low, on the pin lines and their stub ends.
    TPlatine& board = h.Main();
    board.Zoom = 254 / 16.0;  // a pixel per board unit
    SetShowLevels(board, true);
    const QPoint far = board.BoardToDevice(QPoint(2400, 1400));
    QImage image(far.x(), far.y(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TBoardCanvas canvas(&image);
        QPainter p(&canvas);
        PaintBoard(p, board, image.rect());
        SetMapping(p, board);
        DrawWireStates(board, &p);
    }
    const QColor red(255, 0, 0), black(0, 0, 0);
    EXPECT_EQ(PinLineColour(board, image, generator, 0), black);
    EXPECT_EQ(PinLineColour(board, image, gate, 0), red);
    EXPECT_EQ(PinLineColour(board, image, gate, 1), red);
    EXPECT_EQ(PinLineColour(board, image, sum, 0), black);
    EXPECT_EQ(PinLineColour(board, image, joinedA, 0), black);
    EXPECT_EQ(PinLineColour(board, image, table, 0), black);
    EXPECT_EQ(PinLineColour(board, image, table, static_cast<int>(n) - 1), red);
    EXPECT_FALSE(table.Inputs[0]->StubLiveHigh);
    EXPECT_TRUE(gate.Inputs[0]->StubLiveHigh);
    SetShowLevels(board, false);
}

}  // namespace
}  // namespace nemrix
