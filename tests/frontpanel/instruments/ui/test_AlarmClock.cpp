// The alarm clock: its component on a circuit with its element, display ticks of 50 ms on a fake
// wall clock (the check on every 20th), resets, weekdays and the retained state; the element's
// texts, painting, record, settings, dialog and web form.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/board/BoardConfigTree.h"
#include "core/board/BoardHooks.h"
#include "core/model/Props.h"
#include "core/run/Netze.h"
#include "core/run/RetainedStates.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/instruments/BT_Schaltuhr.h"
#include "frontpanel/instruments/Schaltzeiten.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_Schaltuhr.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/FrontCoupling.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// Sunday, 13 December 2026.
const QDate kSunday(2026, 12, 13);
// The day after kSunday, for the cases that cross midnight. Alarm weekdays count from 1 for
// Sunday, so this day is 2; 0 means daily.
const QDate kMonday(2026, 12, 14);

QDateTime At(const QDate& day, int h, int m, int s, int ms = 0) { return QDateTime(day, QTime(h, m, s, ms)); }

// An alarm clock with its element on a circuit whose source drives "|RST", on a fake clock that
// starts at the given time.
struct AlarmBench {
    // The members' initialisers run before this body, so language, locale and fake clock are in
    // force when component and element are made. The two are then linked in both directions: the
    // element's hotkey reaches the component, and the component takes the alarm from the element.
    explicit AlarmBench(const QDateTime& start) : clock(start) {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        src = &h.Add<TTestSource>(1);
        alarm = &h.Add<TBTSchaltUhr>();
        h.Connect(*src, 0, *alarm, 0);
        // "|RST" acts on a falling edge, so 5 is its resting level.
        src->Set(0, 5);
        element = std::make_unique<TSchaltUhr>();
        element->LinkedComponent = alarm;
        alarm->SetFrontElement(element.get());
    }
    QDateTime Now() const { return clock.Now(); }
    // High means above 2.5, half of the source's level of 5.
    bool Q() const { return CircuitHarness::Out(*alarm, 0) > 2.5L; }
    // A falling edge on "|RST" (after a step that saw it high) and the level restored.
    void Reset() {
        // Without this step the input might not have been seen high yet, and the 0 that follows
        // would be no edge.
        h.Step();
        src->Set(0, 0);
        h.Step();
        // Back to the resting level, so that a later call finds a high level to fall from.
        src->Set(0, 5);
        h.Step();
    }
    // Display ticks of the given length until the clock reaches `until`; the times at which "Q"
    // went high.
    std::vector<QDateTime> TickUntil(const QDateTime& until, int tickMs = 50) {
        std::vector<QDateTime> rises;
        // Starting from the present level keeps an alarm that is already latched from being
        // counted as a new rise.
        bool was = Q();
        // Rounded up, so the clock ends at or after `until`: 2000 ms at 50 ms a tick give 40
        // ticks, 2010 ms give 41. A time already past gives no tick.
        const int64_t ticks = (clock.Now().msecsTo(until) + tickMs - 1) / tickMs;
        for (int64_t i = 0; i < ticks; ++i) {
            // The clock moves first, so the tick sees the new time and a rise is noted with the
            // time that caused it.
            clock.AdvanceMs(tickMs);
            RefreshDisplays(h.Main());
            if (Q() && !was) rises.push_back(clock.Now());
            was = Q();
        }
        return rises;
    }

    test::ScopedLanguage german{0};
    platform::ScopedLocale locale{platform::LocaleSettings::German()};
    platform::FakeClock clock;
    // Declared after the clock it installs, so it is destroyed before it.
    platform::ScopedClock scopedClock{clock};
    CircuitHarness h;
    TTestSource* src = nullptr;
    TBTSchaltUhr* alarm = nullptr;
    // Declared last and so destroyed first, while the component it is linked to still exists in
    // the circuit.
    std::unique_ptr<TSchaltUhr> element;
};

