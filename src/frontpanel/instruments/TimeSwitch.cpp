/*
 * Switches an output on and off by a sorted list of times. SetTimes is the way a new list gets in,
 * from the settings file and from the web text alike, and it ends in Resync, which derives state_
 * and nextIndex_ from the clock. Check then moves on from there, using the Passed marks, previous_
 * and lastSyncDay_ to tell what is still due and when to start afresh. TBTTimeSwitch drives an
 * element through the same two steps, resynchronising at run start and checking on its ticks, and
 * copies the state to its output.
 */
#include "frontpanel/instruments/TimeSwitch.h"

#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "platform/Clock.h"

namespace nemrix {

const TTimeSwitchKind kWeeklySwitch = {true, {"Wochenschaltuhr", "Week timer", "Timer semaine"}, 18215,
                                       "H;M;S;D;STAT</BR>"};
const TTimeSwitchKind kDailySwitch = {false, {"Tagesschaltuhr", "Day timer", "Timer journalier"}, 18210,
                                      "H;M;S;STAT</BR>"};

namespace {

constexpr char kCountKey[] = "ActionCount";
constexpr char kHourKey[] = "Hour";
constexpr char kMinuteKey[] = "Minute";
constexpr char kSecondKey[] = "Second";
constexpr char kDayKey[] = "Day";
constexpr char kActionKey[] = "Action";

// The keys of record k (from 1) of a switch of the kind.
std::vector<std::string> RecordKeys(bool weekly, int32_t k) {
    const std::string n = std::to_string(k);
    // Callers rely on the order: 0 hour, 1 minute, 2 second, 3 day for the weekly kind, and the
    // action last. A daily switch therefore has four keys and a weekly one five, with the action
    // reached through back().
    std::vector<std::string> keys = {kHourKey + n, kMinuteKey + n, kSecondKey + n};
    if (weekly) keys.push_back(kDayKey + n);
    keys.push_back(kActionKey + n);
    return keys;
}

}  // namespace

// ================================================================================ the logic

TSchaltZeit TTimeSwitch::NowRecord(const QDateTime& now) const {
    TSchaltZeit record;
    // Second 45296 of the day, for example, splits into 45296 / 3600 = 12, 45296 / 60 % 60 = 34
    // and 45296 % 60 = 56. The day stays 0 for a daily switch, the same value ReadTimes and
    // LoadSettings give its records.
    const int seconds = SecondsOfDay(now.time());
    record.Hour = static_cast<uint16_t>(seconds / 3600);
    record.Minute = static_cast<uint16_t>(seconds / 60 % 60);
    record.Second = static_cast<uint16_t>(seconds % 60);
    record.Day = Weekly() ? static_cast<uint16_t>(WeekdayOf(now.date())) : uint16_t{0};
    record.On = false;
    return record;
}

void TTimeSwitch::SetTimes(TSwitchingTimes times, const QDateTime& now) {
    // Resync and Check walk the list in order and take its last entry as the latest, so it has to
    // be sorted before either runs.
    SortSwitchingTimes(times);
    times_ = std::move(times);
    Resync(now);
}

void TTimeSwitch::Resync(const QDateTime& now) {
    for (TSchaltZeit& record : times_) record.Passed = false;
    // The weekday is noted for the daily switch too, and before the return for an empty list, so
    // that Check can recognise a new day in both cases. An empty list leaves state_ as it was.
    lastSyncDay_ = static_cast<uint16_t>(WeekdayOf(now.date()));
    if (times_.empty()) return;
    const TSchaltZeit current = NowRecord(now);
    previous_ = current;
    nextIndex_ = 0;
    if (SwitchingTimeBefore(times_[0], current)) {
        // Each record already behind the clock overwrites state_, so the latest one wins. With
        // 06:00 on and 22:00 off, noon gives on and nextIndex_ 1. At 23:00 both are passed and
        // nextIndex_ stays on the last, whose Passed mark makes Check wait for the next
        // resynchronisation.
        for (std::size_t i = 0; i < times_.size(); ++i) {
            nextIndex_ = static_cast<int>(i);
            if (!SwitchingTimeBefore(times_[i], current)) break;
            state_ = times_[i].On;
            times_[i].Passed = true;
        }
    } else {
        // The last switching of the week or day before still holds.
        state_ = times_.back().On;
    }
}

void TTimeSwitch::Check(const QDateTime& now) {
    // Every round executes one record; the round after it resynchronises (its "now" equals the
    // previous one), so the loop ends after a few rounds whatever the list holds.
    for (std::size_t round = 0; round <= times_.size() + 1; ++round) {
        // now is fixed for the whole call and Resync notes its weekday, so this can hold in the
        // first round only.
        if (WeekdayOf(now.date()) != lastSyncDay_) Resync(now);
        if (times_.empty()) return;
        const TSchaltZeit current = NowRecord(now);
        // A clock set back would leave records marked that lie ahead again; Resync clears the
        // marks and finds the place anew.
        if (SwitchingTimeBefore(current, previous_)) Resync(now);
        previous_ = current;
        if (nextIndex_ < 0 || static_cast<std::size_t>(nextIndex_) >= times_.size()) nextIndex_ = 0;
        TSchaltZeit& due = times_[static_cast<std::size_t>(nextIndex_)];
        // After the last record nextIndex_ wraps to 0, where the mark from earlier in the day
        // stops the list from being run a second time.
        if (due.Passed) return;
        if (Weekly() && due.Day != current.Day) return;
        if (SwitchingTimeBefore(current, due)) return;
        // The loop goes on after this, so when several records have come due since the last check
        // they are executed in order and the last one decides the state.
        state_ = due.On;
        due.Passed = true;
        nextIndex_ = static_cast<std::size_t>(nextIndex_) + 1 < times_.size() ? nextIndex_ + 1 : 0;
    }
}

// ================================================================================ the record

void TTimeSwitch::WriteTimes(TWriter& writer) const {
    writer.WriteInteger(static_cast<int32_t>(times_.size()));
    for (const TSchaltZeit& record : times_) record.WriteToStream(writer);
}

TSwitchingTimes TTimeSwitch::ReadTimes(TReader& reader) const {
    const int32_t count = reader.ReadInteger();
    // The count is tested before memory is taken for it. The product is formed in 64 bits, so a
    // large count cannot overflow and slip through.
    if (count < 0 || !reader.HasBytesLeft(int64_t{count} * TSchaltZeit::kStreamSize)) throw StreamReadError();
    TSwitchingTimes times(static_cast<std::size_t>(count));
    for (TSchaltZeit& record : times) {
        record.ReadFromStream(reader);
        if (!record.InRange(Weekly())) throw StreamReadError();
        if (!Weekly()) record.Day = 0;
    }
    // Only the local list is filled and returned; the switch keeps its own until the caller passes
    // the result to SetTimes.
    SortSwitchingTimes(times);
    return times;
}

// ================================================================================ settings

void TTimeSwitch::SaveSettings(TIniFile& ini, const std::string& section) const {
    // Records of an earlier, longer list are not removed here. LoadSettings reads no further than
    // this count, so leftover keys with higher numbers have no effect.
    ini.WriteInteger(section, kCountKey, static_cast<int32_t>(times_.size()));
    int32_t k = 0;
    for (const TSchaltZeit& record : times_) {
        const std::vector<std::string> keys = RecordKeys(Weekly(), ++k);
        ini.WriteInteger(section, keys[0], record.Hour);
        ini.WriteInteger(section, keys[1], record.Minute);
        ini.WriteInteger(section, keys[2], record.Second);
        if (Weekly()) ini.WriteInteger(section, keys[3], record.Day);
        ini.WriteBool(section, keys.back(), record.On);
    }
}

bool TTimeSwitch::LoadSettings(TIniFile& ini, const std::string& section, bool checkOnly, const QDateTime& now) {
    if (checkOnly) {
        if (!ini.ValueExists(section, kCountKey)) return false;
        const int32_t count = ini.ReadInteger(section, kCountKey, 0);
        // A count of 0 or less asks for no records and passes.
        for (int32_t k = 1; k <= count; ++k) {
            for (const std::string& key : RecordKeys(Weekly(), k)) {
                if (!ini.ValueExists(section, key)) return false;
            }
        }
        return true;
    }
    if (!ini.ValueExists(section, kCountKey)) {
        Resync(now);
        return true;
    }
    const std::optional<int> count = ReadIntegerSetting(ini, section, kCountKey, 0);
    if (!count) return false;
    TSwitchingTimes times;
    for (int32_t k = 1; k <= *count; ++k) {
        const std::vector<std::string> keys = RecordKeys(Weekly(), k);
        bool any = false;
        for (const std::string& key : keys) any = any || ini.ValueExists(section, key);
        // A record with at least one key is still read, its missing numbers as 0 and a missing
        // action as off; only one without any key ends the list.
        if (!any) break;  // the count goes beyond the records the section holds
        std::optional<int> values[4];
        // The bound leaves out the action, which is read as a Boolean below. That makes three
        // numbers for a daily and four for a weekly switch, which fit into values.
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            values[i] = ReadIntegerSetting(ini, section, keys[i], 0);
            // The limit must be tested before narrowing to 16 bits: 65543 would otherwise turn
            // into 7 and pass InRange as a valid hour.
            if (!values[i] || *values[i] < 0 || *values[i] > 0xFFFF) return false;
        }
        TSchaltZeit record;
        record.Hour = static_cast<uint16_t>(*values[0]);
        record.Minute = static_cast<uint16_t>(*values[1]);
        record.Second = static_cast<uint16_t>(*values[2]);
        record.Day = Weekly() ? static_cast<uint16_t>(*values[3]) : uint16_t{0};
        record.On = ini.ReadBool(section, keys.back(), false);
        if (!record.InRange(Weekly())) return false;
        times.push_back(record);
    }
    // Nothing was changed up to here, so each return of false above leaves the list and the state
    // untouched.
    SetTimes(std::move(times), now);
    return true;
}

