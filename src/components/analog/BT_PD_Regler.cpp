/*
 * Turns the control error into an output made of a proportional part from the raw error and a
 * derivative part from the filtered one. Calculate carries PreviousError and Stamp from one
 * computation to the next, so the slope is taken over the time that really passed. SimStart has to
 * set Stamp before the first Calculate, since dt is counted from it. The stream methods handle the
 * base record, the controller record and the filter in that order, and both directions must keep
 * it.
 */
#include "components/analog/BT_PD_Regler.h"

#include "components/analog/ControllerCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {
constexpr int kRecordVersion = 0;
}

TBT_PD_Regler::TBT_PD_Regler() {
    SetInputCount(4);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "PD-";
    HasDialog = true;
    HelpContext = kHelpContext;
    RecordVersion = kRecordVersion;
}

void TBT_PD_Regler::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    static const QPoint kSketch[] = {{-36, -52}, {-36, 6}, {38, 6}};
    DrawControllerSymbol(canvas, *this, kSketch, 3);
}

void TBT_PD_Regler::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    WriteControllerRecord(writer);
    InputFilter.WriteToStream(stream, writer);
}

void TBT_PD_Regler::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const TControllerRecord record = ReadControllerRecord(reader);
    const TFilter filter = ReadFilterRecord(stream, reader, InputFilter);
    ApplyControllerRecord(record);
    InputFilter = filter;
    RecordVersion = kRecordVersion;
}

int TBT_PD_Regler::EditProperties() {
    TValueText fo = InputFilter.FoText();
    // The rows and the second callback share fo by reference, so the edited text reaches the
    // filter when that callback runs.
    return EditControllerProperties([&](TPropScrollbox& page) { AddFilterRows(page, InputFilter, fo); },
                                    [&] { InputFilter.SetFoText(fo); });
}

void TBT_PD_Regler::Calculate() {
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    const long double dt =
        static_cast<long double>(now - Stamp) / static_cast<long double>(clock.PerformanceFrequency());
    const long double setPoint = GetInputValue(0);
    const long double actual = GetInputValue(1);
    const long double kp = GetInputValue(2);
    const long double kd = GetInputValue(3);
    const long double e = setPoint - actual;
    const long double ef = InputFilter.Filter(e);  // in every step, also between samples
    const long double period = Sample.Period;
    // With a period of 0.1 s, steps at 0.04 and 0.08 s return here and leave Stamp alone, so dt
    // goes on growing; a step at 0.12 s then computes with dt = 0.12.
    if (!(dt >= period || period == 0.0L)) return;
    // No time has passed since the previous computation: the output keeps its value.
    if (!(dt > 0.0L)) return;

    // With KP 2, KD 0.5, e and ef 3, PreviousError 2.5 and dt 0.1, y is 6 + 0.5 x 0.5 / 0.1 = 8.5
    // before the limits.
    const long double y = kp * e + (ef - PreviousError) * kd / dt;
    SetOutputValue(0, LimitValue(y, LowerLimit, UpperLimit));
    PreviousError = ef;
    Stamp = now;  // the stamp advances by the elapsed time
}

void TBT_PD_Regler::SimStart() {
    Stamp = platform::GetClock().PerformanceCounter();
    InputFilter.Reset();
    // PreviousError is kept from the previous run.
}

void TBT_PD_Regler::NameInputPins() {
    static const char* const kLabels[] = {"X+", "X-", "KP", "KD"};
    for (std::size_t i = 0; i < Inputs.size() && i < 4; ++i) Inputs[i]->PinLabel = kLabels[i];
}

std::string TBT_PD_Regler::GetTypeName() const {
    return ByLanguage("PD-Regler", "PD controller", "Contr\xF4leur-PD");
}

}  // namespace nemrix
