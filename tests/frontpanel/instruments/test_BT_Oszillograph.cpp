// The oscilloscope's component on a circuit with a stand-in element on a fake clock: the lists'
// tables, the vertical mapping, the sampling schedule, the trigger by index and polarity, the
// channels decided by their wires, run start and stop, the record with and without a window, and
// the board body's live picture.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/instruments/BT_Oszillograph.h"
#include "frontpanel/instruments/ScopeTrace.h"
#include "frontpanel/ui/FP_Element.h"
#include "platform/Clock.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// An element that is only the scope's window as data: what the component reads and what it hands
// over, with a real trace store.
class TFakeScopeElement : public TFP_Element, public TScopeOps {
public:
    struct TCall {
        int Position;
        int Channel;
        bool Draw;
        long double Value;
    };
    TScopeSettings Applied;
    std::string Caption;
    int Trigger = 0;
    bool Positive = true;
    double Level = 0.0;
    bool Request = false;
    bool Recording = false;
    int Ms = 1;
    TScopeTrace Store;
    std::vector<TCall> Calls;
    int Repaints = 0;

    bool HasWindow() const override { return true; }
    void SetWindowCaption(const std::string& caption) override { Caption = caption; }
    void ApplySettings(const TScopeSettings& settings) override { Applied = settings; }
    TScopeSettings CurrentSettings() const override { return Applied; }
    int TriggerIndex() const override { return Trigger; }
    bool TriggerPositiv() const override { return Positive; }
    double TriggerLevel() const override { return Level; }
    bool StartRequest() const override { return Request; }
    void SetStartRequest(bool on) override { Request = on; }
    bool Aufnahme() const override { return Recording; }
    void SetAufnahme(bool on) override { Recording = on; }
    int TimeBaseMs() const override { return Ms; }
    void SetChannelsOn(bool a, bool b) override { Store.ChannelOn = {a, b}; }
    void StoreSample(int position, int channel, bool draw, long double value) override {
        Calls.push_back({position, channel, draw, value});
        Store.Store(position, channel, value);
    }
    void RepaintDisplay() override { ++Repaints; }
    const TScopeTrace* Trace() const override { return &Store; }
};

constexpr int64_t kUs = 1000;  // nanoseconds

class ScopeComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallElementOpsResolver();
        // The source first: the scope sees in a step what the source drives in it.
        src = &h.Add<TTestSource>(3);
        scope = &h.Add<TBT_Scope>();
        for (int i = 0; i < 3; ++i) h.Connect(*src, i, *scope, i);
        // The board editor marks wired pins; the harness does not.
        scope->Inputs[0]->WireAttached = true;
        scope->Inputs[1]->WireAttached = true;
        scope->SetFrontElement(&element);
        element.LinkedComponent = scope;
    }
    void TearDown() override { scope->SetFrontElement(nullptr); }

    // The run's start, and the calls of the steps alone from then on.
    void Start() {
        h.Start();
        element.Calls.clear();
    }
    // One step after the clock moved on by `ns`.
    void StepAfter(int64_t ns) {
        clock.AdvanceNs(ns);
        h.Step();
    }
    std::size_t SamplesOf(int channel) const {
        std::size_t n = 0;
        for (const auto& call : element.Calls) n += call.Channel == channel ? 1 : 0;
        return n;
    }

    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
    CircuitHarness h;
    TTestSource* src = nullptr;
    TBT_Scope* scope = nullptr;
    TFakeScopeElement element;
};

