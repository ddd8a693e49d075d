#pragma once
// The system's warning beep. Tests install a hook that counts the beeps instead.
#include <functional>

namespace nemrix::platform {

// Rings the beep (the display's bell), or calls the installed hook.
void SystemBeep();
// Installs a hook in place of the bell; an empty function restores the bell.
void SetBeepHook(std::function<void()> hook);

}  // namespace nemrix::platform
