#include "core/ui/Dlg_Sync.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/Codepage.h"
#include "core/Translator.h"
#include "core/ui/DialogButtons.h"
#include "uikit/ui/KitLengthValidator.h"

namespace nemrix {

namespace {
const char* CancelCaption() {
    return ByLanguage("&Abbrechen", "&Cancel", "&Annuler");
}
}  // namespace

TSync_Dlg::TSync_Dlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(
        ByLanguage("Synchronzeichen definieren", "Define sync. bytes", "Definir octets sync.")));
    SynchronEdit = new QLineEdit(this);
    SynchronEdit->setObjectName(QStringLiteral("SynchronEdit"));
    SynchronEdit->setMinimumWidth(320);
    TKitLengthValidator::Install(SynchronEdit, kMaxLength);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SynchronEdit);
    AddOkCancelRow(this, layout, QString::fromUtf8(CancelCaption()), Button2, Button1);
}

void TSync_Dlg::SetText(const std::string& text) { SynchronEdit->setText(FromCp1252(text)); }
std::string TSync_Dlg::Text() const { return ToCp1252(SynchronEdit->text()); }

bool TSync_Dlg::Execute(const QString& caption, std::string& text, QWidget* parent) {
    TSync_Dlg dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.SetText(text);
    if (dialog.exec() != 1) return false;
    text = dialog.Text();
    return true;
}

}  // namespace nemrix