TEST(ScopeTables, VoltsAndMillisecondsPerDivision) {
    const struct {
        int index;
        double volts;
    } ranges[] = {{0, 1e-6}, {1, 2e-6}, {2, 5e-6}, {18, 1.0}, {21, 10.0}, {33, 1e5}, {-1, 5.0}, {34, 5.0}, {-100, 5.0}};
    for (const auto& r : ranges) EXPECT_DOUBLE_EQ(ScopeVoltsPerDivision(r.index), r.volts) << r.index;
    const int ms[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    for (int i = 0; i < kScopeTimeBaseCount; ++i) EXPECT_EQ(ScopeMsPerDivision(i), ms[i]) << i;
    for (int i : {-1, 13, 99}) EXPECT_EQ(ScopeMsPerDivision(i), 1) << i;
    EXPECT_STREQ(kScopeRangeItems[0], "1 \xB5V");
    EXPECT_STREQ(kScopeRangeItems[18], "1 V");
    EXPECT_STREQ(kScopeRangeItems[33], "100 kV");
    EXPECT_STREQ(kScopeTimeBaseItems[12], "10 s");
    EXPECT_EQ(ScopeScheme(1).Background, 0x646400u);
    EXPECT_EQ(ScopeScheme(7).Background, 0x800000u);
}

TEST(ScopeTables, VerticalMapping) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int y;
    } cases[] = {{0, 100}, {1, 80}, {-1, 120}, {5, 0}, {-5, 200}, {6, -1}, {-6, 201}, {kNaN, -1}, {kInf, -1}, {-kInf, 201},
                 {0.025, 100} /* 99.5: halves to even */, {0.075, 98} /* 98.5 */};
    for (const auto& c : cases) EXPECT_EQ(ScopeMapY(c.value, 1.0, 200, 200), c.y) << c.value;
    // The clamp is the display's height, the scale the picture's.
    EXPECT_EQ(ScopeMapY(-4, 1.0, 72, 200), 36 + 29);
    EXPECT_EQ(ScopeMapY(-40, 1.0, 72, 200), 201);
    // "1 µV" per division: one division for 1 µV kept in single precision.
    TScopeTrace trace;
    trace.Display = QSize(400, 200);
    trace.Range[0] = ScopeVoltsPerDivision(0);
    trace.Store(7, 0, 1e-6L);
    EXPECT_EQ(trace.MapY(0, 7, 200), 80);
    // Pin values beyond single precision become infinities, off the display.
    trace.Store(8, 0, 1e300L);
    EXPECT_TRUE(std::isinf(trace.Samples[0][8]));
    EXPECT_EQ(trace.MapY(0, 8, 200), -1);
    trace.Store(9, 1, -1e300L);
    EXPECT_EQ(trace.MapY(1, 9, 200), 201);
    // Outside the store nothing is written.
    trace.Store(101, 0, 1.0L);
    trace.Store(5, 2, 1.0L);
    EXPECT_EQ(trace.Position, 9);
    EXPECT_EQ(ScopeLevel(1e4000L), std::numeric_limits<double>::infinity());
}

TEST_F(ScopeComponentTest, PinsTagsAndTypeNames) {
    EXPECT_EQ(scope->TypeTag, "SCP");
    EXPECT_EQ(scope->ElementClassName, "TFP_Scope");
    EXPECT_EQ(scope->HelpContext, 18075);
    ASSERT_EQ(scope->Inputs.size(), 3u);
    EXPECT_TRUE(scope->Outputs.empty());
    EXPECT_EQ(scope->Inputs[0]->PinLabel, "A");
    EXPECT_EQ(scope->Inputs[1]->PinLabel, "B");
    EXPECT_EQ(scope->Inputs[2]->PinLabel, "Trg");
    const char* const names[3] = {"2-Kanal-Scope", "2-Channel-Scope", "Oscilloscope\r2 canaux"};
    const char* const captions[3] = {"2-Kanal-Scope [", "2-Channel-Scope [", "Oscilloscope 2 canaux ["};
    scope->SetNumber(2);
    for (int language = 0; language < 3; ++language) {
        test::ScopedLanguage scoped(language);
        EXPECT_EQ(scope->GetTypeName(), names[language]);
        scope->SetFormCaption();
        EXPECT_EQ(element.Caption, std::string(captions[language]) + "2]");
    }
}

TEST_F(ScopeComponentTest, SamplesAreDueEveryTenthOfADivisionAndSlowStepsStretchTheSweep) {
    // 1 ms per division in steps of 0.01 ms: a sample every ten steps, the first 0.1 ms after the
    // step that armed; 100 samples, then the next sweep arms in the following step.
    Start();
    for (int step = 1; step <= 1000; ++step) {
        StepAfter(10 * kUs);
        ASSERT_EQ(element.Calls.size(), std::size_t(step / 10 * 2)) << step;
        if (step % 10 == 0) { EXPECT_EQ(element.Calls.back().Position, step / 10 - 1); }
        ASSERT_EQ(element.Recording, step < 1000) << step;
    }
    StepAfter(10 * kUs);
    EXPECT_TRUE(element.Recording);
    EXPECT_EQ(element.Calls.size(), 200u);
    h.Stop();

    // In steps of 1 ms one sample is taken per step: the sweep lasts 100 steps.
    element.Calls.clear();
    Start();
    for (int step = 1; step <= 100; ++step) {
        StepAfter(1000 * kUs);
        ASSERT_EQ(element.Calls.size(), std::size_t(step * 2)) << step;
    }
    EXPECT_FALSE(element.Recording);
    EXPECT_EQ(element.Calls.back().Position, 99);
    h.Stop();
}

