/*
 * Switches one logic output around a set point, with On as the memory from step to step. Calculate
 * takes half of input 2 as the margin on either side of input 0; On and the output change together
 * there and in LoadState.
 */
#include "components/analog/BT_2_Punkt_Regler.h"

#include <QPainter>
#include <QPen>

#include "components/analog/ControllerCommon.h"
#include "components/digital/GateCommon.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBT_2_Punkt_Regler::TBT_2_Punkt_Regler() {
    SetInputCount(3);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "2HYS-";
    HelpContext = kHelpContext;
}

void TBT_2_Punkt_Regler::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    // The controller frame, then the hysteresis loop in red.
    DrawControllerSymbol(canvas, *this, nullptr, 0);
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    canvas->save();
    canvas->setPen(QPen(QColor(255, 0, 0), 2));
    canvas->drawLine(cx - 39, cy + 6, cx + 10, cy + 6);
    canvas->drawLine(cx - 10, cy - 34, cx + 39, cy - 34);
    // The horizontals overlap from cx - 10 to cx + 10, and the two verticals close the loop at
    // those ends.
    canvas->drawLine(cx - 10, cy - 34, cx - 10, cy + 6);
    canvas->drawLine(cx + 10, cy - 34, cx + 10, cy + 6);
    canvas->restore();
}

void TBT_2_Punkt_Regler::Calculate() {
    const long double setPoint = GetInputValue(0);
    const long double actual = GetInputValue(1);
    const long double h = GetInputValue(2);
    // With X+ at 20 and HYS at 2, the output goes on below 19 and off above 21; at exactly 19 or
    // 21, and in between, the state holds.
    if (!On) {
        if (actual < setPoint - h / 2) {
            On = true;
            SetOutputBool(0, true);
        }
    } else if (actual > setPoint + h / 2) {
        On = false;
        SetOutputBool(0, false);
    }
}

void TBT_2_Punkt_Regler::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteBool(boardName + "." + Label(), "Status", On);
}

bool TBT_2_Punkt_Regler::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    // The section name contains the label, so the state is found again only under the label it was
    // saved with.
    On = ini.ReadBool(boardName + "." + Label(), "Status", false);
    // Written here because Calculate touches the output only when the state changes.
    SetOutputBool(0, On);
    return true;
}

void TBT_2_Punkt_Regler::NameInputPins() {
    static const char* const kLabels[] = {"X+", "X-", "HYS"};
    for (std::size_t i = 0; i < Inputs.size() && i < 3; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBT_2_Punkt_Regler::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "ON";
}

std::string TBT_2_Punkt_Regler::GetTypeName() const {
    return ByLanguage("2-Punkt-Regler", "Two-position\rcontroller", "Contr\xF4leur\rdeux-positions");
}

}  // namespace nemrix
