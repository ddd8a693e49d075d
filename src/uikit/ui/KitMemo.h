#pragma once
// TKitMemo: the published memo.
#include "uikit/ui/KitCustomMemo.h"

namespace nemrix {

class TKitMemo : public TKitCustomMemo {
    Q_OBJECT
public:
    using TKitCustomMemo::TKitCustomMemo;
};

}  // namespace nemrix
