/*
 * Holds a table of measured values as text and turns it into lines for the clipboard, a text file
 * and the web. TakeRow appends data rows and drops the oldest at the limit; Clear leaves one blank
 * placeholder row, which the next TakeRow fills. The columns are the channels followed by time and
 * date, a layout set by SetKanal. Changes are counted: revision_ goes up with each of them, epoch_
 * only in SetKanal and Clear. The exports start from TableLines, whose tab-separated lines the
 * other functions join or convert.
 */
#include "frontpanel/instruments/ValueTable.h"

#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "platform/SafeSave.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// Header returns a reference, so its empty result needs an object that outlives the call.
const std::string kEmpty;

}  // namespace

std::string TableTimeWord() { return ByLanguage("Zeit", "Time", "Heure"); }
std::string TableDateWord() { return ByLanguage("Datum", "Date", "Date"); }

// =============================================================================== rows

std::string_view TValueTable::TRow::Cell(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= ends.size()) return {};
    const uint32_t begin = column == 0 ? 0 : ends[static_cast<std::size_t>(column) - 1];
    // ends holds the running end of each cell in the joined text. The cells "1.50", "" and "3" are
    // stored as "1.503" with ends 4, 4 and 5, so column 1 is empty and column 2 starts at 4. The
    // view points into text and is valid only until the row is changed.
    return std::string_view(text).substr(begin, ends[static_cast<std::size_t>(column)] - begin);
}

void TValueTable::TRow::Assign(const std::vector<std::string>& cells, int columns) {
    // Keeps the buffers' capacity: a row dropped at the limit makes room for the next one.
    // A new row takes its whole size at once (not in doubling steps, cell by cell).
    std::size_t length = 0;
    for (int c = 0; c < columns && static_cast<std::size_t>(c) < cells.size(); ++c) {
        length += cells[static_cast<std::size_t>(c)].size();
    }
    text.clear();
    ends.clear();
    text.reserve(length);
    ends.reserve(static_cast<std::size_t>(std::max(columns, 0)));
    for (int c = 0; c < columns; ++c) {
        if (static_cast<std::size_t>(c) < cells.size()) text += cells[static_cast<std::size_t>(c)];
        // Every column gets an end, also one without a cell, which then reads as empty. Cells
        // beyond the columns are ignored, in the sum above as well.
        ends.push_back(static_cast<uint32_t>(text.size()));
    }
}

void TValueTable::TRow::Resize(int columns) {
    text.clear();
    // All ends at 0 make every cell empty; the former contents are discarded. The number of
    // columns must not be negative.
    ends.assign(static_cast<std::size_t>(columns), 0);
}

// =============================================================================== table

TValueTable::TValueTable() {
    for (TFormat& format : Formats) {
        format.Flags = fmFixed;
        format.Digits = 4;
        format.Decimals = 2;
    }
    headers_.assign(3, std::string());
    Widths.assign(3, kTableDefaultWidth);
    // The columns must be set before Clear, which sizes its blank row by them.
    SetKanal(1);
    Clear();
}

void TValueTable::SetKanal(int n) {
    n = std::max(n, 0);
    // The former time and date headers become blank channel headers (or go with their columns).
    for (int c = kanal_; c < kanal_ + 2 && static_cast<std::size_t>(c) < headers_.size(); ++c) {
        headers_[static_cast<std::size_t>(c)].clear();
    }
    kanal_ = n;
    headers_.resize(static_cast<std::size_t>(n) + 2);
    Widths.resize(static_cast<std::size_t>(n) + 2, kTableDefaultWidth);
    headers_[static_cast<std::size_t>(n)] = TableTimeWord();
    headers_[static_cast<std::size_t>(n) + 1] = TableDateWord();
    ++epoch_;
    ++revision_;
}

const std::string& TValueTable::Header(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= headers_.size()) return kEmpty;
    return headers_[static_cast<std::size_t>(column)];
}

void TValueTable::SetHeader(int column, const std::string& text) {
    if (column < 0 || static_cast<std::size_t>(column) >= headers_.size()) return;
    headers_[static_cast<std::size_t>(column)] = text;
    ++revision_;
}

