/*
 * Checks how a board keeps its wires tidy: merging collinear pieces, splitting a wire where
 * another ends inside it, setting junction dots, attaching pins and selecting dangling ends. The
 * tests build wires either raw with CreateSegment, which leaves them as given until a clean-up
 * call, or with AddWire, which tidies at once. WiresOf then reduces the board to a sorted list of
 * plain TWire values, so expectations cover geometry and dots but not the order of segments. Tests
 * that move a wire select it, call CleanUpBeforeMove, move it and finish with CleanUpSelected, in
 * that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "core/board/BoardTestSupport.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

// Start and end are not interchangeable here: 0 to 100 and 100 to 0 compare as different, so an
// expected wire has to be written in the direction the board stores.
struct TWire {
    int x1, y1, x2, y2;
    bool startDot = false;
    bool endDot = false;
    friend bool operator==(const TWire&, const TWire&) = default;
    // The dots take part in the order as they do in ==. Otherwise two wires with the same ends but
    // different dots could sort either way and equal boards might compare as different.
    friend bool operator<(const TWire& a, const TWire& b) {
        return std::tie(a.x1, a.y1, a.x2, a.y2, a.startDot, a.endDot) <
               std::tie(b.x1, b.y1, b.x2, b.y2, b.startDot, b.endDot);
    }
    friend std::ostream& operator<<(std::ostream& os, const TWire& w) {
        return os << "(" << w.x1 << "," << w.y1 << ")-(" << w.x2 << "," << w.y2 << ")" << (w.startDot ? " S" : "")
                  << (w.endDot ? " E" : "");
    }
};

std::vector<TWire> WiresOf(const TPlatine& board) {
    std::vector<TWire> list;
    for (const TSegment* s : Wires(board)) list.push_back({s->X, s->Y, s->X2, s->Y2, s->StartDot, s->EndDot});
    std::sort(list.begin(), list.end());
    return list;
}

std::vector<TWire> Sorted(std::vector<TWire> list) {
    std::sort(list.begin(), list.end());
    return list;
}

class WireFixture : public ::testing::Test {
protected:
    void SetUp() override { RegisterBoardTestClasses(); }
    // The hooks are declared before the board because the board is given their address; members
    // are destroyed in reverse order, so the hooks outlive it.
    TRecordingHooks hooks;
    TPlatine board{&hooks};
};

}  // namespace

TEST_F(WireFixture, AddWireCleansUp) {
    struct Case {
        const char* name;
        std::vector<TWire> existing;
        std::vector<TWire> drawn;
        std::vector<TWire> expected;
    };
    // In the T cases three ends meet at (100, 100): the horizontal wire's end, the upper half's
    // end and the lower half's start, hence the flags end, end, start. In the last case the cuts
    // at 100 and 200 leave a middle piece with a dot at both ends.
    const Case cases[] = {
        {"a wire ending inside a collinear wire merges with it",
         {{0, 0, 200, 0}}, {{100, 0, 300, 0}}, {{0, 0, 300, 0}}},
        {"collinear wires end to end merge",
         {{0, 0, 100, 0}}, {{200, 0, 100, 0}}, {{0, 0, 200, 0}}},
        {"a wire drawn over a wire disappears in it",
         {{0, 0, 200, 0}}, {{50, 0, 150, 0}}, {{0, 0, 200, 0}}},
        {"collinear pieces merge into one",
         {{0, 50, 0, 100}, {0, 150, 0, 200}}, {{0, 100, 0, 150}}, {{0, 50, 0, 200}}},
        {"a wire ending inside a perpendicular wire splits it with a junction dot",
         {{100, 0, 100, 200}},
         {{0, 100, 100, 100}},
         {{0, 100, 100, 100, false, true}, {100, 0, 100, 100, false, true}, {100, 100, 100, 200, true, false}}},
        {"a perpendicular wire split by a wire drawn across its end",
         {{0, 100, 100, 100}},
         {{100, 0, 100, 200}},
         {{0, 100, 100, 100, false, true}, {100, 0, 100, 100, false, true}, {100, 100, 100, 200, true, false}}},
        {"a third end at the meeting point blocks the merge and sets dots",
         {{0, 0, 100, 0}, {100, 0, 100, 100}},
         {{100, 0, 200, 0}},
         {{0, 0, 100, 0, false, true}, {100, 0, 100, 100, true, false}, {100, 0, 200, 0, true, false}}},
        {"a corner gets no dot", {{0, 0, 100, 0}}, {{100, 0, 100, 100}}, {{0, 0, 100, 0}, {100, 0, 100, 100}}},
        {"crossing wires do not join", {{0, 100, 200, 100}}, {{100, 0, 100, 200}},
         {{0, 100, 200, 100}, {100, 0, 100, 200}}},
        {"two wires ending inside a wire at two points split it twice",
         {{0, 0, 300, 0}},
         {{100, 0, 100, 100}, {200, 0, 200, 100}},
         {{0, 0, 100, 0, false, true},
          {100, 0, 100, 100, true, false},
          {100, 0, 200, 0, true, true},
          {200, 0, 200, 100, true, false},
          {200, 0, 300, 0, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine b(&hooks);
        // The existing wires go in raw, so a corner or a gap stays exactly as listed until the
        // first AddWire runs its clean-up.
        for (const TWire& w : c.existing) b.CreateSegment({w.x1, w.y1}, {w.x2, w.y2});
        for (const TWire& w : c.drawn) b.AddWire({w.x1, w.y1}, {w.x2, w.y2});
        EXPECT_EQ(WiresOf(b), Sorted(c.expected));
        // The clean-up works through WorkSegments and has to leave it empty, or leftovers would
        // reach the next operation.
        EXPECT_TRUE(b.WorkSegments.empty());
    }
}

TEST_F(WireFixture, PinStubsJoinWiresAndAreNeverMerged) {
    auto* gate = PlaceComponent<TBoardTestGate>(board, 300, 300);
    TBauteilPin& a0 = *gate->Outputs[0];
    // The wires below use this position as literal numbers, so the test stops here if the gate's
    // geometry changes.
    ASSERT_EQ(a0.StubX, 440);
    ASSERT_EQ(a0.StubY, 360);
    EXPECT_TRUE(a0.HasStub);
    EXPECT_TRUE(Wires(board).empty());  // the stub ends are no wire segments

    board.AddWire({440, 360}, {600, 360});
    EXPECT_TRUE(a0.WireAttached);
    EXPECT_FALSE(gate->Inputs[0]->WireAttached);
    // A second wire through the stub end: three ends meet, nothing merges, dots appear.
    board.AddWire({440, 360}, {440, 500});
    // This wire is collinear with the one from 440 to 600 and would merge with it if only those
    // two ends met at (440, 360). The vertical wire's end there prevents it.
    board.AddWire({360, 360}, {440, 360});
    EXPECT_EQ(WiresOf(board), Sorted({{440, 360, 600, 360, true, false},
                                      {440, 360, 440, 500, true, false},
                                      {360, 360, 440, 360, false, true}}));

    // A wire drawn through a stub end splits there and attaches the pin.
    board.AddWire({200, 340}, {300, 340});
    // The first input's stub ends at (260, 340), which lies inside the wire from 200 to 300, so
    // attaching does not need a wire end drawn exactly on the pin.
    EXPECT_TRUE(gate->Inputs[0]->WireAttached);
    EXPECT_FALSE(gate->Inputs[1]->WireAttached);
}

TEST_F(WireFixture, MovingAWireAwayDetachesThePin) {
    auto* gate = PlaceComponent<TBoardTestGate>(board, 300, 300);
    board.AddWire({440, 360}, {600, 360});
    TSegment* wire = Wires(board).at(0);
    ASSERT_TRUE(gate->Outputs[0]->WireAttached);

    board.SelectObject(wire, true);
    // The selected wire counts as lifted off from here on: the pin loses its attachment although
    // the wire has not moved yet.
    board.CleanUpBeforeMove();
    EXPECT_FALSE(gate->Outputs[0]->WireAttached);
    wire->MoveBy(0, 100);
    board.CleanUpSelected();
    EXPECT_FALSE(gate->Outputs[0]->WireAttached);

    // Moved back onto the pin it attaches again.
    board.CleanUpBeforeMove();
    // MoveBy only shifts coordinates. The pin learns of the wire's return from CleanUpSelected, so
    // leaving out that call would keep the old attachment state.
    wire->MoveBy(0, -100);
    board.CleanUpSelected();
    EXPECT_TRUE(gate->Outputs[0]->WireAttached);
}

TEST_F(WireFixture, MovingABranchAwayJoinsTheHalvesAgain) {
    board.AddWire({0, 100}, {200, 100});
    board.AddWire({100, 0}, {100, 100});
    ASSERT_EQ(Wires(board).size(), 3u);
    TSegment* branch = nullptr;
    for (TSegment* s : Wires(board)) {
        // The branch is the only vertical wire; the other two are the halves of the horizontal
        // one, cut at x = 100.
        if (s->IsVertical()) branch = s;
    }
    board.SelectObject(branch, true);
    board.CleanUpBeforeMove();
    // The halves are one wire again and the dots are gone before the branch moves, even though its
    // end still touches (100, 100). Selected wires are ignored when the rest is joined.
    EXPECT_EQ(WiresOf(board), Sorted({{0, 100, 200, 100}, {100, 0, 100, 100}}));
    branch->MoveBy(300, 0);
    board.CleanUpSelected();
    EXPECT_EQ(WiresOf(board), Sorted({{0, 100, 200, 100}, {400, 0, 400, 100}}));
}

TEST_F(WireFixture, SelectedSegmentsDoNotSplitEachOther) {
    TSegment* main = board.CreateSegment({0, 0}, {200, 0});
    TSegment* branch = board.CreateSegment({100, 0}, {100, 100});
    board.SelectObject(main, true);
    board.SelectObject(branch, true);
    // Both wires are selected and keep their relative position in a move, so the end of the branch
    // inside the main wire neither cuts it nor sets a dot.
    board.CleanUpSelected();
    EXPECT_EQ(WiresOf(board), Sorted({{0, 0, 200, 0}, {100, 0, 100, 100}}));

    // An unselected end cuts a selected segment; the new piece is not selected.
    board.SelectObject(branch, false);
    board.CleanUpSelected();
    EXPECT_EQ(WiresOf(board), Sorted({{0, 0, 100, 0, false, true},
                                      {100, 0, 200, 0, true, false},
                                      {100, 0, 100, 100, true, false}}));
    // The existing object keeps the first part, 0 to 100, and a new object takes 100 to 200.
    // Pointers to a segment therefore stay valid across a split but may describe a shorter wire.
    EXPECT_EQ(main->X2, 100);
    EXPECT_TRUE(main->Selected);
}

TEST_F(WireFixture, CleanUpAllMergesBeforeItSetsDotsAndSplits) {
    board.CreateSegment({0, 0}, {100, 0});
    board.CreateSegment({100, 0}, {200, 0});
    board.CreateSegment({150, 0}, {150, 100});
    board.CleanUpAll();
    // Merged first; dots are set before the split, so the T gets no dot from this pass.
    EXPECT_EQ(WiresOf(board), Sorted({{0, 0, 150, 0}, {150, 0, 200, 0}, {150, 0, 150, 100}}));
    board.CleanUpAll();
    // The second pass finds three ends at (150, 0), so it sets the dots, and the same three ends
    // keep the two halves from merging again.
    EXPECT_EQ(WiresOf(board), Sorted({{0, 0, 150, 0, false, true},
                                      {150, 0, 200, 0, true, false},
                                      {150, 0, 150, 100, true, false}}));
}

TEST_F(WireFixture, TidyUpSelectsWiresLeadingToFreeEnds) {
    auto* g1 = PlaceComponent<TBoardTestGate>(board, 300, 300);
    auto* g2 = PlaceComponent<TBoardTestGate>(board, 800, 300);
    (void)g1;
    (void)g2;
    // From A0 of the first gate (440, 360) to E0 of the second (760, 340).
    board.CreateSegment({440, 360}, {600, 360});
    board.CreateSegment({600, 360}, {600, 340});
    board.CreateSegment({600, 340}, {760, 340});
    board.CreateSegment({500, 500}, {500, 500});  // zero length
    board.CleanUpAll();
    board.TidyUp();
    // The zero-length piece is gone, and the three others lead from pin to pin, so none of them
    // dangles.
    EXPECT_EQ(Wires(board).size(), 3u);
    for (TSegment* s : Wires(board)) EXPECT_FALSE(s->Selected);

    // A wire from a pin to an open end: every piece of it.
    board.CreateSegment({760, 380}, {700, 380});
    board.CreateSegment({700, 380}, {700, 600});
    board.CreateSegment({700, 600}, {500, 600});
    // Only the piece ending at (500, 600) has a free end of its own. The other two count as
    // dangling once the piece after them is selected, so the selection works back to the pin.
    board.TidyUp();
    int selected = 0;
    for (TSegment* s : Wires(board)) selected += s->Selected ? 1 : 0;
    EXPECT_EQ(selected, 3);

    // One step at a time: the last dangling piece in the list first.
    board.SelectAll(false);
    EXPECT_TRUE(board.SelectDanglingSegment());
    EXPECT_TRUE(Wires(board).back()->Selected);
    EXPECT_TRUE(board.SelectDanglingSegment());
    EXPECT_TRUE(board.SelectDanglingSegment());
    // The three calls have peeled the wire back to the pin at (760, 380). The remaining wires join
    // two pins, so there is nothing left to select and the result is false.
    EXPECT_FALSE(board.SelectDanglingSegment());
}

TEST_F(WireFixture, PinStubsFollowPinChanges) {
    auto* gate = PlaceComponent<TBoardTestGate>(board, 300, 300);
    board.AddWire({260, 340}, {100, 340});
    ASSERT_TRUE(gate->Inputs[0]->WireAttached);
    // Two objects are the gate and the wire; pin stubs belong to their pins and are not counted in
    // Objects.
    EXPECT_EQ(board.Objects.size(), 2u);
    gate->SetInputCount(3);
    EXPECT_EQ(board.Objects.size(), 2u);
    for (const auto& pin : gate->Inputs) {
        EXPECT_TRUE(pin->HasStub);
        EXPECT_FALSE(pin->StubSelected);  // follows the unselected gate
    }
    // E0 kept its place (340): the new pin's stub touches the wire again.
    EXPECT_TRUE(gate->Inputs[0]->WireAttached);

    board.RemoveObject(gate);
    EXPECT_EQ(board.Objects.size(), 1u);
}

TEST_F(WireFixture, HitTestsOfStubs) {
    auto* gate = PlaceComponent<TBoardTestGate>(board, 300, 300);
    const TPinStub stub{gate, gate->Inputs[0].get(), true, 0};
    ASSERT_EQ(stub.End(), QPoint(260, 340));
    // A point 8 units off on both axes still hits, 11 units off does not. The result is the exact
    // stub end, not the point asked for, so wires start on the pin.
    EXPECT_EQ(HitPinEnd(stub, {268, 332}, nullptr), std::optional<QPoint>(QPoint(260, 340)));
    EXPECT_EQ(HitPinEnd(stub, {271, 340}, nullptr), std::nullopt);
    // The zone for inverting lies at the body, 40 units from the free end, so one stub can serve
    // both wiring and inverting.
    EXPECT_TRUE(HitInvertZone(stub, {300, 345}, nullptr));
    EXPECT_FALSE(HitInvertZone(stub, {260, 340}, nullptr));
    EXPECT_EQ(StubRect(*stub.Pin), (TRect{252, 332, 268, 348}));
    TSegment* wire = board.CreateSegment({0, 0}, {100, 0});
    EXPECT_EQ(wire->HitPinEnd({0, 0}, nullptr), std::nullopt);
    TRect r;
    wire->GetOuterRect(r);
    EXPECT_EQ(r, (TRect{-8, -8, 108, 8}));
}

TEST_F(WireFixture, RecordNormalisesAndRefusesHugeCoordinates) {
    TBytes bytes;
    // The record runs from x = 200 to x = 100 with a dot at its start. Reading swaps the ends, and
    // the dot moves with its end to become the end dot at 200.
    bytes.Int(1).Str("TSegment").Int(0).Int(200).Int(0).Int(100).Int(0).Bool(true).Bool(false);
    ReadBlockFromMemory(board, bytes.data);
    EXPECT_EQ(WiresOf(board), Sorted({{100, 0, 200, 0, false, true}}));

    TPlatine other(&hooks);
    TBytes huge;
    huge.Int(1).Str("TSegment").Int(0).Int(2000000000).Int(0).Int(100).Int(0).Bool(false).Bool(false);
    EXPECT_THROW(ReadBlockFromMemory(other, huge.data), EReadError);
    // The record is refused as a whole: no half-read segment stays on the board.
    EXPECT_TRUE(other.Objects.empty());
}

// ---- large boards ---------------------------------------------------------------------------

TEST_F(WireFixture, HundredThousandCollinearPiecesMergeIntoOne) {
    constexpr int n = 100000;
    for (int i = 0; i < n; ++i) board.CreateSegment({i * 10, 0}, {(i + 1) * 10, 0});
    TSegment* first = Wires(board).front();
    board.CleanUpAll();
    ASSERT_EQ(board.Objects.size(), 1u);
    // The first piece absorbs the others, so it is the surviving object and not a new one.
    EXPECT_EQ(board.Objects.front().get(), first);
    EXPECT_EQ(WiresOf(board), (std::vector<TWire>{{0, 0, n * 10, 0}}));
}

TEST_F(WireFixture, HundredThousandPieceStaircaseIsCleanedAndTidied) {
    constexpr int n = 100000;
    QPoint p(0, 0);
    for (int i = 0; i < n; ++i) {
        // Even steps go right and odd steps go down, 10 units each, so neighbours always meet at a
        // corner and none of them can merge.
        const QPoint q = i % 2 == 0 ? QPoint(p.x() + 10, p.y()) : QPoint(p.x(), p.y() + 10);
        board.CreateSegment(p, q);
        p = q;
    }
    // A branch in the middle of a horizontal piece splits it.
    board.AddWire({n * 5 / 2 + 5, n * 5 / 2}, {n * 5 / 2 + 5, n * 5 / 2 - 100});
    board.CleanUpAll();
    // Piece 50000 runs from (250000, 250000) to (250010, 250000) and the branch meets it at x =
    // 250005. That adds one piece for the split and one for the branch itself.
    EXPECT_EQ(Wires(board).size(), static_cast<std::size_t>(n + 2));
    board.TidyUp();
    // There are no pins here, so every end is open and the whole staircase dangles. ASSERT stops
    // at the first failure instead of reporting each piece.
    for (TSegment* s : Wires(board)) ASSERT_TRUE(s->Selected);
}
