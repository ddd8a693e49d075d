// The logic analyser's component on a circuit with a stand-in element: the clock tables, the start
// conditions by trigger index and polarity, the three clocks and their latching, the end of a
// recording after 100 samples, and the record tail with and without a window.
#include <gtest/gtest.h>

#include <QBuffer>
#include <memory>
#include <utility>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/run/Netze.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/instruments/BT_Logikanalyser.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// An element that is only the analyser's window as data: what the component reads and what it
// hands over.
class TFakeAnalyserElement : public TFP_Element, public TAnalyserOps {
public:
    TAnalyserSettings Applied;
    std::string Caption;
    int Trigger = 0;
    bool Positive = true;
    bool Request = false;
    bool Recording = false;
    TAnalyserClock Source = TAnalyserClock::System;
    int SysIndex = 0, TimeIndex = 0;
    std::vector<std::pair<int, int>> Samples;  // position, bits
    int Repaints = 0;

    bool HasWindow() const override { return true; }
    void SetWindowCaption(const std::string& caption) override { Caption = caption; }
    void ApplySettings(const TAnalyserSettings& settings) override {
        Applied = settings;
        Trigger = settings.TriggerIndex;
        Positive = settings.TriggerPositiv;
    }
    TAnalyserSettings CurrentSettings() const override { return Applied; }
    int TriggerIndex() const override { return Trigger; }
    bool TriggerPositiv() const override { return Positive; }
    bool StartRequest() const override { return Request; }
    void SetStartRequest(bool on) override { Request = on; }
    bool Aufnahme() const override { return Recording; }
    void SetAufnahme(bool on) override { Recording = on; }
    TAnalyserClock ClockSource() const override { return Source; }
    int GetSysClockDivider() const override { return SysClockDivider(SysIndex); }
    int GetTimeClockFactor() const override { return TimeClockFactor(TimeIndex); }
    void StoreSample(int position, int bits) override { Samples.emplace_back(position, bits); }
    void RepaintChannels() override { ++Repaints; }
};

constexpr int kTrg = 8;
constexpr int kExt = 9;

class AnalyserComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallElementOpsResolver();
        // The source first: the analyser sees in a step what the source drives in it.
        src = &h.Add<TTestSource>(10);
        analyser = &h.Add<TBT_Analyser>();
        for (int i = 0; i < 10; ++i) h.Connect(*src, i, *analyser, i);
        analyser->SetFrontElement(&element);
        element.LinkedComponent = analyser;
    }
    void TearDown() override { analyser->SetFrontElement(nullptr); }

    void Set(int input, bool high) { src->Set(input, high ? 5.0L : 0.0L); }
    // Steps until n more samples were taken (at most `limit` steps); the steps it took.
    int StepsToSamples(std::size_t n, int limit = 1000) {
        const std::size_t target = element.Samples.size() + n;
        int steps = 0;
        while (element.Samples.size() < target && steps < limit) {
            h.Step();
            ++steps;
        }
        return steps;
    }

    CircuitHarness h;
    TTestSource* src = nullptr;
    TBT_Analyser* analyser = nullptr;
    TFakeAnalyserElement element;
};

TEST(AnalyserTables, DividersAndFactorsByListIndex) {
    const int dividers[] = {0, 1, 3, 9, 19, 39, 99, 199, 399, 999};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SysClockDivider(i), dividers[i]) << i;
    const int factors[] = {1, 2, 4, 10, 20, 40, 100};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(TimeClockFactor(i), factors[i]) << i;
    // No selection, or an index beyond the list.
    for (int i : {-1, 10, 1000}) EXPECT_EQ(SysClockDivider(i), 0) << i;
    for (int i : {-1, 7, 1000}) EXPECT_EQ(TimeClockFactor(i), 1) << i;
}

