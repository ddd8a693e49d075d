#pragma once
// File-name edit whose button opens the file-save dialog.
#include "uikit/ui/KitCustomFileEdit.h"

namespace nemrix {

class TKitFileSaveEdit : public TKitCustomFileEdit {
    Q_OBJECT
public:
    explicit TKitFileSaveEdit(QWidget* owner = nullptr) : TKitCustomFileEdit(true, owner) {}
};

}  // namespace nemrix
