#pragma once
// Ending the program from outside: SIGTERM, SIGINT and SIGHUP (the session ending, kill, Ctrl+C in
// the terminal) close the main window as its close button does, so that a run is stopped and its
// states are kept before the program ends. Nothing waits for the user then: open dialogs are
// cancelled and the question whether to save is answered No.
class QWidget;

namespace nemrix {

// Catches the signals from now on (call it once the application object exists). A signal closes
// the target window once the event loop runs; signals that arrive before there is a target wait
// for it.
void InstallTerminationClose();
void SetTerminationTarget(QWidget* mainWindow);

}  // namespace nemrix
