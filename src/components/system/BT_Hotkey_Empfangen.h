#pragma once
// The receive-hotkey component: its output is high from the moment its key combination is pressed
// on the running front panel until the key is released. It is one of the front-panel window's
// hotkey receivers from its creation until it is freed; the output changes when the key event
// arrives, between steps.
#include "components/system/HotkeyCommon.h"

namespace nemrix {

class TBTHotkey_Empfangen : public THotkeyBT {
    NEMRIX_CLASS(TBTHotkey_Empfangen, THotkeyBT)

public:
    TBTHotkey_Empfangen();
    ~TBTHotkey_Empfangen() override;

    std::string GetTypeName() const override;
    void NameOutputPins() override;

private:
    THotkeyReceiver receiver_;
};

}  // namespace nemrix
