/*
 * Lets a panel show its parent's picture as its own background, changed by the face's effects when
 * these are active. TranslateToBackground finds where the panel lies in that picture, and
 * PaintBackgroundPart copies the wanted part from there. A move changes that place, so the users
 * of the background are refreshed.
 */
#include "uikit/ui/KitCustomPanel.h"

#include <QPainter>

namespace nemrix {

TKitCustomPanel::TKitCustomPanel(QWidget* parent) : TKitCustomControl(parent) { SetColor(clBtnFace); }

QPoint TKitCustomPanel::FrameOrigin() const {
    const QMargins m = contentsMargins();
    return QPoint(m.left(), m.top());
}

QPoint TKitCustomPanel::TranslateToBackground(QPoint point) const {
    if (!HasBackground()) return point;
    return ParentBackgroundOffset(this, point);
}

const QImage* TKitCustomPanel::GetBackgroundBitmap() const { return TKitCustomControl::GetBackgroundBitmap(); }

bool TKitCustomPanel::PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) {
    const QImage* background = GetBackgroundBitmap();
    if (Loading() || background == nullptr || background->isNull()) return false;
    const QPoint origin = TranslateToBackground(QPoint(0, 0));
    const QRect source(r.Left + origin.x() + offset.x(), r.Top + origin.y() + offset.y(), r.Width(), r.Height());
    TKitBitmapEffectObject* fx = GetFaceBackFX();
    if (fx == nullptr || !fx->IsEffectActive()) {
        p.drawImage(QPoint(r.Left, r.Top), *background, source);
        return true;
    }
    const TRect area = Rect(origin.x(), origin.y(), origin.x() + width(), origin.y() + height());
    // A buffer left from another panel size is dropped before the effects are applied to the area.
    if (effected_.size() != QSize(area.Width(), area.Height())) effected_ = QImage();
    fx->ApplyEffectsToArea(background->convertToFormat(QImage::Format_RGB32), area, Rect(0, 0, area.Width(), area.Height()),
                           effected_);
    // effected_ holds just the panel's area, so the source moves back by origin: with origin x 30
    // and r.Left 5, 35 becomes 5.
    p.drawImage(QPoint(r.Left, r.Top), effected_, source.translated(-origin));
    return true;
}

void TKitCustomPanel::moveEvent(QMoveEvent* e) {
    TKitCustomControl::moveEvent(e);
    if (UsesParentBackground()) RefreshBackgroundUsers();
}

}  // namespace nemrix
