// The flip-flops on a board: truth tables, the shared edge scheme across runs, the retained
// states with their defaults, and the language-dependent type tags.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/digital/DigitalBench.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/Bt_JKFF.h"
#include "components/digital/Bt_dfff.h"
#include "components/digital/Bt_dffz.h"
#include "components/digital/Bt_rsff.h"
#include "components/digital/Bt_rsfff.h"
#include "components/digital/Bt_rsffz.h"
#include "components/digital/RegisterDigital.h"
#include "core/stream/IniFile.h"
#include "core/run/RetainedStates.h"
#include "components/LogicLevels.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;


bool Q(const TIOBauteil& ff) { return CircuitHarness::Out(ff, 1) >= 2.5L; }
bool QN(const TIOBauteil& ff) { return CircuitHarness::Out(ff, 0) >= 2.5L; }

// A flip-flop on a bench (every input driven unless a list is given).
template <class T>
struct Driven : test::DigitalBench<T> {
    using test::DigitalBench<T>::DigitalBench;
    T& ff = this->part;
    // Sets the inputs (in index order) and steps once; returns "Q".
    bool Step(const std::vector<long double>& inputs) {
        for (std::size_t i = 0; i < inputs.size(); ++i) this->source.Set(static_cast<int>(i), inputs[i]);
        this->h.Step();
        EXPECT_NE(Q(ff), QN(ff));
        return Q(ff);
    }
};

