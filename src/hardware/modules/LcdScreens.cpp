/*
 * Formats screen programs into four text rows and keeps the table of display types. Render calls
 * FormatText on each insert and copies the result into the insert's row; FormatText reads its
 * value through ValueRef or TextRef and points them at the shared preview objects when they are
 * null. Kinds with an example write the preview before they read the reference, so an unbound
 * insert shows the example while one bound to a pin does not see it. The write and read methods
 * must keep the same field order, because the records carry no field names.
 */
#include "hardware/modules/LcdScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/formats.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix {

namespace {

// The smallest stored insert: six one-byte Integers, three Booleans, three empty Strings.
constexpr int64_t kMinInsertRecordBytes = 6 * 2 + 3 * 1 + 3 * 2;

struct TLcdType {
    const char* name;
    int rows;
    int columns;
    std::array<uint8_t, 4> rowAddress;
};

// Indexed by the type number, so the order must agree with kLcdTypeEightPlusEight = 2 and with the
// type numbers callers pass. The 8+8 entry counts as one row of 16 columns yet keeps 0x40 as its
// second address.
constexpr std::array<TLcdType, kLcdTypeCount> kTypes = {{
    {"1x8", 1, 8, {0x00, 0x00, 0x00, 0x00}},    {"1x16", 1, 16, {0x00, 0x00, 0x00, 0x00}},
    {"8+8", 1, 16, {0x00, 0x40, 0x00, 0x40}},   {"1x20", 1, 20, {0x00, 0x00, 0x00, 0x00}},
    {"1x40", 1, 40, {0x00, 0x00, 0x00, 0x00}},  {"2x8", 2, 8, {0x00, 0x40, 0x00, 0x40}},
    {"2x12", 2, 12, {0x00, 0x40, 0x00, 0x40}},  {"2x16", 2, 16, {0x00, 0x40, 0x00, 0x40}},
    {"2x20", 2, 20, {0x00, 0x40, 0x00, 0x40}},  {"2x24", 2, 24, {0x00, 0x40, 0x00, 0x40}},
    {"2x40", 2, 40, {0x00, 0x40, 0x00, 0x40}},  {"4x16", 4, 16, {0x00, 0x40, 0x10, 0x50}},
    {"4x20", 4, 20, {0x00, 0x40, 0x14, 0x54}},
}};

// Indexed by TInsertKind; ProgramText prints these names for the kinds that read a numeric input.
constexpr std::array<const char*, kInsertKindCount> kKindNames = {
    "TEXT", "INT", "FIXED", "FLOAT", "EXP", "HEX", "BOOL", "BIN", "%BAR", "TIME", "DATE", "STRING"};

bool ValidType(int type) { return type >= 0 && type < kLcdTypeCount; }

// Callers pass a width already clamped to 0..255; a negative one would become a huge size in the
// cast.
std::string Overflow(int width) { return std::string(static_cast<std::size_t>(width), '>'); }

// Only lengthens: a text already at or beyond the width stays whole.
void PadLeft(std::string& text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// d nines as a number (d of 0 gives 0).
long double Nines(int d) { return d <= 0 ? 0.0L : std::pow(10.0L, static_cast<long double>(d)) - 1.0L; }

// The format must take an int width and then an unsigned long long, as "%0*llX" does.
std::string PrintfC(const char* format, unsigned long long value, int width) {
    char buffer[32];
    // A 64-bit number takes at most 22 digits (octal); wider fields are not asked for.
    std::snprintf(buffer, sizeof buffer, format, std::clamp(width, 0, 22), value);
    return buffer;
}

// The text of a number formatter kind, trimmed, without its sign when none is shown.
std::string SignedNumber(const std::string& formatted, bool showSign, long double v) {
    // Blanks must go first, because the sign is then removed by position, as the first character.
    std::string text = Trimmed(formatted);
    if (!showSign && v < 0 && !text.empty()) text.erase(0, 1);
    return text;
}

}  // namespace

const char* InsertKindName(int kind) {
    return kind >= 0 && kind < kInsertKindCount ? kKindNames[static_cast<std::size_t>(kind)] : "???";
}

// One object for the whole program, returned by reference so that inserts can keep a pointer to
// it.
long double& LcdPreviewValue() {
    static long double value = 0.0L;
    return value;
}

std::string& LcdPreviewText() {
    static std::string text;
    return text;
}

std::string TInsert::FormatText() {
    if (ValueRef == nullptr) ValueRef = &LcdPreviewValue();
    if (TextRef == nullptr) TextRef = &LcdPreviewText();
    const int digits = std::clamp(Digits, 0, kMaxInsertWidth);
    const int decimals = std::clamp(Decimals, 0, kMaxInsertWidth);
    long double& preview = LcdPreviewValue();
    std::string text;

    switch (Kind) {
    case ikText:
        return Text;
    case ikInt: {
        // With Digits 5 the example is -99999 when a sign is shown and 99999 otherwise.
        preview = ShowSign ? -Nines(digits) : Nines(digits);
        long double n = std::nearbyint(*ValueRef);
        // Without a sign a negative value is shown as 0; this comes before the finite test, so
        // minus infinity becomes 0 too, while NaN and plus infinity show as overflow.
        if (!ShowSign && n < 0) n = 0;
        if (!std::isfinite(n)) {
            text = Overflow(digits);
        } else {
            // The largest 80-bit long double has 4933 digits before the point, so the text is not
            // cut.
            char buffer[5000];
            std::snprintf(buffer, sizeof buffer, "%.0Lf", std::fabs(n));
            text = buffer;
            // With Digits 5, 123456 has six characters and becomes ">>>>>". Past this test the
            // text is no longer than digits, so the subtraction for the leading zeros cannot wrap.
            if (static_cast<int>(text.size()) > digits) {
                text = Overflow(digits);
            } else if (LeadingZeros) {
                text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
            }
        }
        // The sign goes in after the zeros, so -42 with Digits 5 and leading zeros gives "-00042".
        // It takes one column beyond digits, which the padding below allows for.
        if (ShowSign) text.insert(text.begin(), n < 0 ? '-' : ' ');
        if (FlushRight) PadLeft(text, ShowSign ? digits + 1 : digits);
        return text;
    }
    case ikFixed: {
        // With Digits 5 and Decimals 2 the example is 99999 + 0.99 = 99999.99. Shown with its sign
        // it has nine characters, the padded width 5 + 2 + 2.
        const long double fraction = decimals > 0 ? 1.0L - std::pow(10.0L, -static_cast<long double>(decimals)) : 0.0L;
        preview = (ShowSign ? -1.0L : 1.0L) * (Nines(digits) + fraction);
        const long double v = *ValueRef;
        text = SignedNumber(FormatNumber(LeadingZeros ? fmFixed : fmFixed | fmNoLeadingZeros, digits, decimals,
                                         static_cast<double>(v)),
                            ShowSign, v);
        if (FlushRight) PadLeft(text, ShowSign ? digits + decimals + 2 : digits + decimals + 1);
        return text;
    }
    case ikFloat: {
        // With Digits 5 this is 9999 + 0.9 = 9999.9, five digits in all; the sign and the point
        // account for the two extra columns of the padding.
        preview = (ShowSign ? -1.0L : 1.0L) * (Nines(digits - 1) + 0.9L);
        const long double v = *ValueRef;
        text = SignedNumber(FormatNumber(LeadingZeros ? fmFloat : fmFloat | fmNoLeadingZeros, digits, 0,
                                         static_cast<double>(v)),
                            ShowSign, v);
        if (FlushRight) PadLeft(text, ShowSign ? digits + 2 : digits + 1);
        return text;
    }
    case ikExp: {
        preview = -1.2345678E12L;
        const long double v = *ValueRef;
        text = SignedNumber(FormatNumber(fmExponential, digits, 0, static_cast<double>(v)), ShowSign, v);
        if (FlushRight) PadLeft(text, ShowSign ? digits + 6 : digits + 5);
        return text;
    }
    case ikHex: {
        preview = Nines(digits);
        const long double n = std::nearbyint(*ValueRef);
        // Written as a negated comparison so that NaN counts as overflow too. The bound lies below
        // 2^63, about 9.22e18, which keeps the cast to int64_t defined.
        if (!(std::fabs(n) < 9.2e18L)) return Overflow(digits);
        const auto whole = static_cast<int64_t>(n);
        // A negative number is written in 32-bit two's complement while it fits 32 bits.
        const unsigned long long bits = whole < 0 && whole >= INT32_MIN
                                            ? static_cast<uint32_t>(static_cast<int32_t>(whole))
                                            : static_cast<unsigned long long>(whole);
        text = PrintfC("%0*llX", bits, std::min(digits, 20));
        // -1 becomes FFFFFFFF, eight digits, so with Digits 5 it shows ">>>>>".
        if (static_cast<int>(text.size()) > digits) return Overflow(digits);
        // Supplies the zeros for widths above 20, where the printf width stops.
        if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
        return text;
    }
    case ikBool:
        preview = 0.0L;
        // Exactly 2.5 still gives LowText, and so does NaN, since its comparison is false.
        return *ValueRef > 2.5L ? HighText : LowText;
    case ikBin: {
        preview = 0.0L;
        // The loop below uses only the first character of each text; an empty one would put a null
        // character into the row.
        if (HighText.empty()) HighText = "1";
        if (LowText.empty()) LowText = "0";
        const long double n = std::nearbyint(*ValueRef);
        // With Digits 5 the accepted range is 0..31; NaN fails the test as well.
        if (!(n >= 0 && n < std::ldexp(1.0L, digits))) return Overflow(digits);
        for (int bit = digits - 1; bit >= 0; --bit) {
            // Scaling and flooring a long double, rather than shifting an integer, lets digits
            // exceed 64. With Digits 4 and the default texts, 5 is scaled to 0.625, 1.25, 2.5 and
            // 5, floored to 0, 1, 2 and 5, and shown as "LHLH".
            const long double shifted = std::floor(std::ldexp(n, -bit));
            text += std::fmod(shifted, 2.0L) != 0 ? HighText[0] : LowText[0];
        }
        return text;
    }
    case ikBar: {
        preview = 100.0L;
        const long double v = *ValueRef;
        if (!(v >= 0 && v <= 100)) return Overflow(digits);
        // With Digits 20 a value of 50 gives 0.2 * 50 = 10 blocks.
        const auto blocks = static_cast<std::size_t>(std::nearbyint(digits / 100.0L * v));
        text.assign(blocks, kBarBlock);
        if (FlushRight) PadLeft(text, digits);
        return text;
    }
    case ikTime:
        // The code page has one byte per character, which Render needs because it places one byte
        // per column.
        return ToCp1252(platform::FormatLongTime(platform::GetClock().Now().time()));
    case ikDate:
        return ToCp1252(platform::FormatShortDate(platform::GetClock().Now().date()));
    case ikString: {
        std::string& previewText = LcdPreviewText();
        previewText = "$";
        // With Digits 5 the preview becomes "$ABBCC", which the cut below shortens to "$ABBC".
        for (int i = 1; i <= digits; ++i) previewText += static_cast<char>(65 + i / 2);
        text = TextRef->substr(0, static_cast<std::size_t>(digits));
        if (FlushRight) PadLeft(text, digits);
        return text;
    }
    default:
        return {};
    }
}

std::string TInsert::ProgramText() const {
    const std::string input = std::to_string(Input);
    switch (Kind) {
    case ikText:
        return "TEXT(\"" + Text + "\")";
    case ikTime:
        return "TIME";
    case ikDate:
        return "DATE";
    case ikString:
        return "$STRING";
    default:
        if (Kind < kInsertKindCount) return std::string(InsertKindName(Kind)) + "(IN" + input + ")";
        return "???";
    }
}

// This order is the stored format: a change here needs the same change in ReadFromStream, and
// kMinInsertRecordBytes must still be the smallest possible size.
void TInsert::WriteToStream(TWriter& writer) const {
    writer.WriteInteger(Line);
    writer.WriteInteger(Column);
    writer.WriteInteger(static_cast<int32_t>(Kind));
    writer.WriteString(Text);
    writer.WriteInteger(Input);
    writer.WriteInteger(Digits);
    writer.WriteInteger(Decimals);
    writer.WriteBoolean(ShowSign);
    writer.WriteBoolean(LeadingZeros);
    writer.WriteBoolean(FlushRight);
    writer.WriteString(HighText);
    writer.WriteString(LowText);
}

void TInsert::ReadFromStream(TReader& reader) {
    // The fields go into a temporary, so an exception halfway leaves the insert as it was.
    TInsert read;
    read.Line = reader.ReadInteger();
    read.Column = reader.ReadInteger();
    read.Kind = static_cast<uint8_t>(reader.ReadInteger());
    read.Text = reader.ReadString();
    read.Input = reader.ReadInteger();
    read.Digits = reader.ReadInteger();
    read.Decimals = reader.ReadInteger();
    read.ShowSign = reader.ReadBoolean();
    read.LeadingZeros = reader.ReadBoolean();
    read.FlushRight = reader.ReadBoolean();
    read.HighText = reader.ReadString();
    read.LowText = reader.ReadString();
    // The bindings are never stored: the insert keeps its own.
    read.ValueRef = ValueRef;
    read.TextRef = TextRef;
    *this = std::move(read);
}

TLCDScreen::TLCDScreen() { Inserts.emplace_back(); }

void TLCDScreen::Assign(const TLCDScreen& source) {
    if (&source == this) return;
    Lines = source.Lines;
    Inserts = source.Inserts;
}

void TLCDScreen::Render() {
    for (std::string& line : Lines) line.assign(kLcdLineLength, ' ');
    for (TInsert& insert : Inserts) {
        // Runs before the row check, so even an insert on an invalid row binds its references,
        // updates the preview and fills empty BIN texts.
        const std::string text = insert.FormatText();
        if (insert.Line < 1 || insert.Line > kLcdLines) continue;
        std::string& line = Lines[static_cast<std::size_t>(insert.Line - 1)];
        for (std::size_t i = 0; i < text.size(); ++i) {
            // 64 bits, because a stored Column near the int32_t maximum plus the index would
            // overflow.
            const int64_t column = int64_t{insert.Column} + static_cast<int64_t>(i);
            if (column > kLcdLineLength) break;
            if (column >= 1) line[static_cast<std::size_t>(column - 1)] = text[i];
        }
    }
}

void TLCDScreen::WriteToStream(TWriter& writer) const {
    writer.WriteInteger(static_cast<int32_t>(Inserts.size()));
    for (const TInsert& insert : Inserts) insert.WriteToStream(writer);
}

void TLCDScreen::ReadFromStream(TReader& reader) {
    const int32_t count = reader.ReadInteger();
    // Each insert takes at least 12 + 3 + 6 = 21 bytes, so a count of 100 needs 2100 bytes left.
    // Checking before the vector is created keeps a damaged count from demanding a huge
    // allocation.
    if (count < 0 || !reader.HasBytesLeft(int64_t{count} * kMinInsertRecordBytes)) throw StreamReadError();
    std::vector<TInsert> inserts(static_cast<std::size_t>(count));
    for (TInsert& insert : inserts) insert.ReadFromStream(reader);
    // Replaced only after every insert has been read, so an exception in the loop leaves the old
    // list.
    Inserts = std::move(inserts);
}

const char* LcdTypeName(int type) { return ValidType(type) ? kTypes[static_cast<std::size_t>(type)].name : ""; }

int LCDRowCount(int type) { return ValidType(type) ? kTypes[static_cast<std::size_t>(type)].rows : 1; }

int LCDColumnCount(int type) { return ValidType(type) ? kTypes[static_cast<std::size_t>(type)].columns : 1; }

// Type 12 (4x20) with row 4 gives 0x54. An invalid type or row gives 0x00, which is also the
// address of row 1, so callers cannot detect the error from the result.
uint8_t LCDLineAddress(int type, int row) {
    if (!ValidType(type) || row < 1 || row > kLcdLines) return 0x00;
    return kTypes[static_cast<std::size_t>(type)].rowAddress[static_cast<std::size_t>(row - 1)];
}

}  // namespace nemrix
