#pragma once
// The value table's data, shared by its element (TTabelle, which shows it in a grid) and its
// circuit component (TBTTabelle, which takes the rows): the channel count, the header row, the
// data rows with the time and date columns, the 65 column formats and the column widths; the
// export texts built from it; and the operations the component calls on its element.
//
// Column layout for n channels: columns 0 … n-1 hold the channels, column n the time of day and
// column n+1 the date. Row 0 is the header row, rows 1 and up the data rows; at most
// kTableMaxRows rows including the header, the oldest data row dropped first. After Clear the one
// data row is a blank placeholder that the next row taken fills.
//
// The table counts its changes so that a view can catch up at the display refresh: the epoch
// changes when the whole layout changes (clear, channel count), the serial of the first row when
// old rows are dropped, the revision with any change at all.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/FileErrors.h"
#include "core/text/formats.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

constexpr int kTableMaxChannels = 64;
constexpr int kTableFormats = 65;
constexpr int kTableMaxRows = 30000;  // the header row included
constexpr int kTableMaxDataRows = kTableMaxRows - 1;
constexpr int32_t kTableDefaultWidth = 64;

// "Zeit" / "Time" / "Heure" and "Datum" / "Date" / "Date" in the current language.
std::string TableTimeWord();
std::string TableDateWord();

class TValueTable {
public:
    TValueTable();

    // ---- layout
    int Kanal() const { return kanal_; }
    // n channel columns: the former time and date headers are blanked, the new ones written in
    // the current language; rows keep their cells, new columns start empty and 64 wide. No range
    // check of its own (callers keep 1 … 64).
    void SetKanal(int n);
    int ColumnCount() const { return kanal_ + 2; }

    // The header row (row 0).
    const std::string& Header(int column) const;
    void SetHeader(int column, const std::string& text);  // ignored outside the columns

    // The column formats; entry i formats channel column i (only 0 … 63 are used).
    std::array<TFormat, kTableFormats> Formats;
    // Width of every grid column 0 … n+1, as stored (the view keeps them within its limits).
    std::vector<int32_t> Widths;

    // ---- rows
    // Rows including the header row.
    int RowCount() const { return static_cast<int>(rows_.size()) + 1; }
    int DataRowCount() const { return static_cast<int>(rows_.size()); }
    // The cell (column, row); row 0 is the header row; empty outside the table.
    std::string_view Cell(int column, int row) const;
    // The blank data row that Clear left and no row has filled yet.
    bool PlaceholderRow() const { return placeholder_; }

    // Two rows: the header row and one blank data row (the placeholder). Nothing changes while
    // the placeholder is still blank.
    void Clear();
    // Takes one data row (channel cells, time, date; cells beyond the columns are dropped, missing
    // ones are empty). At the limit the oldest data row goes first; the placeholder row is
    // filled, otherwise the row is appended as the newest.
    void TakeRow(const std::vector<std::string>& cells);

    // ---- change tracking
    uint64_t Epoch() const { return epoch_; }
    uint64_t FirstSerial() const { return firstSerial_; }
    uint64_t Revision() const { return revision_; }

private:
    // One data row: the cells' texts one after the other, and where each one ends.
    struct TRow {
        std::string text;
        std::vector<uint32_t> ends;
        std::string_view Cell(int column) const;
        void Assign(const std::vector<std::string>& cells, int columns);
        void Resize(int columns);
    };

    int kanal_ = 1;
    std::vector<std::string> headers_;
    std::deque<TRow> rows_;
    bool placeholder_ = false;
    uint64_t epoch_ = 0;
    uint64_t firstSerial_ = 0;
    uint64_t revision_ = 0;
};

// ---- exports

// The table as tab-separated lines: the header line (channel headers, then the time and date
// words of the current language), then one line per data row (channel cells, time, date). When
// the decimal separator is neither "." nor empty, every "." before the date becomes it.
std::vector<std::string> TableLines(const TValueTable& table, const std::string& decimalSeparator);
// The lines, each followed by CR LF.
std::string TableClipboardText(const std::vector<std::string>& lines);
// The text file's bytes: every tab as ";", each line followed by CR LF.
std::string TableTextFileBytes(const std::vector<std::string>& lines);
// A line as the web detail page shows it: every blank removed, every tab as ";".
std::string TableWebLine(const std::string& line);

class ETableExportError : public EFileError {
public:
    using EFileError::EFileError;
};
// Writes the text file through a temporary file that replaces the target once complete; throws
// ETableExportError naming the file when that fails (an existing file then stays as it was).
void WriteTableTextFile(const std::string& fileName, const std::vector<std::string>& lines);

// ---- what the circuit component calls on its element
class TTabelleOps : public virtual TElementOps {
public:
    virtual TValueTable& Table() = 0;
    // Sets the channel count (SetKanal of the table, then the element's columns).
    virtual void SetKanal(int n) = 0;
    // Empties the table to the blank placeholder row.
    virtual void Clear() = 0;
    // The table was changed from the step: the element is marked changed (unless the grid shows
    // the table as it is), and the grid takes it at the display refresh.
    virtual void TableChanged() = 0;
    // The grid catches up with the table now and shows the newest row (outside the step: run
    // stop, dialogs).
    virtual void RefreshDisplay() = 0;
    // The add event the "= ADD" hotkey calls; an empty one unbinds it.
    virtual void SetOnAdd(std::function<void()> handler) = 0;
};

}  // namespace nemrix
