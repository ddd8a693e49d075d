// The trigger, the system time and date and the frequency counter on circuits with a fake clock:
// their outputs, records, dialog and texts.
#include <gtest/gtest.h>

#include <QBuffer>
#include <cmath>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/stream/RealCodecs.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/instruments/BT_FreqCount.h"
#include "frontpanel/instruments/BT_SysDate.h"
#include "frontpanel/instruments/BT_SysTime.h"
#include "frontpanel/instruments/BT_Trigger.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;
using test::RecordOf;

template <class T>
std::unique_ptr<T> ReadBack(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    auto copy = NewObject<T>();
    copy->ReadFromStream(&buffer, reader, 45);
    EXPECT_EQ(buffer.pos(), buffer.size());
    return copy;
}

TEST(Trigger, ComparesStrictlyWithTheThreshold) {
    test::ScopedLanguage german(0);
    platform::ScopedLocale locale(platform::LocaleSettings::German());
    CircuitHarness h;
    auto& src = h.Add<TTestSource>();
    auto& trigger = h.Add<TBTTrigger>();
    auto& open = h.Add<TBTTrigger>();
    h.Connect(src, 0, trigger, 0);
    trigger.Threshold = 2.5L;
    open.Threshold = -0.5L;
    h.Start();
    EXPECT_EQ(CircuitHarness::Out(trigger, 0), 0.0L);
    for (const auto& [input, high] : {std::pair{2.5L, false}, std::pair{2.5001L, true}, std::pair{-7.0L, false},
                                      std::pair{1e30L, true}}) {
        src.Set(0, input);
        h.Step();
        EXPECT_EQ(CircuitHarness::Out(trigger, 0), high ? 5.0L : 0.0L) << static_cast<double>(input);
    }
    // An unconnected input reads 0.
    EXPECT_EQ(CircuitHarness::Out(open, 0), 5.0L);
    // The base stop repeats the start: low.
    h.Stop();
    EXPECT_EQ(CircuitHarness::Out(trigger, 0), 0.0L);

    EXPECT_EQ(trigger.TypeTag, "TRG");
    EXPECT_EQ(trigger.HelpContext, 18415);
    EXPECT_TRUE(trigger.HasDialog);
    EXPECT_EQ(trigger.Inputs[0]->PinLabel, "E");
    EXPECT_EQ(trigger.Outputs[0]->PinLabel, "A");
    const std::string hint = trigger.GetHintText();
    EXPECT_EQ(hint.substr(hint.size() - 6), "\r= 2,5") << hint;
}

TEST(Trigger, ThresholdRecordAndDialog) {
    test::ScopedLanguage german(0);
    platform::ScopedLocale locale(platform::LocaleSettings::German());
    TBTTrigger trigger;
    trigger.Threshold = 2.123456789L;
    // The threshold follows the component record as its 10 raw bytes.
    const QByteArray record = RecordOf(trigger);
    const ExtendedBytes bytes = EncodeExtended(2.123456789L);
    EXPECT_EQ(record.right(10), QByteArray(reinterpret_cast<const char*>(bytes.data()), 10));
    EXPECT_EQ(ReadBack<TBTTrigger>(record)->Threshold, 2.123456789L);
    EXPECT_THROW(ReadBack<TBTTrigger>(record.left(record.size() - 1)), EReadError);

    // Cancel and an unchanged OK keep the threshold exactly; an edited text is taken, "abc" as 0.
    struct Case {
        const char* text;  // nullptr: left as shown
        int result;
        long double expected;
    };
    const Case cases[] = {
        {nullptr, 2, 2.123456789L}, {"7", 2, 2.123456789L}, {nullptr, 1, 2.123456789L},
        {"3,75", 1, 3.75L},         {"abc", 1, 0.0L},      {"true", 1, 5.0L},
    };
    for (const Case& c : cases) {
        trigger.Threshold = 2.123456789L;
        elemtest::ScopedPresenter presenter([&](TPropDialog& d) {
            auto* row = elemtest::FindRow<TEditProp>(d, "Schwelle");
            EXPECT_NE(row, nullptr);
            if (row == nullptr) return 2;
            EXPECT_EQ(row->EditEditor().Text(), QStringLiteral("2,1234568"));
            if (c.text != nullptr) row->EditEditor().SetText(QString::fromLatin1(c.text));
            // The name rows belong to the editor while no run is on.
            EXPECT_NE(elemtest::FindRow<TEditProp>(d, "Name"), nullptr);
            return c.result;
        });
        EXPECT_EQ(trigger.EditProperties(), c.result);
        EXPECT_EQ(trigger.Threshold, c.expected) << (c.text != nullptr ? c.text : "(as shown)");
    }
    // During a run the name rows are not offered.
    SetRunningFlag(true);
    elemtest::ScopedPresenter running([](TPropDialog& d) {
        EXPECT_EQ(elemtest::FindRow<TEditProp>(d, "Name"), nullptr);
        return 2;
    });
    trigger.EditProperties();
    SetRunningFlag(false);
}

