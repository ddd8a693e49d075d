/*
 * Holds one level that follows the data input while the clock input is high and stays put while it
 * is low. Calculate drives the outputs in every call, so LoadState only restores the level and
 * leaves showing it to the next calculation.
 */
#include "components/digital/Bt_dffz.h"

#include "components/digital/DigitalCommon.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTDFFZ::TBTDFFZ() {
    SetInputCount(2);
    SetOutputCount(2);
    ElementClassName.clear();
    TypeTag = ByLanguage("DZ", "DL", "LT");
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTDFFZ::SaveState(TIniFile& ini, const std::string& boardName) {
    const std::string section = StateSection(*this, boardName);
    ini.WriteBool(section, "Q", State);
}

bool TBTDFFZ::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = StateSection(*this, boardName);
    State = ini.ReadBool(section, "Q", true);
    return true;
}

void TBTDFFZ::Calculate() {
    const bool d = GetInputBool(0);
    const bool c = GetInputBool(1);
    // A level test, not an edge test: if "1D" drops after "C1" has gone low, a high state stays
    // high.
    if (c) State = d;
    DriveQ(*this, State);
}

void TBTDFFZ::SimStart() {
    State = true;
    DriveQ(*this, true);
}

void TBTDFFZ::NameInputPins() { NamePins(Inputs, {"1D", "C1"}); }

void TBTDFFZ::NameOutputPins() { NamePins(Outputs, {"/Q", "Q"}); }

std::string TBTDFFZ::GetTypeName() const { return ByLanguage("D-FF\r(zustandsgest.)", "D-FF\r(transparent latch)", "Latch D-FF\r(transparent)"); }

}  // namespace nemrix
