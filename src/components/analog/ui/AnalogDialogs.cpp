/*
 * Puts a window over the correction-table model and runs it modally. Every user action goes to the
 * model first, then ShowModel copies the model's whole state back into the widgets, so the window
 * holds no table data of its own. The runtime check box is the exception: it is read back only on
 * OK. The presenter lends the model its question and file-choice functions for as long as the
 * window is open.
 */
#include "components/analog/ui/AnalogDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "components/analog/DLG_Korrekturtabelle.h"
#include "core/stream/Codepage.h"
#include "core/text/formats.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ScreenFit.h"
#include "uikit/ui/KitFileDialog.h"
#include "platform/FileName.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

// Model texts are code page 1252 bytes; widgets need Unicode.
QString Q(const std::string& text) { return FromCp1252(text); }

class TKorrekturtabelleWidgetPresenter : public TKorrekturtabellePresenter {
public:
    int Execute(TKorrekturtabelleDlg& dialog) override {
        // The form's constructor already reads the caption and the check-box state, so the model
        // must have them before Execute is called.
        TKorrekturtabelleForm form(dialog, ActiveDialogParent());
        dialog.AskYesNo = [&form](const std::string& question) {
            return KitMessageBox(&form, QMessageBox::Question, form.windowTitle(), Q(question),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        };
        dialog.ChooseImportFile = [&form]() -> std::optional<std::string> {
            const QString file = TKitFileDialog::OpenFileName(&form, QString(), QString(),
                                                              QStringLiteral("Text (*.txt);;CSV (*.csv)"));
            // An empty name means that the file choice was cancelled; the model sees this as no
            // value.
            if (file.isEmpty()) return std::nullopt;
            return PathFromQ(file);
        };
        // Runs before the first ShowModel, so that the widgets start with the state it leaves in
        // the model.
        dialog.FormShow();
        form.ShowModel();
        // Closing the window by its title bar counts as a rejection too and gives 2.
        const int result = form.exec() == QDialog::Accepted ? 1 : 2;
        // Both functions hold a reference to the local form, which ends with this call; left in
        // place they would refer to a destroyed window.
        dialog.AskYesNo = nullptr;
        dialog.ChooseImportFile = nullptr;
        return result;
    }
};

}  // namespace

