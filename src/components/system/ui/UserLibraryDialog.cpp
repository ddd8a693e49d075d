/*
 * Shows the user-library dialog as a Qt window over its model, TDLLDlg. Once
 * InstallUserLibraryDialog has registered the presenter, each Execute builds a form, lends the
 * model a file chooser, runs the window modally and returns the result as a number. The form keeps
 * no copy of the model's data: its button handlers act on the model and then call ShowModel to
 * bring the widgets up to date.
 */
#include "components/system/ui/UserLibraryDialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "components/system/DLG_DLL.h"
#include "core/stream/Codepage.h"
#include "core/ui/DialogHelp.h"
#include "core/ui/ScreenFit.h"
#include "uikit/ui/KitFileDialog.h"
#include "platform/FileName.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

// For texts in the Windows-1252 code page; file paths go through PathToQ and PathFromQ instead.
QString Q(const std::string& text) { return FromCp1252(text); }

// The form lives on the stack of Execute, while the model belongs to the caller and outlasts it.
// FormShow comes before ShowModel so that the widgets show the state it leaves, and FormClose runs
// however the window was closed.
class TDLLWidgetPresenter : public TDLLPresenter {
public:
    int Execute(TDLLDlg& dialog) override {
        TDLLForm form(dialog, ActiveDialogParent());
        dialog.ChooseFile = [&form](const std::string& folder) -> std::optional<std::string> {
            // Only the part of the filter before the first '|' is passed on: "Libraries
            // (*.dll)|*.dll" would give "Libraries (*.dll)".
            const QString file = TKitFileDialog::OpenFileName(&form, QString(), PathToQ(folder),
                                                              Q(TDLLDlg::FileFilter()).section(QLatin1Char('|'), 0, 0));
            // An empty name means that the user cancelled; the model receives no value rather than
            // an empty path.
            if (file.isEmpty()) return std::nullopt;
            return PathFromQ(file);
        };
        dialog.FormShow();
        form.ShowModel();
        // 1 for OK, 2 for Cancel or any other way of closing the window.
        const int result = form.exec() == QDialog::Accepted ? 1 : 2;
        dialog.FormClose();
        // The chooser holds a reference to the local form, so it must not stay in the model after
        // this call.
        dialog.ChooseFile = nullptr;
        return result;
    }
};

}  // namespace

// The model is held by reference and must outlive the form. The widgets are children of the form
// or of its group boxes, so Qt deletes them with it.
TDLLForm::TDLLForm(TDLLDlg& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("DLLDlg"));
    SetWindowPlace(*this, TWindowPlace::ScreenCentre);
    setWindowTitle(Q(TDLLDlg::WindowCaption()));
    setWindowFlags(windowFlags() | Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint);
    setFixedSize(TDLLDlg::kClientWidth, TDLLDlg::kClientHeight);

    auto* fileGroup = new QGroupBox(Q(TDLLDlg::FileGroupText()), this);
    fileGroup->setObjectName(QStringLiteral("GroupBox2"));
    fileGroup->setGeometry(8, 4, 353, 45);
    label1_ = new QLabel(fileGroup);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(10, 20, 333, 17);
    // Keeps a path with markup characters from being read as rich text.
    label1_->setTextFormat(Qt::PlainText);

    button1_ = new QPushButton(Q(TDLLDlg::ImportText()), this);
    button1_->setObjectName(QStringLiteral("Button1"));
    button1_->setGeometry(8, 56, 130, 25);
    // Without this the button would become the default while it has the focus, and Enter would
    // press it instead of OK.
    button1_->setAutoDefault(false);
    dlgBtn_ = new QPushButton(Q(TDLLDlg::ConfigureText()), this);
    dlgBtn_->setObjectName(QStringLiteral("DlgBtn"));
    dlgBtn_->setGeometry(146, 56, 130, 25);
    dlgBtn_->setAutoDefault(false);
    dlgBtn_->setEnabled(false);

    auto* functions = new QGroupBox(Q(TDLLDlg::FunctionsGroupText()), this);
    functions->setObjectName(QStringLiteral("GroupBox1"));
    functions->setGeometry(8, 88, 353, 118);
    memo1_ = new QPlainTextEdit(functions);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setGeometry(10, 18, 333, 90);
    memo1_->setReadOnly(true);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setGeometry(196, 214, 80, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(Q(TDLLDlg::CancelText()), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setGeometry(282, 214, 80, 25);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(button1_, &QPushButton::clicked, this, [this] {
        TDLLDlg& model = model_;
        model.Button1Click();
        // The widgets are updated before the message box blocks, so the window behind it already
        // shows the outcome.
        ShowModel();
        // A chosen file that is no library to load is said by its name.
        if (!model.Refusal().isEmpty()) KitMessageBox(this, QMessageBox::Critical, windowTitle(), model.Refusal());
    });
    connect(dlgBtn_, &QPushButton::clicked, this, [this] {
        TDLLDlg& model = model_;
        model.DlgBtnClick();
        ShowModel();
    });
}

// Must be called after each change of the model, as nothing here watches it. It rewrites all the
// variable widgets, so repeated calls do no harm.
void TDLLForm::ShowModel() {
    // The label shows the library's real name; the model's text has it in the code page.
    label1_->setText(model_.Path().empty() ? Q(model_.LabelText()) : PathToQ(model_.Path()));
    label1_->setToolTip(PathToQ(model_.Path()));
    QStringList lines;
    for (const std::string& line : model_.MemoLines()) lines << Q(line);
    memo1_->setPlainText(lines.join(QLatin1Char('\n')));
    // A long listing is shown from its first line.
    memo1_->moveCursor(QTextCursor::Start);
    dlgBtn_->setEnabled(model_.ConfigureEnabled());
}

bool TDLLForm::event(QEvent* event) {
    // The title bar's help button and F1 open the dialog's help page.
    return HandleHelpEvent(event, TDLLDlg::kHelpContext) || QDialog::event(event);
}

void InstallUserLibraryDialog() {
    // Static, because the registered pointer has to stay valid after this function returns.
    static TDLLWidgetPresenter presenter;
    SetDLLPresenter(&presenter);
}

}  // namespace nemrix
