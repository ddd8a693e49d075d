#include "components/analog/BT_PI_Regler.h"

#include <cmath>

#include "components/analog/ControllerCommon.h"
#include "core/Codepage.h"
#include "core/IniFile.h"
#include "core/ObjectStream.h"
#include "core/PinValueText.h"
#include "core/Props.h"
#include "core/Translator.h"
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
    Sample.Select(0);
}

void TBT_PI_Regler::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    static const QPoint kSketch[] = {{-36, 24}, {-36, -14}, {38, -44}};
    DrawControllerSymbol(canvas, *this, kSketch, 3);
}

void TBT_PI_Regler::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    WriteSamplePeriod(writer, Sample);
    writer.WriteFloat(LowerLimit);
    writer.WriteFloat(UpperLimit);
    writer.WriteFloat(InitValue);
}

void TBT_PI_Regler::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    TSamplePeriod sample = Sample;
    ReadSamplePeriod(reader, sample);
    const long double lower = reader.ReadFloat();
    const long double upper = reader.ReadFloat();
    const long double init = reader.ReadFloat();
    Sample = sample;
    LowerLimit = lower;
    UpperLimit = upper;
    InitValue = init;
    RecordVersion = kRecordVersion;
}

int TBT_PI_Regler::EditProperties() {
    TPropDialog& dialog = Default_Dlg();
    dialog.Caption = FromCp1252(GetCaption());
    dialog.HelpContext = HelpContext;
    TPropScrollbox& page = dialog.Page();
    int index = Sample.Index;
    AddSampleRateRow(page, index);
    page.AddCaptionRow(Translate("Ausgang"));
    std::string low = ValueToText(LowerLimit);
    std::string high = ValueToText(UpperLimit);
    page.AddRangeRow(Translate("Grenze") + " [min/max]", low, high);
    page.AddCaptionRow("Integration");
    std::string init = ValueToText(InitValue);
    page.AddEditRow("Init", init, 0, 64);
    std::string name = GetCaption();
    bool adjustable = RuntimeAdjustable;
    const bool options = AddOptionRows(page, name, adjustable);

    const int result = dialog.ShowModal();
    if (result == 1) {
        LowerLimit = TextToPinValue(low);
        UpperLimit = TextToPinValue(high);
        InitValue = TextToPinValue(init);
        Sample.Select(index);
        if (options) {
            SetCaption(name);
            RuntimeAdjustable = adjustable;
        }
    }
    return result;
}

void TBT_PI_Regler::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteFloat(boardName + "." + Label(), "Value", static_cast<double>(Integral));
}

bool TBT_PI_Regler::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    Integral = ini.ReadFloat(boardName + "." + Label(), "Value", 0.0);
    return true;
}

void TBT_PI_Regler::Calculate() {
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    if (!GetInputBool(4)) {
        Integral = InitValue;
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
    if (!(dt >= period)) return;

    // Integrated over the time since the previous computation: a late sample does not count the
    // lateness a second time at the next one.
    const long double elapsed = static_cast<long double>(now - LastComputation) / frequency;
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

void TBT_PI_Regler::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "Y";
}

std::string TBT_PI_Regler::GetTypeName() const {
    switch (LanguageIndex()) {
        case 1: return "PI controller";
        case 2: return "Contr\xF4leur-PI";
        default: return "PI-Regler";
    }
}

}  // namespace nemrix
