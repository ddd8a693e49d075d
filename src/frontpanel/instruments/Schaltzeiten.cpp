/*
 * Keeps the switching times of the time switches: their raw stream form, their order, their texts
 * and the reading of a web form's text. Parsing splits the text into lines, gathers fields until a
 * record is complete, then converts and range-checks it, and one bad record rejects the whole
 * text. Parsed records keep the order of the text, so a caller that needs them in switching order
 * has to call SortSwitchingTimes. Reading from a stream checks no ranges; InRange is the separate
 * test for that.
 */
#include "frontpanel/instruments/Schaltzeiten.h"

#include <utility>

#include "core/stream/ObjectStream.h"
#include "core/text/TextUtils.h"
#include "core/text/Translator.h"
#include "frontpanel/elements/RawFields.h"
#include "frontpanel/instruments/ClockCommon.h"

namespace nemrix {

// Selected and Passed keep the values the target had, so assigning onto a used record does not
// reset its marks.
void TSchaltZeit::Assign(const TSchaltZeit& source) {
    Hour = source.Hour;
    Minute = source.Minute;
    Second = source.Second;
    Day = source.Day;
    On = source.On;
}

TDateTime TSchaltZeit::TimeOfDay() const { return TimeOfDayValue(Hour, Minute, Second); }

void TSchaltZeit::WriteToStream(TWriter& writer) const {
    // Four words of 2 bytes and the flag byte make up kStreamSize, 9. ReadFromStream takes the
    // fields in the same order, so the two lists must change together.
    for (const uint16_t word : {Hour, Minute, Second, Day}) WriteRawInt16(writer, word);
    WriteRawByte(writer, On ? 1 : 0);
}

void TSchaltZeit::ReadFromStream(TReader& reader) {
    for (uint16_t* word : {&Hour, &Minute, &Second, &Day}) *word = static_cast<uint16_t>(ReadRawInt16(reader));
    // Any byte other than 0 counts as on, though only 0 and 1 are written.
    On = ReadRawByte(reader) != 0;
}

// The alarm clock's abbreviations: one for each weekday throughout the program.
std::string TSchaltZeit::DayText() const { return SwitchingDayText(Day); }

std::string TSchaltZeit::ActionText() const {
    return On ? ByLanguage("einschalten", "ON", "ON") : ByLanguage("ausschalten", "OFF", "OFF");
}

std::string TSchaltZeit::ListLine(bool weekly) const {
    std::string line = weekly ? DayText() + ". " : std::string();
    // Wraps a time beyond the day, which a stream can deliver: 25:00:00 is 90000 seconds, leaves
    // 3600 and is shown as 01:00:00.
    const int seconds = SecondsOfDay() % 86400;
    return line + LongTimeText(TimeOfDayValue(seconds / 3600, seconds / 60 % 60, seconds % 60)) + " " + ActionText();
}

bool TSchaltZeit::InRange(bool weekly) const {
    // The fields are unsigned, so the upper limits suffice. The day of a daily record is not
    // looked at.
    return Hour <= 23 && Minute <= 59 && Second <= 59 && (!weekly || (Day >= 1 && Day <= 7));
}

bool SwitchingTimeBefore(const TSchaltZeit& a, const TSchaltZeit& b) {
    if (a.Day != b.Day) return a.Day < b.Day;
    if (a.SecondsOfDay() != b.SecondsOfDay()) return a.SecondsOfDay() < b.SecondsOfDay();
    // With equal day and time only a counts, so two "off" records each come before the other. That
    // is no strict weak ordering, which std::sort requires; the exchange sort below copes with it.
    return !a.On;
}

void SortSwitchingTimes(TSwitchingTimes& list) {
    const std::size_t n = list.size();
    // After pass i, entry i holds the first of the records from i on. The bound i + 1 < n also
    // covers the empty list, where n - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (SwitchingTimeBefore(list[j], list[i])) std::swap(list[i], list[j]);
        }
    }
}

void ClearSwitchingTimes(TSwitchingTimes& list) {
    while (!list.empty()) list.pop_back();
}