TEST_F(AnalyserComponentTest, PinsTagsAndTypeNames) {
    EXPECT_EQ(analyser->TypeTag, "AN");
    EXPECT_EQ(analyser->ElementClassName, "TFP_Analyser");
    EXPECT_EQ(analyser->HelpContext, 18080);
    EXPECT_TRUE(analyser->NeedsTick);
    EXPECT_FALSE(analyser->HasDialog);
    ASSERT_EQ(analyser->Inputs.size(), 10u);
    EXPECT_TRUE(analyser->Outputs.empty());
    EXPECT_EQ(analyser->Inputs[0]->PinLabel, "D0");
    EXPECT_EQ(analyser->Inputs[7]->PinLabel, "D7");
    EXPECT_EQ(analyser->Inputs[8]->PinLabel, "|Trg");
    EXPECT_EQ(analyser->Inputs[9]->PinLabel, "|Ext");
    const char* const names[3] = {"8-Kanal-Analyser", "Logic analyser", "Analyseur\rlogique"};
    const char* const captions[3] = {"8-Kanal-Analyser [", "Logic analyser [", "Analyseur logique ["};
    analyser->SetNumber(3);
    for (int language = 0; language < 3; ++language) {
        test::ScopedLanguage scoped(language);
        EXPECT_EQ(analyser->GetTypeName(), names[language]);
        analyser->SetFormCaption();
        EXPECT_EQ(element.Caption, std::string(captions[language]) + "3]");
    }
}

TEST_F(AnalyserComponentTest, ChannelTriggerStartsOnItsEdgeByPolarity) {
    for (const bool positive : {true, false}) {
        SCOPED_TRACE(positive);
        element.Samples.clear();
        element.Trigger = 6;  // D3
        element.Positive = positive;
        Set(3, !positive);
        h.Start();
        h.Step(3);
        EXPECT_FALSE(element.Recording);
        // The other direction starts nothing; nor does another channel.
        Set(3, positive);
        Set(3, !positive);
        Set(2, true);
        h.Step();
        EXPECT_FALSE(element.Recording);
        Set(3, positive);
        h.Step();
        EXPECT_TRUE(element.Recording);
        // At "Max" the first sample is taken in the step that started the recording.
        ASSERT_EQ(element.Samples.size(), 1u);
        EXPECT_EQ(element.Samples[0].first, 0);
        EXPECT_EQ(element.Samples[0].second, positive ? 0x0C : 0x04);
        h.Stop();
        Set(2, false);
    }
}

TEST_F(AnalyserComponentTest, SystemClockLatchedAtTheStartAndCountersKeptAcrossRecordings) {
    element.Trigger = 0;
    element.SysIndex = 2;  // "1/4"
    h.Start();
    h.Step(5);
    EXPECT_TRUE(element.Samples.empty());
    element.Request = true;
    h.Step();
    EXPECT_TRUE(element.Recording);
    EXPECT_FALSE(element.Request);  // cleared when the recording started
    EXPECT_EQ(StepsToSamples(1), 3);
    // A changed list choice waits for the next recording.
    element.SysIndex = 0;
    EXPECT_EQ(StepsToSamples(1), 4);
    EXPECT_EQ(StepsToSamples(1), 4);
    EXPECT_EQ(element.Samples.back().first, 2);
    // The window ends the recording (a clock button) two steps after a sample: the counter stays
    // where it was, and the next recording ("1/2" now) goes on from it.
    h.Step(2);
    element.Recording = false;
    element.SysIndex = 1;
    element.Request = true;
    const std::size_t before = element.Samples.size();
    h.Step();
    ASSERT_EQ(element.Samples.size(), before + 1);
    EXPECT_EQ(element.Samples.back().first, 0);
    EXPECT_EQ(StepsToSamples(1), 2);
}

TEST_F(AnalyserComponentTest, TimeClockSamplesInTheFirstStepAfterEveryTenthTick) {
    element.Trigger = 1;  // loop
    element.Source = TAnalyserClock::Time;
    element.TimeIndex = 3;  // "0.5 s"
    h.Start();
    // Ticks count only while a recording runs.
    RefreshDisplays(h.Main());
    h.Step();
    EXPECT_TRUE(element.Recording);
    EXPECT_TRUE(element.Samples.empty());
    for (int round = 0; round < 2; ++round) {
        for (int tick = 1; tick <= 10; ++tick) {
            RefreshDisplays(h.Main());
            EXPECT_TRUE(element.Samples.size() == static_cast<std::size_t>(round)) << round << " " << tick;
            h.Step(tick == 10 ? 1 : 3);
        }
        EXPECT_EQ(element.Samples.size(), static_cast<std::size_t>(round + 1));
        h.Step(5);
        EXPECT_EQ(element.Samples.size(), static_cast<std::size_t>(round + 1));
    }
}

