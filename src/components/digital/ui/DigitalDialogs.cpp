/*
 * Runs the memory editor and the I2C program as modal windows over their models. For the memory
 * editor, the presenter ties the model's questions, messages and file choices to the window and
 * unties them before the window ends. The grid reads its cells from the model on demand; a typed
 * entry goes from the cell editor through the view's commitData to setData, and the view keeps the
 * cell open if the model refuses it. A refill of the model comes back through OnGridFilled. Check
 * boxes, file name and fill value reach the model only through TakeModel.
 */
#include "components/digital/ui/DigitalDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <initializer_list>
#include <QWhatsThis>

#include "components/digital/DLG_RAM_ROM.h"
#include "components/digital/Dlg_I2C_Programm.h"
#include "components/digital/ui/I2CProgramForm.h"
#include "core/stream/Codepage.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ScreenFit.h"
#include "uikit/ui/KitFileOpenEdit.h"
#include "uikit/ui/KitSpinEdit.h"
#include "uikit/ui/KitFileDialog.h"
#include "uikit/ui/KitFocusRules.h"
#include "uikit/ui/KitMessageBox.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// The models keep Windows-1252 bytes, so their texts are converted here before a widget shows
// them.
QString Q(const std::string& text) { return FromCp1252(text); }

// "Alle Dateien|*.*" as a Qt filter.
QString QtFilter(const std::string& filter) {
    // Only the first bar splits the text, so the example becomes "Alle Dateien (*.*)"; a text
    // without a bar is passed on whole.
    const QString text = Q(filter);
    const int bar = text.indexOf('|');
    return bar < 0 ? text : text.left(bar) + QStringLiteral(" (") + text.mid(bar + 1) + QStringLiteral(")");
}

// Lends the editor a window for the length of one Execute call. The callbacks are in place before
// ShowModel, so the editor can already ask and warn when the first values are shown.
class THexEditorWidgetPresenter : public THexEditorPresenter {
public:
    int Execute(THexEditor& editor) override {
        THexEditorForm form(editor, ActiveDialogParent());
        // The callbacks hold a reference to the local form, which makes it the parent of each
        // message but also limits their life to this call.
        editor.AskOkCancel = [&form](const std::string& caption, const std::string& text) {
            return KitMessageBox(&form, QMessageBox::Question, Q(caption), Q(text),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
        };
        editor.Warn = [&form](const std::string& caption, const std::string& text) {
            KitMessageBox(&form, QMessageBox::Warning, Q(caption), Q(text));
        };
        editor.Inform = [&form](const std::string& caption, const std::string& text) {
            KitMessageBox(&form, QMessageBox::Information, Q(caption), Q(text));
        };
        editor.ChooseOpenFile = [&form]() -> std::optional<std::string> {
            const QString file =
                TKitFileDialog::OpenFileName(&form, QString(), QString(), QtFilter(THexEditor::FileFilter()));
            // A cancelled file dialog returns an empty name; the editor gets "no value" instead of
            // an empty path.
            if (file.isEmpty()) return std::nullopt;
            return PathFromQ(file);
        };
        editor.ChooseSaveFile = [&form]() -> std::optional<std::string> {
            const QString file =
                TKitFileDialog::SaveFileName(&form, QString(), QString(), QtFilter(THexEditor::FileFilter()), QString());
            if (file.isEmpty()) return std::nullopt;
            return PathFromQ(file);
        };
        form.ShowModel();
        // The result is 1 for OK and 2 for every other way out, the title bar's close button
        // included.
        const int result = form.exec() == QDialog::Accepted ? 1 : 2;
        // The form ends with this function, so no callback may stay behind that still refers to
        // it. OnGridFilled was set by the form's constructor and is dropped here as well.
        editor.AskOkCancel = nullptr;
        editor.Warn = nullptr;
        editor.Inform = nullptr;
        editor.ChooseOpenFile = nullptr;
        editor.ChooseSaveFile = nullptr;
        editor.OnGridFilled = nullptr;
        return result;
    }
};

class TI2CDlgWidgetPresenter : public TI2CDlgPresenter {
public:
    int Execute(TI2C_Dlg& dialog) override {
        // The order counts: FormCreate prepares the model before the window is built from it, and
        // ShowModel then calls FormShow before it fills the widgets.
        dialog.FormCreate();
        TI2CProgramForm form(dialog, ActiveDialogParent());
        form.ShowModel();
        return form.exec() == QDialog::Accepted ? 1 : 2;
    }
};

}  // namespace

