#include "uikit/ui/KitBrowseEdit.h"

#include "uikit/KitGlyph.h"
#include "uikit/ui/KitSBtn.h"

namespace nemrix {

TKitBrowseEdit::TKitBrowseEdit(QWidget* owner) : TKitCustomBrowseEdit(owner) {
    TKitSpecialButton* button = CustomButtons()->Item(0);
    button->SetCaption(QString());
    button->SetGlyph(KitLoadBuiltinGlyph(3));
}

TKitBrowseEdit::~TKitBrowseEdit() = default;

void TKitBrowseEdit::Browse() {
    setFocus();
    TKitBrowseDlg dialog(parentWidget() != nullptr ? static_cast<QObject*>(parentWidget()) : this);
    dialog.StartFolder = StartFolder;
    dialog.Options = Options;
    dialog.CaptionTitle = Title;
    const QString path = Path();
    if (StartWithLast && !path.isEmpty()) dialog.SetSelectedFolder(path);
    if (OnExecute) OnExecute(this, &dialog);
    if (OnBeforeBrowse) OnBeforeBrowse(&dialog);
    if (dialog.Execute()) {
        SetPath(dialog.SelectedFolder());
        if (OnDlgChange) OnDlgChange(this);
    }
    if (OnBrowse) OnBrowse(&dialog);
}

}  // namespace nemrix
