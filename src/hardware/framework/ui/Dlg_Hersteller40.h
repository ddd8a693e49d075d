#pragma once
// THerstellerDlg ("HerstellerInfo"): the manufacturer information window of a driver. Three
// editable links per driver class, kept in the hardware-links settings file
// "Settings/HardwareLinks.ini" (one section per driver class name, keys "Link1".."Link3"), and
// below them the program's web view filling the window.
//
// When the window shows, the view opens link 1, or link 2 when link 1 is empty, or link 3; with
// none stored, a note in the page's place says so. A link button opens its link in the view. Only
// web addresses (http, https; "www." as http) are opened, and an empty link opens nothing. A
// program made without the web view says so in the view's place, opens nothing by itself, and its
// link buttons hand the address to the desktop's browser.
#include <QDialog>
#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nemrix {

namespace platform {
class WebView;
}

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
    QWidget* BrowserArea;            // below the links, filling the window
    platform::WebView* Browser;      // the view in BrowserArea; nullptr without a web view
    QLabel* NoBrowserNote;           // in the view's place without one; nullptr with one
    QLabel* NoLinkNote;              // in the page's place while no link was stored or opened

    QLineEdit* LinkEdit(int n) const;  // 1..3
    // The link button n: true when the link went to the view (or, without one, to the desktop's
    // browser); false for an empty link or one that is no web address.
    bool OpenLink(int n);

    // Closing the window, however it is closed, confirms it.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ShowNoLinkNote(bool shown);
    // The screen's free area with the window's frame inside it.
    void FillScreen();

    bool linkOpened_ = false;  // the first showing opened its link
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
