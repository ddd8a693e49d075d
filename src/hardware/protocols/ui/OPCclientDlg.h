#pragma once
// TOPCclientDlg ("OPC Data Access 2.0 Client"): the property dialog of the OPC client drivers, one
// per edit. The host edit with its computer browser, the servers of the host in a combo box (where
// OPC DA is missing: an empty list and the notice why), the update rate, the items the server
// offers and the items selected for the driver with Add (also a double click), Delete, Clear, Up
// and Down. The logic is TOPCclientForm's; the widgets show its state and pass the user's actions.
#include <QDialog>

#include "hardware/protocols/OPCclientForm.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace nemrix {

class TKitBrowseDlg;

class TOPCclientDlg : public QDialog, public TOPCclientForm {
    Q_OBJECT
public:
    explicit TOPCclientDlg(QWidget* parent = nullptr);
    ~TOPCclientDlg() override;

    QGroupBox* HostGroup;
    QLineEdit* HostEdit;
    QPushButton* BrowseBtn;
    QGroupBox* ServerGroup;
    QComboBox* cbServers;
    QLabel* NoticeLabel;
    QGroupBox* RateGroup;
    QSpinBox* seUpdateRate;
    QLabel* RateUnit;
    QGroupBox* ItemsGroup;
    QListWidget* lbItems;
    QGroupBox* UsedGroup;
    QListWidget* lbUsedItems;
    QPushButton* AddBtn;
    QPushButton* DelBtn;
    QPushButton* ClearBtn;
    QPushButton* UpBtn;
    QPushButton* DownBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    TKitBrowseDlg* PCDlg;

    // The captions of the current language.
    void ApplyLanguage();

    // TOPCclientForm.
    int ShowModal() override;
    void SetFormCaption(const QString& caption) override;
    bool BrowseForComputer(std::string& name) override;
    void StateChanged() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Runs a handler of the form; an error it raises is reported as the program reports errors.
    template <class F>
    void Guarded(F&& handler);

    bool updating_ = false;
};

// Makes a TOPCclientDlg for every OPC client edit.
void InstallOPCclientDialog();

}  // namespace nemrix
