/*
 * Turns key events of the front panel into the level of output 0. The constructor enters a
 * callback in the shared receiver list, which hands presses and releases to Hotkey, and Hotkey's
 * two handlers then set or clear the output.
 */
#include "components/system/BT_Hotkey_Empfangen.h"

#include <algorithm>

#include "core/text/Translator.h"

namespace nemrix {

TBTHotkey_Empfangen::TBTHotkey_Empfangen() : THotkeyBT("HKR", 18865) {
    SetInputCount(0);
    SetOutputCount(1);
    Hotkey.OnKeyDown = [this](THotkey*) { SetOutputBool(0, true); };
    Hotkey.OnKeyUp = [this](THotkey*) { SetOutputBool(0, false); };
    receiver_ = [this](uint16_t key, uint8_t shift, bool down) {
        if (down) {
            Hotkey.KeyDown(key, shift);
        } else {
            Hotkey.KeyUp(key);
        }
    };
    HotkeyReceivers().push_back(&receiver_);
}

TBTHotkey_Empfangen::~TBTHotkey_Empfangen() {
    std::vector<THotkeyReceiver*>& receivers = HotkeyReceivers();
    // The list holds a raw pointer to a member, so the entry must go before this object does.
    receivers.erase(std::remove(receivers.begin(), receivers.end(), &receiver_), receivers.end());
}

std::string TBTHotkey_Empfangen::GetTypeName() const {
    return ByLanguage("Hotkey empfangen", "Receive Hotkey", "R\xE9" "ception\rtouche raccourci");
}

void TBTHotkey_Empfangen::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel.clear();
}

}  // namespace nemrix