TEST_F(AnalyserComponentTest, ExternalClockSamplesOnFallingEdgesOnly) {
    element.Trigger = 1;
    element.Source = TAnalyserClock::External;
    Set(kExt, false);
    h.Start();
    h.Step(3);
    EXPECT_TRUE(element.Recording);
    EXPECT_TRUE(element.Samples.empty());
    const struct {
        bool ext;
        bool d0;
        std::size_t samples;
    } steps[] = {{true, true, 0}, {true, false, 0}, {false, true, 1}, {false, false, 1}, {true, false, 1},
                 {false, false, 2}};
    for (const auto& s : steps) {
        Set(kExt, s.ext);
        Set(0, s.d0);
        h.Step();
        EXPECT_EQ(element.Samples.size(), s.samples) << s.ext;
    }
    EXPECT_EQ(element.Samples[0].second, 1);
    EXPECT_EQ(element.Samples[1].second, 0);
}

TEST_F(AnalyserComponentTest, HundredSamplesEndARecordingAndLoopRearmsInTheNextStep) {
    element.Trigger = 1;
    h.Start();
    h.Step(99);
    EXPECT_TRUE(element.Recording);
    EXPECT_EQ(element.Repaints, 0);
    h.Step();
    EXPECT_FALSE(element.Recording);
    EXPECT_EQ(element.Repaints, 1);
    ASSERT_EQ(element.Samples.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(element.Samples[std::size_t(i)].first, i);
    h.Step();
    EXPECT_TRUE(element.Recording);
    EXPECT_EQ(element.Samples.back().first, 0);
    EXPECT_EQ(element.Repaints, 1);
    // The run's end stops recording.
    h.Stop();
    EXPECT_FALSE(element.Recording);
}

TEST_F(AnalyserComponentTest, ManualStartAndTheExternalTrigger) {
    element.Trigger = 0;
    element.SysIndex = 9;  // "1/1000": no second sample in this test
    h.Start();
    h.Step(10);
    EXPECT_FALSE(element.Recording);
    element.Request = true;
    h.Step();
    EXPECT_TRUE(element.Recording);
    EXPECT_FALSE(element.Request);
    // A request while recording waits for the end of it.
    element.Request = true;
    h.Step();
    EXPECT_TRUE(element.Request);
    element.Recording = false;
    h.Step();
    EXPECT_TRUE(element.Recording);
    EXPECT_FALSE(element.Request);
    h.Stop();

    // Index 2 follows "|Trg": rising edges, then falling ones.
    element.Trigger = 2;
    Set(kTrg, false);
    h.Start();
    h.Step();
    Set(0, true);  // a channel edge does not count
    h.Step();
    EXPECT_FALSE(element.Recording);
    Set(kTrg, true);
    h.Step();
    EXPECT_TRUE(element.Recording);
    element.Recording = false;
    element.Positive = false;  // read in every step
    h.Step();
    EXPECT_FALSE(element.Recording);
    Set(kTrg, false);
    h.Step();
    EXPECT_TRUE(element.Recording);
}

TEST_F(AnalyserComponentTest, PolarityActsAtTheNextStepWhileTheClockStaysLatched) {
    element.Trigger = 3;  // D0
    element.SysIndex = 3; // "1/10"
    h.Start();
    h.Step();
    Set(0, true);
    h.Step();
    ASSERT_TRUE(element.Recording);
    element.Positive = false;
    element.SysIndex = 0;
    element.Source = TAnalyserClock::External;
    // The step that started counted as the first of ten.
    EXPECT_EQ(StepsToSamples(1), 9);
    EXPECT_EQ(StepsToSamples(1), 10);
    // Ended by the window: the falling edge of D0 starts the next one at once.
    element.Recording = false;
    h.Step();
    EXPECT_FALSE(element.Recording);
    Set(0, false);
    h.Step();
    EXPECT_TRUE(element.Recording);
}

TEST_F(AnalyserComponentTest, WithoutTheWindowNothingIsRecorded) {
    analyser->SetFrontElement(nullptr);
    h.Start();
    h.Step(5);
    RefreshDisplays(h.Main());
    EXPECT_EQ(analyser->Position, 0);
    EXPECT_EQ(analyser->TickCount, 0);
}

// ---- record

QByteArray Written(TBT_Analyser& a) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        a.WriteToStream(&buffer, writer);
    }
    return buffer.data();
}

