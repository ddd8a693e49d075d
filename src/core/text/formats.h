#pragma once
// Number display formats and the shared value, time and file helpers of the core.
#include <cstdint>
#include <string>

class QDateTime;

namespace nemrix {

class TWriter;
class TReader;

// A point in time as days since 30.12.1899, the time of day in the fraction.
using TDateTime = double;
// The local date and time as a TDateTime (to the millisecond).
TDateTime ToTDateTime(const QDateTime& t);

// Folder of the running executable, with a trailing "/" (set by the main window).
extern std::string ProgramFolder;
// Folder of the current project (set by the main window).
extern std::string ProjectFolder;

// Kind and option bits of TFormat::Flags.
constexpr uint8_t fmFixed = 0x01;
constexpr uint8_t fmNoLeadingZeros = 0x02;  // option of the Fixed kind
constexpr uint8_t fmFloat = 0x04;
constexpr uint8_t fmExponential = 0x08;
constexpr uint8_t fmBinary = 0x10;
constexpr uint8_t fmHexadecimal = 0x20;
constexpr uint8_t fmUnformatted = 0x40;

class TFormat {
public:
    uint8_t Flags = fmFloat;
    int Digits = 3;     // integer places, significant digits or number of digits, by kind
    int Decimals = 2;   // decimal places of the Fixed kind
    std::string Prefix;
    std::string Suffix;
    bool PlusSign = false;

    void Assign(const TFormat& source);
    void WriteToStream(TWriter& writer) const;
    // Throws EReadError on a bad stream; the format is then unchanged.
    void ReadFromStream(TReader& reader, int fileVersion);

    // Prefix + number text + Suffix, with the plus-sign rule.
    std::string FormatValue(double value) const;
    // For a number text formatted elsewhere: a leading blank becomes "+" under the plus-sign
    // option (Fixed, Float, Exponential), then Prefix + text + Suffix.
    std::string DecorateText(const std::string& numberText) const;

    bool operator==(const TFormat&) const = default;
};

// The kind's name in the current language; the last kind bit set wins, and without a kind bit
// the name is left as it was.
void FormatKindName(uint8_t flags, std::string& name);

// The core formatter; the kind is the first set bit of 0x40, 8, 1, 4, 0x20, 0x10 (empty
// without one). Values that do not fit show as ">" characters.
std::string FormatNumber(uint8_t flags, int digits, int decimals, double value);

// Shows the program's help at the given context when the help is installed.
void ShowHelpContext(int context);

// A data file by its file name: the project folder's copy, else the program's "Data" folder.
std::string ResolveDataFile(const std::string& fileName);

// Characters a file name cannot hold become "_"; "." and ".." become "_".
std::string MakeValidFileName(const std::string& text);

// Time of day of baseDate + seconds in the locale's long time format, "," and milliseconds.
std::string TimeOfDayToText(bool stripTrailingZeros, double seconds, TDateTime baseDate);
// Date of baseDate + whole seconds in the locale's short date format; empty for negative seconds.
std::string DateToText(double seconds, TDateTime baseDate);
// "1d 2h 03:04.250" and the like.
std::string DurationToText(double seconds);

// "#RRGGBB" of a colour $00BBGGRR; a negative (system) colour gives #ECE9D8.
std::string ColorToHtml(int32_t color);

// The web-server companion's data folder, with a trailing "/".
std::string WebServerDataFolder();

}  // namespace nemrix
