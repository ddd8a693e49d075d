#include "core/ui/Dlg_Frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Codepage.h"
#include "core/Translator.h"
#include "core/ui/DialogButtons.h"
#include "uikit/ui/KitLengthValidator.h"

namespace nemrix {

TFrame_Dlg::TFrame_Dlg(QWidget* parent) : QDialog(parent) {
    // Texts written as Windows-1252 bytes and shown through the code page (French keeps the German
    // labels).
    const char* title = ByLanguage("\xDC" "bertragung einrahmen", "Frame parameters", "Param\xE8tres trame");
    const char* prefixLabel = ByLanguage("Pr\xE4" "fix (wird vor dem Wert gesendet)", "Prefix (send before data)",
                                         "Pr\xE4" "fix (wird vor dem Wert gesendet)");
    const char* suffixLabel = ByLanguage("Suffix (wird nach dem Wert gesendet)", "Suffix (send after data)",
                                         "Suffix (wird nach dem Wert gesendet)");
    const char* cancel = ByLanguage("&Abbrechen", "&Cancel", "&Annuler");
    setWindowTitle(FromCp1252(title));
    Label1 = new QLabel(FromCp1252(prefixLabel), this);
    PrefixEdit = new QLineEdit(this);
    PrefixEdit->setObjectName(QStringLiteral("PrefixEdit"));
    PrefixEdit->setMinimumWidth(320);
    TKitLengthValidator::Install(PrefixEdit, kMaxLength);
    Label2 = new QLabel(FromCp1252(suffixLabel), this);
    SuffixEdit = new QLineEdit(this);
    SuffixEdit->setObjectName(QStringLiteral("SuffixEdit"));
    TKitLengthValidator::Install(SuffixEdit, kMaxLength);
    Label1->setBuddy(PrefixEdit);
    Label2->setBuddy(SuffixEdit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(PrefixEdit);
    layout->addWidget(Label2);
    layout->addWidget(SuffixEdit);
    AddOkCancelRow(this, layout, FromCp1252(cancel), Button2, Button1);
}

void TFrame_Dlg::SetTexts(const std::string& prefix, const std::string& suffix) {
    PrefixEdit->setText(FromCp1252(prefix));
    SuffixEdit->setText(FromCp1252(suffix));
}

std::string TFrame_Dlg::Prefix() const { return ToCp1252(PrefixEdit->text()); }
std::string TFrame_Dlg::Suffix() const { return ToCp1252(SuffixEdit->text()); }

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
