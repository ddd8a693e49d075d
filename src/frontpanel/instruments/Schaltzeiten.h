#pragma once
// TSchaltZeit: one switching time of the weekly and daily time switches (hour, minute, second,
// day, on or off), with its order, its raw stream form and its texts; and the list operations.
//
// Days: 0 every day (all records of a daily switch), 1 Sunday to 7 Saturday.
// Order (SwitchingTimeBefore): the smaller day first, then the earlier time of day, and at the same
// day and time an "off" record before anything, itself included.
// Stream form: 9 raw bytes, hour, minute, second and day as 16-bit little-endian words, then the
// on flag as one byte (0 or 1). The two marks are not stored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text/formats.h"

namespace nemrix {

class TReader;
class TWriter;

struct TSchaltZeit {
    static constexpr int kStreamSize = 9;

    uint16_t Hour = 0;
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint16_t Day = 0;
    bool On = false;
    bool Selected = false;  // the dialog's mark: the record its controls edit
    bool Passed = false;    // the check's mark: executed since the last resynchronisation

    // Copies hour, minute, second, day and on (not the marks).
    void Assign(const TSchaltZeit& source);
    // Hour, minute and second as a time of day (0 milliseconds).
    TDateTime TimeOfDay() const;
    int SecondsOfDay() const { return Hour * 3600 + Minute * 60 + Second; }
    void WriteToStream(TWriter& writer) const;
    void ReadFromStream(TReader& reader);
    // "Mo", "Tu", "Lu"… in the current language; empty for day 0 and days outside 1 to 7.
    std::string DayText() const;
    // "einschalten"/"ausschalten", "ON"/"OFF".
    std::string ActionText() const;
    // The line of the dialog's list and the web page: for a weekly switch the day text and ". ",
    // then the time of day in the long time format, a blank and the action text.
    std::string ListLine(bool weekly) const;
    // Whether a switch of the kind can hold the record: hour 0 to 23, minute and second 0 to 59,
    // and for a weekly switch a day of 1 to 7.
    bool InRange(bool weekly) const;
};

using TSwitchingTimes = std::vector<TSchaltZeit>;

// Whether a comes before b.
bool SwitchingTimeBefore(const TSchaltZeit& a, const TSchaltZeit& b);
// An exchange sort by that order (records equal in day, time and action may end up either way).
void SortSwitchingTimes(TSwitchingTimes& list);
void ClearSwitchingTimes(TSwitchingTimes& list);
// Removes entry i when there is one.
void DeleteSwitchingTime(TSwitchingTimes& list, int index);
// Copies of the records (Assign: without the marks).
TSwitchingTimes CopySwitchingTimes(const TSwitchingTimes& list);

// The text area of a web form, one record per line ("hour;minute;second;day;on" or, daily,
// "hour;minute;second;on", lines ended by CR LF; blanks around fields and empty fields are
// skipped); a line that ends in ";" before its record has all its fields goes on in the next line
// (the page shows each field of a record on a line of its own). The records in the order of the
// text; nothing when a line has the wrong number of fields, a field that is no whole number or a
// value out of range.
std::optional<TSwitchingTimes> ParseSwitchingTimes(const std::string& text, bool weekly);

}  // namespace nemrix