TEST(AlarmClock, ChecksOncePerSecondAndFiresWhenTheAlarmSecondPasses) {
    struct Case {
        const char* what;
        QDateTime start;
        QTime alarm;
        int weekday;
        // When set, the clock first runs to this time, then "|RST" gets its edge, and the run goes
        // on to `until`.
        std::optional<QDateTime> reset;
        QDateTime until;
        // Used for the last stretch only; the stretch before a reset runs on the default of 50 ms.
        int tickMs;
        // The rises of both stretches in one list, so a missing, late or second firing shows up
        // alike.
        std::vector<QDateTime> rises;
    };
    // A check fires for an alarm second that passed since the check before, not only for its own
    // second. At 100 ms a tick the 20th tick comes every 2 s: from 23:59:56 the checks fall on
    // 23:59:58 and 00:00:00, and the alarm of 23:59:59 fires at the second one, already on Monday.
    // The Monday alarm that is reset on Sunday at 05:00 must let Sunday's 07:00 go by.
    const Case cases[] = {
        {"daily, run started two seconds before", At(kSunday, 6, 59, 58), QTime(7, 0), 0, std::nullopt,
         At(kSunday, 7, 0, 30), 50, {At(kSunday, 7, 0, 0)}},
        {"23:59:59 with checks at 23:59:58 and 00:00:00", At(kSunday, 23, 59, 56), QTime(23, 59, 59), 0, std::nullopt,
         At(kMonday, 0, 0, 10), 100, {At(kMonday, 0, 0, 0)}},
        {"00:00:00 with checks at 23:59:59 and 00:00:00", At(kSunday, 23, 59, 58), QTime(0, 0), 0, std::nullopt,
         At(kMonday, 0, 0, 10), 50, {At(kMonday, 0, 0, 0)}},
        {"run started in the alarm second", At(kSunday, 7, 0, 0, 500), QTime(7, 0), 0, std::nullopt,
         At(kSunday, 23, 0, 0), 50, {}},
        {"Monday, reset on Sunday at 23:00", At(kSunday, 22, 59, 30), QTime(7, 0), 2, At(kSunday, 23, 0, 0),
         At(kMonday, 7, 0, 30), 50, {At(kMonday, 7, 0, 0)}},
        {"Monday, reset on Sunday at 05:00", At(kSunday, 4, 59, 30), QTime(7, 0), 2, At(kSunday, 5, 0, 0),
         At(kMonday, 7, 0, 30), 50, {At(kMonday, 7, 0, 0)}},
        {"Sunday's alarm on a Monday", At(kMonday, 6, 59, 0), QTime(7, 0), 1, std::nullopt, At(kMonday, 7, 5, 0), 50,
         {}},
        {"a reset in the alarm second does not fire again", At(kSunday, 6, 59, 58), QTime(7, 0), 0,
         At(kSunday, 7, 0, 0, 500), At(kSunday, 7, 1, 0), 50, {At(kSunday, 7, 0, 0)}},
    };
    for (const Case& c : cases) {
        AlarmBench b(c.start);
        ASSERT_TRUE(b.element->SetAlarm(c.alarm.hour(), c.alarm.minute(), c.alarm.second(), c.weekday)) << c.what;
        b.h.Start();
        EXPECT_FALSE(b.Q()) << c.what;
        std::vector<QDateTime> rises;
        if (c.reset) {
            rises = b.TickUntil(*c.reset);
            // The steps of a reset leave the fake clock where it is; in this bench only TickUntil
            // advances it.
            b.Reset();
            EXPECT_FALSE(b.Q()) << c.what;
        }
        const std::vector<QDateTime> after = b.TickUntil(c.until, c.tickMs);
        // In the last case the rise at 07:00:00 comes from the first stretch, and the second
        // stretch, from 07:00:00.500 on, must add nothing.
        rises.insert(rises.end(), after.begin(), after.end());
        EXPECT_EQ(rises, c.rises) << c.what;
    }
}

