#pragma once
// A kit panel: a windowed control that carries others and can show its parent's background,
// with the background effects of its face applied.
#include "uikit/ui/KitCustomControl.h"

namespace nemrix {

class TKitCustomPanel : public TKitCustomControl {
    Q_OBJECT
public:
    explicit TKitCustomPanel(QWidget* parent = nullptr);

    bool Locked() const { return locked_; }
    void SetLocked(bool value) { locked_ = value; }

    QPoint TranslateToBackground(QPoint point) const override;
    const QImage* GetBackgroundBitmap() const override;
    bool PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) override;

protected:
    void moveEvent(QMoveEvent* e) override;
    // The frame's width on the left and top (contents margins).
    QPoint FrameOrigin() const;

private:
    bool locked_ = false;
    QImage effected_;  // the background area with effects, when the effect buffer is invalid
};

}  // namespace nemrix
