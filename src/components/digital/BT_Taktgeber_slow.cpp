/*
 * Divides the timer ticks by the interval to make a slow square wave. TimerTick changes only the
 * stored level, and Calculate brings it to the output, so a toggle shows with the next
 * calculation. The interval is the one value added to the base record in the stream.
 */
#include "components/digital/BT_Taktgeber_slow.h"

#include "components/digital/ClockCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTTaktgeber::TBTTaktgeber() { SetUpClockGenerator(*this, kHelpContext); }

void TBTTaktgeber::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawClockSymbol(canvas, *this);
}

void TBTTaktgeber::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteInteger(static_cast<int32_t>(Interval));
}

// The base record has to be read first, as it was written first.
void TBTTaktgeber::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    Interval = reader.ReadInteger();
}

// An interval of 5 toggles at every fifth tick: 250 ms per level, 500 ms per full period.
void TBTTaktgeber::TimerTick() {
    ++Ticks;
    // Equal or greater: an interval lowered below the count during a run toggles at once.
    if (Ticks >= Interval) {
        State = !State;
        Ticks = 0;
    }
}

int TBTTaktgeber::EditProperties() {
    return EditClockProperties(*this, Translate("Intervall") + " [x100ms]", Interval, kMinInterval, kMaxInterval);
}

std::string TBTTaktgeber::GetHintText() {
    // Widened to 64 bits before the multiplication, so a large stored interval cannot overflow
    // int.
    return TGrundBT::GetHintText() + "\rT = " + std::to_string(static_cast<int64_t>(Interval) * 100) + " ms";
}

void TBTTaktgeber::Calculate() { SetOutputBool(0, State); }

void TBTTaktgeber::SimStart() {
    // The level is kept: the run goes on from where the last one stopped.
    Ticks = 0;
}

void TBTTaktgeber::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

std::string TBTTaktgeber::GetTypeName() const {
    return ByLanguage("Taktgenerator\r0,1s...1000s", "Pulse generator\r0,1s...1000s", "Impulsion\r0,1s...1000s");
}

}  // namespace nemrix