TEST(AlarmClock, ResetsHotkeyAndRetainedState) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("states.set").toStdString();
    AlarmBench b(At(kSunday, 6, 59, 58));
    b.element->SetAlarm(7, 0, 0, 0);
    b.h.Start();
    // The run starts at 06:59:58, so three seconds of ticks carry it over the alarm second.
    b.TickUntil(At(kSunday, 7, 0, 1));
    ASSERT_TRUE(b.Q());
    EXPECT_TRUE(b.alarm->Triggered);
    // The alarm latches: further checks keep it.
    b.TickUntil(At(kSunday, 7, 0, 5));
    EXPECT_TRUE(b.Q());
    {
        // The block ends this object before the file is opened again further down.
        TIniFile ini(file);
        SaveStates(b.h.Main(), ini);
        // The section is made of the board's name and the component's, here the first "Ti" on the
        // main board.
        EXPECT_TRUE(ini.ReadBool("MAIN.Ti1", "Triggered", false));
    }
    // The "= RST" hotkey resets.
    b.element->Hotkeys[0]->Key = 'X';
    // Action 1 is the second entry of HotkeyActions, "= RST"; entry 0 is the empty choice.
    b.element->Hotkeys[0]->Action = 1;
    b.element->HotkeyDown('X', 0);
    // No circuit step lies between the key and this check: the hotkey acts on the output at once,
    // unlike the reset input.
    EXPECT_FALSE(b.Q());
    EXPECT_FALSE(b.alarm->Triggered);
    // The run's end clears "Q"; the next run's start restores it from the retained state.
    b.h.Stop();
    EXPECT_FALSE(b.Q());
    b.h.Start();
    // Starting alone leaves "Q" low. It is LoadStates, called once the run is going, that raises
    // it, from the file saved before the hotkey's reset.
    EXPECT_FALSE(b.Q());
    {
        TIniFile ini(file);
        LoadStates(b.h.Main(), ini);
    }
    EXPECT_TRUE(b.Q());
    EXPECT_TRUE(b.alarm->Triggered);
    // A missing key reads as not triggered.
    {
        TIniFile ini(file);
        ini.EraseSection("MAIN.Ti1");
        // "Q" is high at this point, so the check below shows that a missing key clears the state
        // and does not merely leave it.
        LoadStates(b.h.Main(), ini);
    }
    EXPECT_FALSE(b.Q());
    // An unconnected reset input never resets.
    auto& lone = b.h.Add<TBTSchaltUhr>();
    // This component joins after the run has started, so it is started by hand.
    lone.SimStart();
    // Raised directly, without an alarm, so the calculations below can only keep or clear it. If
    // the open input were taken for a falling edge, "Q" would drop.
    lone.SetOutputBool(0, true);
    for (int i = 0; i < 3; ++i) lone.Calculate();
    EXPECT_TRUE(CircuitHarness::Out(lone, 0) > 2.5L);
}

