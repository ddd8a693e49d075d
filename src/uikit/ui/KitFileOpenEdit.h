#pragma once
// File-name edit whose button opens the file-open dialog.
#include "uikit/ui/KitCustomFileEdit.h"

namespace nemrix {

class TKitFileOpenEdit : public TKitCustomFileEdit {
    Q_OBJECT
public:
    explicit TKitFileOpenEdit(QWidget* owner = nullptr) : TKitCustomFileEdit(false, owner) {}
};

}  // namespace nemrix
