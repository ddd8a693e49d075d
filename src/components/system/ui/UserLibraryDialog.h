#pragma once
// The window of the user-library component: a widget dialog over its engine model (TDLLDlg),
// installed as the model's presenter.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace nemrix {

class TDLLDlg;

class TDLLForm : public QDialog {
    Q_OBJECT

public:
    TDLLForm(TDLLDlg& model, QWidget* parent = nullptr);

    // The widgets show the model's state again (path, listing, configure button).
    void ShowModel();

    QLabel* PathLabel() const { return label1_; }
    QPlainTextEdit* Memo() const { return memo1_; }
    QPushButton* ImportButton() const { return button1_; }
    QPushButton* ConfigureButton() const { return dlgBtn_; }

protected:
    bool event(QEvent* event) override;

private:
    TDLLDlg& model_;
    QLabel* label1_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* dlgBtn_ = nullptr;
};

// Installs the user-library component's dialog.
void InstallUserLibraryDialog();

}  // namespace nemrix
