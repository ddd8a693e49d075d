#pragma once
// Return in the program's dialogs: the focused push or tool button takes it, a multi-line text takes it
// (read-only too), else the dialog's own default button (the one it marked with setDefault), else
// nothing. Qt would otherwise press the first
// push button of a dialog that has no default, and keep the last focused button as the default.
// Qt's own dialogs (message boxes, file, colour and font dialogs) keep their rules.

class QDialog;
class QWidget;

namespace nemrix {

// The window as a dialog of the program's own, or nullptr for another window and for Qt's standard
// dialogs (message boxes, file, colour, font, input and progress dialogs, wizards).
QDialog* KitOwnDialog(QWidget* window);

// Once for the application, after it exists.
void InstallKitDialogKeys();

}  // namespace nemrix
