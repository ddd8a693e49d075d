/*
 * Turns dates into text and back by walking a pattern in which runs of D, M and Y are fields and
 * other characters are literals. EffectivePattern supplies the pattern from the locale or the
 * custom string. DateToMaskText pads its fields to fixed widths, and FieldBounds derives cursor
 * positions from MaskWidth without looking at the text, so those two must be changed together. The
 * remaining cursor methods find a field with FieldAt and take its limits from FieldBounds.
 */
#include "uikit/KitDateFormat.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/Clock.h"
#include "platform/Locale.h"
#include "uikit/KitClass.h"
#include "uikit/KitSysQuery.h"

namespace nemrix {

namespace {

std::string Upper(std::string s) {
    // The cast matters for bytes above 127: toupper is undefined for negative values other than
    // EOF.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsField(char c) { return c == 'D' || c == 'M' || c == 'Y'; }

// The names of the locale service: days Sunday first (1 ... 7), months January first.
std::vector<std::string> DayNames(bool longNames) {
    const QLocale names = platform::CurrentLocale().names;
    std::vector<std::string> out;
    // Sunday goes to index 0 so that dayOfWeek() % 7, where Sunday is 7, indexes the list
    // directly.
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;  // Qt counts Monday as 1
        out.push_back(KitToBytes(names.dayName(qtDay, longNames ? QLocale::LongFormat : QLocale::ShortFormat)));
    }
    return out;
}

std::vector<std::string> MonthNames(bool longNames) {
    const QLocale names = platform::CurrentLocale().names;
    std::vector<std::string> out;
    for (int m = 1; m <= 12; ++m)
        out.push_back(KitToBytes(names.monthName(m, longNames ? QLocale::LongFormat : QLocale::ShortFormat)));
    return out;
}

size_t Longest(const std::vector<std::string>& names) {
    size_t n = 0;
    for (const std::string& s : names) n = std::max(n, s.size());
    return n;
}

std::string Padded(int value, int width, char fill) {
    // Fills on the left and never cuts: 7 at width 2 with '0' gives "07", while 1234 stays whole.
    std::string s = std::to_string(value);
    while (int(s.size()) < width) s.insert(s.begin(), fill);
    return s;
}

std::string PadRight(std::string s, size_t width) {
    while (s.size() < width) s += ' ';
    return s;
}

// The width of a field run in a masked text.
int MaskWidth(char letter, int run) {
    if (letter == 'Y') return run == 2 ? 2 : 4;
    // A single D or M takes two columns as well, since DateToMaskText puts a blank before one
    // digit.
    if (run <= 2) return 2;
    if (letter == 'D') return int(Longest(DayNames(run == 4)));
    return int(Longest(MonthNames(run == 4)));
}

bool EqualNoCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

}  // namespace

TKitDateFormat::TKitDateFormat(QObject* parent) : TKitObject(parent) {}

void TKitDateFormat::SetFormatStr(const std::string& value) {
    if (value == formatStr_) return;
    // Raised before the assignment, so the handler still sees the old pattern.
    if (OnChanging) OnChanging(this);
    formatStr_ = value;
    // In the two system formats the custom string does not affect the effective pattern, so there
    // is nothing to report.
    if (format_ == TKitDateFormats::dfCustom) NotifyChanged();
}

void TKitDateFormat::SetFormat(TKitDateFormats value) {
    if (value == format_) return;
    format_ = value;
    NotifyChanged();
}

void TKitDateFormat::Assign(const TKitObject* source) {
    if (const auto* other = dynamic_cast<const TKitDateFormat*>(source)) {
        // The fields are set directly, so neither OnChanging nor NotifyChanged is raised.
        format_ = other->format_;
        YearDelta = other->YearDelta;
        formatStr_ = other->formatStr_;
        return;
    }
    TKitObject::Assign(source);
}

std::string TKitDateFormat::EffectivePattern() const {
    switch (format_) {
        case TKitDateFormats::dfShortSystem: return SysLocaleString(24);
        case TKitDateFormats::dfLongSystem: return SysLocaleString(18);
        case TKitDateFormats::dfCustom: break;
    }
    // A slash in the custom string stands for the locale's separator: with "." the string
    // "DD/MM/YYYY" becomes "DD.MM.YYYY".
    const std::string separator = SysLocaleString(14);
    std::string out;
    for (char c : formatStr_) {
        if (c == '/') out += separator;
        else out += c;
    }
    return out;
}

// The date must be valid: a null date has month 0, and the name index month() - 1 would fall
// outside the list.
std::string TKitDateFormat::DateToText(const QDate& date) const {
    const std::string pattern = Upper(EffectivePattern());
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (!IsField(c)) {
            out += c;
            ++i;
            continue;
        }
        size_t run = 0;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        i += run;
        if (c == 'D') {
            if (run == 1) out += std::to_string(date.day());
            else if (run == 2) out += Padded(date.day(), 2, '0');
            else if (run <= 4) out += DayNames(run == 4)[size_t(date.dayOfWeek() % 7)];
        } else if (c == 'M') {
            if (run == 1) out += std::to_string(date.month());
            else if (run == 2) out += Padded(date.month(), 2, '0');
            else if (run <= 4) out += MonthNames(run == 4)[size_t(date.month() - 1)];
        } else {
            // The second modulo keeps negative years in range: -5 gives 95, and 2007 gives "07".
            if (run == 2) out += Padded(((date.year() % 100) + 100) % 100, 2, '0');
            else if (run == 1 || run == 4) out += std::to_string(date.year());
        }
    }
    return out;
}

