#pragma once
// The windows of the digital components: the memory editor of the RAM and the ROM as a widget
// dialog over its engine model (THexEditor), installed as the model's presenter. The grid is a
// model view that makes its rows on demand, so a 64 KiB memory in binary stays light.
#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nemrix {

class THexEditor;
class TKitFileOpenEdit;
class TKitSpinEdit;

// The grid's cells: row r, column c of the view are row r + 1, column c + 1 of the editor (its
// fixed row and column are the headers). An edited cell is committed through the editor's cell
// check; a refused entry leaves the cell in editing.
class THexGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit THexGridModel(THexEditor& editor, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The editor's grid was filled anew.
    void Refill();
    // While the form closes, commits of the cell editor are ignored (the form committed it).
    void SetClosing(bool closing) { closing_ = closing; }
    // The last setData was refused.
    bool Refused() const { return refused_; }

private:
    THexEditor& editor_;
    bool refused_ = false;
    bool closing_ = false;
};

// Keeps the cell editor that is open, so that closing the form can commit its text.
class THexCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    // The open cell editor and its cell (nullptr when none is open).
    QWidget* OpenEditor() const { return open_; }
    QModelIndex OpenIndex() const { return index_; }

    // Asked first about every event of an open editor; true when it took the event.
    std::function<bool(QWidget* editor, QEvent* event)> OnEditorEvent;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    mutable QPointer<QWidget> open_;
    mutable QPersistentModelIndex index_;
};

// The grid: a cell whose entry the editor refused keeps its cell editor, the text typed there and
// the current place, so that the entry can be corrected; no move (a click on another cell, an
// arrow key, Tab, Enter) leaves it until the entry is valid or taken back with Esc. The warning
// shows once for each refused text. Tab goes on to the next control of the window, not to the next
// cell; Return takes the entry and then counts for the window (its default button); a double
// click on the cell being edited is a double click on the cell.
class THexGridView : public QTableView {
    Q_OBJECT

public:
    THexGridView(THexGridModel& model, QWidget* parent);

    // An event of the open cell editor, before the delegate's own handling; true when taken.
    bool EditorEvent(QWidget* editor, QEvent* event);

protected:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The editor of a refused entry still open, or nullptr.
    QWidget* Held() const;
    // The cell editor's entry is taken and the editor closed; false while it is refused (the
    // editor keeps the focus).
    bool TakeEntry(QWidget* editor);

    THexGridModel& model_;
    QPointer<QWidget> held_;
    QString heldText_;
    bool committing_ = false;  // the warning is up (it takes the focus from the editor)
    bool reverting_ = false;
};

class THexEditorForm : public QDialog {
    Q_OBJECT

public:
    THexEditorForm(THexEditor& editor, QWidget* parent = nullptr);

    QTableView* Grid() const { return grid_; }
    THexGridModel* GridModel() const { return model_; }
    QComboBox* SizeBox() const { return size_; }
    QRadioButton* BaseButton(int base) const { return bases_[base]; }
    QLabel* BitsHint() const { return bitsHint_; }
    TKitSpinEdit* FillEdit() const { return fill_; }
    QCheckBox* AutoLoadCheck() const { return autoLoad_; }
    TKitFileOpenEdit* FileEdit() const { return file_; }
    QCheckBox* RuntimeCheck() const { return runtime_; }
    QPushButton* FillButton() const { return fillBtn_; }
    QPushButton* LoadButton() const { return loadBtn_; }
    QPushButton* SaveButton() const { return saveBtn_; }

    // The widgets show the editor's state (checks, file, size, base, grid).
    void ShowModel();
    // The widgets' values go back to the editor (checks, file name, fill value).
    void TakeModel();
    // FormClose: the cell being edited is committed (an invalid entry dropped), then the values are
    // taken.
    void CloseEditing();

    void accept() override;
    void reject() override;

protected:
    bool event(QEvent* event) override;

private:
    void GridFilled();
    // The columns as wide as their texts and the grid as wide as its columns need, never narrower
    // than the form's own measures; the form as wide as its columns.
    void PlaceColumns();

    THexEditor& editor_;
    QLabel* sizeLabel_ = nullptr;
    QGroupBox* group_ = nullptr;
    QLabel* fillLabel_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    THexGridModel* model_ = nullptr;
    THexCellDelegate* delegate_ = nullptr;
    QTableView* grid_ = nullptr;
    QComboBox* size_ = nullptr;
    QRadioButton* bases_[3] = {};
    QLabel* bitsHint_ = nullptr;
    TKitSpinEdit* fill_ = nullptr;
    QCheckBox* autoLoad_ = nullptr;
    TKitFileOpenEdit* file_ = nullptr;
    QCheckBox* runtime_ = nullptr;
    QPushButton* fillBtn_ = nullptr;
    QPushButton* loadBtn_ = nullptr;
    QPushButton* saveBtn_ = nullptr;
};

// Installs the widget dialogs of the digital components as their models' presenters.
void InstallDigitalDialogs();

}  // namespace nemrix
