// Monoflops, the switch delay, the bus driver, the address decoder, adders, comparators, ground,
// the delay line, the power-on reset, the BCD and seven-segment decoders and the CRC component on a
// board, with virtual time where they are timed; what the timing components and the clock generators
// hold over a restart inside a run.
#include "core/text/PinValueText.h"
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/digital/BT_Addierer_2Bit.h"
#include "components/digital/BT_Addierer_8Bit.h"
#include "components/digital/BT_Adressdekoder.h"
#include "components/digital/BT_BCD_Decoder.h"
#include "components/digital/BT_Bustreiber.h"
#include "components/digital/BT_Delay.h"
#include "components/digital/BT_Ein_Aus_Verzoegerung.h"
#include "components/digital/BT_Monoflop.h"
#include "components/digital/BT_Monoflop_Dynamisch.h"
#include "components/digital/BT_Power_On_Reset.h"
#include "components/digital/BT_Seg7Decoder.h"
#include "components/digital/BT_Taktgeber_einstellbar_fast.h"
#include "components/digital/BT_Taktgeber_einstellbar_slow.h"
#include "components/digital/BT_Taktgeber_fast.h"
#include "components/digital/BT_Taktgeber_slow.h"
#include "components/digital/BT_String_CRC.h"
#include "components/digital/BT_Vergleicher_4Bit.h"
#include "components/digital/BT_Vergleicher_8Bit.h"
#include "components/digital/Bt_Addierer_4Bit.h"
#include "components/digital/Bt_masse.h"
#include "components/digital/DigitalBench.h"
#include "components/digital/RegisterDigital.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/run/RetainedStates.h"
#include "core/run/RunServices.h"
#include "core/run/RunWindow.h"
#include "platform/Clock.h"
#include "components/LogicLevels.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::DigitalBench;
using test::TScriptedPresenter;
using test::TTestSource;


// Levels are plain numbers here: 2.5 and above counts as high, 2.5 itself included. Tests that
// must tell an exact level from a mere high or low compare the output with L or H instead.
bool High(const TIOBauteil& c, int output) { return CircuitHarness::Out(c, output) >= 2.5L; }