TEST_F(ScopeComponentTest, SlowTimeBasesDrawEachSampleFastOnesRepaintAtTheEnd) {
    for (const int ms : {50, 20}) {
        SCOPED_TRACE(ms);
        element.Calls.clear();
        element.Repaints = 0;
        element.Ms = ms;
        Start();
        // A sample every ms / 10 milliseconds, in steps of that length.
        for (int step = 0; step < 100; ++step) StepAfter(ms * 100 * kUs);
        ASSERT_EQ(element.Calls.size(), 200u);
        for (const auto& call : element.Calls) EXPECT_EQ(call.Draw, ms > 20);
        EXPECT_FALSE(element.Recording);
        EXPECT_EQ(element.Repaints, ms > 20 ? 0 : 1);
        h.Stop();
    }
}

TEST_F(ScopeComponentTest, TriggerByIndexAndPolarity) {
    // Each row: the trigger index, polarity, level, the input it drives and its values in
    // successive steps, and whether each step armed a sweep (the window ends it at once again).
    const struct {
        const char* name;
        int index;
        bool positive;
        std::vector<long double> values;
        int input;
        std::vector<bool> armed;
    } rows[] = {
        {"OFF sweeps on", 0, true, {0, 0, 0}, 0, {true, true, true}},
        {"no selection sweeps on", -1, true, {0, 0}, 0, {true, true}},
        {"default index 5 selects none", 5, true, {0, 0}, 0, {true, true}},
        {"MAN without a request", 1, true, {2, 0, 2}, 0, {false, false, false}},
        {"A rising to the level", 2, true, {0.5, 1.0, 1.0, 0.9, 1.2, 2.0}, 0, {false, true, false, false, true, false}},
        {"A falling to the level", 2, false, {1.0, 0.5, 0.5, 1.5, 1.0, 1.5}, 0, {false, true, false, false, true, false}},
        {"B follows B", 3, true, {0.5, 1.5, 0.5, 1.5}, 1, {false, true, false, true}},
        {"A ignores B", 2, true, {0.5, 1.5, 0.5, 1.5}, 1, {false, false, false, false}},
        {"TRG follows the third input", 4, true, {0, 3, 0, 3}, 2, {false, true, false, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        element.Trigger = row.index;
        element.Positive = row.positive;
        element.Level = 1.0;
        scope->PreviousTrigger = 0;
        for (int i = 0; i < 3; ++i) src->Set(i, 0);
        Start();
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            src->Set(row.input, row.values[i]);
            StepAfter(1000 * kUs);
            EXPECT_EQ(element.Recording, row.armed[i]) << i;
            element.Recording = false;
        }
        h.Stop();
    }
}

TEST_F(ScopeComponentTest, ManualStartArmsOnTheRequestAndClearsIt) {
    element.Trigger = 1;
    Start();
    StepAfter(1000 * kUs);
    EXPECT_FALSE(element.Recording);
    element.Request = true;
    StepAfter(1000 * kUs);
    EXPECT_TRUE(element.Recording);
    EXPECT_FALSE(element.Request);
    // A request during the sweep waits for its end.
    element.Request = true;
    StepAfter(1000 * kUs);
    EXPECT_TRUE(element.Request);
    // Ended by the window, the sweep gives way to the waiting request.
    element.Recording = false;
    StepAfter(1000 * kUs);
    EXPECT_TRUE(element.Recording);
    EXPECT_FALSE(element.Request);
}

TEST_F(ScopeComponentTest, ChannelsFollowTheirWiresAsTheSweepIsArmed) {
    scope->Inputs[1]->WireAttached = false;
    src->Set(0, 1.5L);
    src->Set(1, 2.5L);
    Start();
    StepAfter(1000 * kUs);
    EXPECT_TRUE(element.Store.ChannelOn[0]);
    EXPECT_FALSE(element.Store.ChannelOn[1]);
    // Wired during the sweep: the decision holds until the next sweep is armed.
    scope->Inputs[1]->WireAttached = true;
    for (int i = 1; i < 100; ++i) StepAfter(1000 * kUs);
    EXPECT_EQ(SamplesOf(0), 100u);
    EXPECT_EQ(SamplesOf(1), 0u);
    EXPECT_EQ(element.Store.Samples[0][99], 1.5f);
    EXPECT_EQ(element.Store.Samples[1][99], 0.0f);
    StepAfter(1000 * kUs);
    EXPECT_TRUE(element.Store.ChannelOn[1]);
    EXPECT_EQ(SamplesOf(1), 1u);
    EXPECT_EQ(element.Calls.back().Value, 2.5L);
}

TEST_F(ScopeComponentTest, RunStartZeroesRunStopKeeps) {
    for (auto& channel : element.Store.Samples) channel.fill(3.0f);
    element.Store.Position = 37;
    element.Request = true;
    element.Recording = true;
    element.Trigger = 2;  // A, which stays low: no sweep
    h.Start();
    for (const auto& channel : element.Store.Samples) {
        for (const float v : channel) EXPECT_EQ(v, 0.0f);
    }
    EXPECT_EQ(element.Store.Position, 100);
    EXPECT_TRUE(element.Request);
    EXPECT_FALSE(element.Recording);
    for (const auto& call : element.Calls) EXPECT_FALSE(call.Draw);

    element.Trigger = 0;
    src->Set(0, 4.0L);
    for (int i = 0; i < 30; ++i) StepAfter(1000 * kUs);
    EXPECT_TRUE(element.Recording);
    h.Stop();
    EXPECT_FALSE(element.Recording);
    EXPECT_EQ(element.Store.Position, 29);
    EXPECT_EQ(element.Store.Samples[0][29], 4.0f);
    EXPECT_EQ(element.Store.Samples[0][30], 0.0f);
    EXPECT_EQ(scope->SweepCounter, 0);
}

TEST_F(ScopeComponentTest, WithoutTheWindowNothingIsSampled) {
    scope->SetFrontElement(nullptr);
    h.Start();
    for (int i = 0; i < 5; ++i) StepAfter(1000 * kUs);
    EXPECT_EQ(scope->SweepCounter, 0);
    EXPECT_EQ(scope->LastSample, 5000 * kUs);
    EXPECT_TRUE(element.Calls.empty());
}

// ---- record

QByteArray Written(TBT_Scope& s) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        s.WriteToStream(&buffer, writer);
    }
    return buffer.data();
}

