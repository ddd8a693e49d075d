#include "uikit/ui/KitBrowseEdit.h"
#include "uikit/ui/KitFileDialog.h"


namespace nemrix {

TKitBrowseEdit::TKitBrowseEdit(QWidget* owner) : TKitCustomBrowseEdit(owner) {}

TKitBrowseEdit::~TKitBrowseEdit() = default;

void TKitBrowseEdit::Browse() {
    setFocus();
    const QString start = StartWithLast && !GetText().isEmpty() ? GetText() : QString();
    QString chosen;
    if (ChooseFolder) {
        chosen = ChooseFolder(window(), Title, start);
    } else {
        chosen = TKitFileDialog::ExistingDirectory(window(), Title, start);
    }
    if (chosen.isEmpty()) return;
    if (!chosen.endsWith(QLatin1Char('/'))) chosen += QLatin1Char('/');
    SetText(chosen);
    if (OnDlgChange) OnDlgChange(this);
}

}  // namespace nemrix
