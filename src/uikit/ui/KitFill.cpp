/*
 * Draws a bevel, a fill and a caption into one cached image and copies that image to the screen.
 * Changes to the three parts arrive through their OnChange handlers in FaceChanged, which drops
 * the image; a new size, font, palette or enabled state drops it too. The next Paint then builds
 * it again through PaintFace, so whatever newly affects the drawing must also clear picture_.
 */
#include "uikit/ui/KitFill.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "uikit/KitBevel.h"
#include "uikit/KitCaption.h"
#include "uikit/KitClass.h"
#include "uikit/KitFillObject.h"
#include "uikit/KitGradient.h"

namespace nemrix {

TKitFill::TKitFill(QWidget* owner)
    : TKitGraphicControl(owner), caption_(new TKitCaption(this)), fill_(new TKitFillObject(this)) {
    SetColor(clWindow);
    caption_->OnChange = [this](QObject* sender) { FaceChanged(sender); };
    fill_->OnChange = [this](QObject* sender) { FaceChanged(sender); };
    Bevel()->OnChange = [this](QObject* sender) { FaceChanged(sender); };
}

// The three objects are not deleted here and their handlers hold this pointer, so the handlers are
// cut before a late change could call into a half-destroyed control.
TKitFill::~TKitFill() {
    caption_->OnChange = nullptr;
    fill_->OnChange = nullptr;
    Bevel()->OnChange = nullptr;
}

void TKitFill::SetCaption(const TKitCaption& value) { caption_->Assign(&value); }

void TKitFill::SetFillObject(const TKitFillObject& value) { fill_->Assign(&value); }

void TKitFill::SetRaisedBevel(int innerWidth) {
    TKitBevel* bevel = Bevel();
    bevel->BeginUpdate();
    bevel->SetMode(TKitBevelMode::bmCustom);
    bevel->SetStyleInner(TKitBevelStyle::bvRaised);
    bevel->SetWidthInner(innerWidth);
    bevel->SetStyleOuter(TKitBevelStyle::bvNormal);
    bevel->EndUpdate(true);
}

void TKitFill::SetGradientFill(uint32_t beginColor, uint32_t endColor, bool vertical) {
    fill_->BeginUpdate();
    fill_->SetStyle(TKitFillStyle::sfGradient);
    fill_->Gradient()->SetColor(beginColor);
    fill_->Gradient()->SetEndColor(endColor);
    fill_->Gradient()->SetStyle(vertical ? TKitGradientStyle::gstVertical : TKitGradientStyle::gstHorizontal);
    fill_->EndUpdate(true);
}

// The control's own colour does not count: with only a colour set, nothing is painted.
bool TKitFill::IsBlank() const { return fill_->IsEmpty() && Bevel()->Extent() == 0 && caption_->Caption().isEmpty(); }

void TKitFill::FaceChanged(QObject* sender) {
    // Dropped before the loading check, so a change made while loading cannot leave an old picture
    // behind.
    picture_ = QImage();
    if (Loading()) return;
    // Only the fill decides transparency, so a caption or bevel change leaves it alone.
    if (sender == fill_) SetTransparent(fill_->IsTransparentFill());
    TKitGraphicControl::FaceChanged(sender);
}

void TKitFill::ImageListChanged(QObject* sender) {
    // With no image to show, a null one replaces the bitmap handed over earlier.
    if (ImageMissing()) fill_->SetListBitmap(QImage());
    else fill_->SetListBitmap(ImageList()->GetBitmap(ListIndex(), ImageIndex()));
    TKitGraphicControl::ImageListChanged(sender);
}

void TKitFill::PaintFace(QPainter& p) {
    // The painter of a windowless control starts at the control's own corner: the origin the
    // fill and the caption are given is (0, 0).
    const TRect inner = Bevel()->PaintBevel(p, ClientRect(), Transparent());
    fill_->FillArea(p, inner, QPoint(0, 0), Color());
    // The enabled state goes into the picture here, which is why changeEvent has to drop it.
    const unsigned state = (isEnabled() ? unsigned(kcEnabled) : 0u) | kcClip;
    caption_->DrawCaption(p, caption_->Caption(), 0, Color(), state, inner);
}

void TKitFill::Paint(QPainter& p) {
    if (IsBlank()) return;
    // A gradient takes many fills: the face is kept as a picture until something changes.
    if (picture_.isNull() || picture_.size() != size()) {
        // An image with no width or height is null and cannot be painted on, hence at least one
        // pixel each way.
        QImage picture(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; clearing them also lets what lies behind show where
        // the fill leaves gaps.
        picture.fill(Qt::transparent);
        QPainter pp(&picture);
        // A painter on an image does not start with the control's pen and font, so both are set by
        // hand.
        pp.setPen(QPen(palette().brush(QPalette::WindowText), 1));
        pp.setFont(font());
        try {
            PaintFace(pp);
        } catch (const EKitError&) {
            // A fault of the kit's own leaves the face as far as it got.
        }
        pp.end();
        // A face cut short by a kit error is kept like a complete one, so the drawing is not tried
        // again at every paint.
        picture_ = picture;
        ++pictureBuilds_;
    }
    p.drawImage(0, 0, picture_);
}

void TKitFill::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::FontChange)
        picture_ = QImage();
    TKitGraphicControl::changeEvent(event);
}

void TKitFill::resizeEvent(QResizeEvent* event) {
    picture_ = QImage();
    TKitGraphicControl::resizeEvent(event);
}

// The base handler is not called, so the event stays accepted and does not go on to the parent
// unless the handler ignores it. The move and release handlers work the same way.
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