TEST(SystemTimeAndDate, ClockOnThePins) {
    test::ScopedLanguage german(0);
    platform::ScopedLocale locale(platform::LocaleSettings::German());
    // Sunday, 13 December 2026, 14:05:09.250.
    platform::FakeClock clock(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9, 250)));
    platform::ScopedClock scoped(clock);
    CircuitHarness h;
    auto& time = h.Add<TBTSysTime>();
    auto& date = h.Add<TBTSysDate>();
    auto& oldTime = h.Add<TBTSysTime>();
    auto& oldDate = h.Add<TBTSysDate>();
    oldTime.SetOutputCount(4);
    oldDate.SetOutputCount(4);
    h.Start();
    h.Step();
    const long double expectedTime[] = {250, 9, 5, 14};
    const long double expectedDate[] = {1, 13, 12, 2026};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(CircuitHarness::Out(time, i), expectedTime[i]) << i;
        EXPECT_EQ(CircuitHarness::Out(oldTime, i), expectedTime[i]) << i;
        EXPECT_EQ(CircuitHarness::Out(date, i), expectedDate[i]) << i;
        EXPECT_EQ(CircuitHarness::Out(oldDate, i), expectedDate[i]) << i;
    }
    EXPECT_EQ(CircuitHarness::OutText(time, 4), "14:05:09");
    EXPECT_EQ(CircuitHarness::OutText(date, 4), "13.12.2026");
    // The text follows the clock in every step, across midnight too.
    clock.AdvanceMs(10 * 3600 * 1000 - 9250 + 1000);
    h.Step();
    EXPECT_EQ(CircuitHarness::OutText(time, 4), "00:05:01");
    EXPECT_EQ(CircuitHarness::OutText(date, 4), "14.12.2026");
    EXPECT_EQ(CircuitHarness::Out(date, 0), 2.0L);
    EXPECT_EQ(CircuitHarness::Out(time, 0), 0.0L);

    EXPECT_EQ(time.TypeTag, "TM");
    EXPECT_EQ(date.TypeTag, "DT");
    EXPECT_EQ(time.HelpContext, 18220);
    EXPECT_EQ(date.HelpContext, 18225);
    EXPECT_EQ(oldTime.Outputs.size(), 4u);
    EXPECT_EQ(oldTime.Outputs[3]->PinLabel, "H");
    EXPECT_EQ(time.Outputs[4]->PinLabel, "$");
    EXPECT_EQ(date.Outputs[0]->PinLabel, "DOW");
    const std::string timeHint = time.GetHintText();
    EXPECT_EQ(timeHint.substr(timeHint.size() - 9), "\r00:05:01") << timeHint;
    const std::string dateHint = date.GetHintText();
    EXPECT_EQ(dateHint.substr(dateHint.size() - 11), "\r14.12.2026") << dateHint;
    // Only the component record is stored.
    EXPECT_EQ(ReadBack<TBTSysTime>(RecordOf(oldTime))->Outputs.size(), 4u);
}