// ---- the grid

THexGridModel::THexGridModel(THexEditor& editor, QObject* parent) : QAbstractTableModel(parent), editor_(editor) {}

// The editor counts its header row too: 257 rows there are 256 here. A table cell has no children,
// so a valid parent gives 0.
int THexGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : editor_.RowCount() - 1;
}

int THexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : THexEditor::kColumns - 1;
}

QVariant THexGridModel::data(const QModelIndex& index, int role) const {
    // Display and edit role give the same text, so a cell editor opens with exactly what the cell
    // showed.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return Q(editor_.CellText(index.row() + 1, index.column() + 1));
}

QVariant THexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Row 0 and column 0 of the editor hold the header texts: the header of view column 4 is the
    // editor's cell in row 0, column 5.
    return orientation == Qt::Horizontal ? Q(editor_.CellText(0, section + 1)) : Q(editor_.CellText(section + 1, 0));
}

Qt::ItemFlags THexGridModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Hands an entry to the editor's cell check and remembers the outcome in refused_, because the
// view's commitData returns nothing and has to ask for it afterwards.
bool THexGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    refused_ = false;
    // Reported as taken without reaching the editor. As refused_ was cleared just before, the view
    // does not hold the cell while the window goes away.
    if (closing_) return true;
    refused_ = !editor_.HexGridSelectCell(index.row() + 1, index.column() + 1, ToCp1252(value.toString()));
    if (refused_) return false;
    // A binary cell shows its bit, the others their byte; the neighbours are unchanged.
    Q_EMIT dataChanged(index, index);
    return true;
}

void THexGridModel::Refill() {
    // A reset makes the view ask again for counts, headers and cells, which a change of size or
    // base needs. It also drops the view's current cell and selection.
    beginResetModel();
    endResetModel();
}

QWidget* THexCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Kept for the form's CloseEditing, which needs the text of a cell that is still open and its
    // place. The members are mutable because Qt declares this method const.
    open_ = editor;
    index_ = index;
    return editor;
}

bool THexCellDelegate::eventFilter(QObject* object, QEvent* event) {
    // The hook comes before the base class, which would otherwise handle Tab, Enter and the loss
    // of focus by itself and try to close the editor.
    if (OnEditorEvent && object->isWidgetType() && OnEditorEvent(static_cast<QWidget*>(object), event)) return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

void THexCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // Only the remembered editor is forgotten: if an older one is destroyed after a new one was
    // opened, the new one stays known.
    if (open_ == editor) open_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

namespace {

// The text in a cell editor (its user property).
QString HexCellEditorText(QWidget* editor) { return editor->metaObject()->userProperty().read(editor).toString(); }

}  // namespace

THexGridView::THexGridView(THexGridModel& model, QWidget* parent) : QTableView(parent), model_(model) {}

QWidget* THexGridView::Held() const { return held_.data(); }

// Every way of leaving a cell comes through here. The entry goes by the base class and the
// delegate to the model's setData, and the model's answer decides whether the editor becomes the
// held one.
void THexGridView::commitData(QWidget* editor) {
    // While the warning is up it has the focus: the editor's loss of it commits nothing.
    if (committing_) return;
    const QString text = HexCellEditorText(editor);
    // Refused already: no second warning for the same text.
    if (Held() == editor && text == heldText_) return;
    // The flag spans the base call because the model may show its warning inside it. That message
    // takes the focus from the cell editor, which asks for another commit and a close before this
    // call has returned.
    committing_ = true;
    QTableView::commitData(editor);
    committing_ = false;
    // A refused entry is kept with its text. If the text is then changed, it no longer equals
    // heldText_ and is checked afresh; an accepted entry releases the editor.
    if (model_.Refused()) {
        held_ = editor;
        heldText_ = text;
    } else {
        held_ = nullptr;
    }
}

// The delegate asks for the close after a commit whether the entry was accepted or not, so the
// decision to keep a refused cell open has to be made here.
void THexGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (committing_) return;
    if (editor != nullptr && Held() == editor) {
        // The delegate sends RevertModelCache for Esc. Any other hint would leave the cell with
        // the refused entry, so the editor only gets the focus back.
        if (hint != QAbstractItemDelegate::RevertModelCache) {
            editor->setFocus();
            return;
        }
        held_ = nullptr;  // Esc takes the entry back
    }
    QTableView::closeEditor(editor, hint);
}

