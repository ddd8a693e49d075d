#pragma once
// Help handling shared by the program's own dialogs and windows.
class QEvent;
class QWidget;

namespace nemrix {

// What's-This mode (the title-bar help button) and F1 both open the help page helpContext; the
// What's-This mode is left again at once. Returns true when the event was handled this way; a
// widget's event() override returns that, or passes the event on to its base class otherwise.
bool HandleHelpEvent(QEvent* event, int helpContext);

// The window a dialog opened now belongs to: the open modal dialog, else the active window.
QWidget* ActiveDialogParent();

}  // namespace nemrix
