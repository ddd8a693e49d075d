// Switching times and the time switches' logic: the order and the sort, the raw record, the texts,
// the web text area, the settings file, and the state on the wall clock checked once a second
// (new days, a clock that went back, a second check within one second).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <optional>
#include <utility>
#include <vector>

#include "common/TestSupport.h"
#include "frontpanel/instruments/SwitchingTimeRecords.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "frontpanel/instruments/Schaltzeiten.h"
#include "frontpanel/instruments/TimeSwitch.h"
#include "platform/Locale.h"

namespace nemrix {
namespace {

using test::Rec;
constexpr uint16_t kSun = 1, kMon = 2, kFri = 6;

// Day, time and action of each record.
std::vector<std::tuple<int, int, bool>> Keys(const TSwitchingTimes& list) {
    std::vector<std::tuple<int, int, bool>> keys;
    for (const TSchaltZeit& r : list) keys.emplace_back(r.Day, r.SecondsOfDay(), r.On);
    return keys;
}

QDateTime At(int day, int h, int m, int s, int ms = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(h, m, s, ms), Qt::UTC);
}

// Sunday 13 December 2026 onwards.
const QDateTime kSunday10 = At(13, 10, 0, 0);

TSwitchingTimes WorkWeek() { return {Rec(kMon, 8, 0, 0, true), Rec(kFri, 17, 0, 0, false)}; }

// Checks once a second from `from` (exclusive) up to `to`; the moments at which the state changed.
std::vector<std::pair<QDateTime, bool>> CheckEverySecond(TTimeSwitch& s, QDateTime from, const QDateTime& to) {
    std::vector<std::pair<QDateTime, bool>> changes;
    bool was = s.State();
    while (from < to) {
        from = from.addSecs(1);
        s.Check(from);
        if (s.State() != was) changes.emplace_back(from, s.State());
        was = s.State();
    }
    return changes;
}

TEST(SwitchingTimes, OrderSortAndListOperations) {
    const TSchaltZeit off = Rec(kMon, 8, 0, 0, false);
    const TSchaltZeit on = Rec(kMon, 8, 0, 0, true);
    EXPECT_TRUE(SwitchingTimeBefore(off, off));
    EXPECT_FALSE(SwitchingTimeBefore(on, on));
    EXPECT_TRUE(SwitchingTimeBefore(off, on));
    EXPECT_FALSE(SwitchingTimeBefore(on, off));
    EXPECT_TRUE(SwitchingTimeBefore(Rec(kSun, 23, 59, 59, true), Rec(kMon, 0, 0, 0, false)));
    EXPECT_TRUE(SwitchingTimeBefore(Rec(kMon, 7, 59, 59, true), off));

    TSwitchingTimes list = {Rec(kFri, 17, 0, 0, false), on, off};
    SortSwitchingTimes(list);
    EXPECT_EQ(Keys(list), (std::vector<std::tuple<int, int, bool>>{
                              {kMon, 8 * 3600, false}, {kMon, 8 * 3600, true}, {kFri, 17 * 3600, false}}));
    // Daily records sort by their time.
    TSwitchingTimes daily = {Rec(0, 22, 0, 0, false), Rec(0, 6, 30, 0, true), Rec(0, 6, 0, 59, true)};
    SortSwitchingTimes(daily);
    EXPECT_EQ(daily[0].SecondsOfDay(), 6 * 3600 + 59);
    EXPECT_EQ(daily[2].Hour, 22);

    // Copies leave the marks behind; deleting out of range does nothing.
    list[1].Selected = list[1].Passed = true;
    const TSwitchingTimes copy = CopySwitchingTimes(list);
    EXPECT_EQ(Keys(copy), Keys(list));
    EXPECT_FALSE(copy[1].Selected || copy[1].Passed);
    DeleteSwitchingTime(list, 3);
    DeleteSwitchingTime(list, -1);
    EXPECT_EQ(list.size(), 3u);
    DeleteSwitchingTime(list, 1);
    EXPECT_EQ(Keys(list), (std::vector<std::tuple<int, int, bool>>{{kMon, 8 * 3600, false}, {kFri, 17 * 3600, false}}));
    ClearSwitchingTimes(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(TSchaltZeit().TimeOfDay(), 0.0);
    EXPECT_DOUBLE_EQ(Rec(0, 12, 0, 0, true).TimeOfDay(), 0.5);
}

TEST(SwitchingTimes, RawRecordOfNineBytes) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        Rec(kMon, 8, 0, 0, true).WriteToStream(writer);
        Rec(7, 23, 59, 58, false).WriteToStream(writer);
    }
    EXPECT_EQ(buffer.data().toHex(' '), "08 00 00 00 00 00 02 00 01 17 00 3b 00 3a 00 07 00 00");
    buffer.seek(0);
    TReader reader(&buffer);
    TSchaltZeit a, b;
    a.ReadFromStream(reader);
    b.ReadFromStream(reader);
    EXPECT_EQ(Keys({a, b}), (std::vector<std::tuple<int, int, bool>>{{kMon, 8 * 3600, true}, {7, 86398, false}}));
    EXPECT_EQ(reader.BytesLeft(), 0);
}

