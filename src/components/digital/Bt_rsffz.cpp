/*
 * Keeps one bit that follows "1S" and "1R" only while the clock level is high, with no edge
 * memory. Calculate drives the outputs in every step, so a state restored by LoadState appears at
 * the next step without being driven there.
 */
#include "components/digital/Bt_rsffz.h"

#include "components/digital/DigitalCommon.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTRSFFZ::TBTRSFFZ() {
    SetInputCount(3);
    SetOutputCount(2);
    ElementClassName.clear();
    TypeTag = ByLanguage("RSZ", "RSC", "RSC");
    HasDialog = false;
    HelpContext = kHelpContext;
}

void TBTRSFFZ::SaveState(TIniFile& ini, const std::string& boardName) {
    const std::string section = StateSection(*this, boardName);
    ini.WriteBool(section, "Q", State);
}

bool TBTRSFFZ::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = StateSection(*this, boardName);
    State = ini.ReadBool(section, "Q", true);
    return true;
}

void TBTRSFFZ::Calculate() {
    const bool s = GetInputBool(0);
    const bool c = GetInputBool(1);
    const bool r = GetInputBool(2);
    // While "C1" is high the inputs act in every step, so a change of "1S" during the high phase
    // still takes effect.
    if (c) {
        // Requiring the other input low makes both-high a hold, and the order of these two lines
        // irrelevant.
        if (s && !r) State = true;
        if (r && !s) State = false;
    }
    DriveQ(*this, State);
}

// Starts a run set, matching the default LoadState uses for an absent key.
void TBTRSFFZ::SimStart() {
    State = true;
    DriveQ(*this, true);
}

void TBTRSFFZ::NameInputPins() { NamePins(Inputs, {"1S", "C1", "1R"}); }

void TBTRSFFZ::NameOutputPins() { NamePins(Outputs, {"/Q", "Q"}); }

std::string TBTRSFFZ::GetTypeName() const { return ByLanguage("RS-FF\r(zustandsgest.)", "RS-FF\rwith clock", "RS-FF\ravec horloge"); }

}  // namespace nemrix
