// The counters on a board: counting sequences, enables, carry timing, load and reset priorities,
// the decade members, and the retained count.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/digital/DigitalBench.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/BT_Zaehler_16Bit.h"
#include "components/digital/BT_Zaehler_16Bit_ladbar.h"
#include "components/digital/BT_Zaehler_4Bit.h"
#include "components/digital/BT_Zaehler_4Bit_Dekade.h"
#include "components/digital/BT_Zaehler_4Bit_dekade_ladbar.h"
#include "components/digital/BT_Zaehler_4Bit_ladbar.h"
#include "components/digital/BT_Zaehler_8Bit.h"
#include "components/digital/BT_Zaehler_8Bit_ladbar.h"
#include "components/digital/RegisterDigital.h"
#include "core/stream/IniFile.h"
#include "core/run/RetainedStates.h"
#include "components/LogicLevels.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// Input pin indices, in the order that the pins test checks by label: clock, reset, direction, the
// two enables, load, first data bit. Data bit n sits at D0 + n. Reset, enables and load are active
// low, so Set(LD, false) switches loading on.
enum { CK, RST, UD, ENT, ENP, LD, D0 };

// Starts at output 1 because output 0 is the carry; the Q pins follow it with the highest bit
// first.
int Shown(const TCounterBT& c) { return test::ShownValue(c, 1); }
bool Carry(const TCounterBT& c) { return CircuitHarness::Out(c, 0) >= 2.5L; }

// A counter on a bench; Pulse is one clock period: a high step, then the falling-edge step.
template <class T>
struct Bench : test::DigitalBench<T> {
    using test::DigitalBench<T>::DigitalBench;
    // Refers to the part inside this very bench, so a copied bench would still name the counter of
    // the original. The tests pass benches on as temporaries, which are built directly in the
    // parameter.
    T& counter = this->part;
    // The width comes from the counter's own member data, so one call fits 4, 8 and 16 data pins.
    // The qualified call is needed because this function hides the base function of the same name.
    void Data(int value) { test::DigitalBench<T>::Data(D0, counter.Member().Bits, value); }
    // The high step has to come first: there is a falling edge only if the counter saw the clock
    // high in an earlier step. The clock is left low, so pulses can follow one another directly.
    void Pulse() {
        this->Set(CK, true);
        this->h.Step();
        this->Set(CK, false);
        this->h.Step();
    }
};

