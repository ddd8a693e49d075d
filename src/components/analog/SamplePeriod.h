#pragma once
// What the time-based analog components share: the sample period, chosen from a fixed table of 21
// rates and stored as a 6-byte real, and TFilter, the four-stage first-order low-pass filter that
// smooths an input (or a control error) before it is differentiated.
//
// Time is the performance counter of the program clock (platform::GetClock()): readings are
// 64-bit counts, an elapsed time in seconds is (reading - stamp) / frequency in extended precision.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/stream/RealCodecs.h"
#include "core/text/PinValueText.h"

class QIODevice;

namespace nemrix {

class TWriter;
class TReader;
class TPropScrollbox;

// ---------------------------------------------------------------------------- sample period

constexpr int kSampleRateCount = 21;

struct TSampleRate {
    const char* Item;   // the drop-down text ("Max", "1 ms", ... "30 min")
    Real48Bytes Bytes;  // the stored period, in stream order
};

// The table in index order; index 0 ("Max") is the continuous mode (period -1).
const std::array<TSampleRate, kSampleRateCount>& SampleRateTable();
// The 21 drop-down items.
std::vector<std::string> SampleRateItems();
// The period of a table index in seconds (the stored 6-byte value in extended precision); -1 for an
// index outside the table.
long double SampleRatePeriod(int index);

// The two fields every time-based component keeps: the table index and the period in seconds.
// A period of 0 or less means continuous operation.
struct TSamplePeriod {
    int Index = 0;
    long double Period = -1.0L;  // always a value the 6-byte real holds exactly

    // Takes index and period from the table (an index outside the table is ignored).
    void Select(int index);
    bool Continuous() const { return Period <= 0; }
};

// The stream fields: the 6 period bytes raw, then the index as 2 raw bytes, least significant
// first, both untagged.
void WriteSamplePeriod(TWriter& writer, const TSamplePeriod& period);
// Reads the same fields. With addOldOffset (the integrator, differentiator and delay elements
// reading a file below version 3) the index is raised by 7, since the older table began at
// "100 ms". An index outside the table after that raises InvalidPropertyValue and changes nothing.
void ReadSamplePeriod(TReader& reader, TSamplePeriod& period, bool addOldOffset = false);

// The sample-rate row of a property dialog ("Abtastrate", width 64, the 21 items), bound to a copy
// of the index which the caller applies with TSamplePeriod::Select after the dialog.
void AddSampleRateRow(TPropScrollbox& page, int& indexCopy);

// ---------------------------------------------------------------------------- input filter

class TFilter {
public:
    static constexpr int kStageArraySize = 8;
    static constexpr int kFilterStages = 4;
    static constexpr long double kStageLimit = 1e20L;

    TFilter();

    // Fields in stored order.
    int RecordVersion = 1;  // written and read, not otherwise used
    bool Enabled = false;
    long double K;          // 2 pi times the cut-off frequency in Hz (default fo = 10 Hz)
    // Stage i (1..8) is Stages[i - 1]; the filtering runs stages 1 to 4, stage 4 is the output.
    std::array<long double, kStageArraySize> Stages{};
    int64_t LastReading = 0;  // counter reading of the previous filtering
    uint8_t Spare = 0;        // written and read, not otherwise used
    int StageCount = 4;       // stages that Reset clears (at most the 8 of the array)

    // One filtering step; x unchanged while the filter is disabled (the counter is then not read).
    // The coefficient of a step is the elapsed time times K, at most 1: a long pause between two
    // filterings lets each stage take its input instead of overshooting.
    long double Filter(long double x);
    // Last reading := now; stages 1 .. StageCount := 0.
    void Reset();

    // Integer record version, Boolean enabled, Float K, Integer spare byte, Integer stage count.
    void WriteToStream(QIODevice* stream, TWriter& writer) const;
    // The same five values; a damaged record raises the reader's error and changes nothing.
    void ReadFromStream(QIODevice* stream, TReader& reader);

    // The cut-off frequency fo = K / (2 pi) as the dialog shows it (8 significant digits).
    TValueText FoText() const;
    // K := the number in the text x 2 pi, when the text was edited (else K stays exactly).
    void SetFoText(const TValueText& fo);
};

// The filter rows of an owner's property dialog: heading "Filter", check row "Aktivieren" bound to
// the filter's Enabled flag, and the edit row "Filter fo [Hz]" (width 64) bound to fo's text, which
// the caller presets with TFilter::FoText and applies with TFilter::SetFoText after the dialog.
void AddFilterRows(TPropScrollbox& page, TFilter& filter, TValueText& fo);

}  // namespace nemrix
