/*
 * Runs a picture through a fixed sequence of effects: flips, grey scale, inversion, brightness and
 * last the blend with the alpha object's fill. ApplyEffects works on a bitmap in place, while
 * ApplyEffectsToArea first copies part of a source into a target. With flag 4 set, both store
 * their result in the same buffer_ and replay it while bufferValid_ holds. A change to the
 * settings or to the alpha object clears that flag, so the next call computes the effects again.
 */
#include "uikit/KitBitmapEffectObject.h"

#include <QPainter>

#include <algorithm>

#include "uikit/KitBmp.h"

namespace nemrix {

namespace {

// Goes through a one-bit image and back to the bitmap's own format, so the effects that follow
// find the pixel layout unchanged.
void Monochrome(QImage& bitmap) {
    const QImage mono = bitmap.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    bitmap = mono.convertToFormat(bitmap.format());
}

}  // namespace

TKitBitmapEffectObject::TKitBitmapEffectObject(QObject* parent) : TKitObject(parent), alpha_(new TKitAlphaObject(this)) {
    // Routes changes of the alpha object through ChangedBy, so a new fill or strength also
    // invalidates the buffer.
    alpha_->OnChange = [this](QObject* sender) { ChangedBy(sender); };
}

bool TKitBitmapEffectObject::GetBoolProp(int index) const { return index >= 0 && index < 6 && flags_[index]; }

void TKitBitmapEffectObject::SetBoolProp(int index, bool value) {
    if (index < 0 || index > 5 || flags_[index] == value) return;
    flags_[index] = value;
    // Switching buffering on starts with a one-pixel placeholder that is marked invalid, so it is
    // never drawn; switching it off frees the stored image.
    if (index == 4) {
        bufferValid_ = false;
        buffer_ = value ? QImage(1, 1, QImage::Format_BGR888) : QImage();
    }
    NotifyChanged();
}

void TKitBitmapEffectObject::SetBrightness(int value) {
    // The limit also keeps the later cast to int16_t lossless; 300 is stored as 255.
    value = std::clamp(value, -255, 255);
    if (value == brightness_) return;
    brightness_ = value;
    NotifyChanged();
}

void TKitBitmapEffectObject::ChangedBy(QObject* sender) {
    TKitObject::ChangedBy(sender);
    bufferValid_ = false;
}

void TKitBitmapEffectObject::NotifyChanged() {
    TKitObject::NotifyChanged();
    bufferValid_ = false;
}

bool TKitBitmapEffectObject::IsEffectActive() const {
    return flags_[0] || flags_[1] || flags_[2] || flags_[3] || alpha_->IsAlphaActive() || brightness_ != 0;
}

void TKitBitmapEffectObject::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitBitmapEffectObject*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    for (int i = 0; i < 4; ++i) flags_[i] = other->flags_[i];
    brightness_ = other->brightness_;
    // Uses the setter so that buffer_ is set up or freed along with the flag; the other object's
    // stored image is not taken over.
    SetBoolProp(4, other->flags_[4]);
    alpha_->Assign(other->alpha_);
    EndUpdate(true);
}

std::string TKitBitmapEffectObject::GetDescription() const {
    std::string text;
    // Words are joined by commas: a vertical flip, grey scale and a brightness of 10 give
    // {FV,GS,B}, and no effect gives {Disabled}.
    auto add = [&text](const char* word) { text += (text.empty() ? "" : ",") + std::string(word); };
    if (alpha_->FillObject()->Style() != TKitFillStyle::sfNone) add("alpha");
    if (flags_[0]) add("FV");
    if (flags_[1]) add("FH");
    if (flags_[2]) add("GS");
    if (flags_[3]) add("INV");
    if (brightness_ != 0) add("B");
    return "{" + (text.empty() ? std::string("Disabled") : text) + "}";
}

void TKitBitmapEffectObject::ApplyEffects(QImage& bitmap) {
    // The replay ignores what the bitmap holds now, so a caller whose picture has changed must
    // call InvalidateBuffer first.
    if (flags_[4] && bufferValid_) {
        QPainter p(&bitmap);
        p.drawImage(0, 0, buffer_);
        return;
    }
    const TRect all = Rect(0, 0, bitmap.width(), bitmap.height());
    if (BytesPerPixel(bitmap) == 0) bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    if (flags_[0]) FlipBitmapVertical(bitmap, all, bitmap, QPoint(0, 0));
    if (flags_[1]) FlipBitmapHorizontal(bitmap, all, bitmap, QPoint(0, 0));
    if (flags_[2]) GrayBitmap(bitmap, all, bitmap, QPoint(0, 0));
    if (flags_[3]) InvertBitmap(bitmap, all, bitmap, QPoint(0, 0));
    if (flags_[5]) Monochrome(bitmap);
    if (brightness_ != 0) BrightenBitmap(bitmap, all, bitmap, QPoint(0, 0), int16_t(brightness_));
    // Blended after the brightness step, so the fill itself is not brightened.
    alpha_->BlendAlpha(bitmap);
    if (flags_[4]) {
        buffer_ = bitmap.copy();
        bufferValid_ = true;
    }
}

void TKitBitmapEffectObject::ApplyEffectsToArea(const QImage& source, const TRect& sourceRect, const TRect& area,
                                                QImage& target) {
    // As in ApplyEffects, the stored result is used without looking at source, sourceRect or area.
    if (flags_[4] && bufferValid_) {
        QPainter p(&target);
        p.drawImage(0, 0, buffer_);
        return;
    }
    if (target.isNull()) target = QImage(sourceRect.Width(), sourceRect.Height(), QImage::Format_RGB32);
    if (BytesPerPixel(target) == 0) target = target.convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&target);
        // Source mode replaces the target's pixels, alpha included, instead of blending with what
        // was there. The block ends the painter before target is changed or reassigned below.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), source, sourceRect.ToQRect());
    }
    // Source and destination are the same spot, so each effect rewrites the area in place.
    const QPoint at(area.Left, area.Top);
    if (flags_[0]) FlipBitmapVertical(target, area, target, at);
    if (flags_[1]) FlipBitmapHorizontal(target, area, target, at);
    if (flags_[2]) GrayBitmap(target, area, target, at);
    if (flags_[3]) InvertBitmap(target, area, target, at);
    if (brightness_ != 0) BrightenBitmap(target, area, target, at, int16_t(brightness_));
    const TKitFillObject* fill = alpha_->FillObject();
    if (fill->Style() != TKitFillStyle::sfNone) {
        QImage painted(sourceRect.Width() + 2, sourceRect.Height() + 2, QImage::Format_BGR888);
        painted.fill(Qt::white);
        {
            QPainter p(&painted);
            fill->FillArea(p, Rect(0, 0, painted.width(), painted.height()), QPoint(), clWhite);
        }
        // Brought to the format of the painted fill, so both images have the same pixel layout
        // when blended; target keeps this format afterwards.
        target = target.convertToFormat(QImage::Format_BGR888);
        BlendBitmaps(target, painted, area, at, alpha_->Strength(), target, at);
    }
    if (flags_[4]) {
        buffer_ = target.copy();
        bufferValid_ = true;
    }
}

}  // namespace nemrix
