#include "uikit/ui/KitFill.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "uikit/KitBevel.h"
#include "uikit/KitFillObject.h"
#include "uikit/KitGradient.h"

namespace nemrix {

TKitFill::TKitFill(QWidget* owner) : QWidget(owner), bevel_(new TKitBevel(this)), fill_(new TKitFillObject(this)) {
    bevel_->OnChange = [this](auto*) {
        ++version_;
        update();
    };
    fill_->OnChange = [this](auto*) {
        ++version_;
        update();
    };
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

TKitFill::TPictureKey TKitFill::CurrentKey() const {
    const TKitGradient* g = fill_->Gradient();
    return {version_,       width(),        height(), static_cast<int>(fill_->Style()), static_cast<int>(g->Style()),
            g->Color(),     g->EndColor(), palette().button().color().rgba()};
}

QImage TKitFill::Painted() {
    QImage picture(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    // What a painter on the window starts with.
    p.setPen(QPen(palette().brush(QPalette::WindowText), 1));
    p.setBackground(palette().brush(QPalette::Window));
    p.setFont(font());
    const TRect inner = bevel_->PaintBevel(p, TRect::FromQRect(rect()), false);
    if (inner.IsEmpty()) return picture;
    if (fill_->Style() == TKitFillStyle::sfGradient) {
        fill_->Gradient()->Paint(p, inner);
    } else if (fill_->Style() != TKitFillStyle::sfNone) {
        p.fillRect(inner.ToQRect(), palette().button());
    }
    return picture;
}

void TKitFill::paintEvent(QPaintEvent*) {
    // A gradient takes many fills: the picture is kept until the look or the size changes.
    const TPictureKey key = CurrentKey();
    if (picture_.isNull() || !(key == pictureKey_)) {
        picture_ = Painted();
        pictureKey_ = key;
    }
    QPainter p(this);
    p.drawImage(0, 0, picture_);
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
