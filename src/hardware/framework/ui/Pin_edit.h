#pragma once
// The pin editor's panel: a list box of the driver's ports (top, 65 high), a grid of the chosen
// port's pins (label and comment; the comment column is editable) and a group box (bottom, 65
// high) with the shown pin's name, the configure button and the range label. It shows a TPinEdit
// and reports every click and cell edit back to it.
#include <QWidget>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace nemrix {

class TPinEdit;

class TPinEditPanel : public QWidget {
    Q_OBJECT
public:
    TPinEditPanel(TPinEdit& model, QWidget* parent = nullptr);
    ~TPinEditPanel() override;

    TPinEdit& Model() const { return model_; }

    QListWidget* PortList;
    QTableWidget* Grid;
    QGroupBox* PinBox;
    QPushButton* ConfigureBtn;
    QLabel* RangeLabel;

    // Shows the model's state.
    void Refresh();
    // An open cell editor hands its text to the model (before the dialog stores the comments).
    void CommitEdits();

private:
    TPinEdit& model_;
    bool refreshing_ = false;
};

}  // namespace nemrix
