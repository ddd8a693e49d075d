#pragma once
// The pin dialog "Pins & Ports" with the pin editor in it, and the hardware layer's message box.
//
// InstallHardwareDialogs() (after InstallPropertyDialogs() of the property dialog) places the pin
// editor's panel into the program's pin dialog and makes the property dialog's pins button show
// it: on showing, the first port is shown; on closing by either button, the comments of the shown
// port are taken back. Freeing any property dialog clears the pin editor's handlers. It also
// installs the warning box of ShowDriverRequiredMessage (also for missing vendor libraries).
#include <QString>

namespace nemrix {

class TPinEditPanel;
class TPinPortDlg;

void InstallHardwareDialogs();

// The pin editor's panel inside the pin dialog (created on first use).
TPinEditPanel* PinEditPanel(TPinPortDlg& dialog);

// Shows the program's pin dialog with the caption, as the pins button does.
void ShowPinPortDialog(const QString& caption);

}  // namespace nemrix
