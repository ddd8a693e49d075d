#pragma once
// The windows of the analog and system components: the correction-table editor as a widget dialog
// over its engine model (TKorrekturtabelleDlg), installed as the model's presenter.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace nemrix {

class TKorrekturtabelleDlg;

class TKorrekturtabelleForm : public QDialog {
    Q_OBJECT

public:
    TKorrekturtabelleForm(TKorrekturtabelleDlg& model, QWidget* parent = nullptr);

    // The widgets show the model's state again (grid, edits, selection, buttons).
    void ShowModel();

    QTableWidget* Grid() const { return grid_; }
    QLineEdit* EEdit() const { return eEdit_; }
    QLineEdit* AEdit() const { return aEdit_; }
    QPushButton* ChangeButton() const { return changeBtn_; }
    QPushButton* AddButton() const { return addBtn_; }
    QPushButton* DeleteButton() const { return deleteBtn_; }
    QPushButton* DeleteAllButton() const { return deleteAllBtn_; }
    QPushButton* ImportButton() const { return importBtn_; }
    QCheckBox* RuntimeEditBox() const { return runtimeEdit_; }

protected:
    bool event(QEvent* event) override;

private:
    TKorrekturtabelleDlg& model_;
    QTableWidget* grid_ = nullptr;
    QGroupBox* group_ = nullptr;
    QLineEdit* eEdit_ = nullptr;
    QLineEdit* aEdit_ = nullptr;
    QPushButton* changeBtn_ = nullptr;
    QPushButton* addBtn_ = nullptr;
    QPushButton* deleteBtn_ = nullptr;
    QPushButton* deleteAllBtn_ = nullptr;
    QPushButton* importBtn_ = nullptr;
    QCheckBox* runtimeEdit_ = nullptr;
    bool showing_ = false;  // the widgets are being set from the model
};

// Installs the widget dialogs of the analog and system components.
void InstallAnalogDialogs();

}  // namespace nemrix