TKorrekturtabelleForm::TKorrekturtabelleForm(TKorrekturtabelleDlg& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("KorrekturtabelleDlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setWindowTitle(Q(model.Caption));
    setWindowFlags((windowFlags() | Qt::WindowContextHelpButtonHint) & ~Qt::WindowMinMaxButtonsHint);
    setFixedSize(TKorrekturtabelleDlg::kClientWidth, TKorrekturtabelleDlg::kClientHeight);

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setGeometry(15, 12, 193, 269);
    grid_->setColumnCount(2);
    grid_->setColumnWidth(0, 79);
    grid_->setColumnWidth(1, 83);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(16);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only, so values change only through the edits and buttons, which pass through
    // the model.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setHorizontalHeaderLabels({Q(TKorrekturtabelleDlg::InputText()), Q(TKorrekturtabelleDlg::OutputText())});

    group_ = new QGroupBox(Q(TKorrekturtabelleDlg::GroupText()), this);
    group_->setObjectName(QStringLiteral("GroupBox1"));
    group_->setGeometry(222, 8, 140, 273);
    auto* label1 = new QLabel(Q(TKorrekturtabelleDlg::InputText()), group_);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(16, 16, 106, 16);
    eEdit_ = new QLineEdit(group_);
    eEdit_->setObjectName(QStringLiteral("E_Edit"));
    eEdit_->setGeometry(16, 32, 106, 21);
    auto* label2 = new QLabel(Q(TKorrekturtabelleDlg::OutputText()), group_);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setGeometry(16, 56, 106, 16);
    aEdit_ = new QLineEdit(group_);
    aEdit_->setObjectName(QStringLiteral("A_Edit"));
    aEdit_->setGeometry(16, 72, 106, 21);
    auto button = [this](const std::string& text, const char* name, int y) {
        auto* b = new QPushButton(Q(text), group_);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(16, y, 106, 22);
        // Otherwise a focused button would become the default one, and Enter would press it
        // instead of OK.
        b->setAutoDefault(false);
        return b;
    };
    changeBtn_ = button(TKorrekturtabelleDlg::ChangeText(), "ChangeBtn", 104);
    addBtn_ = button(TKorrekturtabelleDlg::AddText(), "AddBtn", 128);
    deleteBtn_ = button(TKorrekturtabelleDlg::DeleteText(), "DeleteBtn", 152);
    deleteAllBtn_ = button(TKorrekturtabelleDlg::DeleteAllText(), "DeleteAllBtn", 176);
    importBtn_ = button("&Import...", "ImportBtn", 240);

    auto* note = new QLabel(Q(TKorrekturtabelleDlg::NoteText()), this);
    note->setObjectName(QStringLiteral("Label3"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: grey"));
    note->setGeometry(15, 284, 347, 44);
    runtimeEdit_ = new QCheckBox(Q(TKorrekturtabelleDlg::RuntimeEditText()), this);
    runtimeEdit_->setObjectName(QStringLiteral("cb_RuntimeEdit"));
    runtimeEdit_->setGeometry(15, 336, 170, 20);
    runtimeEdit_->setChecked(model.RuntimeEditChecked);
    runtimeEdit_->setVisible(model.RuntimeEditVisible);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setGeometry(196, 334, 80, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(Q(TKorrekturtabelleDlg::CancelText()), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setGeometry(282, 334, 80, 25);

    connect(ok, &QPushButton::clicked, this, [this] {
        // Copied only here, so Cancel leaves the model's flag as it was.
        model_.RuntimeEditChecked = runtimeEdit_->isChecked();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Row 0 of the model is its heading row, so grid row 0 is model row 1. This connection is
        // needed beside the next one because a click on the row that is already current changes no
        // current cell.
        model_.GridClick(row + 1);
        ShowModel();
    });
    // A row selected otherwise (the arrow keys, Page Up and Down, Home, End) is taken as a click
    // on it: its values go into the edits, and the buttons act on it.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // ShowModel itself changes the current cell; without the flag that would come back as a
        // click and call ShowModel again from within. A negative row means that no cell is
        // current.
        if (showing_ || row < 0) return;
        model_.GridClick(row + 1);
        ShowModel();
    });
    // textEdited reports only the user's typing, not setText, so the refresh in ShowModel does not
    // call the model again.
    connect(eEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.E_EditChange(ToCp1252(text));
        ShowModel();
    });
    connect(aEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.A_EditChange(ToCp1252(text));
        ShowModel();
    });
    // Gives the five table buttons one common course: run the model's handler, refresh the
    // widgets, then select the input text so that typing there replaces it.
    auto act = [this](QPushButton* b, void (TKorrekturtabelleDlg::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] {
            // Through a local reference: GCC 12 with -fsanitize=vptr miscompiles a member-function
            // pointer called on a data member directly (a wrong object pointer, then a crash).
            TKorrekturtabelleDlg& model = model_;
            (model.*handler)();
            ShowModel();
            if (sender() != nullptr) eEdit_->selectAll();
        });
    };
    act(changeBtn_, &TKorrekturtabelleDlg::ChangeBtnClick);
    act(addBtn_, &TKorrekturtabelleDlg::AddBtnClick);
    act(deleteBtn_, &TKorrekturtabelleDlg::DeleteBtnClick);
    act(deleteAllBtn_, &TKorrekturtabelleDlg::DeleteAllBtnClick);
    act(importBtn_, &TKorrekturtabelleDlg::ImportBtnClick);
}

void TKorrekturtabelleForm::ShowModel() {
    showing_ = true;
    // The heading row is not counted: a model with 4 rows fills grid rows 0 to 2.
    const int rows = model_.RowCount() - 1;
    grid_->setRowCount(rows);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < 2; ++c) {
            auto* item = grid_->item(r - 1, c);
            // Cells of newly added rows have no item yet. The grid owns the items, deletes those
            // of removed rows, and lets the others be reused here.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                grid_->setItem(r - 1, c, item);
            }
            item->setText(Q(model_.Cell(c, r)));
        }
    }
    grid_->selectRow(model_.SelectedRow() - 1);
    // Set only when different, because setText moves the cursor to the end and would disturb
    // typing in the middle of the text.
    if (eEdit_->text() != Q(model_.EText())) eEdit_->setText(Q(model_.EText()));
    if (aEdit_->text() != Q(model_.AText())) aEdit_->setText(Q(model_.AText()));
    changeBtn_->setEnabled(model_.ChangeEnabled());
    addBtn_->setEnabled(model_.AddEnabled());
    deleteBtn_->setEnabled(model_.DeleteEnabled());
    deleteAllBtn_->setEnabled(model_.DeleteAllEnabled());
    // Cleared only after the last widget is set, so selection signals raised during the refresh
    // are ignored.
    showing_ = false;
}

bool TKorrekturtabelleForm::event(QEvent* event) {
    // The title bar's help button and F1 open the dialog's help page.
    if (HandleHelpEvent(event, TKorrekturtabelleDlg::kHelpContext)) return true;
    // Events that are not help requests still need the normal dialog handling.
    return QDialog::event(event);
}

void InstallAnalogDialogs() {
    // Static because only its address is handed over: it has to outlive this call, and a repeated
    // call installs the same object.
    static TKorrekturtabelleWidgetPresenter presenter;
    SetKorrekturtabellePresenter(&presenter);
}

}  // namespace nemrix
