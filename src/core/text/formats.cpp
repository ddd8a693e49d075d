/*
 * Turns numbers, times, colours and file names into the texts the program shows or stores. A
 * number passes through FormatNumberWith, which limits the digit counts, picks one kind and hands
 * over to that kind's formatter; TFormat adds the plus sign, prefix and suffix around the result.
 * The formatters build their text with a point or comma and leave the final separator to
 * LocalizeDecimalSeparator. Times are TDateTime day counts combined with a number of seconds. The
 * path functions share the three folder globals, which have to be set before a path is asked for.
 */
#include "core/text/formats.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <string_view>
#include <system_error>

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/HelpNotice.h"
#include "core/text/PinValueText.h"
#include "core/text/Translator.h"
#include "platform/FileName.h"
#include "platform/Help.h"
#include "platform/Locale.h"

namespace nemrix {

std::string ProgramFolder;

// Day 0 is 30.12.1899 and the time of day is added as a fraction of 86400000 ms: 1.1.1900 at 06:00
// gives 2 + 21600000 / 86400000 = 2.25.
TDateTime ToTDateTime(const QDateTime& t) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(t.date())) + t.time().msecsSinceStartOfDay() / 86400000.0;
}
std::string ProjectFolder;
std::string UserWriteFolder;

namespace {

// Digit counts beyond this make no sense for any display and only cost memory.
constexpr int kMaxDigits = 64;

// Made at the first call and kept for the rest of the run, so Printf does not build a locale for
// each number.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// printf into a string with "." as the point, whatever the process locale.
template <typename... Args>
std::string Printf(const char* format, Args... args) {
    // uselocale changes the locale of the calling thread alone, and the old one is put back before
    // returning. The arguments are formatted twice: first without a buffer to learn the length,
    // then into a string of exactly that size. The + 1 covers the closing zero, which falls on the
    // string's own terminator.
    const locale_t old = uselocale(CLocale());
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(out.data(), out.size() + 1, format, args...);
    uselocale(old);
    return out;
}

// What printf's "%.*f" (fixed) or "%.*e" (scientific) writes in the "C" locale, without printf:
// the same digits, rounded alike; false where the buffer is too small (printf then writes it).
template <std::size_t N>
bool PrintChars(char (&buffer)[N], double value, std::chars_format format, int precision, std::string_view& out) {
    // The view handed out points into the caller's buffer, so the buffer has to outlive it. A
    // value such as 1e300 in fixed notation needs more than 300 characters and makes this return
    // false for a 128-character buffer.
    const std::to_chars_result result = std::to_chars(buffer, buffer + N, value, format, precision);
    if (result.ec != std::errc()) return false;
    out = std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
    return true;
}

// The kind bit that decides the format: the first one set of 0x40, 8, 1, 4, 0x20, 0x10.
uint8_t FormatKind(uint8_t flags) {
    // The order of this list is the priority: flags 0x05 hold both Fixed and Float and count as
    // Fixed. fmNoLeadingZeros is an option, not a kind, and so is not in the list.
    for (uint8_t bit : {fmUnformatted, fmExponential, fmFixed, fmFloat, fmHexadecimal, fmBinary}) {
        if (flags & bit) return bit;
    }
    return 0;
}

bool TakesPlusSign(uint8_t flags) {
    const uint8_t kind = FormatKind(flags);
    return kind == fmFixed || kind == fmFloat || kind == fmExponential;
}

// A sign of 0 means no sign character at all, as the hexadecimal and binary kinds want it. A
// negative count gives no ">" rather than a huge length after the cast.
std::string Overflow(char sign, int count) {
    std::string out;
    if (sign) out += sign;
    out.append(static_cast<std::size_t>(std::max(count, 0)), '>');
    return out;
}

void DotsToCommas(std::string& s) { std::replace(s.begin(), s.end(), '.', ','); }

// Moves a "-" or "+" found after the first position to the first position, leaving a blank.
void SignToFront(std::string& s) {
    // Starts at 1 because a sign already in front needs no move. Position 0 is overwritten, so the
    // caller must have a blank there: "  -1.50" becomes "-  1.50".
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '-' || s[i] == '+') {
            s[0] = s[i];
            s[i] = ' ';
            return;
        }
    }
}

