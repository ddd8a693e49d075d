/*
 * Latches a text under control of an enable input and retains it between runs.
 */
#include "components/digital/BT_String_Hold.h"

#include "components/digital/DigitalCommon.h"
#include "core/run/RetainedStates.h"

namespace nemrix {

namespace {
const TTextMember kBTStrHoldMember = {"$HLD", {"$Hold", "$Hold", "$Hold"}, "HOLD", {"$", "/Hld"}, {"$"}};
}  // namespace

TBTStrHold::TBTStrHold() : TTextBT(kBTStrHoldMember) {}

void TBTStrHold::Calculate() {
    // While the input is low nothing is read, so until its first high the output shows the empty
    // or the restored text.
    if (GetInputBool(1)) Held = GetInputText(0);
    SetOutputText(0, Held);
}

void TBTStrHold::SimStart() {
    Held.clear();
    SetOutputText(0, Held);
}

void TBTStrHold::SaveState(TIniFile& ini, const std::string& boardName) {
    WriteStateText(ini, StateSection(*this, boardName), "Hold", Held);
}

// Sets the output at once, so the restored text is present without waiting for Calculate.
bool TBTStrHold::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    Held = ReadStateText(ini, StateSection(*this, boardName), "Hold");
    SetOutputText(0, Held);
    return true;
}

}  // namespace nemrix
