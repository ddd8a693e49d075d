#pragma once
// TPinPortDlg ("Pins & Ports"): the pin dialog that the pin button of a driver's property dialog
// opens with the property dialog's caption. The shell holds the area in which the hardware
// framework places its pin editor, and OK and Cancel.
#include <QDialog>

class QPushButton;

namespace nemrix {

class TPinPortDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPinPortDlg(QWidget* parent = nullptr);

    // The pin editor's place: the client area above the buttons, inset by 8 pixels.
    QWidget* PinEditArea;
    QPushButton* OKBtn;      // result 1
    QPushButton* CancelBtn;  // "&Abbrechen", result 2

    // A property dialog is going away: the pin editor's handlers that reach into property dialogs
    // are cleared, so that it calls nothing of a dialog that no longer exists.
    void ClearPinEditHandlers();
};

// The program's pin dialog, created on first use and freed when the application quits.
TPinPortDlg* PinPortDlg();
// Whether the pin dialog exists (without creating it).
bool PinPortDlgExists();

}  // namespace nemrix