std::string FormatFixed(uint8_t flags, int digits, int decimals, double value, const std::string& separator) {
    // One place for the sign, the digits, and with decimals one more for the point: 3 digits and 2
    // decimals give 7. Overflow gets width - 1 because its sign fills the remaining place, which
    // keeps the column width.
    const int width = decimals == 0 ? digits + 1 : digits + decimals + 2;
    if (std::isnan(value)) return Overflow(' ', width - 1);
    if (std::isinf(value)) return Overflow(value < 0 ? '-' : ' ', width - 1);
    // "%*.*f": the number right-aligned in `width` places.
    std::string s;
    char buffer[128];
    std::string_view number;
    if (PrintChars(buffer, value, std::chars_format::fixed, decimals, number)) {
        const auto w = static_cast<std::size_t>(std::max(width, 0));
        if (number.size() < w) s.assign(w - number.size(), ' ');
        s += number;
    } else {
        s = Printf("%*.*f", width, decimals, value);
    }
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    // A negative number may fill the whole width, since its minus takes the sign place. A positive
    // one must leave the first place blank. With 3 digits and 2 decimals 1234.5 prints as
    // "1234.50", which is 7 wide but has no blank in front, so it overflows; so does 999.999,
    // which rounds to "1000.00".
    if (value < 0 && s.size() > w) return Overflow('-', width - 1);
    if (value > 0 && (s.size() > w || s[0] != ' ')) return Overflow(' ', width - 1);
    SignToFront(s);
    if (!(flags & fmNoLeadingZeros)) {
        // The sign has to be in front before this step, or zeros would land ahead of it. For -1.5
        // with 3 digits and 2 decimals "-  1.50" becomes "-001.50".
        std::replace(s.begin() + 1, s.end(), ' ', '0');
    } else if (s.size() > 1) {
        // The first character moves right past the blanks, to just before the first digit.
        std::size_t i = 1;
        while (i < s.size() && s[i] == ' ') ++i;
        // With i at the first digit, the sign goes to i - 1: "-  1.50" turns into "  -1.50". At i
        // = 1 it already stands next to the digit. For a positive number the moved character is a
        // blank and nothing changes.
        if (i > 1) {
            const char first = s[0];
            s[0] = ' ';
            s[i - 1] = first;
        }
    }
    DotsToCommas(s);
    return LocalizeDecimalSeparator(s, separator);
}

// Shows `digits` digits in total, shared between the integer and decimal places. With 3 digits,
// 12.345 gives " 12,3" and 0.5 gives " 0,50", as the leading zero counts as a digit. The result,
// overflow included, is digits + 2 characters long before the separator is localized.
std::string FormatFloat(int digits, double value, const std::string& separator) {
    const char sign = value < 0 ? '-' : ' ';
    if (std::isnan(value) || value > 1e12 || value < -1e12) return Overflow(sign, digits + 1);
    char buffer[128];
    std::string_view s;
    std::string printed;
    if (!PrintChars(buffer, value, std::chars_format::fixed, digits, s)) {
        printed = Printf("%.*f", digits, value);
        s = printed;
    }
    const std::size_t point = s.find('.');
    const std::size_t integerEnd = point == std::string_view::npos ? s.size() : point;
    int integerDigits = 0;
    for (std::size_t i = 0; i < integerEnd; ++i) {
        if (s[i] >= '0' && s[i] <= '9') ++integerDigits;
    }
    // Counted on the rounded text, not on the value, so 9.9996 with 3 digits is seen as "10.000"
    // and has one decimal place left. A negative result means that the integer part alone is too
    // long.
    const int d = digits - integerDigits;
    if (d < 0) return Overflow(sign, digits + 1);
    std::string out(1, sign);
    for (std::size_t i = 0; i < integerEnd; ++i) {
        if (s[i] >= '0' && s[i] <= '9') out += s[i];
    }
    if (d > 0) {
        out += ',';
        // The text was rounded at `digits` places and is now cut to the d places left, without
        // rounding again: 12.37 with 3 digits shows 12,3.
        if (point != std::string_view::npos) out += s.substr(point + 1, static_cast<std::size_t>(d));
    } else {
        // No decimals fit, and the blank stands in for the comma so that the text keeps its
        // length: 123 with 3 digits gives " 123 ".
        out += ' ';
    }
    return LocalizeDecimalSeparator(out, separator);
}

