#pragma once
// Help handling shared by the program's own dialogs and windows.
#include <QPointer>
#include <QWidget>

class QEvent;

namespace nemrix {

// What's-This mode (the title-bar help button) and F1 both open the help page helpContext; the
// What's-This mode is left again at once. Returns true when the event was handled this way; a
// widget's event() override returns that, or passes the event on to its base class otherwise.
bool HandleHelpEvent(QEvent* event, int helpContext);

// The window a dialog opened now belongs to: the open modal dialog, else the window that a
// TDialogOwner names, else the active window.
QWidget* ActiveDialogParent();

// While it lives, the dialogs opened without a modal window open belong to `owner`: a window's
// command opens its dialogs over that window, whichever window is active (a command of the
// front-panel window given in the main window, a click that came before the window manager
// activated the window clicked into).
class TDialogOwner {
public:
    explicit TDialogOwner(QWidget* owner);
    ~TDialogOwner();
    TDialogOwner(const TDialogOwner&) = delete;
    TDialogOwner& operator=(const TDialogOwner&) = delete;

private:
    QPointer<QWidget> previous_;
};

}  // namespace nemrix
