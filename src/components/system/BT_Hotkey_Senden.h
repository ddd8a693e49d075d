#pragma once
// The send-hotkey component: when its input "|SND" goes low it presses its key combination on the
// front panel, when it goes high again it releases it (through the front-panel window's key
// handlers, which act only during a run). The last input level starts low and is not reset by a
// run, so an open input releases the key once in the first step.
#include "components/system/HotkeyCommon.h"

namespace nemrix {

class TBTHotkey_Senden : public THotkeyBT {
    NEMRIX_CLASS(TBTHotkey_Senden, THotkeyBT)

public:
    TBTHotkey_Senden();

    bool LastState = false;

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void Calculate() override;
};

}  // namespace nemrix