// The bytes in front of the scope's own fields.
QByteArray Prefix(TBT_Scope& s) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        s.TBTFront::WriteToStream(&buffer, writer);
    }
    return buffer.data();
}

std::unique_ptr<TBT_Scope> Read(const QByteArray& bytes, int version, TScopeOps* window = nullptr) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    auto s = NewObject<TBT_Scope>();
    if (auto* element = dynamic_cast<TFP_Element*>(window)) s->SetFrontElement(element);
    s->ReadFromStream(&buffer, reader, static_cast<uint8_t>(version));
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    return s;
}

// The component record as files of version 39 hold it: no run-time flag and caption.
QByteArray OldBase(TBT_Scope& s) {
    QBuffer base;
    base.open(QIODevice::WriteOnly);
    {
        TWriter writer(&base);
        s.TBauteil::WriteToStream(&base, writer);
        writer.WriteInteger(int32_t{100});
        writer.WriteInteger(int32_t{200});
        writer.WriteInteger(int32_t{3});
        writer.WriteInteger(int32_t{0});
        writer.WriteBoolean(false);
        for (int i = 0; i < 3; ++i) writer.WriteBoolean(false);
    }
    return base.data();
}

TEST(ScopeRecord, DefaultsWithoutAWindow) {
    InstallElementOpsResolver();
    auto s = NewObject<TBT_Scope>();
    const QByteArray bytes = Written(*s);
    QBuffer tail;
    tail.setData(bytes.mid(Prefix(*s).size()));
    tail.open(QIODevice::ReadOnly);
    TReader reader(&tail);
    for (const int32_t expected : {10, 10, 100, 100, 5, 5}) EXPECT_EQ(reader.ReadInteger(), expected);
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_EQ(reader.ReadFloat(), 0.0001L);
    for (const int32_t expected : {21, 21, 0, 0, 0, 0, 0, 120}) EXPECT_EQ(reader.ReadInteger(), expected);
    EXPECT_EQ(reader.ReadFloat(), 0.5L);
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    for (const int32_t expected : {-1, 0, 0}) EXPECT_EQ(reader.ReadInteger(), expected);
    EXPECT_EQ(reader.GetPosition(), tail.size());
}

