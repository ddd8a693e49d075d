/*
 * A pulse generator whose length arrives as seconds on input 1. ReadParameters turns it into
 * DurationMs, and Elapsed compares against that field, so a changed input counts only once
 * ReadParameters has run. The record keeps the retrigger flag but not the duration.
 */
#include "components/digital/BT_Monoflop_Dynamisch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "components/digital/DigitalCommon.h"
#include "components/digital/GateCommon.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

int SecondsToMs(long double seconds) {
    const long double ms = seconds * 1000.0L;
    // Must come before the clamp, which would pass not-a-number through to an undefined integer
    // conversion.
    if (std::isnan(ms)) return 0;
    constexpr long double kMin = std::numeric_limits<int32_t>::min();
    constexpr long double kMax = std::numeric_limits<int32_t>::max();
    // Clamping first keeps the cast within the integer range. With the default rounding mode
    // 0.0625 s is 62.5 ms and gives 62, while 0.1875 s is 187.5 ms and gives 188.
    return static_cast<int>(std::nearbyint(std::clamp(ms, kMin, kMax)));
}

TBTMonoFlopDyn::TBTMonoFlopDyn() : TMonoflopBT("MFD", 18281, 2) { NamePins(Inputs, {"|E", "T", "/RST"}); }

void TBTMonoFlopDyn::ReadParameters() { DurationMs = SecondsToMs(GetInputValue(1)); }

bool TBTMonoFlopDyn::Elapsed(int64_t ticks, int64_t frequency) const {
    // 2500 ticks at 1000000 per second are 2.5 ms, which ends a 2 ms pulse but not a 3 ms one. A
    // duration of zero or less has elapsed at once.
    return static_cast<long double>(ticks) * 1000.0L / static_cast<long double>(frequency) >= DurationMs;
}

void TBTMonoFlopDyn::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    const int cy = BodyCenterY(*this);
    DrawPulseSymbol(canvas, *this, cy - 40, cy - 56);
    DrawEdgeWedge(canvas, *this, 0);
}

std::string TBTMonoFlopDyn::GetTypeName() const {
    return ByLanguage("MonoFlop, einstellbar", "Mono-flop", "Monoflop ajustable");
}

int TBTMonoFlopDyn::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    bool retrigger = Retrigger;
    dialog.Page().AddCheckRow("Retrigger", retrigger);
    TOptionRows options(dialog.Page(), *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        Retrigger = retrigger;
        options.Apply();
    }
    return result;
}

void TBTMonoFlopDyn::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteBoolean(Retrigger);
}

void TBTMonoFlopDyn::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    Retrigger = reader.ReadBoolean();
}

}  // namespace nemrix