std::string FormatExponential(int digits, double value, const std::string& separator) {
    // The count is of significant digits and one stands before the point, hence precision - 1
    // below: 12345 with 3 digits gives " 1.23E+04". The blank in front takes the place a minus
    // would have.
    const int precision = std::clamp(digits, 1, 18);
    std::string s = value >= 0 ? " " : "";
    char buffer[64];
    std::string_view number;
    // Infinity and not-a-number go to printf, whose "%E" writes them in capitals; changing just
    // the letter "e" would not do that.
    if (std::isfinite(value) && PrintChars(buffer, value, std::chars_format::scientific, precision - 1, number)) {
        // "%.*E": the exponent's letter in capitals.
        const std::size_t at = s.size();
        s += number;
        for (std::size_t i = at; i < s.size(); ++i) {
            if (s[i] == 'e') s[i] = 'E';
        }
    } else {
        s += Printf("%.*E", precision - 1, value);
    }
    return LocalizeDecimalSeparator(s, separator);
}

std::string FormatHexadecimal(int digits, double value) {
    // Written as a negated range test so that not-a-number, which fails each comparison, also ends
    // here. The upper limit is the largest 32-bit value, which makes the cast below defined.
    if (!(value >= 0 && value <= 4294967295.0)) return Overflow(0, digits);
    const auto v = static_cast<uint32_t>(std::trunc(value));
    // "%0*X": capitals, zeros in front up to `digits` places.
    char buffer[16];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, v, 16);
    const auto length = static_cast<std::size_t>(result.ptr - buffer);
    // A number that is too long is replaced, not cut: 255.9 with 4 digits gives "00FF", with 1
    // digit ">". With 0 digits the text is empty.
    if (length > static_cast<std::size_t>(digits)) return Overflow(0, digits);
    std::string s(static_cast<std::size_t>(digits) - length, '0');
    for (std::size_t i = 0; i < length; ++i) {
        const char c = buffer[i];
        s += (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return s;
}

std::string FormatBinary(int digits, double value) {
    if (!(value >= 0)) return Overflow(0, digits);
    // The mask is formed in 32 bits: the shift count wraps at 32.
    const uint32_t mask = (uint32_t{1} << (digits & 31)) - 1;
    // The fraction is dropped before the comparison, so with 4 digits and a mask of 15 the value
    // 15.9 still shows as "1111", while 16 gives ">>>>".
    const double t = std::trunc(value);
    if (t > static_cast<double>(mask)) return Overflow(0, digits);
    const auto v = static_cast<uint64_t>(t);
    std::string out;
    for (int bit = digits - 1; bit >= 0; --bit) out += (bit < 64 && ((v >> bit) & 1)) ? '1' : '0';
    return out;
}

// FormatNumber with the decimal separator given.
std::string FormatNumberWith(uint8_t flags, int digits, int decimals, double value, const std::string& separator) {
    // Limited first, because the formatters compute widths and string lengths from these counts
    // without checking them again. A negative count becomes 0.
    digits = std::clamp(digits, 0, kMaxDigits);
    decimals = std::clamp(decimals, 0, kMaxDigits);
    // Negative zero compares equal to 0 and is replaced by the positive one; otherwise printing it
    // would put a minus in front.
    if (value == 0) value = 0.0;  // no sign for a negative zero
    switch (FormatKind(flags)) {
    case fmUnformatted:
        return LocalizeDecimalSeparator(FormatGeneral(value, 15, 0), separator);
    case fmExponential:
        return FormatExponential(digits, value, separator);
    case fmFixed:
        return FormatFixed(flags, digits, decimals, value, separator);
    case fmFloat:
        return FormatFloat(digits, value, separator);
    case fmHexadecimal:
        return FormatHexadecimal(digits, value);
    case fmBinary:
        return FormatBinary(digits, value);
    default:
        return {};
    }
}

// The plus-sign rule on a number text of the format's kind.
void PutPlusSign(uint8_t flags, bool plusSign, std::string& text) {
    if (!plusSign || !TakesPlusSign(flags) || text.empty()) return;
    // Without leading zeros the sign belongs right before the number, so the last blank takes the
    // plus: "   1,50" becomes "  +1,50". Otherwise the first place is the sign place. A text with
    // no blank there, such as a negative number, is left alone; zero does get a plus.
    if (flags & fmNoLeadingZeros) {
        std::size_t i = 0;
        while (i + 1 < text.size() && text[i] == ' ') ++i;
        if (i > 0 && text[i] != '-') text[i - 1] = '+';
    } else if (text[0] == ' ') {
        text[0] = '+';
    }
}

// Whole seconds of a non-negative number of seconds; 0 when they do not fit.
int64_t WholeSeconds(double seconds) {
    // The limit lies just below the largest int64_t, about 9.22e18, since casting a larger double
    // is undefined. The negated test sends not-a-number to 0 as well.
    if (!(seconds < 9.2e18)) return 0;
    return static_cast<int64_t>(seconds);
}

bool FileExists(const std::string& path) {
    const QFileInfo info(PathToQ(path));
    // A folder of the same name does not count as a hit, so ResolveDataFile does not return one as
    // a data file.
    return info.exists() && !info.isDir();
}

}  // namespace