TEST(Counters, ClassesTagsNamesAndPins) {
    test::ScopedLanguage language(0);
    RegisterDigitalComponents();
    struct Row {
        const char* cls;
        const char* tag;
        const char* names[3];
        int inputs, outputs;
    };
    // The French "d\xE9" "cade" is split into two literals because a hex escape takes every hex
    // digit that follows, and "cade" consists of nothing else.
    const Row rows[] = {
        {"TBTCNT4", "ZBIN", {"4-bit Z\xE4hler", "Counter\r(4 bit)", "Compteur\r4 bits"}, 5, 5},
        {"TBTCNT8", "Z8BIN", {"8-bit Z\xE4hler", "Counter\r(8 bit)", "Compteur\r8 bits"}, 5, 9},
        {"TBTCNT16", "Z16BIN", {"16-bit Z\xE4hler", "Counter\r(16 bit)", "Compteur\r16 bits"}, 5, 17},
        {"TBTCNT4D", "ZDEK", {"4-bit Z\xE4hler\r(dekade)", "Decade counter\r(4 bit)", "Compteur d\xE9" "cade\r4 bits"}, 5, 5},
        {"TBTCNTLD", "ZDEKL", {"4-bit Z\xE4hler\r(dekade, ladbar)", "Decade counter\rwith load", "Compteur d\xE9" "cade\ravec chargement"}, 10, 5},
        {"TBTCNTL", "ZBINL", {"4-bit Z\xE4hler\r(ladbar)", "Counter\rwith load (4 bit)", "Compteur avec\rchargement 4 bits"}, 10, 5},
        {"TBTCNTL8", "Z8BINL", {"8-bit Z\xE4hler\r(ladbar)", "Counter (8 bit)\rwith load", "Compteur avec\rchargement 8 bits"}, 14, 9},
        {"TBTCNTL16", "Z16BINL", {"16-bit Z\xE4hler\r(ladbar)", "Counter (16 bit)\rwith load", "Coumpteur 16 bits\ravec chargement"}, 22, 17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        std::unique_ptr<TBauteil> object = test::MakeMember<TCounterBT>(row.cls, row.tag, row.names, 24000);
        auto* counter = dynamic_cast<TCounterBT*>(object.get());
        ASSERT_NE(counter, nullptr);
        ASSERT_EQ(static_cast<int>(counter->Inputs.size()), row.inputs);
        ASSERT_EQ(static_cast<int>(counter->Outputs.size()), row.outputs);
        std::vector<std::string> expected = {"|CK", "/RST", "U/D", "/ENT", "/ENP"};
        // More than five inputs means a counter with load: five common pins, "/LD", then the data
        // pins. With 14 inputs, 14 - 6 = 8 gives D0 to D7.
        if (row.inputs > 5) {
            expected.push_back("/LD");
            for (int n = 0; n < row.inputs - 6; ++n) expected.push_back("D" + std::to_string(n));
        }
        EXPECT_EQ(test::PinLabels(counter->Inputs), expected);
        EXPECT_EQ(counter->Outputs[0]->PinLabel, "/RCO");
        // One output is the carry and numbering starts at 0, so the top bit is outputs - 2: with 5
        // outputs the first Q pin is Q3.
        EXPECT_EQ(counter->Outputs[1]->PinLabel, "Q" + std::to_string(row.outputs - 2));
        EXPECT_EQ(counter->Outputs.back()->PinLabel, "Q0");
    }
}

TEST(Counters, CountsAtFallingEdgesWithTheCarryOneStepLate) {
    // Only the clock is driven. The other inputs read high, which leaves reset and enables
    // inactive and the direction at up.
    Bench<TBTCNT4> b({CK});
    b.h.Start();
    // Per falling edge: the count; the carry is checked in the steps around the wrap.
    for (int edge = 1; edge <= 17; ++edge) {
        b.Set(CK, true);
        b.h.Step();
        const int before = Shown(b.counter);
        EXPECT_EQ(before, (edge - 1) % 16) << "a rising edge never counts";
        // The carry shows in the step after the count reached 15, and in the step of the wrap.
        EXPECT_EQ(Carry(b.counter), edge == 16) << edge;
        b.Set(CK, false);
        b.h.Step();
        EXPECT_EQ(Shown(b.counter), edge % 16) << edge;
        // Edge 15 brings the count to 15 with the carry still low; the high step of edge 16 raises
        // it. The falling step of edge 16 shows 0 with the carry still high, and the next step
        // clears it.
        EXPECT_EQ(Carry(b.counter), edge == 16) << edge;
    }
    // An unconnected clock reads high and never counts.
    Bench<TBTCNT4> idle(std::vector<int>{});
    idle.h.Start();
    idle.h.Step(5);
    EXPECT_EQ(Shown(idle.counter), 0);
}

TEST(Counters, EnablesStopCountingAndEntClearsTheCarry) {
    Bench<TBTCNT4> b({CK, ENT, ENP});
    b.h.Start();
    for (int i = 0; i < 15; ++i) b.Pulse();
    ASSERT_EQ(Shown(b.counter), 15);
    // The count stays at its maximum here, so the carry has a reason to be high while "/ENP" alone
    // blocks counting.
    b.Set(ENP, false);
    for (int i = 0; i < 3; ++i) {
        b.Pulse();
        EXPECT_EQ(Shown(b.counter), 15);
        EXPECT_TRUE(Carry(b.counter)) << "the carry follows /ENT and the count";
    }
    b.Set(ENP, true);
    // "/ENP" is enabled again before this, so the stop and the cleared carry both come from "/ENT"
    // alone.
    b.Set(ENT, false);
    b.Pulse();
    EXPECT_EQ(Shown(b.counter), 15);
    EXPECT_FALSE(Carry(b.counter));
}

TEST(Counters, WrapAtEveryMembersMaximumAndDecadeLoads) {
    // Counting from a loaded value: load (with "/LD" low), release, then falling edges.
    auto run = [](auto bench, int load, bool up, int edges) {
        bench.h.Start();
        bench.Set(UD, up);
        bench.Data(load);
        bench.Set(LD, false);
        bench.h.Step();
        EXPECT_EQ(Shown(bench.counter), load);
        // No step lies between this release and the first pulse. The high step of that pulse is
        // the first to see loading switched off, and its falling step counts from the loaded
        // value.
        bench.Set(LD, true);
        std::vector<int> seen;
        for (int i = 0; i < edges; ++i) {
            bench.Pulse();
            seen.push_back(Shown(bench.counter));
        }
        return seen;
    };
    EXPECT_EQ(run(Bench<TBTCNTL16>(), 65535, true, 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(run(Bench<TBTCNTL16>(), 0, false, 2), (std::vector<int>{65535, 65534}));
    EXPECT_EQ(run(Bench<TBTCNTL8>(), 255, true, 1), (std::vector<int>{0}));
    EXPECT_EQ(run(Bench<TBTCNTL>(), 0, false, 1), (std::vector<int>{15}));
    // A decade counter accepts a load above 9. Counting up from 12 goes straight to 0, while
    // counting down passes through 11 and 10.
    EXPECT_EQ(run(Bench<TBTCNTLD>(), 12, true, 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(run(Bench<TBTCNTLD>(), 12, false, 2), (std::vector<int>{11, 10}));
    EXPECT_EQ(run(Bench<TBTCNTLD>(), 8, true, 3), (std::vector<int>{9, 0, 1}));

    // The decade counter without load counts down from 0 to 9.
    Bench<TBTCNT4D> d({CK, UD});
    d.h.Start();
    d.Set(UD, false);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        d.Pulse();
        seen.push_back(Shown(d.counter));
    }
    EXPECT_EQ(seen, (std::vector<int>{9, 8, 7}));
}

TEST(Counters, LoadFollowsTheDataWithoutAClockAndResetWins) {
    Bench<TBTCNTL8> b;
    b.h.Start();
    // The clock stays low for all three values, so each one can reach the outputs only through the
    // level of "/LD".
    b.Set(CK, false);
    b.Set(LD, false);
    for (int value : {17, 200, 3}) {
        b.Data(value);
        b.h.Step();
        EXPECT_EQ(Shown(b.counter), value);
    }
    // A falling edge while loading does not count.
    b.Set(CK, true);
    b.h.Step();
    b.Set(CK, false);
    b.h.Step();
    EXPECT_EQ(Shown(b.counter), 3);
    // "/LD" is still low with 3 on the data pins, so showing 0 proves that reset has priority over
    // load.
    b.Set(RST, false);
    b.h.Step();
    EXPECT_EQ(Shown(b.counter), 0);
    b.Set(RST, true);
    b.h.Step();
    // The 3 returns without a clock edge because loading was active all along.
    EXPECT_EQ(Shown(b.counter), 3);
}

TEST(Counters, RetainedCountShowsAtLoadMaskedToTheWidth) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("states.set").toStdString();
    CircuitHarness h;
    auto& wide = h.Add<TBTCNTL16>();
    auto& narrow = h.Add<TBTCNT4>();
    auto& decade = h.Add<TBTCNTLD>();
    {
        TIniFile ini(file);
        ini.WriteInteger("MAIN." + wide.Label(), "Z", 300);
        // The same 300 is stored for both binary widths: 16 bits hold it, 4 bits keep 300 - 18 *
        // 16 = 12. The decade counter keeps its 12 although that is above 9.
        ini.WriteInteger("MAIN." + narrow.Label(), "Z", 300);
        ini.WriteInteger("MAIN." + decade.Label(), "Z", 12);
    }
    h.Start();
    // Starting alone leaves the count at 0, so the values checked below come from LoadStates.
    ASSERT_EQ(Shown(wide), 0);
    {
        TIniFile ini(file);
        LoadStates(h.Main(), ini);
    }
    // No step runs after loading, so LoadStates itself has to bring the count to the outputs.
    EXPECT_EQ(Shown(wide), 300);
    EXPECT_FALSE(Carry(wide));
    EXPECT_EQ(Shown(narrow), 12);
    EXPECT_EQ(Shown(decade), 12);

    // Written to the field without a step, so the saved number has to come from Count and not from
    // the output levels.
    wide.Count = 4321;
    {
        TIniFile ini(file);
        SaveStates(h.Main(), ini);
        EXPECT_EQ(ini.ReadInteger("MAIN." + wide.Label(), "Z", -1), 4321);
    }
}

}  // namespace
}  // namespace nemrix
