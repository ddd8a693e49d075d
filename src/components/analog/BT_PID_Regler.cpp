/*
 * Sums three parts into one limited output: the raw error times KP, a running integral, and the
 * slope of the filtered error times KD. Calculate first serves the reset, then feeds the filter,
 * and when a sample is due it updates Integral, the output, PreviousError and Stamp together.
 * Integral outlives a run through SaveState and LoadState, while InitValue is a setting stored in
 * the stream. SimStart sets the time base that the first Calculate measures from.
 */
#include "components/analog/BT_PID_Regler.h"

#include "components/analog/ControllerCommon.h"
#include "core/run/RunServices.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {
constexpr int kRecordVersion = 0;
}

TBT_PID_Regler::TBT_PID_Regler() {
    SetInputCount(6);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "PID-";
    HasDialog = true;
    HelpContext = kHelpContext;
    RecordVersion = kRecordVersion;
}

void TBT_PID_Regler::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    static const QPoint kSketch[] = {{-36, -52}, {-36, -14}, {38, -44}};
    DrawControllerSymbol(canvas, *this, kSketch, 3);
}

void TBT_PID_Regler::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    WriteControllerRecord(writer);
    writer.WriteFloat(InitValue);
    InputFilter.WriteToStream(stream, writer);
}

void TBT_PID_Regler::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const TControllerRecord record = ReadControllerRecord(reader);
    // The init value lies between the controller record and the filter, as WriteToStream puts it.
    // The members are assigned after all three reads have returned.
    const long double init = reader.ReadFloat();
    const TFilter filter = ReadFilterRecord(stream, reader, InputFilter);
    ApplyControllerRecord(record);
    InitValue = init;
    InputFilter = filter;
    RecordVersion = kRecordVersion;
}

int TBT_PID_Regler::EditProperties() {
    TValueText init(InitValue, ValueToText(InitValue));
    TValueText fo = InputFilter.FoText();
    return EditControllerProperties(
        [&](TPropScrollbox& page) {
            AddIntegrationRows(page, init.Text);
            AddFilterRows(page, InputFilter, fo);
        },
        [&] {
            InitValue = init.Value(TextToPinValue);
            InputFilter.SetFoText(fo);
        });
}

void TBT_PID_Regler::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteFloat(boardName + "." + Label(), "Value", static_cast<double>(Integral));
}

bool TBT_PID_Regler::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    // SimStart overwrites Integral with InitValue, so a restored value lasts only if this runs
    // after it. The section name must be built as in SaveState; the fallback is 0, not InitValue.
    Integral = ini.ReadFloat(boardName + "." + Label(), "Value", 0.0);
    return true;
}

void TBT_PID_Regler::Calculate() {
    // Stands before the sample check, so a low reset reaches Integral even in a step that returns
    // early; the output shows it at the next computation. While the pin is held low, the sum
    // restarts from InitValue in each step and cannot build up over several samples.
    if (!GetInputBool(5)) Integral = InitValue;
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    const long double setPoint = GetInputValue(0);
    const long double actual = GetInputValue(1);
    const long double kp = GetInputValue(2);
    const long double ki = GetInputValue(3);
    const long double kd = GetInputValue(4);
    const long double e = setPoint - actual;
    const long double ef = InputFilter.Filter(e);  // in every step, also between samples
    const long double dt =
        static_cast<long double>(now - Stamp) / static_cast<long double>(clock.PerformanceFrequency());
    const long double period = Sample.Period;
    if (!(dt >= period || period == 0.0L)) return;
    // No time has passed since the previous computation: the derivative is undefined, the output
    // keeps its value.
    if (!(dt > 0.0L)) return;

    // Limiting the stored integral stops it from winding up while the output sits at a limit. With
    // limits -10 and 10, Integral 9.8, KI 2, e 5 and dt 0.1, the sum 10.8 is stored as 10, and a
    // negative error lowers it at once.
    Integral = LimitValue(Integral + ki * e * dt, LowerLimit, UpperLimit);
    const long double y = kp * e + Integral + (ef - PreviousError) * kd / dt;
    SetOutputValue(0, LimitValue(y, LowerLimit, UpperLimit));
    PreviousError = ef;
    Stamp = now;  // also when sampled: each computation uses the real elapsed time
}

void TBT_PID_Regler::SimStart() {
    Integral = InitValue;
    Stamp = platform::GetClock().PerformanceCounter();
    InputFilter.Reset();
    // PreviousError is kept from the previous run.
}

void TBT_PID_Regler::NameInputPins() {
    static const char* const kLabels[] = {"X+", "X-", "KP", "KI", "KD", "/RST"};
    for (std::size_t i = 0; i < Inputs.size() && i < 6; ++i) Inputs[i]->PinLabel = kLabels[i];
}

std::string TBT_PID_Regler::GetTypeName() const {
    // The hex escape ends at "l" because that is no hex digit; a letter from a to f right after it
    // would be taken into the escape.
    return ByLanguage("PID-Regler", "PID controller", "Contr\xF4leur-PID");
}

}  // namespace nemrix