int64_t TimeOfDayMs(TDateTime date) {
    if (!std::isfinite(date)) return 0;
    double days = 0;
    // The sign is dropped, so -1.25 gives 21600000 (06:00) just as 1.25 does. The result can be
    // 86400000, one past the last millisecond of a day, so callers have to wrap it or carry it
    // into the day.
    const double fraction = std::fabs(std::modf(date, &days));
    return std::clamp<int64_t>(static_cast<int64_t>(std::nearbyint(fraction * 86400000.0)), 0, 86400000);
}

void TFormat::Assign(const TFormat& source) {
    Digits = source.Digits;
    Decimals = source.Decimals;
    Flags = source.Flags;
    PlusSign = source.PlusSign;
    Prefix = source.Prefix;
    Suffix = source.Suffix;
}

// The order of these calls is the stored layout, and ReadFromStream has to follow it step by step.
// The flags go out as seven booleans from the lowest bit up; bit 0x80 is not stored.
void TFormat::WriteToStream(TWriter& writer) const {
    writer.WriteInteger(int32_t{1});
    writer.WriteInteger(static_cast<int32_t>(Digits));
    writer.WriteInteger(static_cast<int32_t>(Decimals));
    for (int bit = 0; bit < 7; ++bit) writer.WriteBoolean((Flags >> bit) & 1);
    writer.WriteBoolean(PlusSign);
    writer.WriteString(Prefix);
    writer.WriteString(Suffix);
}

void TFormat::ReadFromStream(TReader& reader, int /*fileVersion*/) {
    reader.ReadInteger();  // record version
    const int digits = reader.ReadInteger();
    const int decimals = reader.ReadInteger();
    // Bit 0x80 is not in the stream, so the format keeps the one it had.
    uint8_t flags = Flags & 0x80;
    for (int bit = 0; bit < 7; ++bit) {
        if (reader.ReadBoolean()) flags |= static_cast<uint8_t>(1u << bit);
    }
    const bool plusSign = reader.ReadBoolean();
    std::string prefix = reader.ReadString();
    std::string suffix = reader.ReadString();
    // The fields are set after the last read has succeeded; a throw from any read above leaves the
    // format as it was.
    Digits = digits;
    Decimals = decimals;
    Flags = flags;
    PlusSign = plusSign;
    Prefix = std::move(prefix);
    Suffix = std::move(suffix);
}

std::string TFormat::FormatValue(double value) const {
    std::string out;
    // Asks the platform for the separator at each call; a loop over many values does better to
    // fetch it once and use FormatValueInto.
    FormatValueInto(value, platform::DecimalSeparator(), out);
    return out;
}

void TFormat::FormatValueInto(double value, const std::string& decimalSeparator, std::string& out) const {
    std::string text = FormatNumberWith(Flags, Digits, Decimals, value, decimalSeparator);
    PutPlusSign(Flags, PlusSign, text);
    out.assign(Prefix);
    out += text;
    out += Suffix;
}

std::string TFormat::DecorateText(const std::string& numberText) const {
    std::string text = numberText;
    // Looks at the first character alone, unlike PutPlusSign: a text with several blanks in front
    // gets its plus at the very start, not next to the number.
    if (PlusSign && TakesPlusSign(Flags) && !text.empty() && text[0] == ' ') text[0] = '+';
    return Prefix + text + Suffix;
}

