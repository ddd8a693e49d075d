/*
 * Makes a square wave from a grid of boundaries counted from a reference reading of the
 * performance counter. SimStart sets the reference and makes boundary 1 the next one; Calculate
 * toggles when that boundary is reached and goes on to the following one. Reference and
 * HalfPeriods together define the next toggle time, so they must be moved together.
 */
#include "components/digital/BT_Taktgeber_fast.h"

#include <cmath>

#include "components/digital/ClockCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

TBTHiTakt::TBTHiTakt() { SetUpClockGenerator(*this, kHelpContext); }

void TBTHiTakt::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawClockSymbol(canvas, *this);
}

void TBTHiTakt::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteInteger(static_cast<int32_t>(Frequency));
}

// Reads in the order WriteToStream writes: the base record first, then the frequency.
void TBTHiTakt::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const int32_t frequency = reader.ReadInteger();
    Frequency = frequency < kMinFrequency ? kMinFrequency : frequency;
}

int TBTHiTakt::EditProperties() {
    return EditClockProperties(*this, Translate("Frequenz") + " [Hz]", Frequency, kMinFrequency, kMaxFrequency);
}

std::string TBTHiTakt::GetHintText() {
    return TGrundBT::GetHintText() + "\rf = " + std::to_string(Frequency) + " Hz";
}

void TBTHiTakt::Calculate() {
    const platform::Clock& clock = platform::GetClock();
    const int64_t frequency = clock.PerformanceFrequency();
    const int64_t elapsed = clock.PerformanceCounter() - Reference;
    // Boundary k lies k / (2 x frequency) seconds after the reference: compared exactly in counter
    // ticks, count x F > elapsed x 2 x frequency means the boundary is still ahead.
    const __int128 boundary = static_cast<__int128>(HalfPeriods) * frequency;
    // At 1000 Hz with a 10 MHz counter, boundary 1 is due when elapsed x 2000 reaches 10000000, at
    // 5000 ticks. The 128-bit type keeps long runs from overflowing the products.
    const __int128 now = static_cast<__int128>(elapsed) * 2 * Frequency;
    if (boundary > now) return;
    State = !State;
    SetOutputBool(0, State);
    ++HalfPeriods;
    if (HalfPeriods >= kRebaseCount) {
        const long double span =
            static_cast<long double>(kRebaseCount) * static_cast<long double>(frequency) / (2.0L * Frequency);
        // Moves the reference by 1000 half periods and takes 1000 off the count, so the next
        // boundary, now number 0, keeps its time to within the rounding of one tick. At 1000 Hz
        // and 10 MHz the span is 5000000 ticks.
        Reference += static_cast<int64_t>(std::nearbyint(span));
        HalfPeriods -= kRebaseCount;
    }
}

void TBTHiTakt::SimStart() {
    Reference = platform::GetClock().PerformanceCounter();
    State = false;
    SetOutputBool(0, false);
    HalfPeriods = 1;
}

void TBTHiTakt::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTHiTakt::GetTypeName() const {
    return ByLanguage("Taktgenerator\r1Hz...1kHz", "Pulse generator\r1Hz...1kHz", "Impulsion\r1Hz...1kHz");
}

}  // namespace nemrix
