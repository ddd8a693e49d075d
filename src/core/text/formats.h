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

// Folder of the running executable, with a trailing "/" (set by the main window). Like every
// file and folder name of the program it is the system's bytes (platform/FileName.h), never a
// code-page text.
extern std::string ProgramFolder;
// Folder of the current project, a folder name (set by the main window).
extern std::string ProjectFolder;
// The user's folder that takes the program's own files while the program folder is not writable,
// with a trailing "/" (set with the settings location); empty while the program folder is writable.
extern std::string UserWriteFolder;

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
    // The same into `out` (its room kept), with the decimal separator given: what the locale in
    // force says, read once for a row of values.
    void FormatValueInto(double value, const std::string& decimalSeparator, std::string& out) const;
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

// A data file by its file name: the project folder's copy, else the program's "Data" folder, else
// (while the program folder is not writable) the user's "Data" folder; a name found nowhere
// names the file in DataWriteFolder(). In each place the file is found in any letter case
// (PathAsItExists). The name and the result are file names (the system's bytes); a name from an
// engine text comes through PathFromText first.
std::string ResolveDataFile(const std::string& fileName);
// The file-name part of a path: what follows the last "/", "\\" or ":".
std::string FileNamePart(const std::string& name);
// The "Data" folder the program writes data files into, with a trailing "/": below the program
// folder, or below UserWriteFolder while that is set.
std::string DataWriteFolder();
// A stored file name as a path here: "\" become "/", a relative name counts from the program
// folder, and each folder and the file are found in any letter case (PathAsItExists).
std::string LocalFilePath(const std::string& fileName);

// Characters a file name cannot hold become "_"; "." and ".." become "_". Works on an engine
// text and gives one: PathFromText makes the file name of it.
std::string MakeValidFileName(const std::string& text);

// Whole milliseconds of the time of day of a TDateTime (0 to 86400000: a fraction just below a
// whole day rounds up to it; not a number: 0).
int64_t TimeOfDayMs(TDateTime date);
// Time of day of baseDate + seconds in the locale's long time format, "," and milliseconds.
std::string TimeOfDayToText(bool stripTrailingZeros, double seconds, TDateTime baseDate);
// Date of baseDate + whole seconds in the locale's short date format; empty for negative seconds.
std::string DateToText(double seconds, TDateTime baseDate);
// "1d 2h 03:04.250" and the like.
std::string DurationToText(double seconds);

// "#RRGGBB" of a colour $00BBGGRR; a negative (system) colour gives #ECE9D8.
std::string ColorToHtml(int32_t color);

// The web-server companion's data folder (a folder name), with a trailing "/".
std::string WebServerDataFolder();

}  // namespace nemrix