TEST(SwitchingTimes, TextsByLanguage) {
    platform::ScopedLocale locale(platform::LocaleSettings::German());
    struct Case {
        int language;
        std::vector<std::string> days;
        const char* on;
        const char* off;
    };
    const Case cases[] = {
        {0, {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"}, "einschalten", "ausschalten"},
        {1, {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}, "ON", "OFF"},
        {2, {"Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"}, "ON", "OFF"},
    };
    for (const Case& c : cases) {
        test::ScopedLanguage language(c.language);
        for (uint16_t day = 1; day <= 7; ++day) EXPECT_EQ(Rec(day, 0, 0, 0, true).DayText(), c.days[day - 1u]);
        for (uint16_t day : {0, 8, 65535}) EXPECT_EQ(Rec(day, 0, 0, 0, true).DayText(), "");
        EXPECT_EQ(Rec(0, 0, 0, 0, true).ActionText(), c.on);
        EXPECT_EQ(Rec(0, 0, 0, 0, false).ActionText(), c.off);
    }
    test::ScopedLanguage german(0);
    EXPECT_EQ(Rec(kMon, 8, 0, 0, true).ListLine(true), "Mo. 08:00:00 einschalten");
    EXPECT_EQ(Rec(0, 17, 5, 9, false).ListLine(false), "17:05:09 ausschalten");
    test::ScopedLanguage english(1);
    EXPECT_EQ(Rec(kMon, 8, 0, 0, true).ListLine(true), "Mo. 08:00:00 ON");
}

TEST(SwitchingTimes, WebTextArea) {
    struct Case {
        const char* what;
        bool weekly;
        std::string text;
        std::optional<std::vector<std::tuple<int, int, bool>>> records;
    };
    using K = std::vector<std::tuple<int, int, bool>>;
    const Case cases[] = {
        {"two lines", true, "8;0;0;2;1\r\n17;0;0;6;0\r\n", K{{2, 8 * 3600, true}, {6, 17 * 3600, false}}},
        {"no end after the last line", true, "17;0;0;6;0\r\n8;0;0;2;1", K{{6, 17 * 3600, false}, {2, 8 * 3600, true}}},
        {"empty fields and blanks skipped", true, "8;;0; 0 ;2;1", K{{2, 8 * 3600, true}}},
        {"the page's own form: a field per line", true, "8;\r\n0;\r\n0;\r\n2;\r\n1\r\n\r\n\r\n17;\r\n0;\r\n0;\r\n6;\r\n0\r\n\r\n",
         K{{2, 8 * 3600, true}, {6, 17 * 3600, false}}},
        {"an on value other than 1", true, "8;0;0;2;7", K{{2, 8 * 3600, true}}},
        {"a trailing ;", true, "8;0;0;2;1;", K{{2, 8 * 3600, true}}},
        {"daily", false, "6;30;0;1\r\n", K{{0, 6 * 3600 + 1800, true}}},
        {"empty text", true, "", K{}},
        {"only line ends", true, "\r\n\r\n", K{}},
        {"hour 25", true, "25;0;0;2;1", std::nullopt},
        {"hour 24", true, "24;0;0;2;1", std::nullopt},
        {"minute 60", true, "8;60;0;2;1", std::nullopt},
        {"second 60", true, "8;0;60;2;1", std::nullopt},
        {"day 0", true, "8;0;0;0;1", std::nullopt},
        {"day 8", true, "8;0;0;8;1", std::nullopt},
        {"minute x", true, "8;x;0;2;1", std::nullopt},
        {"a negative on", true, "8;0;0;2;-1", std::nullopt},
        {"beyond 16 bits", true, "65544;0;0;2;1", std::nullopt},
        {"four fields", true, "8;0;0;2", std::nullopt},
        {"six fields", true, "8;0;0;2;1;1", std::nullopt},
        {"a good line and a bad one", true, "8;0;0;2;1\r\n25;0;0;2;1\r\n", std::nullopt},
        {"cut off by the end", true, "8;0;0;2;", std::nullopt},
        {"five fields for a daily switch", false, "6;30;0;2;1", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<TSwitchingTimes> parsed = ParseSwitchingTimes(c.text, c.weekly);
        ASSERT_EQ(parsed.has_value(), c.records.has_value()) << c.what;
        if (parsed) {
            EXPECT_EQ(Keys(*parsed), *c.records) << c.what;
        }
    }
}

TEST(TimeSwitch, WeeklyStateFollowsTheLatestSwitchingTime) {
    TTimeSwitch s(kWeeklySwitch);
    s.SetTimes(WorkWeek(), kSunday10);
    EXPECT_FALSE(s.State());  // Friday's "off" still holds on Sunday
    // A week of checks once a second: on after 08:00:00 on Monday, off after 17:00:00 on Friday,
    // on again the Monday after.
    const auto changes = CheckEverySecond(s, kSunday10, At(22, 12, 0, 0));
    EXPECT_EQ(changes, (std::vector<std::pair<QDateTime, bool>>{
                           {At(14, 8, 0, 1), true}, {At(18, 17, 0, 1), false}, {At(21, 8, 0, 1), true}}));

    // A second check within 17:00:00 executes the "off" already; an "on" never in its own second.
    s.SetTimes(WorkWeek(), At(18, 16, 59, 59));
    EXPECT_TRUE(s.State());
    s.Check(At(18, 17, 0, 0));
    EXPECT_TRUE(s.State());
    s.Check(At(18, 17, 0, 0, 500));
    EXPECT_FALSE(s.State());
    s.SetTimes(WorkWeek(), At(14, 7, 59, 59));
    s.Check(At(14, 8, 0, 0));
    s.Check(At(14, 8, 0, 0, 900));
    EXPECT_FALSE(s.State());
    s.Check(At(14, 8, 0, 1));
    EXPECT_TRUE(s.State());

    // A clock set back from 17:30:00 to 16:30:00 on Friday resynchronises: on again.
    s.SetTimes(WorkWeek(), At(18, 17, 29, 0));
    EXPECT_FALSE(s.State());
    s.Check(At(18, 17, 30, 0));
    s.Check(At(18, 16, 30, 0));
    EXPECT_TRUE(s.State());
    EXPECT_EQ(s.NextIndex(), 1);
}

TEST(TimeSwitch, SameMomentDailyAndEmptyLists) {
    // "on" and "off" at Monday 08:00:00: "off" sorts first, and from the first check in a later
    // second the state is on.
    TTimeSwitch same(kWeeklySwitch);
    same.SetTimes({Rec(kMon, 8, 0, 0, true), Rec(kMon, 8, 0, 0, false)}, At(14, 7, 0, 0));
    EXPECT_FALSE(same.Times()[0].On);
    CheckEverySecond(same, At(14, 7, 0, 0), At(14, 8, 0, 1));
    EXPECT_TRUE(same.State());
    CheckEverySecond(same, At(14, 8, 0, 1), At(14, 9, 0, 0));
    EXPECT_TRUE(same.State());

    // A daily switch with one record 06:00:00 on: on at 05:00:00 and all day.
    TTimeSwitch daily(kDailySwitch);
    daily.SetTimes({Rec(0, 6, 0, 0, true)}, At(15, 5, 0, 0));
    EXPECT_TRUE(daily.State());
    EXPECT_TRUE(CheckEverySecond(daily, At(15, 5, 0, 0), At(16, 7, 0, 0)).empty());
    EXPECT_TRUE(daily.State());
    // Daily on 06:00, off 22:00, every day.
    daily.SetTimes({Rec(0, 22, 0, 0, false), Rec(0, 6, 0, 0, true)}, At(15, 12, 0, 0));
    EXPECT_TRUE(daily.State());
    EXPECT_EQ(CheckEverySecond(daily, At(15, 12, 0, 0), At(16, 23, 0, 0)),
              (std::vector<std::pair<QDateTime, bool>>{
                  {At(15, 22, 0, 1), false}, {At(16, 6, 0, 1), true}, {At(16, 22, 0, 1), false}}));

    // An empty list leaves the state as it was.
    for (const bool state : {true, false}) {
        TTimeSwitch empty(kWeeklySwitch);
        empty.SetState(state);
        empty.SetTimes({}, kSunday10);
        CheckEverySecond(empty, kSunday10, kSunday10.addSecs(90000));
        EXPECT_EQ(empty.State(), state);
    }
}

TEST(TimeSwitch, RecordOfTheList) {
    TTimeSwitch s(kWeeklySwitch);
    s.SetTimes(WorkWeek(), kSunday10);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        s.WriteTimes(writer);
    }
    const QByteArray bytes = buffer.data();
    ASSERT_EQ(bytes.toHex(' ').left(6), "02 02 ");  // Integer 2, then 18 bytes
    const QByteArray records = bytes.mid(2);
    auto read = [&](const QByteArray& data) {
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        TReader reader(&in);
        return s.ReadTimes(reader);
    };
    EXPECT_EQ(Keys(read(bytes)), Keys(s.Times()));
    // A count the bytes cannot hold (1000 with 18 bytes left), a negative count, and switching
    // times out of range.
    QByteArray hour24 = bytes;
    hour24[2] = 24;
    QByteArray day0 = bytes;
    day0[2 + 6] = 0;
    for (const QByteArray& bad : {QByteArray::fromHex("03e803") + records, QByteArray::fromHex("02ff") + records,
                                  hour24, day0}) {
        try {
            read(bad);
            ADD_FAILURE() << bad.toHex().toStdString();
        } catch (const EReadError& error) {
            EXPECT_STREQ(error.what(), "Stream-Lesefehler");
        }
    }
    // Stored unsorted (no list this program writes): read sorted.
    QByteArray swapped = bytes.left(2) + records.mid(9) + records.left(9);
    EXPECT_EQ(Keys(read(swapped)), Keys(s.Times()));
}

TEST(TimeSwitch, SettingsFile) {
    QTemporaryDir dir;
    const std::string section = "MainModul.WTi1";
    TTimeSwitch s(kWeeklySwitch);
    s.SetTimes(WorkWeek(), kSunday10);
    TIniFile ini(dir.filePath("panel.ini").toStdString(), false);
    s.SaveSettings(ini, section);
    EXPECT_EQ(ini.ReadSection(section), (std::vector<std::string>{"ActionCount", "Hour1", "Minute1", "Second1", "Day1",
                                                                  "Action1", "Hour2", "Minute2", "Second2", "Day2",
                                                                  "Action2"}));
    EXPECT_TRUE(s.LoadSettings(ini, section, true, kSunday10));
    TTimeSwitch loaded(kWeeklySwitch);
    EXPECT_TRUE(loaded.LoadSettings(ini, section, false, At(14, 9, 0, 0)));
    EXPECT_EQ(Keys(loaded.Times()), Keys(s.Times()));
    EXPECT_TRUE(loaded.State());  // resynchronised

    // The daily switch writes no "Day" keys.
    TTimeSwitch daily(kDailySwitch);
    daily.SetTimes({Rec(0, 6, 0, 0, true)}, kSunday10);
    daily.SaveSettings(ini, "MainModul.DTi1");
    EXPECT_EQ(ini.ReadSection("MainModul.DTi1"),
              (std::vector<std::string>{"ActionCount", "Hour1", "Minute1", "Second1", "Action1"}));

    // Check-only: every key of every record.
    ini.DeleteKey(section, "Second2");
    EXPECT_FALSE(s.LoadSettings(ini, section, true, kSunday10));
    EXPECT_FALSE(s.LoadSettings(ini, "MainModul.None", true, kSunday10));

    // Unsorted records are sorted; a count beyond the records stored is cut to them.
    ini.EraseSection(section);
    ini.WriteInteger(section, "ActionCount", 1000000000);
    for (const auto& [k, h, day, on] : {std::tuple{1, 17, 6, false}, std::tuple{2, 8, 2, true}}) {
        const std::string n = std::to_string(k);
        ini.WriteInteger(section, "Hour" + n, h);
        ini.WriteInteger(section, "Minute" + n, 0);
        ini.WriteInteger(section, "Second" + n, 0);
        ini.WriteInteger(section, "Day" + n, day);
        ini.WriteBool(section, "Action" + n, on);
    }
    loaded.SetTimes({}, kSunday10);
    EXPECT_TRUE(loaded.LoadSettings(ini, section, false, kSunday10));
    EXPECT_EQ(Keys(loaded.Times()), Keys(WorkWeek()));

    // One value out of range or no number: nothing changes and the load reports failure.
    for (const auto& [key, value] : {std::pair{"Minute1", "61"}, std::pair{"Hour2", "24"}, std::pair{"Day1", "0"},
                                     std::pair{"Day2", "8"}, std::pair{"Second1", "x"}, std::pair{"Hour1", "-1"},
                                     std::pair{"ActionCount", "many"}}) {
        TIniFile bad(dir.filePath("bad.ini").toStdString(), false);
        loaded.SaveSettings(bad, section);
        bad.WriteString(section, key, value);
        TTimeSwitch target(kWeeklySwitch);
        target.SetTimes({Rec(3, 1, 2, 3, true)}, kSunday10);
        EXPECT_FALSE(target.LoadSettings(bad, section, false, kSunday10)) << key;
        EXPECT_EQ(Keys(target.Times()), (std::vector<std::tuple<int, int, bool>>{{3, 3723, true}})) << key;
    }
    // A section without "ActionCount" (a switch placed since the file was saved) keeps the list.
    TTimeSwitch kept(kWeeklySwitch);
    kept.SetTimes(WorkWeek(), kSunday10);
    EXPECT_TRUE(kept.LoadSettings(ini, "MainModul.WTi9", false, kSunday10));
    EXPECT_EQ(Keys(kept.Times()), Keys(WorkWeek()));
    // "ActionCount=0" empties it.
    ini.WriteInteger("MainModul.WTi9", "ActionCount", 0);
    EXPECT_TRUE(kept.LoadSettings(ini, "MainModul.WTi9", false, kSunday10));
    EXPECT_TRUE(kept.Times().empty());
}

}  // namespace
}  // namespace nemrix