// Catches moves that change the current cell while an editor is open. The entry is committed
// before the base class acts, since that would close the editor of the previous cell.
void THexGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (!reverting_ && previous.isValid()) {
        if (QWidget* editor = indexWidget(previous)) {
            commitData(editor);
            if (Held() == editor) {
                // setCurrentIndex calls this method again on the way back. The flag lets that
                // nested call go straight to the base class instead of committing the held entry
                // once more.
                reverting_ = true;
                selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
                reverting_ = false;
                editor->setFocus();
                return;
            }
        }
    }
    QTableView::currentChanged(current, previous);
}

void THexGridView::mousePressEvent(QMouseEvent* event) {
    // A click on another cell while a refused entry waits: its loss of the focus has committed
    // the entry again; the click selects nothing.
    if (QWidget* editor = Held()) {
        // The event is accepted, so it goes no further, and the focus returns to the entry that
        // has to be corrected.
        event->accept();
        editor->setFocus();
        return;
    }
    QTableView::mousePressEvent(event);
}

void THexGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click gets the same guard as a single one; without it another cell could be toggled
    // or opened while an entry is still refused.
    if (QWidget* editor = Held()) {
        event->accept();
        editor->setFocus();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

bool THexGridView::TakeEntry(QWidget* editor) {
    // The commit has to come first, as only its outcome tells whether the editor is held. NoHint
    // then closes the editor without opening a neighbouring cell.
    commitData(editor);
    if (Held() == editor) {
        editor->setFocus();
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool THexGridView::EditorEvent(QWidget* editor, QEvent* event) {
    const QModelIndex cell = currentIndex();
    // Only the editor of the current cell is handled here; events of other widgets are left to the
    // delegate.
    if (editor == nullptr || !cell.isValid() || indexWidget(cell) != editor) return false;
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The click lands on the cell editor and not on the grid, so the grid's signal is sent by
        // hand and reaches the same handler as a double click on a closed cell.
        Q_EMIT doubleClicked(cell);
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // With Ctrl or Alt held the key is no plain Tab or Enter and is left to the delegate.
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0) return false;
    switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (TakeEntry(editor)) {
                // Shift+Tab can arrive as Backtab or as Tab with Shift; both go backwards.
                const bool forward = key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier) == 0;
                focusNextPrevChild(forward);
            }
            // The key counts as taken even when the entry was refused; otherwise the delegate
            // would handle it too and ask to close the editor.
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (TakeEntry(editor)) {
                // The grid has the focus again: the key goes on from it as a key on the grid does.
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
                QCoreApplication::sendEvent(this, &again);
            }
            return true;
        default: return false;
    }
}

// ---- the form

