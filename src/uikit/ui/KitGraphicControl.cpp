/*
 * Repaints the control whenever its bevel changes: edits made on the bevel itself arrive through
 * OnChange, while SetBevel also sends CM_BEVELCHANGED, which event() turns into an update.
 */
#include "uikit/ui/KitGraphicControl.h"

#include <QCoreApplication>
#include <QPainter>

namespace nemrix {

TKitGraphicControl::TKitGraphicControl(QWidget* parent) : TKitBaseGraphicControl(parent), bevel_(new TKitBevel(this)) {
    bevel_->OnChange = [this](QObject*) { update(); };
}

void TKitGraphicControl::SetBevel(const TKitBevel& value) {
    bevel_->Assign(&value);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QEvent changed(CM_BEVELCHANGED);
    QCoreApplication::sendEvent(this, &changed);
}

bool TKitGraphicControl::event(QEvent* e) {
    if (e->type() == CM_BEVELCHANGED) {
        update();
        return true;
    }
    return TKitBaseGraphicControl::event(e);
}

void TKitGraphicControl::Paint(QPainter& p) {
    if (bevel_->Extent() != 0) bevel_->PaintBevel(p, ClientRect(), Transparent());
}

void TKitGraphicControl::paintEvent(QPaintEvent* e) {
    // While loading, even the base painting is skipped.
    if (Loading()) return;
    TKitBaseGraphicControl::paintEvent(e);
    QPainter p(this);
    Paint(p);
}

}  // namespace nemrix