void DeleteSwitchingTime(TSwitchingTimes& list, int index) {
    // The sign is tested first, since a negative index would become a huge number in the cast.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) list.erase(list.begin() + index);
}

TSwitchingTimes CopySwitchingTimes(const TSwitchingTimes& list) {
    TSwitchingTimes copy(list.size());
    // The copies start from fresh records, so both of their marks are false.
    for (std::size_t i = 0; i < list.size(); ++i) copy[i].Assign(list[i]);
    return copy;
}

namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // A character other than a blank exists here, so the search from the end finds one too. Tabs
    // are not trimmed.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The fields of a line: every text a ";" ends, trimmed of blanks, unless empty; then a rest after
// the last ";" that is not empty.
void AppendFields(const std::string& line, std::vector<std::string>& fields) {
    // Fields are added to those already gathered, which lets a record run over several lines.
    // "8;30;;1" adds 8, 30 and 1.
    std::size_t start = 0;
    for (std::size_t p = line.find(';'); p != std::string::npos; p = line.find(';', start)) {
        std::string field = Trimmed(line.substr(start, p - start));
        if (!field.empty()) fields.push_back(std::move(field));
        start = p + 1;
    }
    std::string rest = Trimmed(line.substr(start));
    if (!rest.empty()) fields.push_back(std::move(rest));
}

// A record from its fields; nothing for a wrong count, a field that is no whole number of 0 to
// 65535 or a value out of range.
std::optional<TSchaltZeit> RecordOf(const std::vector<std::string>& fields, bool weekly) {
    const std::size_t wanted = weekly ? 5 : 4;
    if (fields.size() != wanted) return std::nullopt;
    uint16_t values[5] = {};
    for (std::size_t i = 0; i < wanted; ++i) {
        int32_t value = 0;
        try {
            value = StrToInt(fields[i]);
        } catch (const EConvertError&) {
            return std::nullopt;
        }
        // Tested before the narrowing, which would turn 65544 into a valid-looking 8.
        if (value < 0 || value > 0xFFFF) return std::nullopt;
        values[i] = static_cast<uint16_t>(value);
    }
    TSchaltZeit record;
    record.Hour = values[0];
    record.Minute = values[1];
    record.Second = values[2];
    record.Day = weekly ? values[3] : 0;
    // The on flag is the last field: values[4] in a weekly record, values[3] in a daily one, where
    // a weekly record has its day. Any number but 0 means on.
    record.On = values[wanted - 1] != 0;
    if (!record.InRange(weekly)) return std::nullopt;
    return record;
}

}  // namespace

// A text without records gives an empty list, which is a valid result and differs from nothing,
// the answer to a malformed text.
std::optional<TSwitchingTimes> ParseSwitchingTimes(const std::string& text, bool weekly) {
    // The lines: a CR, an LF or CR LF ends each; empty and blank lines are skipped.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start) lines.push_back(text.substr(start, stop - start));
        start = stop + 1;
        if (end != std::string::npos && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    const std::size_t wanted = weekly ? 5 : 4;
    TSwitchingTimes records;
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trimmed(lines[i]);
        if (line.empty()) continue;
        AppendFields(line, fields);
        // Weekly, "7;30;" followed by "0;2;1" makes one record of 5 fields, while "7;30;0;2;1;" is
        // complete despite its last ";". On the last line nothing can follow, so a short record
        // goes to RecordOf, which refuses its field count.
        const bool continues = !line.empty() && line.back() == ';' && fields.size() < wanted && i + 1 < lines.size();
        if (continues) continue;
        std::optional<TSchaltZeit> record = RecordOf(fields, weekly);
        if (!record) return std::nullopt;
        records.push_back(*record);
        // Without this the next record would start with the fields of this one and fail the count.
        fields.clear();
    }
    // Reached when only blank lines follow an unfinished record, as they are skipped above without
    // a check.
    if (!fields.empty()) return std::nullopt;  // a record cut off by the end of the text
    return records;
}

}  // namespace nemrix
