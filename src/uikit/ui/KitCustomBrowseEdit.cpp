#include "uikit/ui/KitCustomBrowseEdit.h"

#include "uikit/ui/KitSBtn.h"

namespace nemrix {

TKitCustomBrowseEdit::TKitCustomBrowseEdit(QWidget* parent) : TKitCustomEdit(parent) {
    TKitSpecialButton* button = CustomButtons()->AddButton();
    button->SetCtlXP(false);
    button->SetCaption(QStringLiteral("..."));
    button->Button()->setFocusPolicy(Qt::NoFocus);
    SetCustomButtonWidth(18);
}

TKitSpeedButton* TKitCustomBrowseEdit::BrowseButton() const { return CustomButtons()->Item(0)->Button(); }

void TKitCustomBrowseEdit::DoBtnClick(QObject* button, int index) {
    if (index == 0) {
        Browse();
        if (OnBrowse) OnBrowse(this);
    }
    TKitCustomEdit::DoBtnClick(button, index);
}

}  // namespace nemrix
