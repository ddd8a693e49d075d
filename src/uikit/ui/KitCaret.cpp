/*
 * Keeps a caret's shape and position and draws it by inverting the pixels under it. Show marks it
 * visible and calls CreateCaret, which puts the application's cursor flash time at BlinkRate and
 * starts the timer; each tick turns the drawn phase over and asks the owner to repaint. Paint
 * draws only while the caret is visible, created and in its on phase. The flash time is shared by
 * the whole application, so savedBlinkRate_ and flashTimeSet_ must stay paired: saved once, put
 * back once.
 */
#include "uikit/ui/KitCaret.h"

#include <QGuiApplication>
#include <algorithm>
#include <QStyleHints>
#include <QWidget>

#include "uikit/KitDraw.h"

namespace nemrix {

namespace {
int FlashTime() { return QGuiApplication::styleHints()->cursorFlashTime(); }
void SetFlashTime(int ms) { QGuiApplication::styleHints()->setCursorFlashTime(ms); }
}  // namespace

TKitCaret::TKitCaret(QWidget* owner) : TKitObject(owner), owner_(owner), blinkRate_(FlashTime()), savedBlinkRate_(FlashTime()) {
    bitmap_ = QImage(1, 1, QImage::Format_RGB32);
    bitmap_.fill(Qt::black);
    QObject::connect(&flash_, &QTimer::timeout, this, [this] {
        flashOn_ = !flashOn_;
        if (owner_) owner_->update();
    });
}

TKitCaret::~TKitCaret() {
    if (flashTimeSet_) SetFlashTime(savedBlinkRate_);
}

void TKitCaret::SetIndexProp(int index, int value) {
    int* field = nullptr;
    switch (index) {
        case 0: field = &width_; break;
        case 1: field = &height_; break;
        case 2: field = &imageIndex_; break;
        case 3: field = &listIndex_; break;
        case 4: field = &fontHeight_; break;
        default: return;
    }
    if (*field == value) return;
    *field = value;
    NotifyChanged();
}

void TKitCaret::SetStyle(TKitCaretStyles value) {
    if (value == style_) return;
    style_ = value;
    NotifyChanged();
}

void TKitCaret::SetBlinkRate(int value) {
    if (value == blinkRate_) return;
    blinkRate_ = value;
    if (flashTimeSet_) SetFlashTime(blinkRate_);
    if (created_) CreateCaret();
    NotifyChanged();
}

void TKitCaret::SetBitmap(const QImage& value) {
    bitmap_ = value;
    NotifyChanged();
}

void TKitCaret::SetCaretBmpMode(TKitCaretBitmap value) {
    if (value == bmpMode_) return;
    bmpMode_ = value;
    NotifyChanged();
}

void TKitCaret::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitCaret*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    blinkRate_ = other->blinkRate_;
    width_ = other->width_;
    height_ = other->height_;
    style_ = other->style_;
    NotifyChanged();
}

void TKitCaret::CreateCaret() {
    // Show comes here each time, so the flash time is saved only when none is held. Saving it
    // again would take the caret's own rate for the previous one and lose the value to restore.
    if (!flashTimeSet_) {
        savedBlinkRate_ = FlashTime();
        flashTimeSet_ = true;
    }
    SetFlashTime(blinkRate_);
    created_ = true;
    flashOn_ = true;
    // The rate covers a whole on and off cycle, so the timer gets half: 1000 gives a tick every
    // 500 ms, and 1 is raised from 0 to 1. At zero or below the timer stops with flashOn_ true,
    // which leaves a steady caret.
    if (blinkRate_ > 0) flash_.start(std::max(1, blinkRate_ / 2));
    else flash_.stop();
}

void TKitCaret::DestroyCaret() {
    if (flashTimeSet_) {
        SetFlashTime(savedBlinkRate_);
        flashTimeSet_ = false;
    }
    created_ = false;
    visible_ = false;
    flash_.stop();
}

void TKitCaret::Show(bool designing) {
    if (designing || !enabled_) return;
    visible_ = true;
    CreateCaret();
    if (owner_) owner_->update();
}

void TKitCaret::Hide() {
    visible_ = false;
    flash_.stop();
    if (flashTimeSet_) {
        SetFlashTime(savedBlinkRate_);
        flashTimeSet_ = false;
    }
    if (owner_) owner_->update();
}

void TKitCaret::SetPos(int x, int y) {
    // A move without the focus is dropped, not remembered, so the position has to be set again
    // once the focus is there.
    if (owner_ && !owner_->hasFocus()) return;
    if (pos_ == QPoint(x, y)) return;
    pos_ = QPoint(x, y);
    if (owner_) owner_->update();
}

// With the initial values csDefault is 1 x 13 and csBlock 2 x 10. csUnder and csOver both give 2 x
// 1; Paint does not shift them, so the position alone decides where the bar lies.
QSize TKitCaret::ShapeSize() const {
    switch (style_) {
        case TKitCaretStyles::csDefault: return QSize(1, fontHeight_);
        case TKitCaretStyles::csBlock:
        case TKitCaretStyles::csUnderBlock: return QSize(width_, height_);
        case TKitCaretStyles::csUnder:
        case TKitCaretStyles::csOver: return QSize(width_, 1);
        case TKitCaretStyles::csBitmap:
            return bmpMode_ == TKitCaretBitmap::cbBmpSize ? bitmap_.size() : QSize(width_, height_);
    }
    return QSize(1, fontHeight_);
}

void TKitCaret::Paint(QPainter& p) const {
    if (!visible_ || !created_ || !flashOn_) return;
    const QSize size = ShapeSize();
    const QRect r(pos_, size);
    p.save();
    // XOR with white turns each colour into its inverse, so the caret shows on light and dark
    // ground alike. In a bitmap, black pixels leave the ground as it is.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (style_ == TKitCaretStyles::csBitmap) {
        if (bmpMode_ == TKitCaretBitmap::cbBmpSize) p.drawImage(r.topLeft(), bitmap_);
        else KitDrawBitmap(p, TRect::FromQRect(r), bitmap_, clNone, bmpMode_ == TKitCaretBitmap::cbTile ? kpTile : kpStretch);
    } else {
        p.fillRect(r, Qt::white);
    }
    p.restore();
}

}  // namespace nemrix
