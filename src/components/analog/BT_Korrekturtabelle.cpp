/*
 * Maps the input to the output along straight lines between the points of a table. FindRow and
 * Interpolate need the pairs in rising order of input; AddPair brings them into that order, and
 * loading, importing and copying all go through it. SetPair writes in place and can upset the
 * order until the next AddPair or CopyFrom. The component owns one table, lets the dialog work on
 * a copy and interpolates once per step.
 */
#include "components/analog/BT_Korrekturtabelle.h"

#include <QFile>
#include <utility>

#include <unistd.h>

#include "components/analog/DLG_Korrekturtabelle.h"
#include "components/digital/DigitalCommon.h"
#include "components/digital/GateCommon.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/FilePlaces.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "uikit/KitUtils.h"
#include "platform/FileName.h"
#include "platform/RegularFile.h"

namespace nemrix {

// ---- the table

TKorrekturwerte::TKorrekturwerte() { Reset(); }

// Inserts in one pass when the list is in order, and otherwise appends the pair and sorts the
// whole list, which also repairs an order upset by SetPair.
void TKorrekturwerte::AddPair(long double input, long double output) {
    TKorrekturwert added{input, output};
    bool ordered = true;
    for (std::size_t i = 1; i < entries_.size() && ordered; ++i) ordered = !(entries_[i].Input < entries_[i - 1].Input);
    if (ordered) {
        // On an ordered list the exchange passes only ever compare with the last entry: pass i
        // swaps entry i and the last one when the last one's input is smaller.
        for (TKorrekturwert& entry : entries_) {
            // The pair in hand is exchanged with each larger one: adding 2 to 1, 3, 5 puts 2 in
            // the place of 3, then 3 in the place of 5, and 5 is appended. The strict comparison
            // places a new pair behind those with the same input.
            if (added.Input < entry.Input) std::swap(entry, added);
        }
        entries_.push_back(added);
        return;
    }
    entries_.push_back(added);
    const std::size_t n = entries_.size();
    // After pass i the smallest of the remaining inputs stands at place i.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (entries_[j].Input < entries_[i].Input) std::swap(entries_[i], entries_[j]);
        }
    }
}

// An index outside the table is ignored. The pair is not moved, even if its new input no longer
// fits between its neighbours.
void TKorrekturwerte::SetPair(int index, long double input, long double output) {
    if (index < 0 || index >= Count()) return;
    entries_[static_cast<std::size_t>(index)] = {input, output};
}

void TKorrekturwerte::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    entries_.erase(entries_.begin() + index);
}

// The two points lie on the line output = input, and Interpolate extends that line on both sides,
// so a fresh table passes values through unchanged.
void TKorrekturwerte::Reset() {
    entries_.clear();
    AddPair(0.0L, 0.0L);
    AddPair(1.0L, 1.0L);
}

// Returns the first row whose input is not below x. Beyond the largest input that is the last row,
// and for an empty table the result is -1.
int TKorrekturwerte::FindRow(long double x) const {
    for (int i = 0; i < Count(); ++i) {
        if (entries_[static_cast<std::size_t>(i)].Input >= x) return i;
    }
    return Count() - 1;
}

void TKorrekturwerte::CopyFrom(const TKorrekturwerte& other) {
    // Copying a table onto itself would otherwise clear the entries before they are read.
    if (&other == this) return;
    entries_.clear();
    for (const TKorrekturwert& entry : other.entries_) AddPair(entry.Input, entry.Output);
}

// An empty table returns x itself and a single pair gives its output for any x. Outside the table
// the first or last segment is extended as a straight line.
long double TKorrekturwerte::Interpolate(long double x) const {
    const int n = Count();
    if (n == 0) return x;
    if (n == 1) return entries_[0].Output;
    int lo = 0;
    int hi = n - 1;
    if (x > entries_[static_cast<std::size_t>(n - 1)].Input) {
        lo = n - 2;
    } else if (x < entries_[0].Input) {
        hi = 1;
    } else {
        // Halves the range until lo and hi are neighbours around x. With the points (0,0),
        // (10,20), (20,30) and x = 15, mid is 1 and lo moves to 1; the slope is then 1 and the
        // result 15 + (30 - 20) = 25.
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            if (entries_[static_cast<std::size_t>(mid)].Input >= x) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
    }
    const TKorrekturwert& a = entries_[static_cast<std::size_t>(lo)];
    const TKorrekturwert& b = entries_[static_cast<std::size_t>(hi)];
    const long double width = b.Input - a.Input;
    // Two pairs with the same input form a vertical step. The upper pair's output is taken, which
    // avoids a division by 0.
    if (width == 0.0L) return b.Output;
    const long double m = (b.Output - a.Output) / width;
    return m * x + (b.Output - m * b.Input);
}

