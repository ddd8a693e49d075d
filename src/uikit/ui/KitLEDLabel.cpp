#include "uikit/ui/KitLEDLabel.h"

#include <QMouseEvent>
#include <QPainter>

#include "uikit/KitBevel.h"
#include "uikit/KitLED.h"

namespace nemrix {

TKitLEDCustomLabel::TKitLEDCustomLabel(QWidget* owner)
    : QWidget(owner), bevel_(new TKitBevel(this)), led_(new TKitLED(this)) {
    bevel_->OnChange = [this](QObject*) { update(); };
    led_->OnChange = [this](QObject*) { update(); };
}

TKitLEDCustomLabel::~TKitLEDCustomLabel() = default;

void TKitLEDCustomLabel::SetBevelBorderInnerWidth(int width) { bevel_->SetBorderInnerWidth(width); }

void TKitLEDCustomLabel::SetBevelBorderColor(TColor colour) { bevel_->SetColorProp(0, colour); }

void TKitLEDCustomLabel::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
}

void TKitLEDCustomLabel::SetColor(TColor colour) {
    if (colour == color_) return;
    color_ = colour;
    update();
}

void TKitLEDCustomLabel::SetTransparent(bool on) {
    transparent_ = on;
    setAttribute(Qt::WA_TranslucentBackground, on);
    update();
}

void TKitLEDCustomLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TRect all = TRect::FromQRect(rect());
    if (!transparent_) p.fillRect(rect(), KitColor(color_));
    const TRect inner = bevel_->PaintBevel(p, all, transparent_);
    led_->Paint(p, inner.ToQRect(), caption_);
}

void TKitLEDCustomLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick) OnDblClick();
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace nemrix