THexEditorForm::THexEditorForm(THexEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    setObjectName(QStringLiteral("HexEditor"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setWindowTitle(Q(editor.Caption));
    Qt::WindowFlags windowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    // This flag decides more than the button: event() tests it too before it offers help.
    if (editor.HelpButtonShown) windowFlags |= Qt::WindowContextHelpButtonHint;
    setWindowFlags(windowFlags);
    setFixedSize(THexEditor::kClientWidth, THexEditor::kClientHeight);

    sizeLabel_ = new QLabel(Q(THexEditor::SizeLabel()), this);
    sizeLabel_->setGeometry(8, 10, 140, 16);
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("cb_Groesse"));
    size_->setGeometry(150, 6, 64, 22);
    for (const std::string& item : THexEditor::SizeItems()) size_->addItem(Q(item));

    // The model reads straight from the editor, so the grid holds no copy of the memory that could
    // grow stale.
    model_ = new THexGridModel(editor, this);
    grid_ = new THexGridView(*model_, this);
    grid_->setObjectName(QStringLiteral("HexGrid"));
    grid_->setGeometry(8, 34, 266, 270);
    grid_->setModel(model_);
    delegate_ = new THexCellDelegate(grid_);
    grid_->setItemDelegate(delegate_);
    // Joins the delegate's hook to the view's key and mouse rules. grid_ is declared as a plain
    // QTableView, hence the cast to reach EditorEvent.
    delegate_->OnEditorEvent = [grid = static_cast<THexGridView*>(grid_)](QWidget* editor, QEvent* event) {
        return grid->EditorEvent(editor, event);
    };
    grid_->verticalHeader()->setDefaultSectionSize(16);
    grid_->verticalHeader()->setMinimumWidth(43);
    grid_->horizontalHeader()->setDefaultSectionSize(26);
    grid_->horizontalHeader()->setMinimumSectionSize(20);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab goes on to the next control; from a cell being edited too, once the cell took the
    // entry (EditorEvent).
    grid_->setTabKeyNavigation(false);
    KitCellEditorTakesTab(*grid_);
    // A double click is left out of the triggers on purpose: it is passed to the editor as an
    // action on the cell.
    grid_->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);

    group_ = new QGroupBox(Q(THexEditor::DisplayGroupText()), this);
    group_->setObjectName(QStringLiteral("GroupBox1"));
    group_->setGeometry(284, 30, 106, 88);
    const std::string texts[3] = {THexEditor::HexText(), THexEditor::BinaryText(), THexEditor::DecimalText()};
    const char* names[3] = {"RB_Hex", "RB_Bin", "RB_Dez"};
    for (int b = 0; b < 3; ++b) {
        bases_[b] = new QRadioButton(Q(texts[b]), group_);
        bases_[b]->setObjectName(QString::fromLatin1(names[b]));
        bases_[b]->setGeometry(10, 18 + 22 * b, 90, 20);
        // clicked comes only from the user, so the setChecked call in GridFilled does not start
        // another change of base.
        connect(bases_[b], &QRadioButton::clicked, this, [this, b] {
            // The top visible row goes along so that the editor can keep the place: view row 9 is
            // editor row 10. rowAt gives -1 when there is no row, and then row 1 is sent.
            const int row = grid_->rowAt(0);
            editor_.RB_HexClick(b, row < 0 ? 1 : row + 1);
        });
    }
    fillLabel_ = new QLabel(Q(THexEditor::FillLabel()), this);
    fillLabel_->setGeometry(284, 124, 106, 16);
    fill_ = new TKitSpinEdit(this);
    fill_->setObjectName(QStringLiteral("SE_Fill"));
    fill_->setGeometry(284, 142, 56, 22);
    // The fill value is one byte, so the field is limited to 0 to 255.
    fill_->SetIntProp(TKitCustomSpinEdit::ipMinValue, 0);
    fill_->SetIntProp(TKitCustomSpinEdit::ipMaxValue, 255);
    fillBtn_ = new QPushButton(Q(THexEditor::FillButtonText()), this);
    fillBtn_->setObjectName(QStringLiteral("Button5"));
    fillBtn_->setGeometry(284, 168, 106, 25);
    loadBtn_ = new QPushButton(Q(THexEditor::LoadButtonText()), this);
    loadBtn_->setObjectName(QStringLiteral("Button3"));
    loadBtn_->setGeometry(284, 200, 106, 25);
    saveBtn_ = new QPushButton(Q(THexEditor::SaveButtonText()), this);
    saveBtn_->setObjectName(QStringLiteral("Button4"));
    saveBtn_->setGeometry(284, 230, 106, 25);
    ok_ = new QPushButton(Q(THexEditor::OkText()), this);
    ok_->setObjectName(QStringLiteral("Button1"));
    ok_->setGeometry(284, 276, 106, 25);
    // As the default button it also receives Enter from the grid, after an open cell has given up
    // its entry.
    ok_->setDefault(true);
    cancel_ = new QPushButton(Q(THexEditor::CancelText()), this);
    cancel_->setObjectName(QStringLiteral("Button2"));
    cancel_->setGeometry(284, 306, 106, 25);

    bitsHint_ = new QLabel(Q(THexEditor::BitsHintText()), this);
    bitsHint_->setObjectName(QStringLiteral("L_Bin"));
    bitsHint_->setGeometry(8, 306, 266, 16);
    autoLoad_ = new QCheckBox(Q(THexEditor::AutoLoadText()), this);
    autoLoad_->setObjectName(QStringLiteral("CB_AutoLoad"));
    autoLoad_->setGeometry(8, 322, 266, 18);
    file_ = new TKitFileOpenEdit(this);
    file_->setObjectName(QStringLiteral("E_Datei"));
    file_->setGeometry(8, 340, 266, 22);
    runtime_ = new QCheckBox(Q(THexEditor::RuntimeEditText()), this);
    runtime_->setObjectName(QStringLiteral("cb_RuntimeEdit"));
    runtime_->setGeometry(284, 340, 110, 18);

    // activated is sent for a choice by the user only, so the setCurrentIndex call in GridFilled
    // does not come back here.
    connect(size_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        editor_.cb_GroesseChange(index);
    });
    connect(fillBtn_, &QPushButton::clicked, this, [this] {
        // The fill value lives in the spin field until TakeModel copies it; without this step the
        // editor would fill with the earlier value.
        TakeModel();
        editor_.Button5Click();
    });
    connect(loadBtn_, &QPushButton::clicked, this, [this] { editor_.Button3Click(); });
    connect(saveBtn_, &QPushButton::clicked, this, [this] { editor_.Button4Click(); });
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        editor_.HexGridDblClick(index.row() + 1, index.column() + 1);
        // The editor changes its cell without telling the grid model, so the cell is announced as
        // changed to have it drawn again.
        Q_EMIT model_->dataChanged(index, index);
    });
    connect(ok_, &QPushButton::clicked, this, &THexEditorForm::accept);
    connect(cancel_, &QPushButton::clicked, this, &THexEditorForm::reject);
    // From here on each refill by the editor updates the window. The callback holds this form, so
    // it must be cleared before the form ends.
    editor_.OnGridFilled = [this] { GridFilled(); };
    PlaceColumns();
}

