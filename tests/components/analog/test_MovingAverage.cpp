// The moving average on a board, sampled on the display tick: the interval table, the filling
// phase, the ring, its record with the raw interval and index, and its dialog.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_Mittelwert.h"
#include "core/run/Netze.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// Wires one source to the input of a moving average on a harness board. The harness is declared
// first because both references are initialised from it, in declaration order, before the
// constructor connects the two.
struct Averager {
    CircuitHarness h;
    TTestSource& source = h.Add<TTestSource>();
    TBTMittelwert& mean = h.Add<TBTMittelwert>();
    Averager() { h.Connect(source, 0, mean, 0); }
    long double Out() const { return CircuitHarness::Out(mean, 0); }
    // One display tick after one board step (the source drives its value in the step).
    void Tick() {
        // The step has to come first: sampling happens in the display refresh, so refreshing
        // before the step would average the value driven one step earlier.
        h.Step();
        RefreshDisplays(h.Main());
    }
};

TEST(MovingAverage, TagsNamesPinsAndIntervalTable) {
    const char* tags[] = {"MW", "MV", "VM"};
    const char* names[] = {"Mittelwert", "Mean value", "Valeur moyenne"};
    for (int lang = 0; lang < 3; ++lang) {
        // The language is set before the object is created, so tag and type name both come from an
        // object made in that language.
        test::ScopedLanguage in(lang);
        auto mean = NewObject<TBTMittelwert>();
        EXPECT_EQ(mean->TypeTag, tags[lang]);
        EXPECT_EQ(mean->GetTypeName(), names[lang]);
        EXPECT_EQ(mean->HelpContext, 18435);
        EXPECT_TRUE(mean->NeedsTick);
        EXPECT_TRUE(mean->HasDialog);
        EXPECT_EQ(mean->Inputs[0]->PinLabel, "E");
        EXPECT_EQ(mean->Outputs[0]->PinLabel, "A");
    }
    // Stored bytes of every row's interval, and ticks per sample.
    struct Row {
        const char* caption;
        std::vector<int> bytes;
        // The expected counts come to 20 display ticks per second: 0.1 s gives 2, 1 min gives 60 x
        // 20 = 1200 and 30 min gives 36000.
        int ticks;
    };
    // Read with the same index as the component's own interval table. A new interval there needs a
    // row at the same place here, or the loop runs past the end.
    const Row rows[] = {
        {"0.1 s", {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, 2}, {"0.2 s", {0x7E, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, 4},
        {"0.5 s", {0x80, 0, 0, 0, 0, 0}, 10},              {"1 s", {0x81, 0, 0, 0, 0, 0}, 20},
        {"2 s", {0x82, 0, 0, 0, 0, 0}, 40},                {"5 s", {0x83, 0, 0, 0, 0, 0x20}, 100},
        {"10 s", {0x84, 0, 0, 0, 0, 0x20}, 200},           {"30 s", {0x85, 0, 0, 0, 0, 0x70}, 600},
        {"1 min", {0x86, 0, 0, 0, 0, 0x70}, 1200},         {"2 min", {0x87, 0, 0, 0, 0, 0x70}, 2400},
        {"5 min", {0x89, 0, 0, 0, 0, 0x16}, 6000},         {"10 min", {0x8A, 0, 0, 0, 0, 0x16}, 12000},
        {"20 min", {0x8B, 0, 0, 0, 0, 0x16}, 24000},       {"30 min", {0x8B, 0, 0, 0, 0, 0x61}, 36000},
    };
    test::TScriptedPresenter presenter;
    for (int i = 0; i < TBTMittelwert::kIntervals; ++i) {
        SCOPED_TRACE(rows[i].caption);
        EXPECT_STREQ(TBTMittelwert::IntervalCaption(i), rows[i].caption);
        auto mean = NewObject<TBTMittelwert>();
        // Plays the user inside EditProperties: it finds the row by its German caption, so the
        // German scope must be open before the dialog is.
        presenter.Edit = [i](TPropDialog& dialog) {
            test::TScriptedPresenter::Row<TComboProp>(dialog, "Abtastrate")->ComboEditor().UserSelect(i);
        };
        test::ScopedLanguage german(0);
        ASSERT_EQ(mean->EditProperties(), 1);
        EXPECT_EQ(mean->TicksPerSample, rows[i].ticks);
        const QByteArray record = test::RecordOf(*mean);
        // With true the record stops before the fields this class adds, so its size is the offset
        // at which the interval begins.
        const QByteArray base = test::RecordOf(*mean, true);
        QByteArray expected;
        for (int b : rows[i].bytes) expected.append(static_cast<char>(b));
        // The index follows the six interval bytes as two bytes, low byte first. It reaches 13 at
        // most here, so the high byte is 0.
        expected.append(static_cast<char>(i));
        expected.append('\0');
        EXPECT_EQ(record.mid(base.size(), 8).toHex(), expected.toHex());
    }
}

// Two ticks per sample and a ring of two: the samples fall on ticks 1, 3 and 5 and read 0, 10 and
// 10. The mean is 0, then (0 + 10) / 2 = 5, then 10 once the third sample has replaced the first.
// The ticks between repeat the output.
TEST(MovingAverage, MeanOverTheFillingPhaseThenTheRing) {
    Averager a;
    a.source.Set(0, 7.0L);
    a.h.Start();
    EXPECT_EQ(a.Out(), 0.0L);  // the source has not driven yet at the start
    // 0.1 s, N 2: input 0 at the first tick, 10 from then on.
    a.source.Set(0, 0.0L);
    std::vector<long double> out;
    for (int tick = 1; tick <= 6; ++tick) {
        a.Tick();
        out.push_back(a.Out());
        a.source.Set(0, 10.0L);
    }
    EXPECT_EQ(out, (std::vector<long double>{0.0L, 0.0L, 5.0L, 5.0L, 10.0L, 10.0L}));
}

TEST(MovingAverage, ThirtyMinutesSamplesAtTheFirstTickThenEvery36000) {
    Averager a;
    // Writing the field moves the index alone. The interval and the tick count change when the
    // dialog is accepted, so the test goes through it.
    a.mean.IntervalIndex = 13;
    test::TScriptedPresenter presenter;
    presenter.Edit = [](TPropDialog& dialog) {
        test::TScriptedPresenter::Row<TComboProp>(dialog, "Abtastrate")->ComboEditor().UserSelect(13);
    };
    test::ScopedLanguage german(0);
    ASSERT_EQ(a.mean.EditProperties(), 1);
    a.h.Start();
    a.source.Set(0, 4.0L);
    a.Tick();
    EXPECT_EQ(a.Out(), 4.0L);
    a.source.Set(0, 8.0L);
    // These 35999 refreshes end at tick 36000, one short of the second sample.
    for (int i = 1; i < 36000; ++i) RefreshDisplays(a.h.Main());
    // The step puts 8 on the input, yet the output stays at 4, because a board step takes no
    // sample. The refresh after it does: (4 + 8) / 2 = 6.
    a.h.Step();
    EXPECT_EQ(a.Out(), 4.0L);
    RefreshDisplays(a.h.Main());
    EXPECT_EQ(a.Out(), 6.0L);
}

TEST(MovingAverage, ThousandSamplesFillTheRingAndTheNextOverwritesTheFirst) {
    Averager a;
    a.mean.SampleCount = 1000;
    a.h.Start();
    // Sample k (1-based) is k; every second tick samples.
    for (int k = 1; k <= 1001; ++k) {
        a.source.Set(0, static_cast<long double>(k));
        a.Tick();
        a.Tick();
        if (k == 999) { EXPECT_TRUE(a.mean.Filling); }
        if (k == 1000) {
            EXPECT_FALSE(a.mean.Filling);
            EXPECT_EQ(a.Out(), 500.5L);
        }
    }
    // 1001 samples in a ring of 1000 leave the index at 1001 - 1000 = 1, as the last one went into
    // the first place.
    EXPECT_EQ(a.mean.WriteIndex, 1);
    EXPECT_EQ(a.Out(), 501.5L);  // samples 2..1001
}

TEST(MovingAverage, RecordDerivesTicksFromTheIntervalAndLimitsDamage) {
    auto mean = NewObject<TBTMittelwert>();
    mean->SampleCount = 17;
    const QByteArray base = test::RecordOf(*mean, true);
    // Puts a record together by hand from the shared part, the interval bytes, the index and the
    // count, so that values outside the normal ranges can be read.
    auto record = [&](std::vector<int> interval, int index, int count) {
        QByteArray bytes = base;
        for (int b : interval) bytes.append(static_cast<char>(b));
        // For 999 the two bytes are 231 and 3, since 3 x 256 + 231 = 999.
        bytes.append(static_cast<char>(index & 0xFF));
        bytes.append(static_cast<char>((index >> 8) & 0xFF));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            TWriter writer(&buffer);
            writer.WriteInteger(static_cast<int32_t>(count));
        }
        bytes.append(buffer.data());
        return bytes;
    };
    struct Row {
        const char* what;
        std::vector<int> interval;
        int index, count;
        int ticks, n, storedIndex;
    };
    // The count is limited to 2..1000 and the ticks to 1..65535, while the index is kept as
    // stored, even 999. The first row has the index of 0.1 s with an interval of 5 s and must give
    // 100 ticks, not 2.
    const Row rows[] = {
        {"5 s whatever the index", {0x83, 0, 0, 0, 0, 0x20}, 0, 17, 100, 17, 0},
        {"N beyond 1000", {0x83, 0, 0, 0, 0, 0x20}, 5, 5000, 100, 1000, 5},
        {"N below 2", {0x81, 0, 0, 0, 0, 0}, 3, -4, 20, 2, 3},
        {"interval 0", {0, 0, 0, 0, 0, 0}, 0, 2, 1, 2, 0},
        {"negative interval", {0x84, 0, 0, 0, 0, 0xA0}, 0, 2, 1, 2, 0},
        {"huge interval", {0xFF, 0, 0, 0, 0, 0x20}, 0, 2, 65535, 2, 0},
        {"index outside the table", {0x81, 0, 0, 0, 0, 0}, 999, 2, 20, 2, 999},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto copy = NewObject<TBTMittelwert>();
        test::ReadRecord(*copy, record(row.interval, row.index, row.count));
        EXPECT_EQ(copy->TicksPerSample, row.ticks);
        EXPECT_EQ(copy->SampleCount, row.n);
        EXPECT_EQ(copy->IntervalIndex, row.storedIndex);
    }

    // A round trip keeps everything.
    mean->IntervalIndex = 7;
    mean->SampleCount = 250;
    auto copy = NewObject<TBTMittelwert>();
    test::TScriptedPresenter presenter;
    test::ReadRecord(*copy, test::RecordOf(*mean));
    EXPECT_EQ(copy->IntervalIndex, 7);
    EXPECT_EQ(copy->SampleCount, 250);
    EXPECT_EQ(copy->TicksPerSample, 2);  // from the interval, not the index

    // An index outside the table shows as itself in an entry of its own, which OK keeps.
    copy->IntervalIndex = 999;
    int shown = 0;
    std::string text;
    presenter.Result = 1;
    presenter.Edit = [&](TPropDialog& dialog) {
        const TComboPropEditor& row = test::TScriptedPresenter::Row<TComboProp>(dialog, "Abtastrate")->ComboEditor();
        shown = row.ItemIndex();
        text = row.Text();
    };
    test::ScopedLanguage german(0);
    copy->EditProperties();
    EXPECT_EQ(shown, 999);
    EXPECT_EQ(text, "Abtastrate #999");
    EXPECT_EQ(copy->IntervalIndex, 999);
    // OK on the unknown entry leaves the interval alone too, so the tick count is still that of
    // 0.1 s.
    EXPECT_EQ(copy->TicksPerSample, 2);
}

TEST(MovingAverage, DialogOkRestartsTheAveragingAndCancelChangesNothing) {
    test::ScopedLanguage english(1);
    test::TScriptedPresenter presenter;
    Averager a;
    a.source.Set(0, 2.0L);
    a.h.Start();
    for (int i = 0; i < 4; ++i) a.Tick();
    a.h.Stop();
    a.source.Set(0, 9.0L);
    // The run is stopped, but this step still brings 9 to the input. Without a display tick the
    // output keeps 2, so the old mean and the new input can be told apart below.
    a.h.Step();
    ASSERT_EQ(a.Out(), 2.0L);

    presenter.Edit = [](TPropDialog& dialog) {
        test::TScriptedPresenter::Row<TComboProp>(dialog, "Sample rate")->ComboEditor().UserSelect(3);
        test::TScriptedPresenter::Row<TSpinProp>(dialog, "Number of samples for mean value")->SpinEditor().SetValue(40);
    };
    // Result 2 is Cancel: the script edits both rows all the same, and the component has to drop
    // the edits.
    presenter.Result = 2;
    a.mean.EditProperties();
    EXPECT_EQ(a.mean.IntervalIndex, 0);
    EXPECT_EQ(a.mean.SampleCount, 2);
    EXPECT_EQ(a.Out(), 2.0L);
    EXPECT_EQ(presenter.RowCaptions, (std::vector<std::string>{"Sample rate", "Number of samples for mean value",
                                                               "Options", "Name", "Configurable at run-time"}));

    presenter.Result = 1;
    a.mean.EditProperties();
    EXPECT_EQ(a.mean.IntervalIndex, 3);
    EXPECT_EQ(a.mean.TicksPerSample, 20);
    EXPECT_EQ(a.mean.SampleCount, 40);
    EXPECT_EQ(a.Out(), 9.0L);  // restarted: "A" takes the input
    EXPECT_TRUE(a.mean.Filling);
    // One less than the new 20 ticks per sample; the former interval of 2 ticks would have given
    // 1.
    EXPECT_EQ(a.mean.TickCounter, 19);
}

}  // namespace
}  // namespace nemrix
