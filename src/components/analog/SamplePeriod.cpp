/*
 * Turns a choice from a fixed rate table into a period in seconds, moves that choice to and from a
 * stream, and smooths a signal with a cascade of low-pass stages. One table supplies both the
 * drop-down texts and the periods, so a single index serves both. The filter has memory: its stage
 * values and the last counter reading carry over from step to step, and Reset starts both afresh.
 * The dialog helpers only add rows bound to the caller's variables; the caller applies the result
 * afterwards.
 */
#include "components/analog/SamplePeriod.h"

#include <algorithm>
#include <numbers>

#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr long double kTwoPi = 2.0L * std::numbers::pi_v<long double>;

// The row position is what streams store as the index, so moving or inserting a row changes the
// meaning of saved files.
const std::array<TSampleRate, kSampleRateCount> kSampleRates = {{
    {"Max", {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
    {"1 ms", {0x77, 0x8D, 0x97, 0x6E, 0x12, 0x03}},
    {"2 ms", {0x78, 0x8D, 0x97, 0x6E, 0x12, 0x03}},
    {"5 ms", {0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23}},
    {"10 ms", {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}},
    {"20 ms", {0x7B, 0x71, 0x3D, 0x0A, 0xD7, 0x23}},
    {"50 ms", {0x7C, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
    {"100 ms", {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
    {"200 ms", {0x7E, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
    {"500 ms", {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"1 s", {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"2 s", {0x82, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"5 s", {0x83, 0x00, 0x00, 0x00, 0x00, 0x20}},
    {"10 s", {0x84, 0x00, 0x00, 0x00, 0x00, 0x20}},
    {"30 s", {0x85, 0x00, 0x00, 0x00, 0x00, 0x70}},
    {"1 min", {0x86, 0x00, 0x00, 0x00, 0x00, 0x70}},
    {"2 min", {0x87, 0x00, 0x00, 0x00, 0x00, 0x70}},
    {"5 min", {0x89, 0x00, 0x00, 0x00, 0x00, 0x16}},
    {"10 min", {0x8A, 0x00, 0x00, 0x00, 0x00, 0x16}},
    {"20 min", {0x8B, 0x00, 0x00, 0x00, 0x00, 0x16}},
    {"30 min", {0x8B, 0x00, 0x00, 0x00, 0x00, 0x61}},
}};

constexpr int kOldTableOffset = 7;

}  // namespace

// ---------------------------------------------------------------------------- sample period

const std::array<TSampleRate, kSampleRateCount>& SampleRateTable() { return kSampleRates; }

std::vector<std::string> SampleRateItems() {
    std::vector<std::string> items;
    items.reserve(kSampleRates.size());
    for (const TSampleRate& rate : kSampleRates) items.emplace_back(rate.Item);
    return items;
}

long double SampleRatePeriod(int index) {
    if (index < 0 || index >= kSampleRateCount) return -1.0L;
    return DecodeReal48(kSampleRates[static_cast<std::size_t>(index)].Bytes.data());
}

// Sets both fields together, so that the index and the period keep describing the same row.
void TSamplePeriod::Select(int index) {
    if (index < 0 || index >= kSampleRateCount) return;
    Index = index;
    Period = SampleRatePeriod(index);
}

void WriteSamplePeriod(TWriter& writer, const TSamplePeriod& period) {
    const Real48Bytes bytes = EncodeReal48(period.Period);
    writer.Write(bytes.data(), bytes.size());
    const auto index = static_cast<uint16_t>(period.Index);
    // Split by shifting, so the byte order does not depend on the machine: index 20 is written as
    // 0x14, 0x00.
    const uint8_t indexBytes[2] = {static_cast<uint8_t>(index & 0xFF), static_cast<uint8_t>(index >> 8)};
    writer.Write(indexBytes, sizeof indexBytes);
}

void ReadSamplePeriod(TReader& reader, TSamplePeriod& period, bool addOldOffset) {
    Real48Bytes bytes{};
    reader.Read(bytes.data(), bytes.size());
    uint8_t indexBytes[2] = {0, 0};
    reader.Read(indexBytes, sizeof indexBytes);
    int index = indexBytes[0] | (indexBytes[1] << 8);
    // An old index 3 becomes 10, the "1 s" row; an old 13 becomes 20, the last row, and an old 14
    // is rejected below.
    if (addOldOffset) index += kOldTableOffset;
    // Two unsigned bytes cannot give a negative index, so the upper bound is enough. The fields
    // are assigned only after this test, which keeps the caller's period intact when it throws.
    if (index >= kSampleRateCount) throw InvalidPropertyValue();
    period.Period = DecodeReal48(bytes.data());
    period.Index = index;
}

void AddSampleRateRow(TPropScrollbox& page, int& indexCopy) {
    page.AddComboRow(Translate("Abtastrate"), indexCopy, SampleRateItems(), 64);
}

// ---------------------------------------------------------------------------- input filter

TFilter::TFilter() : K(20.0L * std::numbers::pi_v<long double>) {}

// With the default K of about 62.83, a step after 1 ms has a = 0.0628: an input of 1 on cleared
// stages gives 0.0628 in stage 1 and 0.0039 in stage 2. From about 15.9 ms (1 / K) on, a is 1 and
// the output equals the input, within the stage limit.
long double TFilter::Filter(long double x) {
    if (!Enabled) return x;
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    long double a = static_cast<long double>(now - LastReading) /
                    static_cast<long double>(clock.PerformanceFrequency()) * K;
    if (a > 1.0L) a = 1.0L;
    LastReading = now;
    long double input = x;
    for (int i = 0; i < kFilterStages; ++i) {
        long double& stage = Stages[static_cast<std::size_t>(i)];
        // Each stage takes the value its predecessor has just been given in this same step, so the
        // order of the loop matters.
        stage = stage + a * (input - stage);
        if (stage > kStageLimit) stage = kStageLimit;
        if (stage < -kStageLimit) stage = -kStageLimit;
        input = stage;
    }
    return Stages[kFilterStages - 1];
}

// A new filter has LastReading 0, so without a Reset the first step would measure its time from
// count 0.
void TFilter::Reset() {
    LastReading = platform::GetClock().PerformanceCounter();
    // StageCount can come from a stream with any value: 100 clears the 8 array elements, -1 clears
    // none.
    const int n = std::clamp(StageCount, 0, kStageArraySize);
    for (int i = 0; i < n; ++i) Stages[static_cast<std::size_t>(i)] = 0.0L;
}

// Stage values and the last reading are not stored; a filter that is read back keeps those it had.
void TFilter::WriteToStream(QIODevice*, TWriter& writer) const {
    writer.WriteInteger(int32_t{RecordVersion});
    writer.WriteBoolean(Enabled);
    writer.WriteFloat(K);
    writer.WriteInteger(int32_t{Spare});
    writer.WriteInteger(int32_t{StageCount});
}

void TFilter::ReadFromStream(QIODevice*, TReader& reader) {
    // All five values go into locals first, in the order they were written, so an error in any
    // read leaves the fields alone.
    const int32_t version = reader.ReadInteger();
    const bool enabled = reader.ReadBoolean();
    const long double k = reader.ReadFloat();
    const int32_t spare = reader.ReadInteger();
    const int32_t stageCount = reader.ReadInteger();
    RecordVersion = version;
    Enabled = enabled;
    K = k;
    Spare = static_cast<uint8_t>(spare);  // a byte field: the low byte is kept
    StageCount = stageCount;
}

TValueText TFilter::FoText() const { return TValueText(K / kTwoPi, ValueToText(K / kTwoPi)); }

void TFilter::SetFoText(const TValueText& fo) {
    // The text shown is rounded, so converting it back unedited would shift K slightly. An edited
    // "5" gives K = 31.4.
    if (fo.Edited()) K = TextToPinValue(fo.Text) * kTwoPi;
}

void AddFilterRows(TPropScrollbox& page, TFilter& filter, TValueText& fo) {
    page.AddCaptionRow(Translate("Filter"));
    // The check row is bound to the flag itself, so a caller that wants Cancel to have no effect
    // passes a copy of its filter.
    page.AddCheckRow(Translate("Aktivieren"), filter.Enabled);
    page.AddEditRow(Translate("Filter") + " fo [Hz]", fo.Text, 0, 64);
}

}  // namespace nemrix