std::string TKitDateFormat::DateToMaskText(const QDate& date) const {
    // Kept beside the uppercased copy so that letters in literals keep their case; both have the
    // same length and share the index.
    const std::string raw = EffectivePattern();
    const std::string pattern = Upper(raw);
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (!IsField(c)) {
            out += raw[i];
            ++i;
            continue;
        }
        size_t run = 0;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        i += run;
        if (c == 'Y') {
            out += run == 2 ? Padded(((date.year() % 100) + 100) % 100, 2, '0') : Padded(date.year(), 4, '0');
            continue;
        }
        const int value = c == 'D' ? date.day() : date.month();
        if (run == 1) out += Padded(value, 2, ' ');
        else if (run == 2) out += Padded(value, 2, '0');
        else {
            const auto names = c == 'D' ? DayNames(run >= 4) : MonthNames(run >= 4);
            const size_t index = c == 'D' ? size_t(date.dayOfWeek() % 7) : size_t(value - 1);
            // Padded to the longest name so that the fields behind it stay at the same columns for
            // every date.
            out += PadRight(names[index], Longest(names));
        }
    }
    return out;
}

void TKitDateFormat::TextToDateParts(const std::string& text, int& year, int& month, int& day) const {
    year = 1900;
    month = 1;
    day = 1;
    const std::string pattern = Upper(EffectivePattern());
    size_t t = 0;
    auto skipBlanks = [&] {
        while (t < text.size() && text[t] == ' ') ++t;
    };
    for (size_t p = 0; p < pattern.size();) {
        const char c = pattern[p];
        if (!IsField(c)) {
            ++p;
            // A literal skips one character of the text, whatever it is, so "1-2" also reads with
            // the pattern "D.M".
            if (t < text.size()) ++t;
            continue;
        }
        size_t run = 0;
        while (p + run < pattern.size() && pattern[p + run] == c) ++run;
        p += run;
        skipBlanks();
        if (c != 'Y' && (run == 3 || run == 4)) {
            const auto names = c == 'D' ? DayNames(run == 4) : MonthNames(run == 4);
            // Tries ever longer pieces until one equals a name, ignoring case. A day name is only
            // stepped over, and without a match the text position and the month stay unchanged.
            for (size_t k = 1; t + k <= text.size(); ++k) {
                const std::string read = text.substr(t, k);
                const auto hit = std::find_if(names.begin(), names.end(),
                                              [&](const std::string& n) { return EqualNoCase(n, read); });
                if (hit == names.end()) continue;
                if (c == 'M') month = int(hit - names.begin()) + 1;
                t += k;
                break;
            }
        } else {
            const size_t maxDigits = (c == 'Y' && run == 4) ? 4 : 2;
            int value = 0;
            size_t n = 0;
            while (n < maxDigits && t < text.size() && std::isdigit(static_cast<unsigned char>(text[t]))) {
                value = value * 10 + (text[t] - '0');
                ++t;
                ++n;
            }
            // A field without digits stores 0 rather than the default, so TextToDate refuses a
            // blank day or month.
            if (c == 'D') day = value;
            else if (c == 'M') month = value;
            else year = value;
        }
        // When the pattern continues with a blank, that literal must find its own blank; skipping
        // here would make it swallow the first character of the next field.
        if (!(p < pattern.size() && pattern[p] == ' ')) skipBlanks();
    }
    if (year < 100) {
        // Years below 100 go to the current century, or to the one before when above the window.
        // In the 2000s with window 49, 30 becomes 2030 and 75 becomes 2075 - 100 = 1975.
        const int window = YearDelta == -1 ? platform::TwoDigitYearCenturyWindow() : YearDelta;
        const int two = year;
        year += 100 * (platform::GetClock().Now().date().year() / 100);
        if (window < two) year -= 100;
    }
}