// Places everything in two columns and widens them where texts in the current language or font
// need more room. It can be called repeatedly, since each width is worked out anew from the base
// measures.
void THexEditorForm::PlaceColumns() {
    // The grid: its address column (as wide as the addresses need), its data columns and its
    // vertical bar, so that it shows no horizontal bar.
    QHeaderView* rows = grid_->verticalHeader();
    rows->setMinimumWidth(std::max(43, rows->sizeHint().width()));
    const int bar = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_->verticalScrollBar());
    // With 8 data columns of 26, a header of 43, a frame of 1 and a bar of 17 the sum is 43 + 208
    // + 2 + 17 = 270, which wins over 266.
    const int gridWidth = std::max(266, rows->minimumWidth() + grid_->horizontalHeader()->length() + 2 * grid_->frameWidth() + bar);
    int left = gridWidth;
    for (QWidget* w : std::initializer_list<QWidget*>{bitsHint_, autoLoad_}) left = std::max(left, w->sizeHint().width());
    // The right column: its buttons, captions and check box as wide as their texts.
    int column = 106;
    for (QWidget* w : std::initializer_list<QWidget*>{fillLabel_, fillBtn_, loadBtn_, saveBtn_, ok_, cancel_, runtime_}) {
        column = std::max(column, w->sizeHint().width());
    }
    constexpr int kButtonIndent = 10;
    // The radio buttons sit inside the group, so their indent and a small margin count towards the
    // column width.
    for (QRadioButton* b : bases_) column = std::max(column, kButtonIndent + b->sizeHint().width() + 6);
    column = std::max(column, group_->fontMetrics().horizontalAdvance(group_->title()) + 2 * kButtonIndent);
    const int sizeWidth = std::max(140, sizeLabel_->sizeHint().width());
    sizeLabel_->setGeometry(8, 10, sizeWidth, 16);
    size_->setGeometry(8 + sizeWidth + 2, 6, 64, 22);
    grid_->setGeometry(8, 34, gridWidth, 270);
    bitsHint_->setGeometry(8, 306, left, 16);
    autoLoad_->setGeometry(8, 322, left, 18);
    file_->setGeometry(8, 340, left, 22);
    // With the smallest left width of 266 this gives 8 + 266 + 10 = 284, the place the constructor
    // uses.
    const int right = 8 + left + 10;
    group_->setGeometry(right, 30, column, 88);
    for (int b = 0; b < 3; ++b) bases_[b]->setGeometry(kButtonIndent, 18 + 22 * b, column - kButtonIndent - 2, 20);
    fillLabel_->setGeometry(right, 124, column, 16);
    fill_->setGeometry(right, 142, 56, 22);
    fillBtn_->setGeometry(right, 168, column, 25);
    loadBtn_->setGeometry(right, 200, column, 25);
    saveBtn_->setGeometry(right, 230, column, 25);
    ok_->setGeometry(right, 276, column, 25);
    cancel_->setGeometry(right, 306, column, 25);
    runtime_->setGeometry(right, 340, column, 18);
    // The smallest columns need 284 + 106 + 8 = 398; the window becomes wider than its base width
    // only when this sum exceeds it.
    setFixedSize(std::max(THexEditor::kClientWidth, right + column + 8), THexEditor::kClientHeight);
}