// ================================================================================ web

std::vector<std::string> TTimeSwitch::WebListLines(std::string (*escape)(const std::string&)) const {
    std::vector<std::string> lines;
    // The line break is added after escaping so that it remains markup.
    for (const TSchaltZeit& record : times_) lines.push_back(escape(record.ListLine(Weekly())) + "</BR>");
    lines.push_back("</BR>");
    lines.push_back(kind_->WebHeader);
    return lines;
}

std::vector<std::string> TTimeSwitch::WebEditLines() const {
    std::vector<std::string> lines;
    for (const TSchaltZeit& record : times_) {
        // The order of the fields follows the kind's WebHeader. A daily record 7:05:00 on gives
        // the lines "7;", "5;", "0;", "1" and the carriage return.
        lines.push_back(std::to_string(record.Hour) + ";");
        lines.push_back(std::to_string(record.Minute) + ";");
        lines.push_back(std::to_string(record.Second) + ";");
        if (Weekly()) lines.push_back(std::to_string(record.Day) + ";");
        lines.push_back(record.On ? "1" : "0");
        lines.push_back("\r");
    }
    return lines;
}

bool TTimeSwitch::SetWebText(const std::string& text, const QDateTime& now) {
    std::optional<TSwitchingTimes> times = ParseSwitchingTimes(text, Weekly());
    if (!times) return false;
    SetTimes(std::move(*times), now);
    return true;
}

// ================================================================================ the component

TBTTimeSwitch::TBTTimeSwitch() {
    SetInputCount(0);
    SetOutputCount(1);
    HasDialog = false;
    NeedsTick = true;
}

void TBTTimeSwitch::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "Q";
}

void TBTTimeSwitch::SimStart() {
    TickCount = 0;
    TTimeSwitchOps* e = Element();
    if (e == nullptr) return;
    // Resync must come first, as SwitchState would otherwise still give the state from before the
    // run.
    e->Resync();
    SetOutputBool(0, e->SwitchState());
}

void TBTTimeSwitch::TimerTick() {
    if (++TickCount < kTicksPerCheck) return;
    // The count starts again even when there is no element, so the rhythm of the checks does not
    // depend on one being present.
    TickCount = 0;
    TTimeSwitchOps* e = Element();
    if (e == nullptr) return;
    e->InvalidateContent();
    e->Check();
    SetOutputBool(0, e->SwitchState());
}

void TBTTimeSwitch::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    DrawAlarmClockSymbol(canvas, *this);
}

}  // namespace nemrix
