#pragma once
// TKitCustomBrowseEdit: a single-line kit edit with one built-in button (custom button 0, flat,
// width 18) that opens a selection dialog and puts its result into the text. A click on the
// button calls Browse, then OnBrowse with the edit as sender. Browse does nothing here; the
// folder edit opens the folder dialog.
#include "uikit/ui/KitCustomEdit.h"

namespace nemrix {

class TKitCustomBrowseEdit : public TKitCustomEdit {
    Q_OBJECT
public:
    explicit TKitCustomBrowseEdit(QWidget* parent = nullptr);

    virtual void Browse() {}
    // The built-in button.
    TKitSpeedButton* BrowseButton() const;

    TNotifyEvent OnDlgChange;  // the dialog changed the text
    TNotifyEvent OnBrowse;     // after the button's dialog closed

    void DoBtnClick(QObject* button, int index) override;
};

}  // namespace nemrix
