/*
 * Runs the folder dialog for the edit: Browse copies the edit's settings into a dialog that lives
 * for one call, lets the handlers adjust it, and writes the chosen folder back as text.
 */
#include "uikit/ui/KitBrowseEdit.h"

#include <QDir>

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
    // Read before any handler runs, so the comparison after an OK is against the text the dialog
    // was opened with.
    const QString path = Path();
    if (StartWithLast && !path.isEmpty()) dialog.SetSelectedFolder(path);
    // Comes after the settings are copied, so a handler can still override the start folder,
    // options, title or selection.
    if (OnExecute) OnExecute(this, &dialog);
    if (OnBeforeBrowse) OnBeforeBrowse(&dialog);
    if (dialog.Execute()) {
        // The folder the text names already (an untouched OK) keeps the text as it is written.
        if (QDir::cleanPath(dialog.SelectedFolder()) != QDir::cleanPath(path)) SetPath(dialog.SelectedFolder());
        if (OnDlgChange) OnDlgChange(this);
    }
    if (OnBrowse) OnBrowse(&dialog);
}

}  // namespace nemrix