QDate TKitDateFormat::TextToDate(const std::string& text) const {
    int year = 0, month = 0, day = 0;
    TextToDateParts(text, year, month, day);
    // Only February is corrected: 31 becomes 28 or 29, while 31 in April is refused below.
    if (month == 2 && day > 28) day = QDate::isLeapYear(year) ? 29 : 28;
    const QDate date(year, month, day);
    if (!date.isValid()) throw EKitError(kKitInvalidDateText);
    return date;
}

int TKitDateFormat::FieldBounds(int n, const std::string& text, int& start, int& end) const {
    (void)text;
    start = end = 0;
    const std::string pattern = Upper(EffectivePattern());
    int position = 1;
    int field = 0;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (!IsField(c)) {
            ++position;
            ++i;
            continue;
        }
        int run = 0;
        while (i + size_t(run) < pattern.size() && pattern[i + size_t(run)] == c) ++run;
        i += size_t(run);
        const int width = MaskWidth(c, run);
        // Positions are 1-based and end lies just behind the field. In "DD.MM.YYYY" field 2 has
        // start 4 and end 6, and the result is 2 + 10 = 12. When no field n exists, both limits
        // stay 0.
        if (++field == n) {
            start = position;
            end = position + width;
            return run + (c == 'M' ? 10 : c == 'Y' ? 20 : 0);
        }
        position += width;
    }
    return 0;
}

int TKitDateFormat::FieldAt(int position, const std::string& text) const {
    if (position > int(text.size()) + 1) return 0;
    for (int n = 1; n <= 24; ++n) {
        int start = 0, end = 0;
        if (FieldBounds(n, text, start, end) == 0) break;
        // The end counts as inside, so a cursor right behind a field still belongs to it; where
        // two fields touch, the earlier one wins.
        if (position >= start && position <= end) return n;
    }
    return -1;
}

int TKitDateFormat::NextFieldStart(int position, const std::string& text) const {
    const int n = FieldAt(position, text);
    int start = 0, end = 0;
    // On the last field, or outside any field, the cursor stays where it is.
    if (n > 0 && FieldBounds(n + 1, text, start, end) != 0) return start;
    return position;
}

int TKitDateFormat::PrevFieldStart(int position, const std::string& text) const {
    const int n = FieldAt(position, text);
    int start = 0, end = 0;
    if (n > 1 && FieldBounds(n - 1, text, start, end) != 0) return start;
    return 1;
}

int TKitDateFormat::FieldStart(int position, const std::string& text) const {
    int start = 0, end = 0;
    FieldBounds(FieldAt(position, text), text, start, end);
    return start;
}

int TKitDateFormat::FieldLength(int position, const std::string& text) const {
    int start = 0, end = 0;
    FieldBounds(FieldAt(position, text), text, start, end);
    return end - start;
}

int TKitDateFormat::FieldKind(int position, const std::string& text) const {
    int start = 0, end = 0;
    return FieldBounds(FieldAt(position, text), text, start, end);
}

}  // namespace nemrix
