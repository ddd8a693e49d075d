#pragma once
// The correction table: maps its input "E" through a table of (input, output) pairs with
// piecewise-linear interpolation and linear extrapolation beyond both ends. The table
// (TKorrekturwerte) keeps at least two pairs in ascending order of input; it is edited in the
// dialog TKorrekturtabelleDlg and can be imported from a text file.
#include <string>
#include <vector>

#include "core/model/GrundBT.h"

namespace nemrix {

struct TKorrekturwert {
    long double Input = 0.0L;
    long double Output = 0.0L;
};

class TKorrekturwerte {
public:
    // The two pairs (0 -> 0), (1 -> 1).
    TKorrekturwerte();

    int Count() const { return static_cast<int>(entries_.size()); }
    const TKorrekturwert& operator[](int index) const { return entries_[static_cast<std::size_t>(index)]; }
    const std::vector<TKorrekturwert>& Entries() const { return entries_; }

    // Appends the pair, then orders the list by exchanging entries i < j whenever entry j's input
    // is smaller than entry i's (equal inputs are never exchanged). On a list that is already in
    // order this takes one pass.
    void AddPair(long double input, long double output);
    // Overwrites an entry in place (no new order); an index outside the list does nothing.
    void SetPair(int index, long double input, long double output);
    // Removes an entry; an index outside the list does nothing.
    void Delete(int index);
    // (0 -> 0), (1 -> 1).
    void Reset();
    // The first entry whose input is at least x; the last index when there is none.
    int FindRow(long double x) const;
    // Every pair of the other table added in its order (so the copy is in order).
    void CopyFrom(const TKorrekturwerte& other);
    // The interpolated (or extrapolated) output; a segment of zero width gives its higher entry's
    // output.
    long double Interpolate(long double x) const;

    // Integer count, then per entry Float input, Float output.
    void WriteToStream(TWriter& writer) const;
    // Reads a table written so; fewer than two pairs are topped up with (0 -> 0), then (1 -> 1).
    // A count below 0 or beyond what the bytes left can hold raises EReadError and changes nothing.
    void ReadFromStream(TReader& reader);

    // The import: every line gives one pair, the text before the first ";" the input and the text
    // after it (at most 1000 characters) the output, a line without ";" input 0 and the whole line
    // as output; then the top-up, equal inputs removed from the end (the first stays), and the
    // top-up again. A file that cannot be read gives no pairs.
    void ImportLines(const std::vector<std::string>& lines);
    void ImportFile(const std::string& fileName);  // a file name (the system's bytes)

    // An empty table gets (0 -> 0), a table of one entry (1 -> 1).
    void TopUp();

private:
    std::vector<TKorrekturwert> entries_;
};

class TBTKorrekturtabelle : public TGrundBT {
    NEMRIX_CLASS(TBTKorrekturtabelle, TGrundBT)

public:
    static constexpr int kHelpContext = 18410;

    TBTKorrekturtabelle();

    TKorrekturwerte Table;

    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    // The editor dialog on a copy of the table; OK takes the copy (in order) and the run-time flag.
    int EditProperties() override;
    void Calculate() override;
    void SimStart() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