TEST(FlipFlops, ClassesTagsNamesAndPins) {
    test::ScopedLanguage language(0);
    RegisterDigitalComponents();
    struct Row {
        const char* cls;
        const char* tags[3];
        const char* names[3];
        int help;
        std::vector<std::string> inputs;
    };
    const Row rows[] = {
        {"TBTRSFF", {"RS", "RS", "RS"}, {"RS-FlipFlop", "RS-FF", "RS-FF"}, 18300, {"S", "R"}},
        {"TBTRSFFZ", {"RSZ", "RSC", "RSC"}, {"RS-FF\r(zustandsgest.)", "RS-FF\rwith clock", "RS-FF\ravec horloge"}, 18305,
         {"1S", "C1", "1R"}},
        {"TBTRSFFF", {"RSF", "RS-MS", "RS-MS"}, {"RS-FF\r(flankengest.)", "RS-FF\r(master-slave)", "RS-FF\r(ma\xEEtre-esclave)"},
         18310, {"/S", "1S", "|C1", "1R", "/R"}},
        {"TBTJKFF", {"JK", "JK", "JK"}, {"JK-FlipFlop\r(master-slave)", "JK-FF\r(master-slave)", "JK-FF\r(ma\xEEtre-esclave)"},
         18315, {"/S", "1J", "|C1", "1K", "/R"}},
        {"TBTDFFZ", {"DZ", "DL", "LT"}, {"D-FF\r(zustandsgest.)", "D-FF\r(transparent latch)", "Latch D-FF\r(transparent)"},
         18320, {"1D", "C1"}},
        {"TBTDFFF", {"DF", "D-MS", "D-MS"}, {"D-FF\r(flankengest.)", "D-FF\r(master-slave)", "D-FF\r(ma\xEEtre-esclave)"},
         18325, {"/S", "1D", "|C1", "/R"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        for (int lang = 0; lang < 3; ++lang) {
            test::ScopedLanguage in(lang);
            std::unique_ptr<TBauteil> object = CreateBoardObject(row.cls);
            auto* ff = dynamic_cast<TGrundBT*>(object.get());
            ASSERT_NE(ff, nullptr);
            EXPECT_EQ(ff->TypeTag, row.tags[lang]);
            EXPECT_EQ(ff->GetTypeName(), row.names[lang]);
            EXPECT_EQ(ff->HelpContext, row.help);
            EXPECT_FALSE(ff->HasDialog);
            EXPECT_FALSE(ff->NeedsTick);
            std::vector<std::string> labels;
            for (const auto& pin : ff->Inputs) labels.push_back(pin->PinLabel);
            EXPECT_EQ(labels, row.inputs);
            ASSERT_EQ(ff->Outputs.size(), 2u);
            EXPECT_EQ(ff->Outputs[0]->PinLabel, "/Q");
            EXPECT_EQ(ff->Outputs[1]->PinLabel, "Q");
            EXPECT_EQ(test::RecordOf(*ff), test::RecordOf(*ff, true));
        }
    }
}

TEST(FlipFlops, LevelTriggeredTypes) {
    {
        Driven<TBTRSFF> d;
        d.h.Start();
        EXPECT_FALSE(Q(d.ff));
        EXPECT_TRUE(QN(d.ff));
        EXPECT_TRUE(d.Step({H, L}));
        EXPECT_TRUE(d.Step({L, L}));
        EXPECT_FALSE(d.Step({L, H}));
        EXPECT_TRUE(d.Step({H, L}));
        EXPECT_FALSE(d.Step({H, H}));  // reset wins
    }
    {
        Driven<TBTRSFFZ> d;  // "1S", "C1", "1R"
        d.h.Start();
        EXPECT_TRUE(Q(d.ff));
        EXPECT_FALSE(d.Step({L, H, H}));
        EXPECT_FALSE(d.Step({H, H, H}));  // both high: no change
        EXPECT_FALSE(d.Step({H, L, L}));  // clock low: no change
        EXPECT_TRUE(d.Step({H, H, L}));
        EXPECT_TRUE(d.Step({H, H, H}));
        EXPECT_TRUE(d.Step({L, H, L}));   // both low: no change
        EXPECT_FALSE(d.Step({L, H, H}));
    }
    {
        Driven<TBTDFFZ> d;  // "1D", "C1"
        d.h.Start();
        EXPECT_TRUE(Q(d.ff));
        EXPECT_FALSE(d.Step({L, H}));
        EXPECT_TRUE(d.Step({H, H}));
        EXPECT_TRUE(d.Step({L, L}));  // holds while "C1" is low
        EXPECT_FALSE(d.Step({L, H}));
    }
}

TEST(FlipFlops, MasterSlaveDTakesAtTheRisingAndShowsAtTheFallingEdge) {
    Driven<TBTDFFF> d({1, 2});  // "1D" and "|C1"; "/S" and "/R" unconnected
    d.h.Start();
    struct Row {
        long double c, dIn;
        bool q;
    };
    const Row rows[] = {{L, H, false}, {H, H, false}, {H, L, false}, {L, L, true}, {H, L, true}, {L, L, false}};
    for (const Row& row : rows) {
        d.source.Set(1, row.dIn);
        d.source.Set(2, row.c);
        d.h.Step();
        EXPECT_EQ(Q(d.ff), row.q);
        EXPECT_NE(QN(d.ff), row.q);
    }
}

TEST(FlipFlops, JKWithBothHighTogglesOncePerPeriodAtTheFallingEdge) {
    Driven<TBTJKFF> d({2});  // only the clock connected: "1J", "1K", "/S", "/R" read high
    d.h.Start();
    ASSERT_TRUE(Q(d.ff));
    std::vector<bool> levels;
    for (long double c : {H, L, H, H, L, L, H, L}) {
        d.source.Set(2, c);
        d.h.Step();
        levels.push_back(Q(d.ff));
    }
    EXPECT_EQ(levels, (std::vector<bool>{true, false, false, false, true, true, true, false}));
}

// "/R" low ignores the clock, "/S" low sets, both low give "Q" low (inputs in index order: "/S"
// first, the clock third, "/R" last).
template <class T>
void CheckAsynchronousInputs() {
    Driven<T> d;
    const int n = static_cast<int>(d.ff.Inputs.size());
    const int setN = 0, clock = 2, resetN = n - 1;
    d.h.Start();
    for (int i = 0; i < n; ++i) d.source.Set(i, H);
    d.source.Set(resetN, L);
    for (long double c : {L, H, L, H, L}) {
        d.source.Set(clock, c);
        d.h.Step();
        EXPECT_FALSE(Q(d.ff));
        EXPECT_TRUE(QN(d.ff));
    }
    d.source.Set(setN, L);
    d.h.Step();
    EXPECT_FALSE(Q(d.ff));
    d.source.Set(resetN, H);
    d.h.Step();
    EXPECT_TRUE(Q(d.ff));
    EXPECT_FALSE(QN(d.ff));
}

TEST(FlipFlops, AsynchronousInputsOfTheMasterSlaveTypes) {
    {
        SCOPED_TRACE("RS master-slave");
        CheckAsynchronousInputs<TBTRSFFF>();
    }
    {
        SCOPED_TRACE("JK");
        CheckAsynchronousInputs<TBTJKFF>();
    }
    {
        SCOPED_TRACE("D master-slave");
        CheckAsynchronousInputs<TBTDFFF>();
    }
}

class FlipFlopStates : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string File() const { return dir.filePath("MAIN_Default.set").toStdString(); }
};

TEST_F(FlipFlopStates, DefaultsWithoutASectionAndWhichTypesShowTheStateAtLoad) {
    CircuitHarness h;
    auto& rs = h.Add<TBTRSFF>();
    auto& rsz = h.Add<TBTRSFFZ>();
    auto& dz = h.Add<TBTDFFZ>();
    auto& rsf = h.Add<TBTRSFFF>();
    auto& jk = h.Add<TBTJKFF>();
    auto& df = h.Add<TBTDFFF>();
    h.Start();
    // Every field the opposite of its default, so that the load shows.
    rs.State = true;
    rsz.State = dz.State = false;
    rsf.State = rsf.Master = false;
    jk.State = false;
    jk.StoredJ = jk.StoredK = true;
    df.State = df.Master = true;
    {
        TIniFile empty(File());
        LoadStates(h.Main(), empty);
    }
    EXPECT_FALSE(rs.State);
    EXPECT_TRUE(rsz.State);
    EXPECT_TRUE(dz.State);
    EXPECT_TRUE(rsf.State);
    EXPECT_TRUE(rsf.Master);
    EXPECT_TRUE(jk.State);
    EXPECT_FALSE(jk.StoredJ);
    EXPECT_FALSE(jk.StoredK);
    EXPECT_FALSE(df.State);
    EXPECT_FALSE(df.Master);

    // Saved states opposite to the start levels: the master-slave types show them at once, the
    // others from their first step.
    rs.State = true;
    rsz.State = dz.State = false;
    rsf.State = false;
    jk.State = false;
    df.State = true;
    {
        TIniFile ini(File());
        SaveStates(h.Main(), ini);
    }
    h.Stop();
    h.Start();
    {
        TIniFile ini(File());
        LoadStates(h.Main(), ini);
    }
    struct Row {
        TIOBauteil* ff;
        bool atLoad;
        bool saved;
    };
    const Row rows[] = {{&rs, false, true}, {&rsz, true, false}, {&dz, true, false},
                        {&rsf, false, false}, {&jk, false, false}, {&df, true, true}};
    for (const Row& row : rows) EXPECT_EQ(Q(*row.ff), row.atLoad) << row.ff->ClassName();
    // One step with every input unconnected keeps every state but two: "S" and "R" read high
    // reset the RS flip-flop, "C1" and "1D" read high set the latch.
    h.Step();
    for (const Row& row : rows) {
        const bool expected = row.ff == &rs ? false : row.ff == &dz ? true : row.saved;
        EXPECT_EQ(Q(*row.ff), expected) << row.ff->ClassName();
    }
}

TEST_F(FlipFlopStates, ClockEdgeSpansTheStopAndTheStatesOfTheLastRun) {
    // A master-slave D flip-flop takes 1 at a rising edge; the run stops with the clock high. In
    // the next run the retained master and the kept clock level make the first low step a falling
    // edge that shows the 1; a clock still high in the first step shows nothing.
    for (bool lowAtStart : {true, false}) {
        SCOPED_TRACE(lowAtStart);
        Driven<TBTDFFF> d({1, 2});
        d.h.Start();
        EXPECT_FALSE(d.Step({H, H, L}));
        EXPECT_FALSE(d.Step({H, H, H}));
        {
            TIniFile ini(File());
            SaveStates(d.h.Main(), ini);
        }
        d.h.Stop();
        d.h.Start();
        {
            TIniFile ini(File());
            LoadStates(d.h.Main(), ini);
        }
        EXPECT_EQ(d.Step({H, L, lowAtStart ? L : H}), lowAtStart);
    }

    // An unconnected clock reads high: the first step after loading is a rising edge.
    CircuitHarness h;
    auto& source = h.Add<TTestSource>();
    auto& df = h.Add<TBTDFFF>();
    h.Connect(source, 0, df, 1);
    source.Set(0, H);
    h.Start();
    h.Step();
    EXPECT_TRUE(df.Master);
}

TEST_F(FlipFlopStates, StateSavedInOneLanguageIsFoundInAnother) {
    {
        test::ScopedLanguage german(0);
        CircuitHarness h;
        auto& ff = h.Add<TBTRSFFZ>();
        ASSERT_EQ(ff.TypeTag, "RSZ");
        h.Start();
        ff.State = false;
        TIniFile ini(File());
        SaveStates(h.Main(), ini);
        ASSERT_TRUE(ini.SectionExists("MAIN.RSZ1"));
    }
    test::ScopedLanguage english(1);
    CircuitHarness h;
    auto& ff = h.Add<TBTRSFFZ>();
    ASSERT_EQ(ff.TypeTag, "RSC");
    h.Start();
    ASSERT_TRUE(ff.State);
    TIniFile ini(File());
    LoadStates(h.Main(), ini);
    EXPECT_FALSE(ff.State);
}

}  // namespace
}  // namespace nemrix