void FormatKindName(uint8_t flags, std::string& name) {
    if (flags & fmFloat) name = Translate("Fliesskomma");
    if (flags & fmFixed) name = Translate("Fest");
    if (flags & fmHexadecimal) name = Translate("Hexadezimal");
    if (flags & fmBinary) name = Translate("Bin\xE4r");
    if (flags & fmExponential) name = Translate("Exponentiell");
    if (flags & fmUnformatted) name = Translate("Unformatiert") + "/$String";
}

std::string FormatNumber(uint8_t flags, int digits, int decimals, double value) {
    return FormatNumberWith(flags, digits, decimals, value, platform::DecimalSeparator());
}

std::function<void(const std::string& text)>& HelpMissingNotice() {
    // Created empty on first use, which makes it independent of the order in which globals are set
    // up. Callers assign through the reference, and ShowHelpContext tests it before calling, since
    // calling an empty std::function throws.
    static std::function<void(const std::string&)> notice;
    return notice;
}

std::string HelpMissingText() {
    return ByLanguage("Die Hilfeseiten sind nicht Teil dieser Version.", "The help pages are not part of this version.",
                      "Les pages d'aide ne font pas partie de cette version.");
}

void ShowHelpContext(int context) {
    platform::HelpService& help = platform::GetHelpService();
    const QString file = PathToQ(ProgramFolder + "Tessoran40.CHM");
    if (!help.Available(file, context)) {
        if (HelpMissingNotice()) HelpMissingNotice()(HelpMissingText());
        return;
    }
    help.ShowContext(file, context);
}

std::string ResolveDataFile(const std::string& fileName) {
    const std::string name = FileNamePart(fileName);
    std::string result = PathAsItExists(fileName);
    std::string projectFolder = ProjectFolder;
    if (projectFolder.empty() || (projectFolder.back() != '/' && projectFolder.back() != '\\')) projectFolder += '/';
    // Each place's file as it exists there, in whatever letter case its name has.
    const std::string inProject = PathAsItExists(projectFolder + name);
    const std::string inData = PathAsItExists(ProgramFolder + "Data/" + name);
    if (!name.empty() && FileExists(inProject)) result = inProject;
    if (!name.empty() && FileExists(inData)) result = inData;
    // What the program wrote itself lies in the user's folder when it could not write its own.
    const std::string inUserData = PathAsItExists(DataWriteFolder() + name);
    // While UserWriteFolder is empty, DataWriteFolder() is the program's own "Data" folder, which
    // was already looked at as inData.
    if (!name.empty() && !UserWriteFolder.empty() && FileExists(inUserData)) result = inUserData;
    // Nothing was found, so the answer is the place where the file can be created. An empty file
    // name is left out, as it would yield the bare folder.
    if (!fileName.empty() && !FileExists(result)) result = inUserData;
    return result;
}