TEST(ScopeRecord, RoundTripOlderVersionsAndBadValues) {
    InstallElementOpsResolver();
    auto s = NewObject<TBT_Scope>();
    s->Settings.Left = -20;
    s->Settings.Height = 333;
    s->Settings.TimeBaseIndex = 12;
    s->Settings.TriggerIndex = 4;
    s->Settings.TriggerPositiv = false;
    s->Settings.TriggerLevel = 1.234567891L;
    s->Settings.RangeAIndex = 0;
    s->Settings.RangeBIndex = 33;
    s->Settings.FarbStil = 2;
    s->Settings.Print.Headline = "Kopf";
    s->Settings.Print.CommentLines = {"eins", "zwei"};
    s->Settings.Print.Zoom = 80;
    const QByteArray bytes = Written(*s);
    auto copy = Read(bytes, 45);
    EXPECT_EQ(copy->Settings, s->Settings);
    EXPECT_EQ(Written(*copy), bytes);

    // Version 39 stops after the colour scheme; the print fields keep their defaults.
    QBuffer print;
    print.open(QIODevice::WriteOnly);
    {
        TWriter writer(&print);
        WritePrintFields(writer, s->Settings.Print);
    }
    const QByteArray tail = bytes.mid(Prefix(*s).size());
    auto older = Read(OldBase(*s) + tail.chopped(print.data().size()), 39);
    EXPECT_EQ(older->Settings.TriggerLevel, 1.234567891L);
    EXPECT_EQ(older->Settings.FarbStil, 2);
    EXPECT_EQ(older->Settings.Print, TPrintFields());

    // A scheme the table does not hold keeps the one there is (blue for a new scope).
    s->Settings.FarbStil = 7;
    auto odd = Read(Written(*s), 45);
    EXPECT_EQ(odd->Settings.FarbStil, 0);
    EXPECT_EQ(odd->Settings.RangeBIndex, 33);

    // A record that breaks off changes none of the settings.
    auto kept = NewObject<TBT_Scope>();
    kept->Settings.TimeBaseIndex = 3;
    QBuffer cut;
    cut.setData(bytes.left(bytes.size() - 6));
    cut.open(QIODevice::ReadOnly);
    TReader reader(&cut);
    EXPECT_ANY_THROW(kept->ReadFromStream(&cut, reader, 45));
    EXPECT_EQ(kept->Settings.TimeBaseIndex, 3);
}

TEST_F(ScopeComponentTest, RecordGoesThroughTheWindow) {
    TScopeSettings s;
    s.Top = 77;
    s.TriggerIndex = 1;
    s.RangeAIndex = 3;
    s.Print.PrinterIndex = 1;
    element.Applied = s;
    const QByteArray bytes = Written(*scope);
    EXPECT_EQ(scope->Settings, s);  // taken from the window

    TFakeScopeElement other;
    auto copy = Read(bytes, 45, &other);
    EXPECT_EQ(other.Applied, s);
    copy->SetFrontElement(nullptr);
}

// ---- the board body

TEST_F(ScopeComponentTest, LiveStateDrawsTheSweepIntoTheBodyOnly) {
    const int cx = BodyCenterX(*scope);
    const int cy = BodyCenterY(*scope);
    const TRect body = Rect(cx - 36, cy - 50, cx + 36, cy + 22);
    element.Store.Display = QSize(400, 200);
    element.Store.ChannelOn = {true, true};
    element.Store.Range = {1.0, 1.0};
    for (int p = 0; p < kScopePositions; ++p) {
        element.Store.Samples[0][std::size_t(p)] = static_cast<float>(std::sin(p / 10.0) * 3);
        // Far off the display, both ways, over the first division.
        element.Store.Samples[1][std::size_t(p)] = p > 10 ? 0.0f : p % 2 == 0 ? 100.0f : -100.0f;
    }
    element.Store.Position = 60;
    const auto draw = [&](bool withTrace) {
        QImage image(cx + 200, cy + 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        if (withTrace) {
            scope->DrawLiveState(&painter);
        } else {
            scope->TBTFront::DrawLiveState(&painter);
        }
        return image;
    };
    const QImage base = draw(false);
    const QImage live = draw(true);
    int inside = 0;
    for (int y = 0; y < live.height(); ++y) {
        for (int x = 0; x < live.width(); ++x) {
            if (live.pixel(x, y) == base.pixel(x, y)) continue;
            ASSERT_TRUE(body.Contains(x, y)) << x << " " << y;
            ++inside;
        }
    }
    EXPECT_EQ(inside, body.Width() * body.Height());
    EXPECT_EQ(live.pixel(body.Left + 60, body.Top + 5) & 0xFFFFFF, 0x000080u);  // navy background
    // Channel A's trace at position 1 (sin 0.1 x 3 = 0.3 V at 7.2 pixels per volt).
    const int x1 = TScopeTrace::LiveX(72, 1) + body.Left;
    EXPECT_EQ(live.pixel(x1, ScopeMapY(element.Store.Samples[0][1], 1.0, 72, 200) + body.Top) & 0xFFFFFF, 0x00FFFFu);
}

}  // namespace
}  // namespace nemrix