TEST(AlarmClock, TextsByLanguage) {
    // The alarm clock's day abbreviations and the switching times' day texts are two tables: they
    // differ in the French Thursday only.
    struct Case {
        int language;
        const char* hint;
        const char* typeName;
        // Entry 0 is Sunday, so day n of the program is entry n - 1.
        std::array<const char*, 7> alarmDays;
        std::array<const char*, 7> switchingDays;
        const char* daily;
        const char* hintTail;  // the component hint of an alarm at 07:00 on a Thursday
    };
    // The literals break off after \xB4 because the "a" that follows is a hex digit and would be
    // read as part of the escape.
    const Case cases[] = {
        {0, "Wecker", "Wecker", {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"}, {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
         "T\xE4glich", "\rDo. 07:00:00"},
        {1, "Alarm clock", "Alarm clock", {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"},
         {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}, "Daily", "\rTh. 07:00:00"},
        {2, "Heure d\xB4" "alarme", "Alarme horloge", {"Di", "Lu", "Ma", "Me", "Ju", "Ve", "Sa"},
         {"Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"}, "Quotidien", "\rJu. 07:00:00"},
    };
    // InstallElementCoupling replaces hooks that the whole program shares, so both sets are kept
    // here and put back at the end. Only EXPECT checks stand in between: a failing ASSERT would
    // leave the test before the hooks are restored.
    const TElementCouplingHooks coupling = ElementCouplingHooks();
    const TConfigTreeElementHooks tree = ConfigTreeElementHooks();
    InstallElementCoupling();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the element and the component are made, because their texts are checked in
        // this language.
        test::ScopedLanguage language(c.language);
        platform::ScopedLocale locale(platform::LocaleSettings::German());
        TSchaltUhr e;
        TBTSchaltUhr component;
        EXPECT_EQ(e.Hint, c.hint);
        EXPECT_EQ(component.GetTypeName(), c.typeName);
        for (uint16_t day = 1; day <= 7; ++day) {
            EXPECT_EQ(e.DayAbbreviation(day), c.alarmDays[day - 1]) << day;
            TSchaltZeit record;
            record.Day = day;
            EXPECT_EQ(record.DayText(), c.switchingDays[day - 1]) << day;
        }
        // "Daily" comes first and the seven days follow, so a position in this list is also the
        // weekday's number.
        EXPECT_EQ(e.WeekdayNames().size(), 8u);
        EXPECT_EQ(e.WeekdayNames()[0], c.daily);
        // The hint the board shows over a placed alarm clock names the alarm's day from the
        // alarm clock's table.
        AlarmBench b(At(kSunday, 12, 0, 0));
        // The bench switches to German for itself, so the case's language has to be set again
        // after it is built. Parts of the hint may have been fixed in German by then, which is why
        // only the tail is compared.
        test::ScopedLanguage benchLanguage(c.language);
        // Day 5 is Thursday, the one day on which the two tables differ: the French hint must say
        // "Ju.", not "Je.".
        b.element->SetAlarm(7, 0, 0, 5);
        const std::string hint = b.alarm->GetHintText();
        EXPECT_TRUE(hint.ends_with(c.hintTail)) << hint;
    }
    for (int outside : {0, 8, -1}) {
        // Days count from 1 to 7; 0, 8 and negative numbers give an empty text instead of reading
        // past a table.
        EXPECT_EQ(DayAbbreviation(outside), "");
        EXPECT_EQ(SwitchingDayText(outside), "");
    }

    // The component hint: the front hint (with the element's hint in quotes, as the program couples
    // them), then the alarm weekday's abbreviation and time.
    {
        test::ScopedLanguage german(0);
        AlarmBench b(At(kSunday, 12, 0, 0));
        b.element->SetAlarm(7, 0, 0, 2);
        const std::string hint = b.alarm->GetHintText();
        EXPECT_TRUE(hint.ends_with("Wecker\r\"Wecker\"\rMo. 07:00:00")) << hint;
        // A daily alarm has no day to name, so the time follows the quoted hint directly.
        b.element->SetWeekday(0);
        const std::string daily = b.alarm->GetHintText();
        EXPECT_TRUE(daily.ends_with("Wecker\r\"Wecker\"\r07:00:00")) << daily;
    }
    ElementCouplingHooks() = coupling;
    ConfigTreeElementHooks() = tree;
}

TEST(AlarmClock, LowerLineShowsTheWeekdayOnlyForAWeeklyAlarm) {
    test::ScopedLanguage german(0);
    platform::ScopedLocale locale(platform::LocaleSettings::German());
    platform::FakeClock clock(At(kSunday, 12, 0, 0));
    platform::ScopedClock scoped(clock);
    TSchaltUhr e;
    // Dark pixels in the lower line, left of the time.
    auto darkInDayColumn = [&](int weekday) {
        e.SetWeekday(weekday);
        // The lambda paints the whole element afresh and counts dark pixels in a strip 30 wide in
        // its lower half. At the default height of 48 the strip begins 48 / 6 + 2 = 10 pixels
        // inside the frame and runs from y 24 down.
        QImage image;
        e.PaintToBitmap(image);
        const int m = e.FrameInset();
        const int x0 = m + e.height() / 6 + 2;
        int dark = 0;
        for (int y = e.height() / 2; y < e.height() - m; ++y) {
            // The limit of 100 parts text from ground: the default background 0xC0C0C0 has a grey
            // of 192, while the alarm colour, with a single channel at 0x80, stays below 50.
            for (int x = x0; x < x0 + 30; ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
        return dark;
    };
    // The zero also shows that the time does not reach into the strip, without which the count for
    // a weekly alarm would prove nothing.
    EXPECT_EQ(darkInDayColumn(0), 0);
    EXPECT_GT(darkInDayColumn(2), 0);
}

TEST(AlarmClock, ElementDefaultsRecordAndDialog) {
    test::ScopedLanguage german(0);
    TSchaltUhr e;
    EXPECT_EQ(e.size(), QSize(128, 48));
    EXPECT_EQ(e.HintergrundFarbe, 0xC0C0C0);
    EXPECT_EQ(e.TimeColor, 0u);
    EXPECT_EQ(e.AlarmColor, 0x000080u);
    EXPECT_TRUE(e.RuntimeEditable);
    EXPECT_EQ(e.Weekday(), 0);
    EXPECT_EQ(e.AlarmTime(), 0.0);
    EXPECT_EQ(e.Hotkeys.size(), 5u);
    EXPECT_EQ(e.HotkeyActions, (std::vector<std::string>{" ---", "= RST"}));
    auto component = NewObject<TBTSchaltUhr>();
    EXPECT_EQ(component->TypeTag, "Ti");
    EXPECT_EQ(component->HelpContext, 18205);
    EXPECT_EQ(component->ElementClassName, "TSchaltUhr");
    EXPECT_TRUE(component->NeedsTick);
    EXPECT_FALSE(component->HasDialog);
    EXPECT_EQ(component->Inputs[0]->PinLabel, "|RST");
    EXPECT_EQ(component->Outputs[0]->PinLabel, "Q");

    // The record round-trips; the weekday is read from version 2 on.
    e.SetAlarm(7, 30, 15, 4, 250);
    e.TimeColor = 0x112233;
    e.AlarmColor = 0x445566;
    e.resize(150, 60);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer's block ends before the buffer is read, so nothing it still holds back is
        // missing from the record.
        TWriter writer(&buffer);
        e.WriteToStream(&buffer, writer);
    }
    const QByteArray record = buffer.data();
    // The version comes from the caller, so the same lambda reads a current record and the old one
    // built by hand.
    auto read = [](const QByteArray& data, int version, TSchaltUhr& into) {
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        TReader reader(&in);
        into.ReadFromStream(&in, reader, version);
    };
    TSchaltUhr copy;
    read(record, 45, copy);
    EXPECT_EQ(copy.AlarmTime(), e.AlarmTime());
    EXPECT_EQ(copy.Weekday(), 4);
    EXPECT_EQ(copy.TimeColor, 0x112233u);
    EXPECT_EQ(copy.AlarmColor, 0x445566u);
    EXPECT_EQ(copy.size(), QSize(150, 60));
    // A record of version 1: the base record ends after the transparency, the tail has no weekday.
    QBuffer oldRecord;
    oldRecord.open(QIODevice::WriteOnly);
    {
        TWriter writer(&oldRecord);
        // The fields have to follow in just this order, as the reader takes them by position: the
        // base record with width 100 and height 40, then three colours and the alarm time.
        writer.WriteInteger(1);
        writer.WriteBoolean(false);
        WriteRawInt16(writer, 100);
        WriteRawInt16(writer, 40);
        WriteRawInt32(writer, 0x112233);
        WriteRawInt32(writer, 0xC0C0C0);
        WriteRawInt32(writer, 0x445566);
        WriteRawDouble(writer, TimeOfDayValue(6, 0, 0));
    }
    TSchaltUhr old;
    // Set beforehand, so the 0 checked below must come from reading the old record and not from a
    // fresh element.
    old.SetWeekday(3);
    read(oldRecord.data(), 1, old);
    EXPECT_EQ(old.Weekday(), 0);
    EXPECT_EQ(SecondsOfDay(old.AlarmTime()), 6 * 3600);
    EXPECT_EQ(old.size(), QSize(100, 40));

    // A weekday of 9 or an alarm time that is no number is a read error.
    ASSERT_EQ(static_cast<uint8_t>(record[record.size() - 1]), 4);
    QByteArray nine = record;
    nine[nine.size() - 1] = 9;
    TSchaltUhr bad;
    try {
        read(nine, 45, bad);
        ADD_FAILURE() << "a weekday of 9 was read";
    } catch (const EReadError& error) {
        EXPECT_STREQ(error.what(), "Stream-Lesefehler");
    }
    // The refused weekday has not reached the element.
    EXPECT_EQ(bad.Weekday(), 0);
    QByteArray notANumber = record;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The weekday takes the last 2 bytes and the time the 8 before them, so the time starts 10
    // bytes from the end.
    notANumber.replace(notANumber.size() - 2 - 8, 8, QByteArray(reinterpret_cast<const char*>(&nan), 8));
    EXPECT_THROW(read(notANumber, 45, bad), EReadError);
    EXPECT_EQ(bad.AlarmTime(), 0.0);

    // The dialog: alarm time and weekday, colours, five hotkeys, the options. OK takes them; a time
    // left as shown keeps its milliseconds.
    elemtest::ScopedPresenter presenter([](TPropDialog& d) {
        // The presenter stands in for the user: it receives the dialog, edits its rows and returns
        // 1 for OK.
        EXPECT_EQ(d.HelpContext, 18205);
        auto* weekday = elemtest::FindRow<TComboProp>(d, "Wochentag");
        EXPECT_NE(weekday, nullptr);
        // Entry 7 is Saturday, as entry 0 is "daily". The check above only records a failure, so
        // the test for null is still needed; an ASSERT cannot stand in a lambda that returns a
        // value.
        if (weekday != nullptr) weekday->ComboEditor().SetItemIndex(7);
        EXPECT_NE(elemtest::FindRow<TDayTimeProp>(d, "Zeit"), nullptr);
        EXPECT_NE(elemtest::FindRow<TColorProp>(d, "Alarm"), nullptr);
        return 1;
    });
    // This time carries 250 ms, which a dialog that rebuilt it from whole seconds would lose.
    const double before = e.AlarmTime();
    EXPECT_EQ(e.EditProperties(), 1);
    EXPECT_EQ(e.Weekday(), 7);
    EXPECT_EQ(e.AlarmTime(), before);
    elemtest::ScopedPresenter changeTime([](TPropDialog& d) {
        // Only the hour is edited; minute 30 and second 15 must survive it.
        elemtest::FindRow<TDayTimeProp>(d, "Zeit")->DayTimeEditor().SetHour(8);
        return 1;
    });
    EXPECT_EQ(e.EditProperties(), 1);
    EXPECT_EQ(SecondsOfDay(e.AlarmTime()), 8 * 3600 + 30 * 60 + 15);
}

TEST(AlarmClock, SettingsAndWebValues) {
    test::ScopedLanguage german(0);
    QTemporaryDir dir;
    TSchaltUhr e;
    e.ElementName = "Ti1";
    e.SetAlarm(7, 0, 0, 0, 400);
    TIniFile ini(dir.filePath("panel.ini").toStdString());
    e.SaveSettings(ini, "MainModul");
    EXPECT_EQ(ini.ReadInteger("MainModul.Ti1", "Hour", -1), 7);
    EXPECT_EQ(ini.ReadInteger("MainModul.Ti1", "Day", -1), 0);
    // With true as the last argument the file is only checked for a match; with false, as below,
    // its values are taken over.
    EXPECT_TRUE(e.LoadSettings(ini, "MainModul", true));
    ini.WriteInteger("MainModul.Ti1", "Hour", 9);
    ini.WriteInteger("MainModul.Ti1", "Day", 3);
    EXPECT_TRUE(e.LoadSettings(ini, "MainModul", false));
    EXPECT_EQ(SecondsOfDay(e.AlarmTime()), 9 * 3600);
    EXPECT_EQ(e.Weekday(), 3);
    // Out of range or no number: the alarm stays and the load reports failure.
    for (const auto& [key, value] : {std::pair{"Hour", "25"}, std::pair{"Minute", "60"}, std::pair{"Second", "x"},
                                     std::pair{"Day", "8"}, std::pair{"Day", "-1"}}) {
        // The file is used again in each round: saving first makes all keys valid, and then a
        // single one is spoiled.
        TIniFile bad(dir.filePath("bad.ini").toStdString());
        e.SaveSettings(bad, "MainModul");
        bad.WriteString("MainModul.Ti1", key, value);
        EXPECT_FALSE(e.LoadSettings(bad, "MainModul", false)) << key << "=" << value;
        // Both parts are checked for each key, since one bad value must keep the whole alarm from
        // changing.
        EXPECT_EQ(SecondsOfDay(e.AlarmTime()), 9 * 3600) << key;
        EXPECT_EQ(e.Weekday(), 3) << key;
    }
    // Missing keys keep their part of the alarm (a panel file from before the element was placed
    // must not reset the alarm); in check-only mode they report that the file does not match.
    e.SetAlarm(9, 45, 30, 3);
    ini.WriteInteger("MainModul.Ti1", "Hour", 10);
    ini.DeleteKey("MainModul.Ti1", "Minute");
    EXPECT_FALSE(e.LoadSettings(ini, "MainModul", true));
    EXPECT_TRUE(e.LoadSettings(ini, "MainModul", false));
    EXPECT_EQ(SecondsOfDay(e.AlarmTime()), 10 * 3600 + 45 * 60);
    EXPECT_EQ(e.Weekday(), 3);
    TIniFile empty(dir.filePath("empty.ini").toStdString());
    e.SetAlarm(7, 30, 15, 2);
    // An empty file is no failure when loading: every part of the alarm is kept.
    EXPECT_TRUE(e.LoadSettings(empty, "MainModul", false));
    EXPECT_EQ(SecondsOfDay(e.AlarmTime()), 7 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(e.Weekday(), 2);

    // Web values: a letter and a number; the milliseconds are kept.
    e.SetAlarm(7, 5, 6, 0, 400);
    const double before = e.AlarmTime();
    e.SetWebValue("H8");
    EXPECT_EQ(SecondsOfDay(e.AlarmTime()), 8 * 3600 + 5 * 60 + 6);
    // The value is in milliseconds, so the remainder by 1000 is the fraction of a second that the
    // form cannot show.
    EXPECT_EQ(TimeOfDayMs(e.AlarmTime()) % 1000, 400);
    e.SetWebValue("D2");
    EXPECT_EQ(e.Weekday(), 2);
    e.SetWebValue("M59");
    e.SetWebValue("S0");
    EXPECT_EQ(SecondsOfDay(e.AlarmTime()), 8 * 3600 + 59 * 60);
    const double set = e.AlarmTime();
    // Numbers out of range, a letter without a number, an unknown letter, an empty text and a
    // number too large for an integer are all ignored without an exception, and neither time nor
    // weekday moves.
    for (const char* value : {"H25", "M60", "S60", "D9", "D8", "Hx", "H", "", "X3", "H-1", "H 99999999999999999999"}) {
        e.SetWebValue(value);
        EXPECT_EQ(e.AlarmTime(), set) << value;
        EXPECT_EQ(e.Weekday(), 2) << value;
    }
    EXPECT_NE(before, set);
}

TEST(AlarmClock, WebFormLines) {
    test::ScopedLanguage german(0);
    TFrontPanelState& state = FrontPanelState();
    // The state is shared by the whole program, so a copy is kept and put back at the end.
    const TFrontPanelState saved = state;
    state.WebClientNo = 3;
    state.RootPageName = "Root";
    state.WebLinkPrefix = "/Client3";
    TSchaltUhr e;
    e.FullName = "Root.Ti1";
    // Client 3, panel 1 and the full name without its root page make up the field name
    // "Client3.FPL1.Ti1".
    e.FrontplattenNR = 1;
    e.SetAlarm(7, 0, 0, 2);
    TWebPage title;
    e.WriteWebTitle(title);
    TWebPage page;
    e.WriteWebDetails(page);
    // The details begin with the title block; the form adds nine lines, which are cut out below
    // for the checks by index.
    ASSERT_EQ(page.size(), title.size() + 9);
    const std::vector<std::string> lines(page.begin() + static_cast<std::ptrdiff_t>(title.size()), page.end());
    // All four selections have this same name, so the letter in front of each value (H, M, S or D)
    // tells them apart, in the form that SetWebValue takes.
    const std::string head = "<select name=\"Client3.FPL1.Ti1\">";
    EXPECT_EQ(lines[0], "</BR>");
    EXPECT_EQ(lines[1], "Alarm (H:M:S-Wochentag)");
    EXPECT_EQ(lines[2], "<form action=\"/Client3/Submit\">");
    EXPECT_TRUE(lines[3].starts_with(head + "<option VALUE=\"H0\">0<option VALUE=\"H1\">1<")) << lines[3];
    EXPECT_NE(lines[3].find("<option VALUE=\"H7\"selected>7<option VALUE=\"H8\">8"), std::string::npos);
    EXPECT_TRUE(lines[3].ends_with("<option VALUE=\"H22\">22<option VALUE=\"H23\">23</select>")) << lines[3];
    EXPECT_EQ(lines[4].substr(0, head.size() + 1), ":" + head);
    EXPECT_NE(lines[4].find("<option VALUE=\"M0\"selected>0"), std::string::npos);
    EXPECT_NE(lines[4].find("<option VALUE=\"M59\">59</select>"), std::string::npos);
    EXPECT_NE(lines[5].find("<option VALUE=\"S59\">59</select>"), std::string::npos);
    // Option D2 is selected because the alarm above was set for weekday 2.
    EXPECT_EQ(lines[6], "-" + head +
                            "<option VALUE=\"D0\">T\xE4glich<option VALUE=\"D1\">Sonntag<option "
                            "VALUE=\"D2\"selected>Montag<option VALUE=\"D3\">Dienstag<option VALUE=\"D4\">Mittwoch"
                            "<option VALUE=\"D5\">Donnerstag<option VALUE=\"D6\">Freitag<option "
                            "VALUE=\"D7\">Samstag</select></BR></BR>");
    EXPECT_EQ(lines[7], "<input type=\"submit\" value=\"Absenden\">");
    EXPECT_EQ(lines[8], "</form>");

    // Not editable at run time: the ordinary block.
    e.RuntimeEditable = false;
    TWebPage block;
    e.WriteWebDetails(block);
    EXPECT_EQ(block.front(), title.front());
    // The title stays, but no line may offer a selection.
    for (const std::string& line : block) EXPECT_EQ(line.find("<select"), std::string::npos) << line;
    state = saved;
}

}  // namespace
}  // namespace nemrix