TEST(SystemTimeAndDate, TypeNamesByLanguage) {
    struct Case {
        int language;
        const char* time;
        const char* date;
        const char* trigger;
        const char* frequency;
    };
    const Case cases[] = {
        {0, "Systemzeit", "Systemdatum", "Trigger", "Frequenzz\xE4hler"},
        {1, "System time", "System date", "Trigger", "Frequency\rcounter"},
        {2, "Heure syst\xE8me", "Date syst\xE8me", "Trigger", "Compteur\rfr\xE9quence"},
    };
    for (const Case& c : cases) {
        test::ScopedLanguage language(c.language);
        EXPECT_EQ(TBTSysTime().GetTypeName(), c.time);
        EXPECT_EQ(TBTSysDate().GetTypeName(), c.date);
        EXPECT_EQ(TBTTrigger().GetTypeName(), c.trigger);
        EXPECT_EQ(TBTFreqCount().GetTypeName(), c.frequency);
    }
}

// A square wave of the given period on a source, stepped every `stepNs` on the fake clock.
struct FrequencyBench {
    FrequencyBench() {
        src = &h.Add<TTestSource>();
        counter = &h.Add<TBTFreqCount>();
        h.Connect(*src, 0, *counter, 0);
        h.Start();
    }
    // Steps for the given time; the wave toggles every half period (0: no edges).
    void Run(int64_t durationNs, int64_t stepNs, int64_t periodNs) {
        for (int64_t t = 0; t < durationNs; t += stepNs) {
            clock.AdvanceNs(stepNs);
            elapsed += stepNs;
            if (periodNs > 0) src->Set(0, (elapsed % periodNs) < periodNs / 2 ? 5.0L : 0.0L);
            h.Step();
        }
    }
    long double F() const { return CircuitHarness::Out(*counter, 0); }

    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
    CircuitHarness h;
    TTestSource* src = nullptr;
    TBTFreqCount* counter = nullptr;
    int64_t elapsed = 0;
};

TEST(FrequencyCounter, PeriodBelowAndEdgeCountAbove100Hz) {
    constexpr int64_t ms = 1000000;
    {
        // 10 Hz at 1 ms steps: after the first second, about 10 from the period.
        FrequencyBench b;
        b.Run(999 * ms, ms, 100 * ms);
        EXPECT_EQ(b.F(), 0.0L);
        b.Run(2 * ms, ms, 100 * ms);
        EXPECT_NEAR(static_cast<double>(b.F()), 10.0, 0.01);
        // Without edges a value at or below 100 stays.
        b.Run(3000 * ms, ms, 0);
        EXPECT_NEAR(static_cast<double>(b.F()), 10.0, 0.01);
    }
    {
        // 1 kHz at 0.1 ms steps: the edges of each gate.
        FrequencyBench b;
        b.Run(1000 * ms, ms / 10, ms);
        b.Run(3 * ms, ms / 10, ms);
        for (int gate = 0; gate < 3; ++gate) {
            const long double f = b.F();
            EXPECT_TRUE(f == 1000.0L || f == 1001.0L) << static_cast<double>(f);
            b.Run(1000 * ms, ms / 10, ms);
        }
        // After the counting branch, a gate without edges shows 0.
        b.Run(2000 * ms, ms / 10, 0);
        EXPECT_EQ(b.F(), 0.0L);
    }
    {
        // The run's end drives 0.
        FrequencyBench b;
        b.Run(1500 * ms, ms, 100 * ms);
        EXPECT_GT(b.F(), 0.0L);
        b.h.Stop();
        EXPECT_EQ(b.F(), 0.0L);
    }
    TBTFreqCount counter;
    EXPECT_EQ(counter.TypeTag, "FC");
    EXPECT_EQ(counter.HelpContext, 18510);
    EXPECT_EQ(counter.Inputs[0]->PinLabel, "CLK");
    EXPECT_EQ(counter.Outputs[0]->PinLabel, "f");
}

}  // namespace
}  // namespace nemrix
