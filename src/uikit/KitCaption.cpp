/*
 * Holds a caption's text, layout and two font sub-objects, and paints text with them. Changes to
 * either sub-object come back through one handler, which keeps font and rotation compatible before
 * the caption reports its own change. Drawing first works out a target rectangle and text flags,
 * then hands both to the shared caption painter.
 */
#include "uikit/KitCaption.h"

#include <QPainter>

namespace nemrix {

TKitCaption::TKitCaption(QObject* parent)
    : TKitObject(parent), font_(new TFont(this)), fontFX_(new TKitFxCaption(this)) {
    font_->OnChange = [this](QObject* sender) { FontChanged(sender); };
    fontFX_->OnChange = [this](QObject* sender) { FontChanged(sender); };
}

TKitCaption::~TKitCaption() {
    // The handlers capture this, so they are detached before the caption's own part is gone.
    font_->OnChange = nullptr;
    fontFX_->OnChange = nullptr;
}

void TKitCaption::SetAlignment(TKitAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    NotifyChanged();
}

void TKitCaption::SetCaption(const QString& value) {
    if (value == caption_) return;
    caption_ = value;
    NotifyChanged();
}

void TKitCaption::SetMultiLine(bool value) {
    if (value == multiLine_) return;
    multiLine_ = value;
    NotifyChanged();
}

void TKitCaption::FontChanged(QObject* sender) {
    if (fontFX_->Angle() != 0 && !KitIsTrueTypeFont(font_->Font())) {
        // The side that did not change gives way. Its setter runs between BeginUpdate and
        // EndUpdate(false) because it would otherwise come back here through OnChange; the one
        // NotifyChanged below reports both changes.
        if (sender == font_) {
            fontFX_->BeginUpdate();
            fontFX_->SetAngle(0);
            fontFX_->EndUpdate(false);
        } else {
            QFont f = font_->Font();
            f.setFamily(QStringLiteral("Arial"));
            font_->BeginUpdate();
            font_->SetFont(f);
            font_->EndUpdate(false);
        }
    }
    NotifyChanged();
}

void TKitCaption::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitCaption*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    // The font goes in before the effect, so the copied angle is checked against the copied font,
    // not the old one.
    SetFont(*other->font_);
    SetFontFX(*other->fontFX_);
    SetAlignment(other->alignment_);
    SetCaption(other->caption_);
    SetMultiLine(other->multiLine_);
    EndUpdate(true);
}

std::string TKitCaption::GetDescription() const { return "{" + caption_.toStdString() + "}"; }

TRect TKitCaption::CaptionTarget(const QString& text, const TRect& rect, unsigned state, unsigned& flags) const {
    const bool prefix = (state & kcShowAccel) != 0;
    flags = KitAlignmentTextFlags(alignment_) | DT_EXPANDTABS | DT_WORDBREAK | (prefix ? 0u : unsigned(DT_NOPREFIX));
    const unsigned single = flags | DT_SINGLELINE;
    // Rotated text is laid out as a single line even with multi-line on, except at agTopLeft,
    // which follows the ordinary rules below.
    if (fontFX_->Angle() != 0 && alignment_ != TKitAlignment::agTopLeft) {
        flags = single;
        return KitCaptionRect(alignment_, text, fontFX_, single, prefix, false, font_->Font(), rect);
    }
    if (multiLine_) {
        // Below the top row the text block is placed by the alignment; at the top it fills rect.
        if (int(alignment_) >= int(TKitAlignment::agCenterLeft))
            return KitCaptionRect(alignment_, text, fontFX_, flags, prefix, true, font_->Font(), rect);
        return rect;
    }
    flags = single;
    return rect;
}

void TKitCaption::DrawCaption(QPainter& p, const QString& text, uint32_t origin, TColor colour, unsigned state,
                              const TRect& rect) const {
    TRect clip = rect;
    if (origin != 0) {
        // Both halves are signed: 0xFFFE0003 moves the clip by 3 to the right and 2 up. The text
        // target still comes from the unmoved rect.
        const int dx = static_cast<int16_t>(origin & 0xFFFF), dy = static_cast<int16_t>(origin >> 16);
        clip = Rect(rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy);
    }
    unsigned flags = 0;
    const TRect target = CaptionTarget(text, rect, state, flags);
    // The caller gets its painter back with its own brush and font.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setFont(font_->Font());
    KitDrawCaption(p, text, fontFX_, (state & kcClip) ? &clip : nullptr, state, flags, target, font_->Color(), colour);
    p.restore();
}

}  // namespace nemrix
