/*
 * Lets the user edit the prefix and suffix sent around a value and previews the resulting bytes in
 * hexadecimal. Execute fills the two edits, runs the dialog and hands back the typed notation, not
 * the parsed bytes. Each change of an edit rebuilds the whole preview line from both texts.
 * Strings outside the widgets are Windows-1252, so they are converted on the way in and out.
 */
#include "core/ui/Dlg_Frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/stream/Codepage.h"
#include "core/text/Hex_Fkt.h"
#include "core/text/Translator.h"
#include "core/ui/DialogButtons.h"
#include "uikit/ui/KitLengthValidator.h"

namespace nemrix {

namespace {

// The notation's help, lines separated by line feeds.
std::string HelpText() {
    // Some literals are split right after a hex escape because C++ reads as many hex digits as
    // follow: in one piece, \xE9 and the f of "fixe" would form a single escape that is too large
    // for a char.
    return std::string(ByLanguage("F\xFCr Pre-/Suffix k\xF6nnen Sie verwenden:\n\n",
                                  "Enter Prefix and Suffix in the following format:\n\n",
                                  "Saisissez le Pr\xE9" "fixe et le Suffixe aux formats suivants:\n\n")) +
           NotationHelpLines("- Texte entre parenth\xE8ses: \"Hello\"\n"
                             "- Valeur d\xE9" "cimale: 127\n"
                             "- Valeur h\xE9xad\xE9" "cimale: $0D $10\n"
                             "\n"
                             "S\xE9parez les valeurs avec un ESPACE.");
}

}  // namespace

TFrame_Dlg::TFrame_Dlg(QWidget* parent) : QDialog(parent) {
    // Texts written as Windows-1252 bytes and shown through the code page. The labels of the two
    // edits have no French texts of their own.
    const char* prefixLabel = "Pr\xE4" "fix (wird vor dem Wert gesendet)";
    const char* suffixLabel = "Suffix (wird nach dem Wert gesendet)";
    setWindowTitle(FromCp1252(ByLanguage("\xDC" "bertragung einrahmen", "Frame parameters", "Param\xE8tres trame")));
    Label1 = new QLabel(FromCp1252(ByLanguage(prefixLabel, "Prefix (send before data)", prefixLabel)), this);
    PrefixEdit = new QLineEdit(this);
    PrefixEdit->setObjectName(QStringLiteral("PrefixEdit"));
    PrefixEdit->setMinimumWidth(320);
    TKitLengthValidator::Install(PrefixEdit, kMaxLength);
    Label2 = new QLabel(FromCp1252(ByLanguage(suffixLabel, "Suffix (send after data)", suffixLabel)), this);
    SuffixEdit = new QLineEdit(this);
    SuffixEdit->setObjectName(QStringLiteral("SuffixEdit"));
    TKitLengthValidator::Install(SuffixEdit, kMaxLength);
    Label1->setBuddy(PrefixEdit);
    Label2->setBuddy(SuffixEdit);
    Monitor = new QLabel(FromCp1252(ByLanguage("\xDC" "bertragungsvorschau (HEX):", "Preview [HEX]",
                                               "Vue-p\xE9liminaire [HEX]")),
                         this);
    MonitorMemo = NewReadOnlyMemo(this, QStringLiteral("MonitorMemo"), "");
    MonitorMemo->setMaximumHeight(48);
    Memo1 = NewReadOnlyMemo(this, QStringLiteral("Memo1"), HelpText());
    // Both edits share one handler because the preview line shows prefix and suffix together.
    connect(PrefixEdit, &QLineEdit::textChanged, this, [this] { PrefixEditChange(); });
    connect(SuffixEdit, &QLineEdit::textChanged, this, [this] { PrefixEditChange(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(PrefixEdit);
    layout->addWidget(Label2);
    layout->addWidget(SuffixEdit);
    layout->addWidget(Monitor);
    layout->addWidget(MonitorMemo);
    layout->addWidget(Memo1);
    AddOkCancelRow(this, layout, CancelCaption(), Button2, Button1, /*okIsDefault=*/false);
}

void TFrame_Dlg::SetTexts(const std::string& prefix, const std::string& suffix) {
    PrefixEdit->setText(FromCp1252(prefix));
    SuffixEdit->setText(FromCp1252(suffix));
}

std::string TFrame_Dlg::Prefix() const { return ToCp1252(PrefixEdit->text()); }
std::string TFrame_Dlg::Suffix() const { return ToCp1252(SuffixEdit->text()); }

void TFrame_Dlg::PrefixEditChange() {
    const std::string line = HexBytesLine(ParseByteString(Prefix())) +
                             ByLanguage(" <Wert>", " <Data>", " <Donn\xE9" "e>") +
                             HexBytesLine(ParseByteString(Suffix()));
    // Cuts the preview only, not the texts returned. The cut is at the end, so a long prefix can
    // push the placeholder and the suffix out of view.
    ShowMemoLine(MonitorMemo, line.substr(0, kPreviewLineLength));
}

void TFrame_Dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Setting an empty text on an empty edit sends no textChanged, so with no prefix and no suffix
    // the preview would stay blank. Building it here shows at least the placeholder.
    PrefixEditChange();
}

// Prefix and suffix are both input and output. They are written only when the result is 1, so
// after Cancel, Escape or the close box the caller's strings are unchanged and false comes back.
// The caption replaces the title set in the constructor.
bool TFrame_Dlg::Execute(const QString& caption, std::string& prefix, std::string& suffix, QWidget* parent) {
    TFrame_Dlg dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.SetTexts(prefix, suffix);
    if (dialog.exec() != 1) return false;
    prefix = dialog.Prefix();
    suffix = dialog.Suffix();
    return true;
}

}  // namespace nemrix
