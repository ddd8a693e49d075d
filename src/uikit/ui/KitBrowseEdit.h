#pragma once
// TKitBrowseEdit: the kit edit whose button opens the kit's folder browse dialog and puts the
// chosen folder (without a closing "/") into the text; a folder the text names already leaves the
// text as it is. With StartWithLast the dialog starts with the folder the text names selected
// (one not there yet by its nearest folder, and an untouched OK keeps it). Title becomes the
// dialog's window title.
#include <QString>
#include <functional>

#include "uikit/ui/KitBrowseDlg.h"
#include "uikit/ui/KitCustomBrowseEdit.h"

namespace nemrix {

class TKitBrowseEdit : public TKitCustomBrowseEdit {
    Q_OBJECT
public:
    using TExecuteEvent = std::function<void(QObject* sender, TKitBrowseDlg* dialog)>;

    explicit TKitBrowseEdit(QWidget* owner = nullptr);
    ~TKitBrowseEdit() override;

    TKitBrowseDlgOptions Options = kKitBrowseDlgDefaultOptions;
    TKitSystemFolders StartFolder = TKitSystemFolders::bfoDesktopExpanded;
    bool StartWithLast = false;
    QString Title;

    // The text while focused or without MinimizeName, else the full path.
    QString Path() const { return FullText(); }
    void SetPath(const QString& path) { SetFullText(path); }

    // Focuses the edit and opens the folder dialog: OnExecute (the edit and the dialog),
    // OnBeforeBrowse, the dialog, on confirmation the chosen folder as the text (OnChange, then
    // OnDlgChange), OnBrowse; the Browse events with the dialog as sender.
    void Browse() override;

    TExecuteEvent OnExecute;
};

}  // namespace nemrix
