#pragma once
// The screen programs of the parallel-port character LCD (IO_LCD): a screen is a list of inserts,
// each placing a formatted piece of text (a literal, a number of one of the driver's eight value
// inputs in one of several forms, a bar, the time, the date, a text input) at a row and a column.
// Rendering a screen writes its inserts in list order into four lines of 50 characters, later
// inserts over earlier ones. The display types (rows, columns, row addresses of the controller)
// live here too, since the screen editor's preview needs them as much as the driver.
//
// An insert shows the value its ValueRef and TextRef point at: the driver binds them to its input
// pins for a run. An insert without a binding shows a shared example value that the formatter
// writes on every call, so that the editor's preview shows each insert in its widest form.
//
// Pure engine code without a clock of its own: TIME and DATE read platform::GetClock() and the
// locale service's long time and short date formats. GUI thread only (the shared preview values).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nemrix {

class TWriter;
class TReader;

// Insert kinds.
enum TInsertKind : uint8_t {
    ikText = 0, ikInt = 1, ikFixed = 2, ikFloat = 3, ikExp = 4, ikHex = 5, ikBool = 6, ikBin = 7,
    ikBar = 8, ikTime = 9, ikDate = 10, ikString = 11,
};
inline constexpr int kInsertKindCount = 12;
// The kind's name in the program list ("TEXT" .. "STRING"); "???" for any other kind.
const char* InsertKindName(int kind);

// Rendered lines: rows 1..4 of 50 characters.
inline constexpr int kLcdLines = 4;
inline constexpr int kLcdLineLength = 50;

// Widths beyond this are cut to it: no display shows more, and a damaged record's width must not
// make a text of billions of characters.
inline constexpr int kMaxInsertWidth = 255;

// The character of a full bar block in the display's character set.
inline constexpr char kBarBlock = '\xFF';

class TInsert {
public:
    TInsert() = default;

    int32_t Line = 1;
    int32_t Column = 1;
    uint8_t Kind = ikText;
    // Non-owning: the input pin's value and text during a run, else null (the formatter then
    // points them at the shared preview value and text).
    long double* ValueRef = nullptr;
    std::string* TextRef = nullptr;
    std::string Text = "ABC";
    int32_t Input = 0;
    int32_t Digits = 5;
    bool LeadingZeros = false;
    bool ShowSign = true;
    bool FlushRight = true;
    int32_t Decimals = 2;
    std::string HighText = "HIGH";
    std::string LowText = "LOW";

    void Assign(const TInsert& source) { *this = source; }
    // The text the insert shows now. Writes the kind's example into the shared preview value
    // first; a BIN insert stores "1" and "0" back for empty high and low texts.
    std::string FormatText();
    // The line of the editor's program list: TEXT("..."), INT(IN0), TIME, $STRING, "???".
    std::string ProgramText() const;

    void WriteToStream(TWriter& writer) const;
    // Throws EReadError on a damaged record; the insert is then unchanged.
    void ReadFromStream(TReader& reader);
};

class TLCDScreen {
public:
    // One default insert: TEXT "ABC" at row 1, column 1.
    TLCDScreen();

    std::array<std::string, kLcdLines> Lines;  // the rendered rows 1..4
    std::vector<TInsert> Inserts;

    // Copies the lines and every insert.
    void Assign(const TLCDScreen& source);
    void ClearInserts() { Inserts.clear(); }
    // Each line becomes 50 blanks, then each insert's text goes to its row from its column on.
    // Characters beyond column 50, below column 1 or on a row outside 1..4 are dropped.
    void Render();

    // Insert count, then the inserts; the lines are not stored.
    void WriteToStream(TWriter& writer) const;
    // Replaces the inserts by the stored ones (a record of 0 inserts leaves none). A count that is
    // negative or that the bytes left cannot hold throws EReadError and changes nothing.
    void ReadFromStream(TReader& reader);
};

// The shared preview value and text (what an insert without a binding shows).
long double& LcdPreviewValue();
std::string& LcdPreviewText();

// ---------------------------------------------------------------------------- display types

inline constexpr int kLcdTypeCount = 13;
inline constexpr int kLcdTypeEightPlusEight = 2;
// "1x8", "1x16", "8+8", "1x20", "1x40", "2x8", "2x12", "2x16", "2x20", "2x24", "2x40", "4x16", "4x20".
const char* LcdTypeName(int type);
// Rows and columns of a display type 0..12; any other type has 1 row and 1 column.
int LCDRowCount(int type);
int LCDColumnCount(int type);
// The controller's start address of a row 1..4: $00 for every row of a one-row type; $00 for rows
// 1 and 3 and $40 for rows 2 and 4 of "8+8" and the two-row types; the table's for "4x16" and
// "4x20".
uint8_t LCDLineAddress(int type, int row);

}  // namespace nemrix
