/*
 * Passes each level change of input 0 to the board's hooks as a key press or release; steps with
 * an unchanged level do nothing.
 */
#include "components/system/BT_Hotkey_Senden.h"

#include "core/board/BoardHooks.h"
#include "core/board/Schaltung.h"
#include "core/text/Translator.h"

namespace nemrix {

TBTHotkey_Senden::TBTHotkey_Senden() : THotkeyBT("HKS", 18868) {
    SetInputCount(1);
    SetOutputCount(0);
}

std::string TBTHotkey_Senden::GetTypeName() const {
    return ByLanguage("Hotkey senden", "Send Hotkey", "Envoi\rtouche raccourci");
}

void TBTHotkey_Senden::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "|SND";
}

void TBTHotkey_Senden::Calculate() {
    const bool state = GetInputBool(0);
    if (state == LastState) return;
    // Stored before the board check, so a change seen without a board is not sent later.
    LastState = state;
    if (Board == nullptr) return;
    if (!state) {
        Board->Hooks().PanelKeyDown(*Board, Hotkey.Key, Hotkey.ShiftState);
    } else {
        Board->Hooks().PanelKeyUp(*Board, Hotkey.Key, Hotkey.ShiftState);
    }
}

}  // namespace nemrix
