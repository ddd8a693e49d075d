#pragma once
// A kit panel framed by a bevel: its children are laid out inside the bevel's inner rectangle
// (the contents margins follow the bevel's extents, or the window frame in bmWindows mode).
#include "uikit/KitBevel.h"
#include "uikit/ui/KitCustomPanel.h"

namespace nemrix {

class TKitCustomBevelPanel : public TKitCustomPanel {
    Q_OBJECT
public:
    explicit TKitCustomBevelPanel(QWidget* parent = nullptr);

    TKitBevel* Bevel() const { return bevel_; }
    void SetBevel(const TKitBevel& value) { bevel_->Assign(&value); }
    // A bevel change only repaints, instead of laying the panel out again.
    bool NoHandleUpdate() const { return noHandleUpdate_; }
    void SetNoHandleUpdate(bool value) { noHandleUpdate_ = value; }

    TKitBevel* GetFaceBevel() const override;
    void FaceChanged(QObject* sender) override;
    void ThemeChanged() override;
    void RecreateWnd() override;
    bool ShowDesignFrame() const override;
    // The bevel's inner rectangle reduced to its bottom-right cell of a scroll bar's size.
    TRect GetSizeGripRect() const override;

    // The band of the window frame in bmWindows mode: 1 themed, 2 client edge, 1 plain border.
    int WindowFrameWidth() const;
    // The rectangle the children are laid out in.
    virtual TRect AlignRect() const;
    // The four strips that cover the bevel's band when the flat border shows.
    std::array<TRect, 4> FlatBorderStrips() const;

protected:
    void PaintActiveBorder(QPainter& p) override;
    void PaintFlatBorder(QPainter& p) override;
    void Paint(QPainter& p) override;
    bool event(QEvent* e) override;
    // The frame of the bevel drawn in bmWindows mode.
    virtual void PaintWindowFrame(QPainter& p);
    void UpdateMargins();

private:
    TKitBevel* bevel_;
    bool noHandleUpdate_ = false;
};

// The size grip's cell (a scroll bar's width and height).
inline constexpr int kKitSizeGripCell = 16;
// Draws the size grip's diagonal ridges into the rectangle.
void KitDrawSizeGrip(QPainter& p, const TRect& r);
// The window's own frame in bmWindows mode: a one-pixel themed ring, the two-pixel sunken client
// edge, or a one-pixel border.
void KitPaintWindowFrame(QPainter& p, const TRect& r, bool themed, bool ctl3D);

}  // namespace nemrix
