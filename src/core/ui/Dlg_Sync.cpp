/*
 * Lets the user edit one byte string and shows its bytes in hexadecimal during typing. Execute
 * covers a whole edit: it fills the edit field, runs the dialog modally and hands the text back
 * only on result 1. Each change of the field, and each showing of the window, leads to
 * SynchronEditChange, which parses the current text and rewrites the preview line.
 */
#include "core/ui/Dlg_Sync.h"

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
    // A hexadecimal escape swallows every hex digit that follows it, so literals are split where
    // the next letter is one: written as one literal, \xE9 followed by "es" would be read as the
    // escape \xE9e.
    return std::string(ByLanguage("Sobald die Synchronzeichenkette empfangen wird,\n"
                                  "werden die zuvor empfangenen Zeichen interpretiert.\n"
                                  "\n"
                                  "F\xFCr die Definition der Synchronzeichenkette \n"
                                  "k\xF6nnen Sie verwenden:\n"
                                  "\n",
                                  "When the sync. bytes are recognised\n"
                                  "previously received data is being\n"
                                  "interpreted immediately.\n"
                                  "\n"
                                  "Enter the sync. bytes in the folling format:\n"
                                  "\n",
                                  "Lorsque les octets de sync. sont reconnus\n"
                                  "les donn\xE9" "es pr\xE9" "alablement re\xE7" "ues\n"
                                  "seront imm\xE9" "diatement interpr\xE9t\xE9" "es.\n"
                                  "\n"
                                  "Entrez les octets de sync. aux formats suivants:\n"
                                  "\n")) +
           NotationHelpLines("- Texte entre parenth\xE8ses: \"Hello\"\n"
                             "- Valeur au format d\xE9" "cimal: 127\n"
                             "- Valeur au format h\xE9xad\xE9" "cimal: $0D $10\n"
                             "\n"
                             "S\xE9parez les valeur avec un ESPACE.");
}

}  // namespace

TSync_Dlg::TSync_Dlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(FromCp1252(ByLanguage("Synchronzeichen definieren", "Define sync. bytes", "Definir octets sync.")));
    Label1 = new QLabel(FromCp1252(ByLanguage("Definition der Synchronzeichenkette::", "Sync. bytes definition:",
                                              "D\xE9" "finition octets sync.:")),
                        this);
    SynchronEdit = new QLineEdit(this);
    SynchronEdit->setObjectName(QStringLiteral("SynchronEdit"));
    SynchronEdit->setMinimumWidth(320);
    TKitLengthValidator::Install(SynchronEdit, kMaxLength);
    Label1->setBuddy(SynchronEdit);
    Monitor = new QLabel(FromCp1252(ByLanguage("Synchronzeichen (HEX):", "Preview sync. bytes [HEX]",
                                               "Vue-pr\xE9liminaire octets sync. [HEX]")),
                         this);
    MonitorMemo = NewReadOnlyMemo(this, QStringLiteral("MonitorMemo"), "");
    MonitorMemo->setMaximumHeight(48);
    Memo1 = NewReadOnlyMemo(this, QStringLiteral("Memo1"), HelpText());
    // textChanged is also emitted for a changed text set by setText, so SetText refreshes the
    // preview just as typing does.
    connect(SynchronEdit, &QLineEdit::textChanged, this, [this] { SynchronEditChange(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(SynchronEdit);
    layout->addWidget(Monitor);
    layout->addWidget(MonitorMemo);
    layout->addWidget(Memo1);
    AddOkCancelRow(this, layout, CancelCaption(), Button2, Button1, /*okIsDefault=*/true);
}

// Callers hold Windows-1252 bytes while QLineEdit holds Unicode: the text is converted here on its
// way in and by Text() on its way out.
void TSync_Dlg::SetText(const std::string& text) { SynchronEdit->setText(FromCp1252(text)); }
std::string TSync_Dlg::Text() const { return ToCp1252(SynchronEdit->text()); }

void TSync_Dlg::SynchronEditChange() {
    // The line is cut by characters, not by bytes: with " XX" for each byte and the 255 characters
    // named in the header, the first 85 bytes are shown.
    ShowMemoLine(MonitorMemo, HexBytesLine(ParseByteString(Text())).substr(0, kPreviewLineLength));
}

// Setting an empty text into the still empty field emits no textChanged, so the preview is also
// worked out at each showing.
void TSync_Dlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SynchronEditChange();
}

// On any result but 1 the caller's text stays untouched. The dialog lives on the stack and takes
// its edit field with it, so the text is copied out before the return.
bool TSync_Dlg::Execute(const QString& caption, std::string& text, QWidget* parent) {
    TSync_Dlg dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.SetText(text);
    if (dialog.exec() != 1) return false;
    text = dialog.Text();
    return true;
}

}  // namespace nemrix