// Brings the window in line after the editor filled its grid, and also serves ShowModel. Refill
// comes first, because the header widths and the index further down depend on the new rows.
void THexEditorForm::GridFilled() {
    model_->Refill();
    // The addresses of another base or size may need another width.
    PlaceColumns();
    bitsHint_->setVisible(editor_.BitsHintShown());
    bases_[editor_.DisplayBase()]->setChecked(true);
    if (size_->currentIndex() != editor_.SizeIndex()) size_->setCurrentIndex(editor_.SizeIndex());
    // The editor counts data rows from 1, the view from 0. A row outside the table gives an
    // invalid index, and the grid is then not scrolled.
    const QModelIndex top = model_->index(editor_.FirstVisibleRow() - 1, 0);
    if (top.isValid()) grid_->scrollTo(top, QAbstractItemView::PositionAtTop);
}

void THexEditorForm::ShowModel() {
    setWindowTitle(Q(editor_.Caption));
    size_->setEnabled(editor_.SizeEnabled);
    autoLoad_->setChecked(editor_.AutoLoad);
    file_->SetText(PathToQ(editor_.FileName));
    runtime_->setChecked(editor_.RuntimeEditChecked);
    runtime_->setVisible(editor_.RuntimeEditVisible);
    fill_->SetIntProp(TKitCustomSpinEdit::ipValue, editor_.FillValue);
    // Size, base, hint and grid are shown by the same path as after any later refill.
    GridFilled();
}

// Size and base are absent here because their controls tell the editor at once; these four values
// wait in the widgets until they are fetched.
void THexEditorForm::TakeModel() {
    editor_.AutoLoad = autoLoad_->isChecked();
    editor_.FileName = PathFromQ(file_->GetText());
    editor_.RuntimeEditChecked = runtime_->isChecked();
    editor_.FillValue = fill_->Value();
}

void THexEditorForm::CloseEditing() {
    if (QWidget* open = delegate_->OpenEditor()) {
        const QModelIndex index = delegate_->OpenIndex();
        const QString text = open->metaObject()->userProperty().read(open).toString();
        // Set before FormClose, so that a commit started by the loss of focus, during a message or
        // while the window closes, does not check the same text again.
        model_->SetClosing(true);
        editor_.FormClose(index.row() + 1, index.column() + 1, ToCp1252(text));
    }
    TakeModel();
}

// The open cell and the widget values are taken while the window is still up. The closing flag is
// lifted only after QDialog::accept, because hiding the window takes the focus from an open cell
// editor.
void THexEditorForm::accept() {
    CloseEditing();
    QDialog::accept();
    model_->SetClosing(false);
}

void THexEditorForm::reject() {
    // An entry still being typed is dropped unchecked, so Cancel raises no warning about it.
    // TakeModel is not called, but cells committed earlier have already reached the editor.
    model_->SetClosing(true);
    QDialog::reject();
    model_->SetClosing(false);
}

bool THexEditorForm::event(QEvent* event) {
    // The title bar's help button and F1 open the editor's help page.
    if (windowFlags().testFlag(Qt::WindowContextHelpButtonHint) && HandleHelpEvent(event, editor_.HelpContext)) {
        return true;
    }
    return QDialog::event(event);
}

void InstallDigitalDialogs() {
    // The presenters are static so that the addresses handed over stay valid until the program
    // ends.
    static THexEditorWidgetPresenter presenter;
    SetHexEditorPresenter(&presenter);
    static TI2CDlgWidgetPresenter i2cPresenter;
    SetI2CDlgPresenter(&i2cPresenter);
}

}  // namespace nemrix
