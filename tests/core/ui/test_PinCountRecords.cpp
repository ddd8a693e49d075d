// Records whose pin counts do not fit their component: a component that relies on pins by their
// place refuses a record that leaves it fewer (the read changes nothing), the scope's run goes on
// beside a refused one, and whatever the board takes from records with no pins or more pins than
// their kind makes is drawn on the board and the panel without a fault.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "core/files/ProjectFile.h"
#include "core/model/PinNeeds.h"
#include "core/ui/BoardView.h"
#include "common/RecordPins.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/instruments/BT_Oszillograph.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// The one-object block of a component placed alone at (x, y).
QByteArray BlockOf(std::unique_ptr<TBauteil> object, int x, int y) {
    TPlatine source;
    object->MoveBy(x - object->X, y - object->Y);
    source.AppendObject(std::move(object));
    return test::WriteBlockToMemory(source);
}

// The block with the component's record telling other pin counts (added pins not inverted); an
// empty array when the record does not start as a component's does.
QByteArray WithPins(const QByteArray& block, int inputs, int outputs) {
    return test::RecordWithPins(block, inputs, outputs);
}

// Reads the block onto the board; false when the board refused it.
bool Read(TPlatine& board, const QByteArray& block) {
    try {
        test::ReadBlockFromMemory(board, block);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Every class a user places on a board: components, and drivers in their hardware component.
std::vector<std::string> ComponentClassNames() {
    std::vector<std::string> names;
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (!cls->CanCreate()) continue;
        if (cls->InheritsFrom(TIOBauteil::ClassInfo()) || cls->InheritsFrom(TIOInterface::ClassInfo())) {
            names.push_back(cls->Name());
        }
    }
    return names;
}

class PinCountRecords : public test::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        RegisterAllClasses();
        Start();
        // Messages of hardware that is not there are not what these tests look at.
        handler = [](QWidget* modal) {
            modal->close();
            return true;
        };
    }

    // Runs the board for some steps with the board and the panels painted, then stops.
    void RunAWhile() {
        TPlatine& board = Board();
        form->StartRequest();
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running() && board.StepCounter >= 200; }, 30000));
        form->BoardView().viewport()->repaint();
        if (TFrontplatte* panel = Panel()) panel->repaint();
        form->StopRequest();
        EXPECT_FALSE(form->Run().Running());
    }
};

TEST_F(PinCountRecords, AScopeRecordWithFewerThanTwoInputsIsRefusedAndTheRunGoesOn) {
    TPlatine& board = Board();
    ASSERT_NE(Paste<TBT_Scope>(200, 200), nullptr);
    const QByteArray block = BlockOf(NewObject<TBT_Scope>(), 600, 200);
    const std::size_t objects = board.Objects.size();
    for (int inputs : {0, 1}) {
        SCOPED_TRACE(inputs);
        const QByteArray fewer = WithPins(block, inputs, 0);
        ASSERT_FALSE(fewer.isEmpty());
        EXPECT_FALSE(Read(board, fewer));
        EXPECT_EQ(board.Objects.size(), objects);
    }
    // Two inputs are enough: the trigger input is read as an open input.
    EXPECT_TRUE(Read(board, WithPins(block, 2, 0)));
    ASSERT_EQ(test::ObjectsOf<TBT_Scope>(board).size(), 2u);
    RunAWhile();
}

TEST_F(PinCountRecords, EveryKindRefusesOnePinTooFewAndDrawsWhatItTakes) {
    TPlatine& board = Board();
    int place = 0;
    int refusedKinds = 0;
    for (const std::string& name : ComponentClassNames()) {
        SCOPED_TRACE(name);
        std::unique_ptr<TBauteil> object = CreateComponentByName(name);
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (component == nullptr) continue;
        const TPinCounts needed = NeededPins(*component);
        const int inputs = static_cast<int>(component->Inputs.size());
        const int outputs = static_cast<int>(component->Outputs.size());
        const QByteArray block = BlockOf(std::move(object), 200 + place % 20 * 600, 200 + place / 20 * 600);
        const std::size_t objects = board.Objects.size();
        // One pin too few on a side the component relies on: refused, nothing added.
        for (const auto& [in, out] : {std::pair{needed.Inputs - 1, outputs}, std::pair{inputs, needed.Outputs - 1}}) {
            if (in < 0 || out < 0) continue;
            const QByteArray fewer = WithPins(block, in, out);
            ASSERT_FALSE(fewer.isEmpty());
            EXPECT_FALSE(Read(board, fewer)) << in << " inputs, " << out << " outputs";
            EXPECT_EQ(board.Objects.size(), objects);
            ++refusedKinds;
        }
        // No pins at all, and more pins than the kind makes: what the board takes is drawn below.
        for (const auto& [in, out] : {std::pair{0, 0}, std::pair{inputs + 3, outputs + 3}}) {
            const QByteArray other = WithPins(block, in, out);
            ASSERT_FALSE(other.isEmpty());
            const std::size_t before = board.Objects.size();
            if (!Read(board, other)) { EXPECT_EQ(board.Objects.size(), before); }
        }
        ++place;
    }
    EXPECT_GT(refusedKinds, 0);
    // Every object drawn, wherever it lies.
    QImage picture(400, 400, QImage::Format_RGB32);
    {
        QPainter canvas(&picture);
        SetMapping(canvas, board);
        TRect all;
        ASSERT_TRUE(ObjectsBounds(board, false, all));
        PaintObjects(canvas, board, all);
    }
    form->BoardView().viewport()->repaint();
    if (TFrontplatte* panel = Panel()) panel->repaint();
    form->Projects().NewProject();
}

}  // namespace
}  // namespace nemrix
