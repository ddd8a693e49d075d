/*
 * Paints a panel's background, bevel or window frame and size grip, and keeps the contents margins
 * equal to the band the frame takes up. A bevel supplied by the base panel takes precedence over
 * the panel's own, and GetFaceBevel makes that choice for painting and layout alike. A change of
 * the own bevel arrives in FaceChanged, which either repaints or goes through RecreateWnd to
 * recompute the margins; theme changes and resizes recompute them too.
 */
#include "uikit/ui/KitCustomBevelPanel.h"

#include "uikit/ui/KitStyleTheme.h"

#include <QCoreApplication>
#include <QPainter>

namespace nemrix {

void KitDrawSizeGrip(QPainter& p, const TRect& r) {
    // Three ridges of a light and a dark line towards the bottom-right corner.
    for (int i = 0; i < 3; ++i) {
        // The offsets from the corner are 2 and 3, 6 and 7, 10 and 11, light line first. Lines
        // that do not fit are skipped: a rectangle 8 pixels wide or high gets just the first four.
        const int d = 4 * i + 2;
        for (int k = 0; k < 2; ++k) {
            const TColor c = k == 0 ? clBtnHighlight : clBtnShadow;
            const int o = d + k;
            if (o >= std::min(r.Width(), r.Height())) continue;
            KitLine(p, r.Right - 1 - o, r.Bottom - 1, r.Right, r.Bottom - 2 - o, c);
        }
    }
}

TKitCustomBevelPanel::TKitCustomBevelPanel(QWidget* parent) : TKitCustomPanel(parent), bevel_(new TKitBevel(this)) {
    // Set before the callback is attached, so this setup cannot reach FaceChanged in the
    // constructor; the margins are then computed once, directly.
    bevel_->SetWindowFrame(true);
    bevel_->OnChange = [this](QObject* sender) { FaceChanged(sender); };
    UpdateMargins();
}

TKitBevel* TKitCustomBevelPanel::GetFaceBevel() const {
    TKitBevel* face = TKitCustomPanel::GetFaceBevel();
    return face ? face : bevel_;
}

int TKitCustomBevelPanel::WindowFrameWidth() const {
    if (IsThemed()) return 1;
    return Ctl3D() ? 2 : 1;
}

TRect TKitCustomBevelPanel::AlignRect() const {
    const TKitBevel* bevel = GetFaceBevel();
    // In this mode the window frame's width counts instead of the bevel's extents: an unthemed 100
    // by 50 panel with Ctl3D leaves 2, 2, 98, 48.
    if (bevel->Mode() == TKitBevelMode::bmWindows) {
        TRect r = ClientRect();
        KitInflateRect(r, -WindowFrameWidth(), -WindowFrameWidth());
        return r;
    }
    return bevel->GetInnerRect(ClientRect());
}

void TKitCustomBevelPanel::UpdateMargins() {
    const TRect inner = AlignRect();
    // Qt wants distances from each edge, while the rectangle holds coordinates: a right side of 98
    // in a width of 100 becomes a margin of 2.
    setContentsMargins(inner.Left, inner.Top, width() - inner.Right, height() - inner.Bottom);
}

void TKitCustomBevelPanel::RecreateWnd() {
    UpdateMargins();
    TKitCustomPanel::RecreateWnd();
}

void TKitCustomBevelPanel::FaceChanged(QObject* sender) {
    if (Loading()) return;
    if (sender != bevel_) {
        TKitCustomPanel::FaceChanged(sender);
        return;
    }
    if (noHandleUpdate_) update();
    else RecreateWnd();
}

void TKitCustomBevelPanel::ThemeChanged() {
    if (Loading()) return;
    TKitCustomPanel::ThemeChanged();
    // The window frame can change between two pixels and one with the theme, so repainting alone
    // would leave the children at the old margins.
    RecreateWnd();
}

bool TKitCustomBevelPanel::ShowDesignFrame() const {
    const TKitBevel* bevel = GetFaceBevel();
    return bevel->Extent() == 0 && bevel->Mode() != TKitBevelMode::bmWindows;
}

TRect TKitCustomBevelPanel::GetSizeGripRect() const {
    const TRect inner = GetFaceBevel()->GetInnerRect(ClientRect());
    // The maximum keeps the cell from reaching past the inner rectangle's left or top when that is
    // under 16 pixels. An inner rectangle of 0, 0, 100, 60 gives 84, 44, 100, 60.
    return Rect(std::max(inner.Left, inner.Right - kKitSizeGripCell), std::max(inner.Top, inner.Bottom - kKitSizeGripCell),
                inner.Right, inner.Bottom);
}

std::array<TRect, 4> TKitCustomBevelPanel::FlatBorderStrips() const {
    const int e = GetFaceBevel()->Extent(), x = GetFaceBevel()->ExtentRightBottom();
    const int w = width(), h = height();
    // The side strips start at e, below the top strip, so the top corners are not filled twice.
    return {Rect(0, 0, w, e), Rect(0, e, e, h), Rect(e, h - x - 1, w, h), Rect(w - x, e, w, h - x)};
}

void KitPaintWindowFrame(QPainter& p, const TRect& r, bool themed, bool ctl3D) {
    TRect edge = r;
    if (themed) KitFrameRect(p, edge, clBtnShadow);
    else if (ctl3D) KitDrawEdge(p, edge, EDGE_SUNKEN, BF_RECT);
    else KitFrameRect(p, edge, clWindowFrame);
}

void TKitCustomBevelPanel::PaintWindowFrame(QPainter& p) {
    if (IsThemed() && KitStyleThemeOn()) {
        KitStyleFrame(p, this, ClientRect(), false, false);
        return;
    }
    KitPaintWindowFrame(p, ClientRect(), IsThemed(), Ctl3D());
}

void TKitCustomBevelPanel::PaintActiveBorder(QPainter& p) {
    if (GetFaceBevel()->Mode() == TKitBevelMode::bmWindows) TKitCustomPanel::PaintActiveBorder(p);
    else GetFaceBevel()->PaintBevel(p, ClientRect(), true);
}

void TKitCustomBevelPanel::PaintFlatBorder(QPainter& p) {
    TKitBevel* faceBevel = TKitCustomPanel::GetFaceBevel();
    if (faceBevel != nullptr) {
        faceBevel->PaintBevel(p, ClientRect(), true);
        return;
    }
    // With the focus, under the mouse or without Flat the border must stay visible, so nothing is
    // covered. Otherwise the band is filled with background and the panel looks flat.
    if (FocusedFlag() || !Flat() || MouseAbove()) return;
    if (bevel_->Mode() == TKitBevelMode::bmWindows) {
        TKitCustomPanel::PaintFlatBorder(p);
        return;
    }
    for (const TRect& strip : FlatBorderStrips()) FillBackgroundRect(p, strip);
}

void TKitCustomBevelPanel::Paint(QPainter& p) {
    // The background comes first because it would cover the frame, and the grip last so that it
    // lies over the bevel.
    PaintBackground(p);
    if (Designing() && ShowDesignFrame() && !SizeGrip()) {
        TKitCustomPanel::Paint(p);
        return;
    }
    if (GetFaceBevel()->Mode() == TKitBevelMode::bmWindows) PaintWindowFrame(p);
    if (FocusedFlag() || !Flat() || Designing() || TKitCustomPanel::GetFaceBevel() != nullptr)
        GetFaceBevel()->PaintBevel(p, ClientRect(), Transparent());
    else
        PaintFlatBorder(p);
    if (SizeGrip()) KitDrawSizeGrip(p, GetSizeGripRect());
}

bool TKitCustomBevelPanel::event(QEvent* e) {
    if (e->type() == CM_BEVELCHANGED) {
        if (bevel_->WindowFrame()) RecreateWnd();
        return true;
    }
    if (e->type() == QEvent::Resize) {
        const bool result = TKitCustomPanel::event(e);
        // The right and bottom margins are measured from the current size, so they are taken again
        // after each resize.
        UpdateMargins();
        return result;
    }
    return TKitCustomPanel::event(e);
}

}  // namespace nemrix
