/*
 * Keeps one bit in State, changes it by input level in Calculate and shows it through DriveQ.
 * SaveState and LoadState carry the bit through an ini section named after the component and
 * board.
 */
#include "components/digital/Bt_rsff.h"

#include "components/digital/DigitalCommon.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTRSFF::TBTRSFF() {
    SetInputCount(2);
    SetOutputCount(2);
    ElementClassName.clear();
    TypeTag = "RS";
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTRSFF::SaveState(TIniFile& ini, const std::string& boardName) {
    const std::string section = StateSection(*this, boardName);
    ini.WriteBool(section, "Q", State);
}

// Restores the field only; the pins follow at the next Calculate. SimStart also writes State, so
// whichever of the two runs later decides it.
bool TBTRSFF::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = StateSection(*this, boardName);
    State = ini.ReadBool(section, "Q", false);
    return true;
}

void TBTRSFF::Calculate() {
    const bool s = GetInputBool(0);
    const bool r = GetInputBool(1);
    if (s) State = true;
    // Testing reset after set is what gives "R" priority; swapping the lines would reverse it.
    if (r) State = false;
    DriveQ(*this, State);
}

void TBTRSFF::SimStart() {
    State = false;
    DriveQ(*this, false);
}

void TBTRSFF::NameInputPins() { NamePins(Inputs, {"S", "R"}); }

void TBTRSFF::NameOutputPins() { NamePins(Outputs, {"/Q", "Q"}); }

std::string TBTRSFF::GetTypeName() const { return ByLanguage("RS-FlipFlop", "RS-FF", "RS-FF"); }

}  // namespace nemrix