// The bytes in front of the analyser's own fields.
QByteArray Prefix(TBT_Analyser& a) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        a.TBTFront::WriteToStream(&buffer, writer);
    }
    return buffer.data();
}

std::unique_ptr<TBT_Analyser> Read(const QByteArray& bytes, int version) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    auto a = NewObject<TBT_Analyser>();
    a->ReadFromStream(&buffer, reader, static_cast<uint8_t>(version));
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    return a;
}

TEST(AnalyserRecord, DefaultsWithoutAWindowAndTheBlockLayout) {
    auto a = NewObject<TBT_Analyser>();
    const QByteArray bytes = Written(*a);
    const QByteArray tail = bytes.mid(Prefix(*a).size());
    ASSERT_GE(tail.size(), 260);
    EXPECT_EQ(tail[0], 6);
    EXPECT_EQ(tail.mid(1, 6), QByteArray("Data 0"));
    EXPECT_EQ(tail.mid(7 * 31 + 1, 6), QByteArray("Data 7"));
    EXPECT_EQ(tail.mid(248, 12), QByteArray::fromHex("010000" "0000" "0000" "00" "2800" "2800"));
    auto copy = Read(bytes, 45);
    EXPECT_EQ(copy->Settings, a->Settings);
    EXPECT_EQ(copy->Settings.Width, 400);
    EXPECT_EQ(copy->Settings.Height, 310);
    EXPECT_EQ(copy->Settings.Print, TPrintFields());
    EXPECT_EQ(Written(*copy), bytes);
}

TEST(AnalyserRecord, LongNamesAreCutAndThePolarityIsNotStored) {
    auto a = NewObject<TBT_Analyser>();
    const std::string forty(40, 'x');
    a->Settings.Names[2] = std::string(30, 'a') + std::string(10, 'b');
    a->Settings.TriggerPositiv = false;
    a->Settings.TriggerIndex = 7;
    a->Settings.Fill = true;
    a->Settings.Colours[5] = 0x123456;
    a->Settings.Print.Headline = "Kopf";
    a->Settings.Print.CommentLines = {"eins", "zwei"};
    a->Settings.Print.ZoomFactor = 0.3L;
    const QByteArray bytes = Written(*a);
    const QByteArray tail = bytes.mid(Prefix(*a).size());
    EXPECT_EQ(tail[62], 30);
    EXPECT_EQ(tail.mid(63, 30), QByteArray(30, 'a'));
    auto copy = Read(bytes, 45);
    EXPECT_EQ(copy->Settings.Names[2], std::string(30, 'a'));
    EXPECT_TRUE(copy->Settings.TriggerPositiv);
    EXPECT_EQ(copy->Settings.TriggerIndex, 7);
    EXPECT_TRUE(copy->Settings.Fill);
    EXPECT_EQ(copy->Settings.Colours[5], 0x123456);
    EXPECT_EQ(copy->Settings.Print.CommentLines, a->Settings.Print.CommentLines);
    EXPECT_EQ(copy->Settings.Print.ZoomFactor, 0.3L);
    EXPECT_EQ(Written(*copy), bytes);

    // A length byte of 200 reads the 30 characters there are, and the rest still reads.
    QByteArray bad = bytes;
    bad[Prefix(*a).size() + 62] = char(200);
    auto odd = Read(bad, 45);
    EXPECT_EQ(odd->Settings.Names[2], std::string(30, 'a'));
    EXPECT_EQ(odd->Settings.Names[3], "Data 3");
    EXPECT_EQ(odd->Settings.TriggerIndex, 7);
    EXPECT_EQ(odd->Settings.Print.Headline, "Kopf");
}

