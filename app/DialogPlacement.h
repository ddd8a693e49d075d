#pragma once
// Dialogs where the user sees them: every dialog and message box comes up in front of the
// program's other windows (the front-panel window included), centred over the window it belongs
// to and with its frame within that window's screen, shrunk to the screen's available area when
// it would be larger.
namespace nemrix {

// Watches every dialog shown from now on (call it once the application object exists).
void InstallDialogPlacement();

}  // namespace nemrix
