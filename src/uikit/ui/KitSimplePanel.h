#pragma once
// The kit's published panel: bevel frame, size grip, moving and sizing by mouse, and a
// one-pixel themed frame in bmWindows mode.
#include "uikit/ui/KitCustomBevelPanel.h"

namespace nemrix {

class TKitSimplePanel : public TKitCustomBevelPanel {
    Q_OBJECT
public:
    explicit TKitSimplePanel(QWidget* parent = nullptr);

    bool ThemesSupported() const override { return true; }
    void SetSizeGrip(bool value) override;
    // With a size grip the children keep clear of its row at the bottom.
    TRect AlignRect() const override;
};

}  // namespace nemrix