TEST(TimingAndDecoders, ClassesTagsNamesPinsAndHelp) {
    // Language 0 has to be in force before the first object is made, because the comparator's tag
    // depends on the language at that moment: "VGL" under 0, "CMP" under 1.
    test::ScopedLanguage language(0);
    RegisterDigitalComponents();
    struct Row {
        const char* cls;
        const char* tag;
        // Indexed by the language number 0 to 2, as single-byte text. Some literals are split
        // after a hex escape because a following letter such as "c" or "a" would be read as one
        // more hex digit.
        const char* names[3];
        int help;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
        bool dialog;
    };
    const Row rows[] = {
        {"TBTMonoFlop", "MF", {"MonoFlop", "Mono-flop", "Monoflop"}, 18280, {"|E", "/RST"}, {"/Q", "Q"}, true},
        {"TBTMonoFlopDyn",
         "MFD",
         {"MonoFlop, einstellbar", "Mono-flop", "Monoflop ajustable"},
         18281,
         {"|E", "T", "/RST"},
         {"/Q", "Q"},
         true},
        {"TBTOnOffDelay",
         "DLY",
         {"Schaltverz\xF6gerung", "Switch delay", "Interrupteur\rtemporis\xE9"},
         18295,
         {"In"},
         {"Out"},
         true},
        {"TBTBustreiber",
         "DBus",
         {"Bustreiber\rdigital", "Digital bus\rdriver", "Driver\rbus digital"},
         18360,
         {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "EN"},
         {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"},
         true},
        {"TBTAdressdekoder",
         "ADEC",
         {"Adressdekoder", "Address decoder", "D\xE9" "codeur\rd\xB4" "adresses"},
         18365,
         {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"},
         {"CS"},
         true},
        {"TBTADD2",
         "2ADD",
         {"2-bit-Volladdierer", "Full adder (2 bit)", "Additionneur\rcomplet 2 bits"},
         18375,
         {"A0", "A1", "B0", "B1", "C0"},
         {"C2", "S1", "S0"},
         false},
        {"TBTADD4",
         "4ADD",
         {"4-bit-Volladdierer", "Full adder (4 bit)", "Additionneur\rcomplet 4 bits"},
         18375,
         {"A0", "A1", "A2", "A3", "B0", "B1", "B2", "B3", "C0"},
         {"C4", "S3", "S2", "S1", "S0"},
         false},
        {"TBTADD8",
         "8ADD",
         {"8-bit-Volladdierer", "Full adder (8 bit)", "Additionneur\rcomplet 8 bits"},
         18375,
         {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "B0", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "C0"},
         {"C8", "S7", "S6", "S5", "S4", "S3", "S2", "S1", "S0"},
         false},
        {"TBTVGL4",
         "VGL",
         {"4-bit Vergleicher", "Comparator (4 bit)", "Comparateur\r4 bits"},
         18380,
         {"A0", "A1", "A2", "A3", "B0", "B1", "B2", "B3", "A<B", "A>B", "A=B"},
         {"A=B", "A>B", "A<B"},
         false},
        {"TBTMasse", "", {"Masse", "Ground", "Masse"}, 18525, {}, {""}, false},
        {"TBTVerzoegerung", "DLY", {"Verz\xF6gerung", "Delay", "D\xE9lais"}, 18535, {"E"}, {"A"}, true},
        {"TBTPowerOnReset",
         "PON",
         {"Power-On-Reset", "Power-On-Reset", "Reset \xE0 la mise\rsous tension"},
         18540,
         {},
         {""},
         false},
        {"TBTBCDDekoder",
         "BCD",
         {"BCD-Dekoder", "BCD Decoder", "D\xE9" "codeur BCD"},
         18350,
         {"B0", "B1", "B2", "B3"},
         {"D9", "D8", "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"},
         false},
        {"TBTSeg7Decoder",
         "7SDEC",
         {"7-Segment-\rDekoder", "7-Segment\rDecoder", "D\xE9" "codeur\r7 segments"},
         18355,
         {"S0", "S1", "S2", "S3"},
         {"g", "f", "e", "d", "c", "b", "a"},
         false},
        {"TBTStrCRC",
         "$CRC",
         {"$CRC", "$CRC", "$CRC"},
         35012,
         {"$D", "C", "P", "I", "/R1", "/R2", "/R3", "FX"},
         {"CRC"},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cls);
        // The object is made from its class name alone, so a row also proves that the name is
        // registered. RegisterDigitalComponents must have run before.
        std::unique_ptr<TBauteil> object = CreateBoardObject(row.cls);
        auto* c = dynamic_cast<TIOBauteil*>(object.get());
        // A null pointer, from a name that yields no object or one of another family, ends the
        // test here, before the checks below use it.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->TypeTag, row.tag);
        EXPECT_EQ(c->HelpContext, row.help);
        EXPECT_EQ(c->HasDialog, row.dialog);
        EXPECT_EQ(test::PinLabels(c->Inputs), row.inputs);
        EXPECT_EQ(test::PinLabels(c->Outputs), row.outputs);
        for (int language = 0; language < 3; ++language) {
            SetLanguageIndex(language);
            EXPECT_EQ(c->GetTypeName(), row.names[language]) << language;
        }
        // The inner loop leaves language 2 set. Going back to 0 matters for the next row, whose
        // object takes its tag when it is made.
        SetLanguageIndex(0);
    }
    // The comparators' tag follows the language when made and when loaded.
    SetLanguageIndex(1);
    auto cmp = NewObject<TBTVGL8>();
    EXPECT_EQ(cmp->TypeTag, "CMP");
    const QByteArray record = test::RecordOf(*cmp);
    // With true as second argument RecordOf gives the base class's part of the record. Equality
    // means the comparator adds no fields of its own, so its tag is not stored and has to be
    // worked out on loading.
    EXPECT_EQ(record, test::RecordOf(*cmp, true));
    SetLanguageIndex(0);
    test::ReadRecord(*cmp, record);
    EXPECT_EQ(cmp->TypeTag, "VGL");
}

// ---- monoflops

enum { E, RST };

// The order of the members matters: the fake clock is made first, then put in force, and then the
// board is built, so the board lives wholly under the fake time. Destruction runs the other way
// round. The reference to the part has to follow the bench that holds it.
struct MonoflopBench {
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
    DigitalBench<TBTMonoFlop> b{std::vector<int>{E, RST}};
    TBTMonoFlop& mf = b.part;

    // Output 0 is "/Q" and output 1 is "Q", the order the pin table gives.
    bool Q() const { return High(mf, 1); }
    // A falling edge of "|E" at the current time (high step, then low step).
    void Edge() {
        // The high step comes first so that the part has seen a high level before the low one;
        // without it a second call would find the input still low and make no edge. Both steps run
        // at the same clock time, so an edge costs no pulse time.
        b.Set(E, true);
        b.h.Step();
        b.Set(E, false);
        b.h.Step();
    }
    // Steps every 10 ms until Q falls; the time (ms) of the step that ended the pulse.
    int64_t EndOfPulse(int64_t limitMs = 5000) {
        // The counter is in nanoseconds, hence the division by 1000000. The limit is an absolute
        // clock time, not a span, and stops the loop when a pulse does not end. If Q is already
        // low the current time comes back at once. The result is exact to the 10 ms grid.
        while (Q() && clock.PerformanceCounter() / 1000000 < limitMs) {
            clock.AdvanceMs(10);
            b.h.Step();
        }
        return clock.PerformanceCounter() / 1000000;
    }
};

// The default settings give a pulse of 1 s, which the first block brackets by 999 ms and one more
// millisecond. The pulse ends in a step, not when the clock moves, so each advance is followed by
// one.
TEST(Monoflops, PulseLengthRetriggerAndReset) {
    {
        MonoflopBench m;
        m.b.h.Start();
        EXPECT_FALSE(m.Q());
        EXPECT_TRUE(High(m.mf, 0));
        m.Edge();
        EXPECT_TRUE(m.Q());
        EXPECT_FALSE(High(m.mf, 0));
        m.clock.AdvanceMs(999);
        m.b.h.Step();
        EXPECT_TRUE(m.Q());
        m.clock.AdvanceMs(1);
        m.b.h.Step();
        EXPECT_FALSE(m.Q());  // the first step at 1.0 s ends it
        EXPECT_TRUE(High(m.mf, 0));
    }
    // The second edge comes at 600 ms, inside the first pulse. With retriggering the second starts
    // over from there, 600 + 1000 = 1600 ms; without it the first pulse runs on to 1000 ms.
    for (const bool retrigger : {true, false}) {
        SCOPED_TRACE(retrigger);
        MonoflopBench m;
        m.mf.Retrigger = retrigger;
        m.b.h.Start();
        m.Edge();
        m.clock.AdvanceMs(600);
        m.Edge();
        EXPECT_EQ(m.EndOfPulse(), retrigger ? 1600 : 1000);
    }
    {
        // "/RST" low ends a pulse and holds it off.
        MonoflopBench m;
        m.b.h.Start();
        m.Edge();
        // The reset input stays low through the second edge below, so that edge has to be ignored
        // as well and not merely delayed.
        m.b.Set(RST, false);
        m.b.h.Step();
        EXPECT_FALSE(m.Q());
        m.Edge();
        EXPECT_FALSE(m.Q());
    }
    {
        // "|E" unconnected never triggers.
        platform::FakeClock clock;
        platform::ScopedClock scoped{clock};
        CircuitHarness h;
        auto& mf = h.Add<TBTMonoFlop>();
        // No step gives the unconnected input a low level, so neither the start nor the three
        // steps may be taken for an edge.
        h.Start();
        h.Step(3);
        EXPECT_FALSE(High(mf, 1));
    }
}

TEST(Monoflops, DynamicDurationFromItsInput) {
    struct Row {
        long double t;
        int64_t endMs;  // -1: no pulse seen
    };
    // 0.25 s gives 250 ms. Zero, a negative time and NaN give no pulse at all. 1e30 s is cut to
    // the largest 32-bit number of milliseconds, so that pulse is still running when the loop
    // below gives up at 5000 ms.
    const Row rows[] = {{0.25L, 250}, {0.0L, -1}, {-1.0L, -1}, {std::nanl(""), -1}, {1e30L, 5000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<double>(row.t));
        platform::FakeClock clock;
        platform::ScopedClock scoped{clock};
        DigitalBench<TBTMonoFlopDyn> b{std::vector<int>{0, 1}};
        b.source.Set(1, row.t);
        b.h.Start();
        // This step lets the part see the trigger input at the bench's high starting level; the
        // low level set next is then a falling edge.
        b.h.Step();
        b.Set(0, false);
        b.h.Step();
        // Rows without a pulse are checked right after the edge step, and "/Q" must be high as
        // well, so the two outputs stay opposite to each other.
        if (row.endMs < 0) {
            EXPECT_FALSE(High(b.part, 1));
            EXPECT_TRUE(High(b.part, 0));
            continue;
        }
        // The 5 ms grid hits 250 ms exactly. The bound is the same 5000 that the row with the huge
        // duration expects, so reaching it counts as "still running".
        while (High(b.part, 1) && clock.PerformanceCounter() / 1000000 < 5000) {
            clock.AdvanceMs(5);
            b.h.Step();
        }
        EXPECT_EQ(clock.PerformanceCounter() / 1000000, row.endMs);
    }
    // Seconds beyond the 32-bit range stop at its ends instead of wrapping, which is what keeps a
    // huge duration a long pulse and not a negative one.
    EXPECT_EQ(SecondsToMs(1e30L), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SecondsToMs(-1e30L), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(SecondsToMs(0.0025L), 2);  // halves to even
}

// The saved state holds that a pulse was running, not how much of it was left. The edge is at 0
// ms, the save at 700 ms and the load at 5700 ms; the pulse then lasts until 6700 ms, a full
// second, and not the 300 ms that had remained.
TEST(Monoflops, TriggeredStateRestartsAFullPulse) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("states.set").toStdString();
    MonoflopBench m;
    m.b.h.Start();
    m.Edge();
    m.clock.AdvanceMs(700);
    {
        // The inner scope ends this object before a second one is opened on the same path for
        // loading.
        TIniFile ini(file);
        SaveStates(m.b.h.Main(), ini);
        EXPECT_TRUE(ini.ReadBool("MAIN." + m.mf.Label(), "Triggered", false));
    }
    // Stopping takes the output low, so the high level seen after loading can come from the file
    // alone.
    m.b.h.Stop();
    EXPECT_FALSE(m.Q());
    m.b.h.Start();
    m.clock.AdvanceMs(5000);
    {
        TIniFile ini(file);
        LoadStates(m.b.h.Main(), ini);
    }
    // Loading sets the output itself; no step has run since the start.
    EXPECT_TRUE(m.Q());
    const int64_t loaded = m.clock.PerformanceCounter() / 1000000;
    m.b.Set(E, false);  // no edge: "|E" was low when the run stopped
    // The clock already stands at 5700 ms, past the default limit of 5000, so without a higher
    // limit the loop would end at once and the difference would be 0.
    EXPECT_EQ(m.EndOfPulse(10000) - loaded, 1000);
}

TEST(Monoflops, RecordsDialogAndHint) {
    test::ScopedLanguage language(1);
    auto mf = NewObject<TBTMonoFlop>();
    mf->Duration = 1.5L;
    mf->Retrigger = false;
    auto copy = NewObject<TBTMonoFlop>();
    // Both settings differ from their defaults of 1 s and true, so a field that was not stored or
    // not read would show in the copy.
    test::ReadRecord(*copy, test::RecordOf(*mf));
    EXPECT_EQ(copy->Duration, 1.5L);
    EXPECT_FALSE(copy->Retrigger);
    const std::string hint = mf->GetHintText();
    // The six characters are the carriage return, the three of "1.5" and the two of " s". The
    // decimal separator follows the locale, but its length of one character stays the same.
    EXPECT_EQ(hint.substr(hint.size() - 6), "\r" + LocalizeDecimalSeparator("1.5") + " s");

    // Version 39: the base record without the run-time flag and the caption, then only the legacy
    // Integer (20 x 50 ms).
    auto fresh = NewObject<TBTMonoFlop>();
    const QByteArray base = test::RecordOf(*fresh, true);
    QBuffer parts;
    parts.open(QIODevice::WriteOnly);
    // Writes the two newer fields just to learn how many bytes they take at the end of the base
    // record. The caption's length varies with its text, so the count is measured and not fixed.
    TWriter partWriter(&parts);
    partWriter.WriteBoolean(false);
    partWriter.WriteString(fresh->GetCaption());
    // The writer buffers, and it is still alive when the size is read in the next line; without
    // the flush the size would come out too small.
    partWriter.FlushBuffer();
    const int newerFields = static_cast<int>(parts.data().size());
    QBuffer legacyField;
    legacyField.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the writer, and with it its buffering, before the bytes are used.
        TWriter writer(&legacyField);
        writer.WriteInteger(int32_t{20});
    }
    auto legacy = NewObject<TBTMonoFlop>();
    // An old record is put together by cutting the newer fields off the base and adding the one
    // old integer: 20 units of 50 ms make the 1.0 s expected below. It holds no retrigger flag,
    // and the object must come out with that set to true.
    test::ReadRecord(*legacy, base.left(base.size() - newerFields) + legacyField.data(), 39);
    EXPECT_EQ(legacy->Duration, 1.0L);
    EXPECT_TRUE(legacy->Retrigger);

    TScriptedPresenter presenter;
    // The callback plays the user: EditProperties runs it on the dialog, and what it leaves in the
    // rows is taken over into the component. It has to be set before that call.
    presenter.Edit = [](TPropDialog& dialog) {
        auto* row = TScriptedPresenter::Row<TEditProp>(dialog, "Duration [s]");
        // A failed ASSERT in a lambda leaves the lambda only; the test goes on after
        // EditProperties and its later checks fail too.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->EditEditor().Text(), QString::fromStdString(LocalizeDecimalSeparator("1.5")));
        // A comma is typed here whatever the locale's separator is, and the value must still be
        // read as 0.25.
        row->EditEditor().SetText("0,25");
        TScriptedPresenter::Row<TCheckProp>(dialog, "Retrigger")->CheckEditor().SetChecked(true);
    };
    mf->EditProperties();
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Duration [s]", "Retrigger", "Options", "Name", "Configurable at run-time"}));
    EXPECT_EQ(mf->Duration, 0.25L);
    EXPECT_TRUE(mf->Retrigger);
}

// ---- switch delay

TEST(SwitchDelay, EdgesDelayedInDisplayTicks) {
    // Input 0 is wired to the source and the rest of the settings stay at their defaults, both
    // delays 0, until a block changes one.
    struct Bench {
        DigitalBench<TBTOnOffDelay> b{std::vector<int>{0}};
        TBTOnOffDelay& d = b.part;
        bool Out() const { return High(d, 0); }
    };
    {
        // On-delay 4: high on the 4th tick after the rising edge, whatever the steps between.
        for (const int stepsPerTick : {1, 7}) {
            Bench t;
            t.d.OnDelay = 4;
            t.b.Set(0, false);
            t.b.h.Start();
            EXPECT_FALSE(t.Out());
            // A step with the input low comes first, so that the high level set next is an edge
            // and not the starting level.
            t.b.h.Step();
            t.b.Set(0, true);
            t.b.h.Step();
            // The output is checked before each tick, so the four passes see it after 0, 1, 2 and
            // 3 ticks. The fourth tick falls in the last pass and the check after the loop finds
            // it high.
            for (int tick = 1; tick <= 4; ++tick) {
                EXPECT_FALSE(t.Out()) << tick;
                t.d.TimerTick();
                // Ticks measure the delay and steps do not: with 7 steps to a tick the output must
                // switch at the same tick as with 1.
                t.b.h.Step(stepsPerTick);
            }
            EXPECT_TRUE(t.Out());
        }
    }
    {
        // Off-delay 0: a pulse of three ticks never reaches the output.
        Bench t;
        t.d.OnDelay = 4;
        t.b.Set(0, false);
        t.b.h.Start();
        t.b.h.Step();
        t.b.Set(0, true);
        t.b.h.Step();
        // Three of the four ticks pass, then the falling edge drops the pending switch-on. The ten
        // further ticks show that nothing is left waiting.
        for (int tick = 0; tick < 3; ++tick) t.d.TimerTick();
        t.b.Set(0, false);
        t.b.h.Step();
        for (int tick = 0; tick < 10; ++tick) {
            t.d.TimerTick();
            EXPECT_FALSE(t.Out()) << tick;
        }
    }
    {
        // On-delay 0: high in the edge step; off-delay 2 with an opposite edge cancelling it.
        Bench t;
        // The on-delay stays 0. After the falling edge one of the two off ticks is counted, then
        // the input rises again; five more ticks, well beyond the two, must leave the output high.
        t.d.OffDelay = 2;
        t.b.Set(0, false);
        t.b.h.Start();
        t.b.h.Step();
        t.b.Set(0, true);
        t.b.h.Step();
        EXPECT_TRUE(t.Out());
        t.b.Set(0, false);
        t.b.h.Step();
        t.d.TimerTick();
        t.b.Set(0, true);
        t.b.h.Step();
        for (int tick = 0; tick < 5; ++tick) {
            t.d.TimerTick();
            EXPECT_TRUE(t.Out()) << tick;
        }
    }
    {
        // No delay at the run start: the output takes the input's level at once (unconnected: high).
        DigitalBench<TBTOnOffDelay> open{std::vector<int>{}};
        // With a delay of 9 ticks the output would stay low for a while if the starting level were
        // treated as an edge.
        open.part.OnDelay = 9;
        open.h.Start();
        EXPECT_TRUE(High(open.part, 0));
    }
    auto d = NewObject<TBTOnOffDelay>();
    d->OnDelay = 12;
    d->OffDelay = 9999;
    auto copy = NewObject<TBTOnOffDelay>();
    test::ReadRecord(*copy, test::RecordOf(*d));
    EXPECT_EQ(copy->OnDelay, 12);
    EXPECT_EQ(copy->OffDelay, 9999);
    // Ticks are what moves the delay on, so a part read from a record has to ask for them just
    // like a newly made one.
    EXPECT_TRUE(copy->NeedsTick);
}

// ---- adders and comparators

TEST(AddersAndComparators, Tables) {
    RegisterDigitalComponents();
    {
        CircuitHarness h;
        auto& add = h.Add<TBTADD4>();
        h.Start();
        h.Step();
        EXPECT_EQ(test::ShownValue(add), 31);  // all unconnected: 15 + 15 + 1
    }
    struct AddRow {
        int bits;
        int a, b;
        bool carry;
        // Output 0 is the carry and the highest bit, the sum bits follow downwards. For the 8-bit
        // row 200 + 100 + 1 = 301, which is 256 from the carry and 45 from the eight sum bits.
        int shown;  // carry and sum bits as the outputs show them
    };
    const AddRow adds[] = {
        {2, 3, 1, false, 4}, {2, 3, 3, true, 7}, {4, 9, 6, false, 15}, {8, 200, 100, true, 301}, {8, 0, 0, false, 0},
    };
    for (const AddRow& row : adds) {
        SCOPED_TRACE(std::to_string(row.a) + "+" + std::to_string(row.b));
        CircuitHarness h;
        // The 8-bit adder needs the most lines: two numbers of 8 bits and the carry, 17 in all.
        // Narrower rows leave the upper ones unused.
        auto& source = h.Add<TTestSource>(17);
        std::unique_ptr<TBauteil> made = CreateBoardObject("TBTADD" + std::to_string(row.bits));
        // The factory returns the general base type while the board takes ownership of a narrower
        // one, so the pointer is released and cast. The cast is unchecked and holds because the
        // names built above are those of board components.
        auto& add = h.Place(h.Main(), std::unique_ptr<TGrundBT>(static_cast<TGrundBT*>(made.release())));
        const int n = row.bits;
        // The inputs run A, then B, then the carry, so for n bits the carry is input 2n and the
        // loop has to include it.
        for (int i = 0; i <= 2 * n; ++i) h.Connect(source, i, add, i);
        for (int k = 0; k < n; ++k) {
            source.Set(k, (row.a >> k) & 1 ? H : L);
            source.Set(n + k, (row.b >> k) & 1 ? H : L);
        }
        source.Set(2 * n, row.carry ? H : L);
        h.Start();
        // Before the first step the outputs show 0 even though the inputs are already set; the sum
        // appears with the step.
        EXPECT_EQ(test::ShownValue(add), 0);
        h.Step();
        EXPECT_EQ(test::ShownValue(add), row.shown);
    }

    struct CmpRow {
        const char* what;
        int a, b;
        std::vector<int> cascade;  // levels of "A<B", "A>B", "A=B"; empty: unconnected
        bool eq, gt, lt;
    };
    // The cascade inputs count only when A and B are equal. Then a high "A=B" wins over the other
    // two, next comes "A>B", then "A<B", and with all three low the result is equal. Unconnected
    // inputs read high, so "A=B" wins there too. In the first two rows the cascade speaks for
    // another result and must be ignored.
    const CmpRow cmps[] = {
        {"9 > 3", 9, 3, {1, 1, 1}, false, true, false},
        {"3 < 9", 3, 9, {0, 1, 1}, false, false, true},
        {"equal, cascade unconnected", 5, 5, {}, true, false, false},
        {"equal, cascade > and <", 5, 5, {1, 1, 0}, false, true, false},
        {"equal, cascade all low", 5, 5, {0, 0, 0}, true, false, false},
        {"equal, cascade <", 5, 5, {1, 0, 0}, false, false, true},
        {"equal, cascade = and >", 5, 5, {0, 1, 1}, true, false, false},
    };
    for (const CmpRow& row : cmps) {
        SCOPED_TRACE(row.what);
        CircuitHarness h;
        auto& source = h.Add<TTestSource>(11);
        auto& cmp = h.Add<TBTVGL4>();
        for (int i = 0; i < 8; ++i) h.Connect(source, i, cmp, i);
        for (int k = 0; k < 4; ++k) {
            source.Set(k, (row.a >> k) & 1 ? H : L);
            source.Set(4 + k, (row.b >> k) & 1 ? H : L);
        }
        // An empty list connects nothing, which leaves the three inputs open and not low; the two
        // cases reach "equal" by different rules.
        for (std::size_t c = 0; c < row.cascade.size(); ++c) {
            h.Connect(source, 8 + static_cast<int>(c), cmp, 8 + static_cast<int>(c));
            source.Set(8 + static_cast<int>(c), row.cascade[c] ? H : L);
        }
        h.Start();
        h.Step();
        EXPECT_EQ(High(cmp, 0), row.eq);
        EXPECT_EQ(High(cmp, 1), row.gt);
        EXPECT_EQ(High(cmp, 2), row.lt);
    }
    CircuitHarness h;
    auto& cmp = h.Add<TBTVGL8>();
    h.Start();
    h.Step();
    // With all inputs open both numbers are 255 and the cascade is high, so the 8-bit part reports
    // equal and not greater.
    EXPECT_TRUE(High(cmp, 0));
    EXPECT_FALSE(High(cmp, 1));
}

// ---- bus driver and address decoder

TEST(BusDriver, StraightAcrossEnableAndSizes) {
    CircuitHarness h;
    auto& source = h.Add<TTestSource>(9);
    auto& bus = h.Add<TBTBustreiber>();
    // The inversion is there to show two things: it applies to a line while the driver is enabled,
    // and a disabled driver puts out a plain L on this line as well.
    bus.Outputs[3]->Inverted = true;
    for (int i = 0; i < 9; ++i) h.Connect(source, i, bus, i);
    for (int i = 0; i < 8; ++i) source.Set(i, i == 0 || i == 6 ? H : L);
    source.Set(8, H);
    h.Start();
    // The enable input is already high, but nothing is driven before the first step.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(CircuitHarness::Out(bus, k), L) << k;
    h.Step();
    // "D0" (input 0, top) drives output 7 (top); input 6 drives output 1; output 3 is inverted.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(High(bus, k), k == 7 || k == 1 || k == 3) << k;
    source.Set(8, L);
    h.Step();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(CircuitHarness::Out(bus, k), L) << k;

    // An unconnected driver is enabled and passes high levels.
    CircuitHarness h2;
    auto& open = h2.Add<TBTBustreiber>();
    h2.Start();
    h2.Step();
    // All inputs are open and read high, the enable among them, so every output follows with a
    // high level.
    for (int k = 0; k < 8; ++k) EXPECT_TRUE(High(open, k));

    test::ScopedLanguage language(1);
    TScriptedPresenter presenter;
    auto driver = NewObject<TBTBustreiber>();
    driver->SetType(3);
    // Type 3 has 16 data lines and the enable input, 17 in all. Type 0 has 2 + 1 and type 2 has 8
    // + 1, which the checks further down rely on.
    EXPECT_EQ(driver->Inputs.size(), 17u);
    // The value -1 is no valid entry, so the check for 3 fails if the callback was not run.
    int preset = -1;
    presenter.Edit = [&](TPropDialog& dialog) {
        auto* row = TScriptedPresenter::Row<TComboProp>(dialog, "Channels");
        ASSERT_NE(row, nullptr);
        // The preset has to be read before the next line picks another entry.
        preset = row->ComboEditor().ItemIndex();
        row->ComboEditor().UserSelect(0);
    };
    driver->EditProperties();
    EXPECT_EQ(presenter.Caption, QString("Digital bus driver"));
    EXPECT_EQ(presenter.RowCaptions, std::vector<std::string>{"Channels"});
    EXPECT_EQ(preset, 3);
    EXPECT_EQ(test::PinLabels(driver->Inputs), (std::vector<std::string>{"D0", "D1", "EN"}));
    EXPECT_EQ(test::PinLabels(driver->Outputs), (std::vector<std::string>{"D0", "D1"}));
    // The type comes back from the input count; an unknown count is 8 lines.
    auto copy = NewObject<TBTBustreiber>();
    test::ReadRecord(*copy, test::RecordOf(*driver));
    EXPECT_EQ(copy->Type(), 0);
    auto odd = NewObject<TBTBustreiber>();
    // A count of 6 fits none of the sizes. The copy was of type 0 before this read, so the type 2
    // expected below must come from reading and is not a leftover.
    odd->SetInputCount(6);
    test::ReadRecord(*copy, test::RecordOf(*odd));
    EXPECT_EQ(copy->Type(), 2);
    EXPECT_EQ(copy->Inputs.size(), 9u);
}

TEST(AddressDecoder, RangeRecordAndDialog) {
    struct Row {
        int32_t low, high, address;
        bool cs;
    };
    // Both ends belong to the range: 0100 and 01FF select, 00FF and 0200 do not. With the low end
    // above the high end nothing is selected, not even an address between the two.
    const Row rows[] = {
        {0x0100, 0x01FF, 0x0150, true},  {0x0100, 0x01FF, 0x0200, false}, {0x0100, 0x01FF, 0x0100, true},
        {0x0100, 0x01FF, 0x01FF, true},  {0x0100, 0x01FF, 0x00FF, false}, {0x0200, 0x0100, 0x0150, false},
    };
    for (const Row& row : rows) {
        CircuitHarness h;
        auto& source = h.Add<TTestSource>(16);
        auto& dec = h.Add<TBTAdressdekoder>();
        // Type 3 is the decoder with 16 address lines, as many as the source drives. A0 carries
        // the lowest bit.
        dec.SetType(3);
        dec.Low = row.low;
        dec.High = row.high;
        for (int i = 0; i < 16; ++i) {
            h.Connect(source, i, dec, i);
            source.Set(i, (row.address >> i) & 1 ? H : L);
        }
        h.Start();
        h.Step();
        EXPECT_EQ(High(dec, 0), row.cs) << row.address;
    }

    auto dec = NewObject<TBTAdressdekoder>();
    dec->Low = 0x0100;
    dec->High = 0x01FF;
    // Fourteen characters: the carriage return, two numbers of five with their "h", and the three
    // of " - ".
    EXPECT_EQ(dec->GetHintText().substr(dec->GetHintText().size() - 14), "\rh0100 - h01FF");
    const QByteArray record = test::RecordOf(*dec);
    const QByteArray base = test::RecordOf(*dec, true);
    // What follows the base record are the two limits, each as four bytes with the lowest first,
    // so 0x0100 is stored as 00 01 00 00.
    EXPECT_EQ(record.mid(base.size()), test::Bytes({0x00, 0x01, 0, 0, 0xFF, 0x01, 0, 0}));
    auto copy = NewObject<TBTAdressdekoder>();
    // The copy is put on another size first, so that the type 2 found after reading has to come
    // from the record.
    copy->SetType(0);
    test::ReadRecord(*copy, record);
    EXPECT_EQ(copy->Low, 0x0100);
    EXPECT_EQ(copy->High, 0x01FF);
    EXPECT_EQ(copy->Type(), 2);
    // Cut short: the reader's error.
    EXPECT_THROW(test::ReadRecord(*copy, record.left(record.size() - 1)), EReadError);

    test::ScopedLanguage language(1);
    TScriptedPresenter presenter;
    struct Texts {
        const char* low;
        const char* high;
        int32_t lowValue, highValue;
    };
    // Text that is no hex number gives 0. Too many digits keep the lower 16 bits, so "12345"
    // becomes 0x2345. Small letters are accepted.
    for (const Texts& t : {Texts{"1F", "zz", 0x001F, 0}, Texts{"12345", "ffff", 0x2345, 0xFFFF}}) {
        presenter.Edit = [&](TPropDialog& dialog) {
            auto* range = TScriptedPresenter::Row<TRangeProp>(dialog, "Address range [hex]");
            ASSERT_NE(range, nullptr);
            range->RangeEditor().SetLow(t.low);
            range->RangeEditor().SetHigh(t.high);
            // Entry 1 gives four address lines. The limits from the text fields are kept as they
            // are, although they need more than four bits.
            TScriptedPresenter::Row<TComboProp>(dialog, "Inputs")->ComboEditor().UserSelect(1);
        };
        dec->EditProperties();
        EXPECT_EQ(dec->Low, t.lowValue);
        EXPECT_EQ(dec->High, t.highValue);
        EXPECT_EQ(dec->Inputs.size(), 4u);
    }
    // This round changes nothing: it shows how the values of the last pass come back into the
    // fields, without "h" and in capitals.
    presenter.Edit = [](TPropDialog& dialog) {
        auto* range = TScriptedPresenter::Row<TRangeProp>(dialog, "Address range [hex]");
        EXPECT_EQ(range->RangeEditor().Low(), "2345");
        EXPECT_EQ(range->RangeEditor().High(), "FFFF");
    };
    dec->EditProperties();
    EXPECT_EQ(presenter.RowCaptions, (std::vector<std::string>{"Inputs", "Address range [hex]", "Options", "Name",
                                                               "Configurable at run-time"}));
}

// A switch-on delay lowered during a run below the ticks already counted switches at the next tick.
TEST(SwitchDelay, ADelayLoweredBelowTheTicksCountedSwitchesAtTheNextTick) {
    DigitalBench<TBTOnOffDelay> b{std::vector<int>{0}};
    b.part.OnDelay = 10;
    b.Set(0, false);
    b.h.Start();
    b.h.Step();
    b.Set(0, true);
    b.h.Step();
    // Five ticks are counted, then the delay drops to 3. The next tick makes it 6, past the new
    // delay, so the part must switch on "reached or passed"; a test for the exact number would
    // miss it and leave the output low.
    for (int tick = 0; tick < 5; ++tick) b.part.TimerTick();
    EXPECT_FALSE(High(b.part, 0));
    b.part.OnDelay = 3;
    b.part.TimerTick();
    EXPECT_TRUE(High(b.part, 0));
}

// The timing components given a new setting inside a run (a window of the run changed it) keep
// what the run holds: a pulse, a pending switch and its ticks, a delay line's values, a clock's
// ticks, grid and level, the power-on pulse's progress. A start of a run resets them.
TEST(TimingAndDecoders, ARestartInsideTheRunKeepsWhatTheRunHolds) {
    // Nothing advances this clock, so the values that a start takes from the time do not depend on
    // the machine.
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    struct TCase {
        const char* name;
        std::function<std::unique_ptr<TIOBauteil>()> make;  // in the state the run brought it to
        // Has to be true for the prepared state and false after a normal start. A state that
        // equals what a start sets would prove nothing, which is why odd values such as 7 or -5
        // are used. A new timing component needs its own row here.
        std::function<bool(const TIOBauteil&)> kept;
    };
    const TCase cases[] = {
        {"monoflop",
         [] {
             auto m = NewObject<TBTMonoFlop>();
             m->Running = true;
             m->StartTime = 7;
             return std::unique_ptr<TIOBauteil>(std::move(m));
         },
         [](const TIOBauteil& c) {
             const auto& m = dynamic_cast<const TBTMonoFlop&>(c);
             return m.Running && m.StartTime == 7;
         }},
        {"adjustable monoflop",
         [] {
             auto m = NewObject<TBTMonoFlopDyn>();
             m->Running = true;
             return std::unique_ptr<TIOBauteil>(std::move(m));
         },
         [](const TIOBauteil& c) { return dynamic_cast<const TBTMonoFlopDyn&>(c).Running; }},
        {"switch delay",
         [] {
             auto d = NewObject<TBTOnOffDelay>();
             d->PendingOn = true;
             d->Ticks = 5;
             return std::unique_ptr<TIOBauteil>(std::move(d));
         },
         [](const TIOBauteil& c) {
             const auto& d = dynamic_cast<const TBTOnOffDelay&>(c);
             return d.PendingOn && d.Ticks == 5;
         }},
        {"delay line",
         [] {
             auto d = NewObject<TBTVerzoegerung>();
             // The depth uses 10 places, but the whole ring is filled and its last place, 99, is
             // checked. A restart that kept just the part in use would fail.
             d->Depth = 10;
             d->WritePosition = 4;
             d->Ring.fill(5.0L);
             return std::unique_ptr<TIOBauteil>(std::move(d));
         },
         [](const TIOBauteil& c) {
             const auto& d = dynamic_cast<const TBTVerzoegerung&>(c);
             return d.WritePosition == 4 && d.Ring[99] == 5.0L;
         }},
        {"power-on reset",
         [] {
             auto r = NewObject<TBTPowerOnReset>();
             // This is the state after the pulse is over. A restart inside the run must not make
             // the part active again, or the board would get a second reset pulse; a real start
             // must.
             r->Active = false;
             r->Started = true;
             return std::unique_ptr<TIOBauteil>(std::move(r));
         },
         [](const TIOBauteil& c) { return !dynamic_cast<const TBTPowerOnReset&>(c).Active; }},
        {"slow clock",
         [] {
             auto g = NewObject<TBTTaktgeber>();
             g->Ticks = 3;
             return std::unique_ptr<TIOBauteil>(std::move(g));
         },
         [](const TIOBauteil& c) { return dynamic_cast<const TBTTaktgeber&>(c).Ticks == 3; }},
        {"adjustable slow clock",
         [] {
             auto g = NewObject<TBTTaktgeber_ES>();
             g->Ticks = 3;
             return std::unique_ptr<TIOBauteil>(std::move(g));
         },
         [](const TIOBauteil& c) { return dynamic_cast<const TBTTaktgeber_ES&>(c).Ticks == 3; }},
        {"fast clock",
         [] {
             auto g = NewObject<TBTHiTakt>();
             g->State = true;
             g->HalfPeriods = 7;
             g->Reference = -5;
             return std::unique_ptr<TIOBauteil>(std::move(g));
         },
         [](const TIOBauteil& c) {
             const auto& g = dynamic_cast<const TBTHiTakt&>(c);
             return g.State && g.HalfPeriods == 7 && g.Reference == -5;
         }},
        {"adjustable fast clock",
         [] {
             auto g = NewObject<TBTVCO>();
             g->State = true;
             g->LastBoundary = -5;
             return std::unique_ptr<TIOBauteil>(std::move(g));
         },
         [](const TIOBauteil& c) {
             const auto& g = dynamic_cast<const TBTVCO&>(c);
             return g.State && g.LastBoundary == -5;
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TIOBauteil> component = c.make();
        {
            // The object marks a restart inside a run for as long as it lives. The block ends it
            // before SimStart below, which has to count as the start of a new run and clear the
            // state.
            const TRunRestart restart;
            RestartComponent(*component);
        }
        EXPECT_TRUE(c.kept(*component));
        component->SimStart();
        EXPECT_FALSE(c.kept(*component));
    }
}

// ---- ground, delay line, power-on reset

TEST(Ground, ZeroFromTheStartSummedOnItsNet) {
    CircuitHarness h;
    auto& source = h.Add<TTestSource>();
    auto& ground = h.Add<TBTMasse>();
    auto& probe = h.Add<test::TTestProbe>();
    h.Connect(ground, 0, probe, 0);
    h.Start();
    // The level is there right after the start, before any step has run.
    EXPECT_EQ(CircuitHarness::Out(ground, 0), L);
    h.Step();
    EXPECT_EQ(probe.Values[0], L);
    // Joined with a source driving 3.0: the net reads the sum.
    h.Wire(source, *source.Outputs[0], *probe.Inputs[0]);
    source.Set(0, 3.0L);
    // The start is repeated because the wiring was changed after the first one.
    h.Start();
    h.Step();
    EXPECT_EQ(probe.Values[0], 3.0L);
}

TEST(DelayLine, DelaysByItsDepth) {
    {
        DigitalBench<TBTVerzoegerung> b;
        b.part.Depth = 3;
        b.h.Start();
        std::vector<long double> seen;
        for (int v = 1; v <= 5; ++v) {
            b.source.Set(0, v);
            b.h.Step();
            seen.push_back(CircuitHarness::Out(b.part, 0));
        }
        // The output of step n is the input of step n - 3, so 1 appears in step 4. Before that the
        // line puts out the zeros it starts with.
        EXPECT_EQ(seen, (std::vector<long double>{0, 0, 0, 1, 2}));
    }
    {
        // Depth 50 in two runs: each starts with 50 steps of 0.0; then lowered to 3 mid-run.
        DigitalBench<TBTVerzoegerung> b;
        b.part.Depth = 50;
        // The second run matters most: its first 50 steps must be 0.0 again and not the values
        // above 100 that the first run left in the ring. Step 51 puts out the input of step 1,
        // which is 101.
        for (int run = 0; run < 2; ++run) {
            b.h.Start();
            for (int step = 1; step <= 60; ++step) {
                b.source.Set(0, 100 + step);
                b.h.Step();
                EXPECT_EQ(CircuitHarness::Out(b.part, 0), step <= 50 ? 0.0L : 100.0L + step - 50) << step;
            }
            b.h.Stop();
        }
        b.h.Start();
        for (int step = 1; step <= 40; ++step) {
            b.source.Set(0, step);
            b.h.Step();
        }
        // The field is written directly here, past SetDepth, so the ring is not rearranged. The
        // write position must find its way into the new depth by itself.
        b.part.Depth = 3;
        std::vector<long double> seen;
        for (int step = 41; step <= 48; ++step) {
            b.source.Set(0, step);
            b.h.Step();
            seen.push_back(CircuitHarness::Out(b.part, 0));
            // Positions count from 1 up to the depth. One beyond it would write to places that the
            // shorter line no longer reads.
            EXPECT_GE(b.part.WritePosition, 1);
            EXPECT_LE(b.part.WritePosition, 3);
        }
        // The first step with the new depth reads the value of three steps before; the next three
        // read what the ring held at positions 1..3, and from then on the line delays by three.
        EXPECT_EQ(seen[0], 38.0L);
        // Steps 45 to 48 put out 42 to 45. The three steps before them are left out of the check.
        EXPECT_EQ(std::vector<long double>(seen.begin() + 4, seen.end()), (std::vector<long double>{42, 43, 44, 45}));
    }
    // Another depth given as a dialog gives it during a run: the line goes on from what it holds.
    // Lowered, it reads the value of the new depth's steps before at once; raised, it repeats its
    // oldest value until the new depth is reached, and never puts out a value the input did not have.
    {
        // After step 20 a line of depth 5 still holds 16 to 20. With depth 3, step 21 reads 18 at
        // once. With depth 8, steps 21 to 23 would need 13 to 15, which are gone, so 16 is
        // repeated; from step 24 on 16, 17 and so on are due anyway. Depth 5 is no change and must
        // not disturb the line.
        const struct {
            int depth;
            std::vector<long double> seen;  // steps 21.. with the input at the step's number
        } cases[] = {
            {3, {18, 19, 20, 21, 22}},
            {5, {16, 17, 18, 19, 20}},
            {8, {16, 16, 16, 16, 17, 18, 19, 20, 21}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.depth);
            DigitalBench<TBTVerzoegerung> d;
            d.part.Depth = 5;
            d.h.Start();
            for (int step = 1; step <= 20; ++step) {
                d.source.Set(0, step);
                d.h.Step();
            }
            // The setter rearranges the ring for the new depth, unlike the plain write to the
            // field in the block above.
            d.part.SetDepth(c.depth);
            std::vector<long double> seen;
            for (int step = 21; step < 21 + static_cast<int>(c.seen.size()); ++step) {
                d.source.Set(0, step);
                d.h.Step();
                seen.push_back(CircuitHarness::Out(d.part, 0));
            }
            EXPECT_EQ(seen, c.seen);
            EXPECT_EQ(d.part.Depth, c.depth);
        }
    }
    // An inverted input stores levels.
    {
        DigitalBench<TBTVerzoegerung> b;
        b.part.Inputs[0]->Inverted = true;
        b.h.Start();
        b.source.Set(0, 3.0L);
        // At the default depth the second step puts out what the first one stored. 3.0 counts as
        // high and is stored inverted as L, 1.0 counts as low and gives H; without the inversion
        // the numbers themselves would pass through.
        b.h.Step(2);
        EXPECT_EQ(CircuitHarness::Out(b.part, 0), L);
        b.source.Set(0, 1.0L);
        b.h.Step(2);
        EXPECT_EQ(CircuitHarness::Out(b.part, 0), H);
    }
    // Records: the depth; one out of range is brought into 1..100.
    auto line = NewObject<TBTVerzoegerung>();
    line->Depth = 42;
    EXPECT_EQ(line->GetHintText().substr(line->GetHintText().size() - 5), "\r= 42");
    auto copy = NewObject<TBTVerzoegerung>();
    test::ReadRecord(*copy, test::RecordOf(*line));
    EXPECT_EQ(copy->Depth, 42);
    for (const auto& [stored, read] : {std::pair{500, 100}, std::pair{0, 1}, std::pair{-7, 1}}) {
        // Written straight into the field so that the record really holds the value out of range;
        // it is the reading side that brings it back.
        line->Depth = stored;
        test::ReadRecord(*copy, test::RecordOf(*line));
        EXPECT_EQ(copy->Depth, read) << stored;
    }
}

TEST(PowerOnReset, OneLowPulseAfterTheStart) {
    // The second base lies 16 ms before a 32-bit millisecond counter wraps. The wrap then falls
    // between the steps at 15 and 20 ms, in the middle of the pulse, so elapsed times have to come
    // out right across it.
    for (const uint64_t base : {uint64_t{1000}, uint64_t{0xFFFFFFF0}}) {
        SCOPED_TRACE(base);
        platform::FakeClock clock;
        clock.SetTickBase(base);
        platform::ScopedClock scoped{clock};
        CircuitHarness h;
        auto& por = h.Add<TBTPowerOnReset>();
        h.Start();
        EXPECT_TRUE(High(por, 0));
        std::vector<int> lowSteps;
        // The part steps at 0, 5, 10 and so on up to 150 ms, and the times of the steps that leave
        // the output low are collected.
        for (int t = 0; t <= 150; t += 5) {
            h.Step();
            if (!High(por, 0)) lowSteps.push_back(t);
            clock.AdvanceMs(5);
        }
        // Stops the test on an empty list, because front and back below need at least one entry.
        ASSERT_FALSE(lowSteps.empty());
        EXPECT_EQ(lowSteps.front(), 15);
        EXPECT_EQ(lowSteps.back(), 100);
        // From 15 to 100 in steps of 5 there are 18 times. Together with the first and last time
        // this proves one pulse without a gap.
        EXPECT_EQ(lowSteps.size(), 18u);
        EXPECT_FALSE(por.Active);
    }
    // A second step 150 ms after the first: low and back high within it.
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
    CircuitHarness h;
    auto& por = h.Add<TBTPowerOnReset>();
    auto& probe = h.Add<test::TTestProbe>();
    h.Connect(por, 0, probe, 0);
    h.Start();
    h.Step();
    clock.AdvanceMs(150);
    h.Step();
    // The probe holds what arrived last, so it shows that the return to high is carried over the
    // wire within the same step.
    EXPECT_EQ(probe.Values[0], H);
    EXPECT_FALSE(por.Active);
}

// ---- decoders

TEST(Decoders, BcdAndSevenSegments) {
    {
        CircuitHarness h;
        auto& bcd = h.Add<TBTBCDDekoder>();
        auto& seg = h.Add<TBTSeg7Decoder>();
        h.Start();
        // Right after the start all outputs are high, whatever the inputs say. The first step then
        // reads the open inputs as 15, a value for which neither decoder drives an output high.
        for (int k = 0; k < 10; ++k) EXPECT_TRUE(High(bcd, k));
        for (int k = 0; k < 7; ++k) EXPECT_TRUE(High(seg, k));
        h.Step();
        for (int k = 0; k < 10; ++k) EXPECT_FALSE(High(bcd, k));
        for (int k = 0; k < 7; ++k) EXPECT_FALSE(High(seg, k));
    }
    // Segments a..g by value (outputs 6..0); "*" lit.
    const char* const kTable[16] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc",
                                    "abcdefg", "abcdfg", "", "", "", "", "", ""};
    DigitalBench<TBTBCDDekoder> bcd;
    DigitalBench<TBTSeg7Decoder> seg;
    bcd.h.Start();
    seg.h.Start();
    for (int v = 0; v < 16; ++v) {
        SCOPED_TRACE(v);
        bcd.Data(0, 4, v);
        seg.Data(0, 4, v);
        bcd.h.Step();
        seg.h.Step();
        // D9 is output 0, so digit j is found at output 9 - j. For the values 10 to 15 no j fits
        // and all ten outputs must be low.
        for (int j = 0; j < 10; ++j) EXPECT_EQ(High(bcd.part, 9 - j), v == j) << j;
        for (int s = 0; s < 7; ++s) {
            const char segment = static_cast<char>('a' + s);
            EXPECT_EQ(High(seg.part, 6 - s), std::string(kTable[v]).find(segment) != std::string::npos) << segment;
        }
    }
    // Written only on a change of the value.
    seg.Data(0, 4, 8);
    // The value 8 lights all segments. The output is then set low by hand, and a further step with
    // the same 8 must leave it so. The value 2 also lights "g", so a high level there shows that
    // the change made the part write again.
    seg.h.Step();
    seg.part.Outputs[0]->Value = L;
    seg.h.Step();
    EXPECT_EQ(CircuitHarness::Out(seg.part, 0), L);
    seg.Data(0, 4, 2);
    seg.h.Step();
    EXPECT_TRUE(High(seg.part, 0));
}

// ---- CRC

TEST(Crc, CatalogueChecksAndPinRules) {
    struct Row {
        const char* name;
        std::string data;
        // The numbers are given as the pins carry them, in floating point, which allows fractions,
        // negative values and NaN: width, polynomial, starting value and the value combined by XOR
        // at the end.
        long double c, p, i, fx;
        bool r1, r2, r3;  // true: the active-low input is low
        uint32_t crc;
    };
    // These nine digits are the customary check text for CRC methods, so the results can be
    // compared with published check values.
    const std::string check = "123456789";
    // With r2 set the polynomial is given in reversed bit order: 0xA001 is 0x8005 turned round
    // over 16 bits. Empty text leaves the starting value, so 0x1234 XOR 0x00FF gives 0x12CB. Of
    // 2^40 + 7 the lower 32 bits remain, 7. With FX -1 all 32 bits are set in the result although
    // the width is 8: the final XOR is not cut to the width.
    const Row rows[] = {
        {"CRC-32", check, 32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, false, true, 0xCBF43926},
        {"CCITT-FALSE", check, 16, 0x1021, 0xFFFF, 0, false, false, false, 0x29B1},
        {"CRC-8", check, 8, 0x07, 0, 0, false, false, false, 0xF4},
        {"ARC", check, 16, 0x8005, 0, 0, true, false, true, 0xBB3D},
        {"MODBUS", check, 16, 0x8005, 0xFFFF, 0, true, false, true, 0x4B37},
        {"MODBUS, reflected polynomial", check, 16, 0xA001, 0xFFFF, 0, true, true, true, 0x4B37},
        {"AUG-CCITT", check, 16, 0x1021, 0x1D0F, 0, false, false, false, 0xE5CC},
        {"RIELLO", check, 16, 0x1021, 0xB2AA, 0, true, false, true, 0x63D0},
        {"empty text", "", 16, 0x1021, 0x1234, 0x00FF, false, false, false, 0x12CB},
        {"width 40 counts as 32", check, 40, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, false, true, 0xCBF43926},
        {"width 15.5 rounds to 16", check, 15.5L, 0x1021, 0xFFFF, 0, false, false, false, 0x29B1},
        {"P 2^40 + the polynomial", check, 8, 1099511627776.0L + 7, 0, 0, false, false, false, 0xF4},
        {"FX -1", "", 8, 7, 0, -1, false, false, false, 0xFFFFFFFF},
        {"FX NaN counts as 0", "", 8, 7, 0, std::nanl(""), false, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CircuitHarness h;
        auto& source = h.Add<TTestSource>(8);
        auto& crc = h.Add<TBTStrCRC>();
        source.SetText(0, row.data);
        // The reset-like naming of the table is turned round here: a true flag drives its
        // active-low pin with L. Place 0 is a filler, as that pin carries text.
        const long double values[8] = {0, row.c, row.p, row.i, row.r1 ? L : H, row.r2 ? L : H, row.r3 ? L : H, row.fx};
        for (int k = 0; k < 8; ++k) {
            // Pin 0 is connected like the others but keeps the text set above; a number must not
            // be written to it.
            if (k > 0) source.Set(k, values[k]);
            h.Connect(source, k, crc, k);
        }
        h.Start();
        h.Step();
        EXPECT_EQ(CircuitHarness::Out(crc, 0), static_cast<long double>(row.crc));
        // Recomputed in every step, also for the same text.
        crc.Outputs[0]->Value = -1.0L;
        h.Step();
        // The -1 written into the output before this step must be gone although no input changed,
        // unlike the seven-segment decoder, which writes on a change.
        EXPECT_EQ(CircuitHarness::Out(crc, 0), static_cast<long double>(row.crc));
    }
    // Every input but "$D" unconnected: 0.
    CircuitHarness h;
    auto& source = h.Add<TTestSource>();
    auto& crc = h.Add<TBTStrCRC>();
    source.SetText(0, check);
    h.Connect(source, 0, crc, 0);
    h.Start();
    h.Step();
    EXPECT_EQ(CircuitHarness::Out(crc, 0), 0.0L);

    // P -1 is FFFFFFFF.
    for (const long double p : {-1.0L, 4294967295.0L}) {
        CircuitHarness hp;
        auto& values = hp.Add<TTestSource>(3);
        auto& c = hp.Add<TBTStrCRC>();
        values.SetText(0, check);
        values.Set(1, 32);
        values.Set(2, p);
        for (int k = 0; k < 3; ++k) hp.Connect(values, k, c, k);
        hp.Start();
        hp.Step();
        EXPECT_EQ(CircuitHarness::Out(c, 0), static_cast<long double>(
                                                 CalcCRC(check, 0, 0, 0, 0xFFFFFFFFu, 32)));
    }

    EXPECT_EQ(ReverseBits(0x1, 32), 0x80000000u);
    // Of 0xF1 only the lowest four bits count, 0001, which turned round are 1000. The bits above
    // the given width are dropped and do not show up in the result.
    EXPECT_EQ(ReverseBits(0xF1, 4), 0x8u);
    // The lower 32 bits are taken as in two's complement, so -1 gives all ones, and multiples of
    // 2^32 fall away. Infinity gives 0, as does the NaN in the table above.
    EXPECT_EQ(LowWord32(-1.0L), 0xFFFFFFFFu);
    EXPECT_EQ(LowWord32(4294967296.0L * 1e6L + 7), 7u);
    EXPECT_EQ(LowWord32(2.5L), 2u);
    EXPECT_EQ(LowWord32(std::numeric_limits<long double>::infinity()), 0u);
}

}  // namespace
}  // namespace nemrix
