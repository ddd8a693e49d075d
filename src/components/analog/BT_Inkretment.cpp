/*
 * Keeps a running value that is either loaded or stepped by a clock. Calculate compares the clock
 * with the level stored in the step before, so a pulse counts once however many steps it lasts.
 * SaveState and LoadState keep the value under the board name and the label.
 */
#include "components/analog/BT_Inkretment.h"

#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBT_Inkretment::TBT_Inkretment() {
    SetInputCount(5);
    SetOutputCount(1);
    ElementClassName.clear();
    TypeTag = "INC";
    HelpContext = kHelpContext;
}

void TBT_Inkretment::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawBodyText(canvas, "INC", 0);
}

void TBT_Inkretment::Calculate() {
    const long double inc = GetInputValue(0);
    const bool up = GetInputBool(1);
    const bool clock = GetInputBool(2);
    // Loading goes by level and has priority over the clock. With Z = 10, INC = 2.5 and "U/D"
    // high, a falling edge gives 12.5 only while "/RST" is high.
    if (!GetInputBool(3)) {
        Z = GetInputValue(4);
    } else if (!clock && PreviousClock) {
        Z = up ? Z + inc : Z - inc;
    }
    SetOutputValue(0, Z);
    // The level is stored while "/RST" is low as well, so a falling edge in that time is not
    // counted later.
    PreviousClock = clock;
}

void TBT_Inkretment::SimStart() { Z = 0.0L; }

void TBT_Inkretment::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteFloat(boardName + "." + Label(), "Z", static_cast<double>(Z));
}

bool TBT_Inkretment::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    Z = ini.ReadFloat(boardName + "." + Label(), "Z", 0.0);
    return true;
}

void TBT_Inkretment::NameInputPins() {
    static const char* const kLabels[] = {"INC", "U/D", "|CLK", "/RST", "RES"};
    for (std::size_t i = 0; i < Inputs.size() && i < 5; ++i) Inputs[i]->PinLabel = kLabels[i];
}

void TBT_Inkretment::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "Z";
}

std::string TBT_Inkretment::GetTypeName() const {
    return ByLanguage("Inkrementation", "Incrementation", "Incr\xE9mentation");
}

}  // namespace nemrix
