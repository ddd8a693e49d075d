#include "uikit/ui/KitFill.h"

#include <QMouseEvent>
#include <QPainter>

#include "uikit/KitBevel.h"
#include "uikit/KitFillObject.h"
#include "uikit/KitGradient.h"

namespace nemrix {

TKitFill::TKitFill(QWidget* owner) : QWidget(owner), bevel_(new TKitBevel(this)), fill_(new TKitFillObject(this)) {
    bevel_->OnChange = [this](auto*) { update(); };
    fill_->OnChange = [this](auto*) { update(); };
}

TKitFill::~TKitFill() = default;

void TKitFill::SetRaisedBevel(int innerWidth) {
    bevel_->SetMode(TKitBevelMode::bmCustom);
    bevel_->SetStyleInner(TKitBevelStyle::bvRaised);
    bevel_->SetWidthInner(innerWidth);
    bevel_->SetStyleOuter(TKitBevelStyle::bvNormal);
}

void TKitFill::SetGradientFill(uint32_t beginColor, uint32_t endColor, bool vertical) {
    fill_->SetStyle(TKitFillStyle::sfGradient);
    fill_->Gradient()->SetColor(beginColor);
    fill_->Gradient()->SetEndColor(endColor);
    fill_->Gradient()->SetStyle(vertical ? TKitGradientStyle::gstVertical : TKitGradientStyle::gstHorizontal);
}

void TKitFill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TRect inner = bevel_->PaintBevel(p, TRect::FromQRect(rect()), false);
    if (inner.IsEmpty()) return;
    if (fill_->Style() == TKitFillStyle::sfGradient) {
        fill_->Gradient()->Paint(p, inner);
    } else if (fill_->Style() != TKitFillStyle::sfNone) {
        p.fillRect(inner.ToQRect(), palette().button());
    }
}

void TKitFill::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(this, event);
}

void TKitFill::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(this, event);
}

void TKitFill::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp) OnMouseUp(this, event);
}

}  // namespace nemrix