std::string FileNamePart(const std::string& name) {
    // The colon counts as a separator so that "C:a.txt" gives "a.txt". A path that ends in a
    // separator gives an empty name.
    const std::size_t cut = name.find_last_of("/\\:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string DataWriteFolder() { return (UserWriteFolder.empty() ? ProgramFolder : UserWriteFolder) + "Data/"; }

std::string LocalFilePath(const std::string& fileName) {
    std::string path = fileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.front() != '/') path = ProgramFolder + path;
    return PathAsItExists(path);
}

std::string MakeValidFileName(const std::string& text) {
    std::string out = text;
    // Characters are replaced one for one, so the length stays the same, but different texts can
    // end up equal: "a:b" and "a?b" both give "a_b". An empty text stays empty.
    for (char& c : out) {
        switch (c) {
        case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
            c = '_';
            break;
        default:
            break;
        }
    }
    if (out == "." || out == "..") out = "_";
    return out;
}

std::string TimeOfDayToText(bool stripTrailingZeros, double seconds, TDateTime baseDate) {
    if (seconds < 0) return {};
    const int64_t s = WholeSeconds(seconds);
    int hour = static_cast<int>(s / 3600 % 24);
    int minute = static_cast<int>(s % 3600 / 60);
    int second = static_cast<int>(s % 60);
    double fraction = seconds - static_cast<double>(s);
    if (!(fraction >= 0 && fraction < 1)) fraction = 0;
    int ms = static_cast<int>(std::nearbyint(fraction * 1000.0));
    // Rounding can reach a full second, which has to carry on: 59.9996 seconds round to 1000 ms
    // and become 00:01:00 with 000, not 00:00:59 with a fourth digit. After 23:59:59 the hour
    // starts again at 0.
    if (ms >= 1000) {
        ms = 0;
        if (++second == 60) {
            second = 0;
            if (++minute == 60) {
                minute = 0;
                if (++hour == 24) hour = 0;
            }
        }
    }
    std::string msText = Printf("%03d", ms);
    if (stripTrailingZeros) {
        while (!msText.empty() && msText.back() == '0') msText.pop_back();
    }
    // Whole days do not change the time of day.
    const int64_t dayMs = (TimeOfDayMs(baseDate) + (hour * 3600 + minute * 60 + second) * int64_t{1000}) % 86400000;
    std::string text = ToCp1252(platform::FormatLongTime(QTime::fromMSecsSinceStartOfDay(static_cast<int>(dayMs))));
    if (!msText.empty()) text += "," + msText;
    return text;
}

std::string DateToText(double seconds, TDateTime baseDate) {
    if (seconds < 0) return {};
    // Also turns away not-a-number and keeps the casts to int64_t below in range.
    if (!(std::fabs(baseDate) < 1e8)) return {};
    const int64_t s = WholeSeconds(seconds);
    int64_t day;
    if (baseDate >= 0) {
        const int64_t baseDay = static_cast<int64_t>(baseDate);
        // Days and milliseconds are added as integers so that no rounding shifts the date. A base
        // of 10.75 plus 28800 seconds makes 93600000 ms, which carries one day and gives day 11.
        const int64_t ms = TimeOfDayMs(baseDate) + (s % 86400) * 1000;
        day = baseDay + s / 86400 + ms / 86400000;
    } else {
        // Before day 0 the day is the part before the point, cut toward zero: -1.25 with 0 seconds
        // is day -1, the 29.12.1899.
        day = static_cast<int64_t>(std::trunc(baseDate + static_cast<double>(s) / 86400.0));
    }
    if (day > 3000000 || day < -700000) return {};  // beyond any calendar date shown
    const QDate date = QDate(1899, 12, 30).addDays(day);
    if (!date.isValid()) return {};
    return ToCp1252(platform::FormatShortDate(date));
}

std::string DurationToText(double seconds) {
    const double magnitude = std::fabs(seconds);
    int64_t v = WholeSeconds(magnitude);
    std::string text;
    // Each larger unit is taken off and the rest handed down: 93784.25 leaves 7384 after 1d, 184
    // after 2h, then 3 minutes and 4 seconds, shown as "1d 2h 03:04.250". Units that are zero are
    // left out, so 3605 gives "1h 05".
    if (v > 86399) {
        text += std::to_string(v / 86400) + "d ";
        v %= 86400;
    }
    if (v >= 3600) {
        text += std::to_string(v / 3600) + "h ";
        v %= 3600;
    }
    if (v >= 60) {
        const int64_t minutes = v / 60;
        if (!text.empty() && minutes < 10) text += "0";
        text += std::to_string(minutes) + ":";
        v %= 60;
    }
    if (!text.empty() && v < 10) text += "0";
    text += std::to_string(v);
    if (seconds < 0) text = "-" + text;
    double fraction = std::fabs(seconds - std::trunc(seconds));
    // For an infinite or undefined number of seconds the difference above is not a number; it
    // counts as no fraction.
    if (!(fraction < 1)) fraction = 0;
    std::string f = Printf("%.3f", fraction);
    std::replace(f.begin(), f.end(), ',', '.');
    if (f != "0.000") {
        const std::size_t point = f.find('.');
        if (point != std::string::npos) text += f.substr(point);
    }
    return text;
}

std::string ColorToHtml(int32_t color) {
    const uint32_t c = color < 0 ? 0xD8E9ECu : static_cast<uint32_t>(color);
    return Printf("#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::string WebServerDataFolder() {
    const QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Falls back to the program folder where the platform names no shared data location. The path
    // is just put together here; the folder is not created.
    std::string folder = shared.isEmpty() ? ProgramFolder : PathFromQ(shared);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + "TessoWebServer10/";
}

}  // namespace nemrix
