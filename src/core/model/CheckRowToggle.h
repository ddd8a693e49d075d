#pragma once
// The user's toggle of a check row, for dialogs whose other rows follow the box (a ticked
// "Kanal deaktivieren" disables the rows of its channel). The row editor carries no handler of its
// own; a guard binds one to the editor while the dialog shows.
#include <functional>

namespace nemrix {

class TCheckPropEditor;

// While the guard lives, the user's toggles of `editor` call `handler` (after the box took the
// new state). Guards nest: the newest one of an editor is called.
class TCheckToggleHandler {
public:
    TCheckToggleHandler(const TCheckPropEditor& editor, std::function<void()> handler);
    ~TCheckToggleHandler();
    TCheckToggleHandler(const TCheckToggleHandler&) = delete;
    TCheckToggleHandler& operator=(const TCheckToggleHandler&) = delete;

private:
    const TCheckPropEditor* editor_;
};

// The user ticked or cleared the box: its state, then the handler bound to it. The dialog's check
// box calls it; tests call it in the user's place.
void UserToggleCheck(TCheckPropEditor& editor, bool on);

}  // namespace nemrix
