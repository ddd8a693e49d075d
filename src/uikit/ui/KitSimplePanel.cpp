/*
 * Keeps the children of a bevel panel clear of its size grip: a changed grip recreates the window
 * unless loading, and AlignRect gives up the bottom row.
 */
#include "uikit/ui/KitSimplePanel.h"

namespace nemrix {

TKitSimplePanel::TKitSimplePanel(QWidget* parent) : TKitCustomBevelPanel(parent) { UpdateMargins(); }

void TKitSimplePanel::SetSizeGrip(bool value) {
    if (value == SizeGrip()) return;
    TKitCustomBevelPanel::SetSizeGrip(value);
    if (!Loading()) RecreateWnd();
}

TRect TKitSimplePanel::AlignRect() const {
    TRect r = TKitCustomBevelPanel::AlignRect();
    if (SizeGrip()) r.Bottom -= kKitSizeGripCell;
    return r;
}

}  // namespace nemrix
