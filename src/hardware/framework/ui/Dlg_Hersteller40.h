#pragma once
// THerstellerDlg ("HerstellerInfo"): the manufacturer information window of a driver. Three
// editable links per driver class, kept in the hardware-links settings file
// "Settings/HardwareLinks.ini" (one section per driver class name, keys "Link1".."Link3").
//
// The window never goes to an address by itself: a link opens only when the user clicks its
// button, and only a web address (http, https) is handed to the desktop's browser.
#include <QDialog>
#include <functional>
#include <string>

class QGroupBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace nemrix {

class TIniFile;
class TIOInterface;

class THerstellerDlg : public QDialog {
    Q_OBJECT
public:
    explicit THerstellerDlg(QWidget* parent = nullptr);

    QGroupBox* LinkBox;
    QLineEdit* LinkEdit1;
    QLineEdit* LinkEdit2;
    QLineEdit* LinkEdit3;
    QPushButton* Link1Btn;
    QPushButton* Link2Btn;
    QPushButton* Link3Btn;
    QFrame* BrowserArea;  // where the page would be shown; links open in the desktop's browser

    QLineEdit* LinkEdit(int n) const;  // 1..3
    // The link button n: true when the edit's text was handed to the browser.
    bool OpenLink(int n);

    // Closing the window, however it is closed, confirms it.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

// The hardware-links file the main window opens for the program's life (nullptr: none).
void SetHardwareLinksIni(TIniFile* ini);
TIniFile* HardwareLinksIni();

// The manufacturer information window of the driver: links from the driver class's section, shown
// modally, the edited links written back unless the result is Cancel (write errors ignored).
// Returns the modal result.
int ShowManufacturerInfo(const TIOInterface& driver);

// Tests: runs once each window is shown (to edit, click and close it).
void SetManufacturerDlgAfterShow(std::function<void(THerstellerDlg& dialog)> hook);

}  // namespace nemrix
