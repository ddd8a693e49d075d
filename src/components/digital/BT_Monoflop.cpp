/*
 * A pulse generator whose length is the stored Duration in seconds. Calculate passes the object to
 * the shared StepPulse, and Elapsed holds this class's own rule for when the time is over. Writing
 * and reading must keep the same field order.
 */
#include "components/digital/BT_Monoflop.h"

#include "components/digital/DigitalCommon.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTMonoFlop::TBTMonoFlop() : TMonoflopBT("MF", 18280, 1) { NamePins(Inputs, {"|E", "/RST"}); }

bool TBTMonoFlop::Elapsed(int64_t ticks, int64_t frequency) const {
    // Ticks over ticks per second are seconds: 1500 ticks at 1000 per second make 1.5, which ends
    // a 1.0 s pulse but not a 2.0 s one.
    return static_cast<long double>(ticks) / static_cast<long double>(frequency) >= Duration;
}

void TBTMonoFlop::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawPulseSymbol(canvas, *this, BodyRect.Top + 40, BodyRect.Top + 24);
    DrawEdgeWedge(canvas, *this, 0);
}

std::string TBTMonoFlop::GetTypeName() const { return ByLanguage("MonoFlop", "Mono-flop", "Monoflop"); }

std::string TBTMonoFlop::GetHintText() {
    return TGrundBT::GetHintText() + "\r" + LocalizeDecimalSeparator(FormatGeneral(Duration, 15, 1)) + " s";
}

int TBTMonoFlop::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TValueText duration(Duration, ValueToText(Duration));
    bool retrigger = Retrigger;
    dialog.Page().AddEditRow(Translate("Dauer") + " [s]", duration.Text, 0, 64);
    dialog.Page().AddCheckRow("Retrigger", retrigger);
    TOptionRows options(dialog.Page(), *this);
    const int result = dialog.ShowModal();
    // The rows edit local copies, so any other result leaves the component unchanged.
    if (result == 1) {
        Duration = duration.Value(TextToPinValue);
        Retrigger = retrigger;
        options.Apply();
    }
    return result;
}

void TBTMonoFlop::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    // Holds the place of the integer that ReadFromStream takes first in every version.
    writer.WriteInteger(int32_t{0});
    writer.WriteBoolean(Retrigger);
    writer.WriteFloat(Duration);
}

void TBTMonoFlop::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // An integer of 30 gives 1.5 s. From version 40 on it is still read, to keep the stream in
    // step, but the float below replaces it.
    Duration = static_cast<long double>(reader.ReadInteger()) * 0.05L;
    if (version >= 40) {
        Retrigger = reader.ReadBoolean();
        Duration = reader.ReadFloat();
    }
}

}  // namespace nemrix