std::string_view TValueTable::Cell(int column, int row) const {
    if (row == 0) return Header(column);
    if (row < 0 || row > static_cast<int>(rows_.size())) return {};
    // Row 0 is the header, so data row 1 is the first element of rows_.
    return rows_[static_cast<std::size_t>(row) - 1].Cell(column);
}

void TValueTable::Clear() {
    // A table that is already blank stays as it is, and neither counter moves.
    if (placeholder_) return;
    rows_.clear();
    rows_.emplace_back();
    rows_.back().Resize(ColumnCount());
    placeholder_ = true;
    ++epoch_;
    ++revision_;
}

void TValueTable::TakeRow(const std::vector<std::string>& cells) {
    ++revision_;
    if (placeholder_ && !rows_.empty()) {
        rows_.back().Assign(cells, ColumnCount());
        placeholder_ = false;
        return;
    }
    TRow row;
    if (static_cast<int>(rows_.size()) >= kTableMaxDataRows) {
        // The dropped row's buffers are moved out and used again for the new one. Each remaining
        // row moves down one index while firstSerial_ goes up by one, so their sum keeps naming
        // the same row.
        row = std::move(rows_.front());
        rows_.pop_front();
        ++firstSerial_;
    }
    row.Assign(cells, ColumnCount());
    rows_.push_back(std::move(row));
}

// =============================================================================== exports

std::vector<std::string> TableLines(const TValueTable& table, const std::string& decimalSeparator) {
    const int n = table.Kanal();
    const bool replace = !decimalSeparator.empty() && decimalSeparator != ".";
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(table.RowCount()));
    std::string line;
    for (int c = 0; c < n; ++c) {
        line += table.Header(c);
        line += '\t';
    }
    line += TableTimeWord();
    line += '\t';
    line += TableDateWord();
    lines.push_back(std::move(line));
    for (int r = 1; r < table.RowCount(); ++r) {
        line.clear();
        for (int c = 0; c <= n; ++c) {
            line += table.Cell(c, r);
            line += '\t';
        }
        // The line holds the channels and the time at this point. The date is appended afterwards,
        // so the dots in it are kept. With a comma as separator, "1.50" becomes "1,50".
        if (replace) {
            std::string localized;
            localized.reserve(line.size());
            // The text is rebuilt rather than changed in place because the separator may be longer
            // than one character.
            for (const char ch : line) {
                if (ch == '.') {
                    localized += decimalSeparator;
                } else {
                    localized += ch;
                }
            }
            line = std::move(localized);
        }
        line += table.Cell(n + 1, r);
        const std::size_t size = line.size();
        lines.push_back(std::move(line));
        // The string was moved from, so it is given a defined empty value. The last row's size is
        // a good guess for the next one and saves regrowing.
        line = std::string();
        line.reserve(size);
    }
    return lines;
}

std::string TableClipboardText(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    // The 2 is for the line end, CR and LF, which the last line gets as well.
    for (const std::string& line : lines) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string TableTextFileBytes(const std::vector<std::string>& lines) {
    std::string text = TableClipboardText(lines);
    // Every tab becomes a semicolon, also one that stands inside a header or a cell.
    std::replace(text.begin(), text.end(), '\t', ';');
    return text;
}

std::string TableWebLine(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        // Spaces are dropped everywhere, inside cells too: "1.5", a tab and "10 s" become
        // "1.5;10s".
        if (c == ' ') continue;
        out += c == '\t' ? ';' : c;
    }
    return out;
}

void WriteTableTextFile(const std::string& fileName, const std::vector<std::string>& lines) {
    const std::string bytes = TableTextFileBytes(lines);
    const QString error =
        platform::SafeSaveFile::SaveBytes(PathToQ(fileName), bytes.data(), static_cast<qint64>(bytes.size()));
    // SaveBytes reports failure by its text, and an empty one means success. Callers learn of a
    // failure only through this exception, which carries the reason and the file name.
    if (!error.isEmpty()) throw ETableExportError(error + QStringLiteral(": ") + PathToQ(fileName));
}

}  // namespace nemrix
