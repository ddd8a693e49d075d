/*
 * Adds the error times KP to a limited integral and drives the output when a sample is due. Two
 * counter readings share the timing: Stamp decides when the next computation is due,
 * LastComputation tells how much time it has to integrate. SimStart and a low reset set both to
 * the same reading, so schedule and integral start together. Integral is kept between runs by
 * SaveState and LoadState, InitValue is a setting in the stream.
 */
#include "components/analog/BT_PI_Regler.h"

#include <cmath>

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

TBT_PI_Regler::TBT_PI_Regler() {
    SetInputCount(5);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "PI-";
    HasDialog = true;
    HelpContext = kHelpContext;
    RecordVersion = kRecordVersion;
}

void TBT_PI_Regler::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    static const QPoint kSketch[] = {{-36, 24}, {-36, -14}, {38, -44}};
    DrawControllerSymbol(canvas, *this, kSketch, 3);
}

void TBT_PI_Regler::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    WriteControllerRecord(writer);
    writer.WriteFloat(InitValue);
}

void TBT_PI_Regler::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const TControllerRecord record = ReadControllerRecord(reader);
    const long double init = reader.ReadFloat();
    ApplyControllerRecord(record);
    InitValue = init;
    RecordVersion = kRecordVersion;
}

int TBT_PI_Regler::EditProperties() {
    TValueText init(InitValue, ValueToText(InitValue));
    return EditControllerProperties([&](TPropScrollbox& page) { AddIntegrationRows(page, init.Text); },
                                    [&] { InitValue = init.Value(TextToPinValue); });
}

void TBT_PI_Regler::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteFloat(boardName + "." + Label(), "Value", static_cast<double>(Integral));
}

bool TBT_PI_Regler::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    // Has to run after SimStart to have an effect, because SimStart puts InitValue into Integral.
    Integral = ini.ReadFloat(boardName + "." + Label(), "Value", 0.0);
    return true;
}

void TBT_PI_Regler::Calculate() {
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    if (!GetInputBool(4)) {
        Integral = InitValue;
        // Moving both readings along while the reset is low keeps dt at 0. With a period above 0
        // no sample falls due, the output holds, and the first sample comes a full period after
        // the last low step. With a period of 0 the computation below still runs and starts from
        // InitValue.
        Stamp = now;
        LastComputation = now;
    }
    const long double setPoint = GetInputValue(0);
    const long double actual = GetInputValue(1);
    const long double kp = GetInputValue(2);
    const long double ki = GetInputValue(3);
    const long double e = setPoint - actual;
    const auto frequency = static_cast<long double>(clock.PerformanceFrequency());
    const long double dt = static_cast<long double>(now - Stamp) / frequency;
    const long double period = Sample.Period;
    // No check for dt = 0 is needed, as nothing below divides by time: a zero interval adds
    // nothing to the integral.
    if (!(dt >= period)) return;

    // Integrated over the time since the previous computation: a late sample does not count the
    // lateness a second time at the next one.
    const long double elapsed = static_cast<long double>(now - LastComputation) / frequency;
    // With a period of 0.1 s and steps at 0.13 and 0.21 s, elapsed is 0.13 and then 0.08, together
    // the 0.21 s that passed, while Stamp moves to 0.1 and 0.2.
    Integral = LimitValue(Integral + e * ki * elapsed, LowerLimit, UpperLimit);
    SetOutputValue(0, LimitValue(e * kp + Integral, LowerLimit, UpperLimit));
    LastComputation = now;
    if (Sample.Continuous()) {
        Stamp = now;
    } else {
        // The sample instants advance by exactly one period.
        Stamp += static_cast<int64_t>(std::nearbyint(period * frequency));
    }
}

void TBT_PI_Regler::SimStart() {
    const int64_t now = platform::GetClock().PerformanceCounter();
    Stamp = now;
    LastComputation = now;
    Integral = InitValue;
}

void TBT_PI_Regler::NameInputPins() {
    static const char* const kLabels[] = {"X+", "X-", "KP", "KI", "/RST"};
    for (std::size_t i = 0; i < Inputs.size() && i < 5; ++i) Inputs[i]->PinLabel = kLabels[i];
}

std::string TBT_PI_Regler::GetTypeName() const {
    return ByLanguage("PI-Regler", "PI controller", "Contr\xF4leur-PI");
}

}  // namespace nemrix
