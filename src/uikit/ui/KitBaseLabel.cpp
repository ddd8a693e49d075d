/*
 * Keeps the label's properties and passes their changes on; measuring is left to derived classes
 * through the virtual AdjustSize, which is empty in this base. Setters ignore an unchanged value,
 * and those that affect the layout go through FaceChanged, which does nothing while loading, so
 * Loaded sizes the label afterwards. Twinkling flips a phase flag from a timer that exists only
 * while it runs.
 */
#include "uikit/ui/KitBaseLabel.h"

#include <QEvent>

namespace nemrix {

// Each option adds its flag independently: options 5 (path ellipsis and edit control) give
// DT_PATH_ELLIPSIS | 0x2000. Unknown bits are dropped.
unsigned KitLabelOptionFlags(TKitLabelOptions options) {
    unsigned flags = 0;
    if (options & loPathEllipsis) flags |= DT_PATH_ELLIPSIS;
    if (options & loEndEllipsis) flags |= DT_END_ELLIPSIS;
    if (options & loEditControl) flags |= 0x2000;  // wrap as an edit control does
    return flags;
}

TKitBaseLabel::TKitBaseLabel(QWidget* parent) : TKitBaseGraphicControl(parent) {}

TKitBaseLabel::~TKitBaseLabel() = default;

void TKitBaseLabel::SetCaption(const QString& value) {
    if (value == caption_) return;
    caption_ = value;
    UpdateAccelerator();
    AdjustSize();
    Redraw();
}

void TKitBaseLabel::SetAlignment(TKitAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    FaceChanged(this);
}

void TKitBaseLabel::SetOptions(TKitLabelOptions value) {
    if (value == options_) return;
    options_ = value;
    FaceChanged(this);
}

void TKitBaseLabel::SetAutoSize(bool value) {
    if (value == autoSize_) return;
    autoSize_ = value;
    AdjustSize();
}

void TKitBaseLabel::SetMultiLine(bool value) {
    if (value == multiLine_) return;
    multiLine_ = value;
    FaceChanged(this);
}

void TKitBaseLabel::SetShowAccelChar(bool value) {
    if (value == showAccelChar_) return;
    showAccelChar_ = value;
    UpdateAccelerator();
    Redraw();
}

void TKitBaseLabel::SetFocusControl(QWidget* control) {
    focusControl_ = control;
    UpdateAccelerator();
}

void TKitBaseLabel::UpdateAccelerator() {
    // Only a label that can pass the focus on takes its key from the window.
    SetAcceleratorText(showAccelChar_ && !focusControl_.isNull() ? caption_ : QString());
}

void TKitBaseLabel::SetTwinkle(bool value) {
    if (value == twinkle_) return;
    twinkle_ = value;
    if (value) {
        // The property stays set at design time, but no timer starts and the label remains in its
        // shown phase.
        if (Designing()) return;
        timer_.reset();
        timer_ = std::make_unique<TKitTimer>(uint16_t(twinkleVisible_), useGlobalTimer_, isEnabled(),
                                             [this](QObject*) { TwinkleTick(); });
    } else {
        timer_.reset();
        // Twinkling may stop during the hidden phase, so the shown phase is restored before the
        // redraw.
        shown_ = true;
        Redraw();
    }
}

void TKitBaseLabel::TwinkleTick() {
    if (!timer_) return;
    shown_ = !shown_;
    // The interval is that of the phase just entered, so a changed duration takes hold at the next
    // tick that enters its phase.
    timer_->SetInterval(uint16_t(shown_ ? twinkleVisible_ : twinkleInVisible_));
    if (isVisible()) Redraw();
}

void TKitBaseLabel::SetFontSmoothing(bool value) {
    if (value == fontSmoothing_) return;
    fontSmoothing_ = value;
    QFont f = font();
    f.setStyleStrategy(value ? QFont::PreferAntialias : QFont::NoAntialias);
    // No redraw is needed here: setFont raises a FontChange event, which changeEvent turns into
    // FaceChanged.
    setFont(f);
}

void TKitBaseLabel::SetFontColor(TColor value) {
    if (value == fontColor_) return;
    fontColor_ = value;
    Redraw();
}

void TKitBaseLabel::FaceChanged(QObject* sender) {
    if (Loading()) return;
    AdjustSize();
    TKitBaseGraphicControl::FaceChanged(sender);
}

void TKitBaseLabel::Loaded() {
    TKitBaseGraphicControl::Loaded();
    AdjustSize();
}

// Matches without regard to case. False leaves the key unhandled, also when the target is disabled
// or takes no focus. The null check matters because the QPointer clears itself when the control is
// destroyed.
bool TKitBaseLabel::DialogChar(QChar key) {
    if (!showAccelChar_ || focusControl_.isNull() || !isEnabled()) return false;
    const QChar accel = KitAccelChar(caption_);
    if (accel.isNull() || accel.toUpper() != key.toUpper()) return false;
    if (!focusControl_->isEnabled() || focusControl_->focusPolicy() == Qt::NoFocus) return false;
    focusControl_->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void TKitBaseLabel::changeEvent(QEvent* e) {
    TKitBaseGraphicControl::changeEvent(e);
    if (e->type() == QEvent::FontChange) FaceChanged(this);
    if (e->type() == QEvent::EnabledChange && timer_) timer_->SetEnabled(isEnabled());
}

}  // namespace nemrix
