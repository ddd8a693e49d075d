#pragma once
// What the user is told when the program's help has no page to show (see ShowHelpContext).
#include <functional>
#include <string>

namespace nemrix {

// "The help pages are not part of this version", in the program's language.
std::string HelpMissingText();
// What tells the user that there is no help to show (the program installs a message box; empty:
// nothing is said).
std::function<void(const std::string& text)>& HelpMissingNotice();

}  // namespace nemrix
