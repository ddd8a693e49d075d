/*
 * Models mechanical play: a band of adjustable width is pushed along by the input, and the output
 * is the band's centre after each push. Lower, Upper and Output form the state that Calculate
 * carries between steps and that SaveState and LoadState retain together. The output pin is
 * written only when the band is pushed or a state is loaded.
 */
#include "components/analog/BT_Spiel.h"

#include <QPainter>
#include <QPen>

#include "components/analog/ControllerCommon.h"
#include "components/digital/GateCommon.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBT_Spiel::TBT_Spiel() {
    SetInputCount(2);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "HYS-";
    HelpContext = kHelpContext;
}

void TBT_Spiel::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int c = BodyCenterY(*this) - 14;
    canvas->save();
    canvas->setPen(QPen(QColor(0, 0, 0), 2));
    canvas->setBrush(Qt::NoBrush);
    canvas->drawLine(cx - 30, c + 30, cx - 10, c - 10);
    canvas->drawLine(cx + 10, c + 10, cx + 30, c - 30);
    // The six rungs climb with the flanks, 2 right and 4 up each time, so their ends stay on both
    // lines.
    for (int k = 0; k < 6; ++k) canvas->drawLine(cx - 20 + 2 * k, c + 10 - 4 * k, cx + 10 + 2 * k, c + 10 - 4 * k);
    canvas->restore();
}

void TBT_Spiel::Calculate() {
    const long double x = GetInputValue(0);
    const long double h = GetInputValue(1);
    // The band re-centred with the current width.
    const long double centre = Lower + (Upper - Lower) / 2;
    // A changed width moves both edges about the same centre and leaves the output alone unless X
    // now lies outside.
    Lower = centre - h / 2;
    Upper = centre + h / 2;
    // With HYS 2 and all state at 0 the band is -1 to 1. X at 3 moves it to 1 to 3 and the output
    // to 2; X back at 2 changes nothing; X at 0.5 moves it to 0.5 to 2.5 and the output to 1.5.
    if (x > Upper) {
        Upper = x;
        Lower = x - h;
        Output = x - h / 2;
        SetOutputValue(0, Output);
    }
    if (x < Lower) {
        Lower = x;
        Upper = x + h;
        Output = x + h / 2;
        SetOutputValue(0, Output);
    }
}

void TBT_Spiel::SaveState(TIniFile& ini, const std::string& boardName) {
    const std::string section = boardName + "." + Label();
    ini.WriteFloat(section, "Output", static_cast<double>(Output));
    ini.WriteFloat(section, "HLimit", static_cast<double>(Upper));
    ini.WriteFloat(section, "LLimit", static_cast<double>(Lower));
}

bool TBT_Spiel::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = boardName + "." + Label();
    Output = ini.ReadFloat(section, "Output", 0.0);
    Upper = ini.ReadFloat(section, "HLimit", 0.0);
    Lower = ini.ReadFloat(section, "LLimit", 0.0);
    // Needed here because Calculate writes nothing while X stays inside the restored band.
    SetOutputValue(0, Output);
    return true;
}

void TBT_Spiel::NameInputPins() {
    static const char* const kLabels[] = {"X", "HYS"};
    for (std::size_t i = 0; i < Inputs.size() && i < 2; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBT_Spiel::NameOutputPins() { NameControllerOutput(*this); }

std::string TBT_Spiel::GetTypeName() const { return ByLanguage("Spiel", "Play", "Lecture"); }

}  // namespace nemrix