// The component record as files below version 40 hold it: no run-time flag and caption, and
// below version 3 no pin flags either.
QByteArray OldBase(TBT_Analyser& a, int version) {
    QBuffer base;
    base.open(QIODevice::WriteOnly);
    {
        TWriter writer(&base);
        a.TBauteil::WriteToStream(&base, writer);
        writer.WriteInteger(int32_t{100});
        writer.WriteInteger(int32_t{200});
        writer.WriteInteger(int32_t{10});
        writer.WriteInteger(int32_t{0});
        writer.WriteBoolean(false);
        if (version >= 3) {
            for (int i = 0; i < 10; ++i) writer.WriteBoolean(false);
        }
    }
    return base.data();
}

TEST(AnalyserRecord, OlderVersionsAndABrokenRecord) {
    auto a = NewObject<TBT_Analyser>();
    a->Settings.TriggerIndex = 4;
    a->Settings.Colours.fill(0xFF);
    a->Settings.Width = 1000;
    a->Settings.Print.Headline = "neu";
    const QByteArray bytes = Written(*a);
    const QByteArray tail = bytes.mid(Prefix(*a).size());
    // Version 39: the print fields are left out.
    QBuffer print;
    print.open(QIODevice::WriteOnly);
    {
        TWriter writer(&print);
        WritePrintFields(writer, a->Settings.Print);
    }
    auto older = Read(OldBase(*a, 39) + tail.chopped(print.data().size()), 39);
    EXPECT_EQ(older->Settings.TriggerIndex, 4);
    EXPECT_EQ(older->Settings.Width, 1000);
    EXPECT_EQ(older->Settings.Print, TPrintFields());

    // Version 2: the block alone.
    auto v2 = Read(OldBase(*a, 2) + tail.left(260), 2);
    EXPECT_EQ(v2->Settings.TriggerIndex, 0);
    EXPECT_FALSE(v2->Settings.Fill);
    EXPECT_EQ(v2->Settings.Width, 300);
    EXPECT_EQ(v2->Settings.Height, 165);
    for (const int32_t colour : v2->Settings.Colours) EXPECT_EQ(colour, kAnalyserGreen);

    // A record that breaks off inside the tail changes none of the settings.
    auto kept = NewObject<TBT_Analyser>();
    kept->Settings.Names[0] = "bleibt";
    QBuffer cut;
    cut.setData(bytes.left(bytes.size() - 20));
    cut.open(QIODevice::ReadOnly);
    TReader reader(&cut);
    EXPECT_ANY_THROW(kept->ReadFromStream(&cut, reader, 45));
    EXPECT_EQ(kept->Settings.Names[0], "bleibt");
}

TEST_F(AnalyserComponentTest, RecordRoundTripsThroughTheWindow) {
    TAnalyserSettings s;
    s.Names[1] = "Takt";
    s.SysClock = false;
    s.ExtClock = true;
    s.TimeClockIndex = 5;
    s.Left = -3;
    s.TriggerIndex = 9;
    s.Colours[0] = 0x0000FF;
    s.Print.PrinterIndex = 1;
    s.Print.Orientation = 1;
    element.Applied = s;
    const QByteArray bytes = Written(*analyser);
    EXPECT_EQ(analyser->Settings, s);  // taken from the window

    // Read into a component with a window: the settings reach it, polarity rising.
    auto copy = NewObject<TBT_Analyser>();
    TFakeAnalyserElement other;
    other.Positive = false;
    copy->SetFrontElement(&other);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    copy->ReadFromStream(&buffer, reader, 45);
    EXPECT_EQ(other.Applied, s);
    EXPECT_TRUE(other.Positive);
    EXPECT_EQ(Written(*copy), bytes);
    copy->SetFrontElement(nullptr);
}

}  // namespace
}  // namespace nemrix
