/*
 * Averages the most recent samples of one input, driven by TimerTick alone. Ticks are counted up
 * to TicksPerSample, then the input goes into a ring buffer and the mean of its valid entries is
 * output. SetInterval keeps the interval in seconds and the tick count in step, for loading as
 * well as for the dialog. SimStart empties the buffer and begins a new filling phase, which
 * EditProperties also uses after OK.
 */
#include "components/analog/BT_Mittelwert.h"

#include <cmath>
#include <vector>

#include "components/digital/DigitalCommon.h"
#include "components/digital/GateCommon.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/stream/RealCodecs.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

struct TInterval {
    const char* caption;
    long double seconds;
};
constexpr TInterval kIntervalTable[TBTMittelwert::kIntervals] = {
    {"0.1 s", 0.1L}, {"0.2 s", 0.2L},   {"0.5 s", 0.5L},   {"1 s", 1.0L},      {"2 s", 2.0L},
    {"5 s", 5.0L},   {"10 s", 10.0L},   {"30 s", 30.0L},   {"1 min", 60.0L},   {"2 min", 120.0L},
    {"5 min", 300.0L}, {"10 min", 600.0L}, {"20 min", 1200.0L}, {"30 min", 1800.0L},
};

}  // namespace

const char* TBTMittelwert::IntervalCaption(int index) {
    return index >= 0 && index < kIntervals ? kIntervalTable[index].caption : "";
}

// An index outside the table falls back to the first row, so callers get a positive interval in
// every case.
long double TBTMittelwert::IntervalSeconds(int index) {
    return index >= 0 && index < kIntervals ? kIntervalTable[index].seconds : kIntervalTable[0].seconds;
}

TBTMittelwert::TBTMittelwert() {
    SetInputCount(1);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = ByLanguage("MW", "MV", "VM");
    NeedsTick = true;
    HasDialog = true;
    HelpContext = kHelpContext;
}

void TBTMittelwert::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSymbolText(canvas, *this, ByLanguage("MW", "MV", "VM"), 40, BodyCenterX(*this) - 32, BodyCenterY(*this) - 34);
}

// With 50 ms ticks one second is 20 ticks, so 0.1 s gives 2 and the longest table row, 1800 s,
// gives 36000, which still fits in 16 bits.
void TBTMittelwert::SetInterval(long double seconds) {
    SampleInterval = seconds;
    // Limited before the conversion: a damaged interval can neither stop the sampling nor
    // overflow the 16-bit count.
    long double ticks = std::nearbyint(seconds * 20.0L);
    // The negated comparison also catches NaN, for which every ordered comparison is false.
    if (!(ticks >= 1.0L)) ticks = 1.0L;
    if (ticks > 65535.0L) ticks = 65535.0L;
    TicksPerSample = static_cast<uint16_t>(ticks);
    // One tick short of a full count, so the next tick takes a sample at once. TimerTick tests for
    // equality, so an old counter already above a smaller new count would first have to wrap
    // around.
    TickCounter = static_cast<uint16_t>(TicksPerSample - 1);
}

void TBTMittelwert::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    const Real48Bytes interval = EncodeReal48(SampleInterval);
    writer.Write(interval.data(), interval.size());
    const uint16_t index = static_cast<uint16_t>(IntervalIndex);
    // The index is stored low byte first, between the 6-byte interval and the count;
    // ReadFromStream must take the three in the same order.
    const uint8_t indexBytes[2] = {static_cast<uint8_t>(index & 0xFF), static_cast<uint8_t>(index >> 8)};
    writer.Write(indexBytes, 2);
    writer.WriteInteger(static_cast<int32_t>(SampleCount));
}

void TBTMittelwert::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    uint8_t interval[6];
    reader.Read(interval, sizeof interval);
    uint8_t index[2];
    reader.Read(index, sizeof index);
    const int32_t count = reader.ReadInteger();
    SetInterval(DecodeReal48(interval));
    IntervalIndex = static_cast<int16_t>(static_cast<uint16_t>(index[0] | (index[1] << 8)));
    SampleCount = count < kMinCount ? kMinCount : count > kMaxCount ? kMaxCount : count;
}

void TBTMittelwert::TimerTick() {
    ++TickCounter;
    if (TickCounter != TicksPerSample) return;
    ++WriteIndex;
    Buffer[static_cast<std::size_t>(WriteIndex)] = GetInputValue(0);
    // While filling, only entries written so far count. With N = 3 and samples 3, 6, 9, 12 the
    // outputs are 3, 4.5, 6 and then 9, because 12 overwrites entry 1 and the sum becomes 12 + 6 +
    // 9.
    const int n = Filling ? WriteIndex : SampleCount;
    long double sum = 0.0L;
    for (int i = 1; i <= n; ++i) sum += Buffer[static_cast<std::size_t>(i)];
    SetOutputValue(0, sum / n);
    // The index wraps after the mean is formed. As SampleCount is limited to 1000 on load and in
    // the dialog, the next increment stays inside the buffer.
    if (WriteIndex >= SampleCount) {
        Filling = false;
        WriteIndex = 0;
    }
    TickCounter = 0;
}

int TBTMittelwert::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetCaption(), kHelpContext);
    TPropScrollbox& page = dialog.Page();
    std::vector<std::string> captions;
    for (int i = 0; i < kIntervals; ++i) captions.push_back(IntervalCaption(i));
    // A stored index the table lacks shows as its number in an entry of its own, which OK keeps.
    int index = IntervalIndex;
    page.AddComboRow(Translate("Abtastrate"), index, captions, 64);
    int count = SampleCount;
    page.AddSpinRow(Translate("Anzahl der Messwerte zur Bildung des Mittelwertes"), count, kMinCount, kMaxCount, 64);
    std::string name = GetCaption();
    bool adjustable = RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);
    const int result = dialog.ShowModal();
    if (result != 1) return result;
    if (index >= 0 && index < kIntervals) {
        IntervalIndex = static_cast<int16_t>(index);
        SetInterval(IntervalSeconds(index));
    } else {
        // An index outside the table leaves IntervalIndex alone and applies the stored interval
        // again.
        SetInterval(SampleInterval);
    }
    SampleCount = count < kMinCount ? kMinCount : count > kMaxCount ? kMaxCount : count;
    if (options) {
        SetCaption(name);
        RuntimeAdjustable = adjustable;
    }
    // Needed after a change of N, since the ring's fill state and write position belong to the old
    // length.
    SimStart();
    return result;
}

void TBTMittelwert::SimStart() {
    // The output follows the input at once, so it has a value before the first sample.
    SetOutputValue(0, GetInputValue(0));
    TickCounter = static_cast<uint16_t>(TicksPerSample - 1);
    Filling = true;
    WriteIndex = 0;
    Buffer.fill(0.0L);
}

void TBTMittelwert::NameInputPins() { NamePins(Inputs, {"E"}); }

void TBTMittelwert::NameOutputPins() { NamePins(Outputs, {"A"}); }

std::string TBTMittelwert::GetTypeName() const { return ByLanguage("Mittelwert", "Mean value", "Valeur moyenne"); }

}  // namespace nemrix