void TKorrekturwerte::WriteToStream(TWriter& writer) const {
    writer.WriteInteger(static_cast<int32_t>(Count()));
    for (const TKorrekturwert& entry : entries_) {
        writer.WriteFloat(entry.Input);
        writer.WriteFloat(entry.Output);
    }
}

void TKorrekturwerte::ReadFromStream(TReader& reader) {
    const int32_t n = reader.ReadInteger();
    // Every Float takes at least two bytes.
    if (n < 0 || !reader.HasBytesLeft(static_cast<int64_t>(n) * 4)) throw StreamReadError();
    // The pairs go into a table of their own first, so an exception in the middle of reading
    // leaves the present entries untouched.
    TKorrekturwerte read;
    read.entries_.clear();
    read.entries_.reserve(static_cast<std::size_t>(n) + 2);
    for (int32_t i = 0; i < n; ++i) {
        const long double input = reader.ReadFloat();
        const long double output = reader.ReadFloat();
        read.AddPair(input, output);
    }
    read.TopUp();
    entries_ = std::move(read.entries_);
}

// Makes sure of two pairs, the least that gives a line. The inputs need not differ: (1,3) alone
// gets (1,1) beside it, and Interpolate handles the zero width.
void TKorrekturwerte::TopUp() {
    if (entries_.empty()) AddPair(0.0L, 0.0L);
    if (entries_.size() == 1) AddPair(1.0L, 1.0L);
}

void TKorrekturwerte::ImportLines(const std::vector<std::string>& lines) {
    entries_.clear();
    for (const std::string& line : lines) {
        const std::size_t semicolon = line.find(';');
        // A line without a semicolon is taken as the output for input 0.
        if (semicolon == std::string::npos) {
            AddPair(0.0L, TextToPinValue(line));
        } else {
            AddPair(TextToPinValue(line.substr(0, semicolon)), TextToPinValue(line.substr(semicolon + 1, 1000)));
        }
    }
    TopUp();
    // In a sorted list equal inputs are neighbours, and the one standing first is kept. Going from
    // the end, a deletion does not shift the pairs still to be compared.
    for (int i = Count() - 1; i >= 1; --i) {
        if (entries_[static_cast<std::size_t>(i)].Input == entries_[static_cast<std::size_t>(i - 1)].Input) Delete(i);
    }
    TopUp();
}

// If the file cannot be opened or read, the list of lines stays empty and ImportLines still
// replaces the table, leaving the pairs (0,0) and (1,1).
void TKorrekturwerte::ImportFile(const std::string& fileName) {
    std::vector<std::string> lines;
    // The user picked it: any regular file of theirs, with a bound (a FIFO or device would block
    // or never end).
    const platform::RegularFile file = platform::OpenRegularFile(fileName, kMaxReadFileBytes);
    if (file.fd >= 0) {
        QByteArray bytes;
        if (platform::ReadBounded(file.fd, kMaxReadFileBytes, bytes)) {
            lines = KitTextLines(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        }
        ::close(file.fd);
    }
    ImportLines(lines);
}

// ---- the component

TBTKorrekturtabelle::TBTKorrekturtabelle() {
    SetInputCount(1);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = ByLanguage("KT", "CT", "TC");
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTKorrekturtabelle::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSymbolText(canvas, *this, ByLanguage("KT", "CT", "TC"), 40, BodyCenterX(*this) - 32, BodyCenterY(*this) - 34);
}

void TBTKorrekturtabelle::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    Table.WriteToStream(writer);
}

void TBTKorrekturtabelle::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    Table.ReadFromStream(reader);
}

int TBTKorrekturtabelle::EditProperties() {
    TKorrekturtabelleDlg dialog;
    dialog.Caption = GetCaption();
    // The dialog edits this copy, and the component's own table changes only when the result is 1.
    dialog.Table.CopyFrom(Table);
    dialog.RuntimeEditChecked = RuntimeAdjustable;
    const auto& runtimeMode = PropServices().RuntimeMode;
    // The option for editing at runtime is offered only outside a run and outside runtime mode.
    dialog.RuntimeEditVisible = !RunningFlag() && !(runtimeMode && runtimeMode());
    const int result = dialog.ShowModal();
    if (result == 1) {
        RuntimeAdjustable = dialog.RuntimeEditChecked;
        Table.CopyFrom(dialog.Table);
    }
    return result;
}

void TBTKorrekturtabelle::Calculate() { SetOutputValue(0, Table.Interpolate(GetInputValue(0))); }

void TBTKorrekturtabelle::SimStart() { SetOutputValue(0, 0.0L); }

void TBTKorrekturtabelle::NameInputPins() { NamePins(Inputs, {"E"}); }

void TBTKorrekturtabelle::NameOutputPins() { NamePins(Outputs, {"A"}); }

std::string TBTKorrekturtabelle::GetTypeName() const {
    return ByLanguage("Korrekturtabelle", "Correction table", "Table de\rcorrection");
}

}  // namespace nemrix
