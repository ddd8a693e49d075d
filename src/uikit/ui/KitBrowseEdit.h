#pragma once
// TKitBrowseEdit: the kit edit whose button opens the folder browse dialog and puts the chosen
// folder (with a closing "/") into the text. With StartWithLast the dialog starts in the folder
// the text names.
#include <QString>
#include <functional>

#include "uikit/ui/KitCustomBrowseEdit.h"

namespace nemrix {

class TKitBrowseEdit : public TKitCustomBrowseEdit {
    Q_OBJECT
public:
    explicit TKitBrowseEdit(QWidget* owner = nullptr);
    ~TKitBrowseEdit() override;

    bool StartWithLast = false;
    QString Title;

    // Focuses the edit and opens the folder dialog; a confirmed folder becomes the text
    // (OnChange, then OnDlgChange fire).
    void Browse() override;
    // The dialog itself: gets the start folder, returns the chosen folder or an empty text when
    // cancelled (tests install their own).
    std::function<QString(QWidget* parent, const QString& title, const QString& start)> ChooseFolder;
};

}  // namespace nemrix
