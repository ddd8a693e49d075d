#pragma once
// Dialogs where the user sees them: every dialog and message box comes up in front of the
// program's other windows (the front-panel window included), centred over the window it belongs
// to (or in the middle of that window's screen, where the window is marked so) and with its frame
// within that window's screen, shrunk to the screen's available area when it would be larger.
namespace nemrix {

// Watches every dialog (and every window marked with a place, ScreenFit.h) shown from now on
// (call it once the application object exists).
void InstallDialogPlacement();
// Stops watching (the program watches to its end; a test of other things may not want it).
void RemoveDialogPlacement();

}  // namespace nemrix
