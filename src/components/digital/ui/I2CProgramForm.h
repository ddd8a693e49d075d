#pragma once
// The program dialog of the I2C master as a widget form over its engine model (TI2C_Dlg): the
// command list, the fourteen command buttons, the loop count and the clock check.
#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace nemrix {

class TI2C_Dlg;
class TKitSpinEdit;

class TI2CProgramForm : public QDialog {
    Q_OBJECT

public:
    TI2CProgramForm(TI2C_Dlg& dialog, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    TKitSpinEdit* LoopSpin() const { return loopSpin_; }
    QCheckBox* InternalClkCheck() const { return internalClk_; }
    // The command button with the tag.
    QPushButton* Button(int tag) const;

    // The widgets show the model (list filled, nothing selected, check, loops).
    void ShowModel();
    // The check and the loop count go back to the model.
    void TakeModel();

    void accept() override;

protected:
    bool event(QEvent* event) override;

private:
    void Click(int tag);
    void FillList();

    TI2C_Dlg& dialog_;
    QListWidget* list_ = nullptr;
    TKitSpinEdit* loopSpin_ = nullptr;
    QCheckBox* internalClk_ = nullptr;
};

}  // namespace nemrix
