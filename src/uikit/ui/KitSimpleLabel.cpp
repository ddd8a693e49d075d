/*
 * Paints a caption that can also act as a link. The jump mode decides both the look, set by
 * ApplyJumpMode, and what Click does: open a web or mail address, open a document, or run OnClick
 * or the attached action. A left press changes the colour, and a release inside the label ends in
 * Click. With legacyJump_ set, colour and underline setters act at once, and loading switches the
 * mode to jmInternet.
 */
#include "uikit/ui/KitSimpleLabel.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include "platform/ShellOpen.h"

namespace nemrix {

TKitCustomSimpleLabel::TKitCustomSimpleLabel(QWidget* parent)
    : TKitBaseLabel(parent), font3D_(new TKit3DCaption(this)) {
    SetColor(clWindow);
    font3D_->OnChange = [this](QObject* sender) { FaceChanged(sender); };
}

// Without legacyJump_ the value is only stored, and ApplyJumpMode uses it the next time a link
// mode is set.
void TKitCustomSimpleLabel::SetInActiveColor(TColor value) {
    inActiveColor_ = value;
    if (legacyJump_) SetFontColor(value);
}

void TKitCustomSimpleLabel::SetJumpUnderline(bool value) {
    jumpUnderline_ = value;
    if (legacyJump_) {
        QFont f = font();
        f.setUnderline(value);
        setFont(f);
    }
}

void TKitCustomSimpleLabel::SetJumpMode(TKitJumpModes value) {
    if (value == jumpMode_) return;
    jumpMode_ = value;
    // Applying jmNone would paint the font black, which would overwrite the colour being loaded;
    // the mode itself is already stored.
    if (Loading() && value == TKitJumpModes::jmNone) return;
    ApplyJumpMode();
}

void TKitCustomSimpleLabel::ApplyJumpMode() {
    QFont f = font();
    if (jumpMode_ != TKitJumpModes::jmNone) {
        pressCount_ = 0;
        SetFontColor(inActiveColor_);
        if (jumpUnderline_) f.setUnderline(true);
        if (!Designing()) setCursor(Qt::PointingHandCursor);
    } else {
        if (!Designing()) unsetCursor();
        SetFontColor(clBlack);
        if (jumpUnderline_) f.setUnderline(false);
    }
    setFont(f);
}

void TKitCustomSimpleLabel::Loaded() {
    // Writes the field directly, so ApplyJumpMode does not run and the loaded colour and font
    // stay.
    if (legacyJump_) jumpMode_ = TKitJumpModes::jmInternet;
    TKitBaseLabel::Loaded();
}

void TKitCustomSimpleLabel::Click() {
    switch (jumpMode_) {
        case TKitJumpModes::jmInternet: {
            // The jump text comes first and the caption stands in when it is blank. In the caption
            // an @ decides for mail; in the jump text only the mailto: prefix does, and mid(7)
            // cuts off its seven characters.
            const QString jump = jump_.trimmed();
            bool opened;
            if (!jump.isEmpty()) {
                opened = jump.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
                             ? platform::OpenMailAddress(jump.mid(7))
                             : platform::OpenWebAddress(jump);
            } else if (Caption().contains(QLatin1Char('@'))) {
                opened = platform::OpenMailAddress(Caption());
            } else {
                opened = platform::OpenWebAddress(Caption());
            }
            // A failed opening turns the label into plain, disabled text, so it cannot be clicked
            // again until it is enabled.
            if (!opened) {
                SetJumpMode(TKitJumpModes::jmNone);
                setEnabled(false);
            }
            return;
        }
        case TKitJumpModes::jmApplication: {
            const QString target = jump_.trimmed().isEmpty() ? Caption() : jump_.trimmed();
            // Links as links; anything else only as an existing document that cannot run.
            if (!platform::WebAddressUrl(target).isEmpty()) platform::OpenWebAddress(target);
            else if (target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) platform::OpenMailAddress(target.mid(7));
            else platform::OpenDocument(target);
            return;
        }
        default:
            // Reached for jmNone and jmCustom. OnClick takes precedence, and the action is
            // triggered only when no handler is set.
            if (OnClick) OnClick(this);
            else if (QAction* action = Action()) action->trigger();
            return;
    }
}

// Takes over text and enabled state in jmCustom alone; action must not be null there.
void TKitCustomSimpleLabel::ActionChange(QAction* action) {
    if (jumpMode_ != TKitJumpModes::jmCustom) return;
    SetCaption(action->text());
    setEnabled(action->isEnabled());
}

void TKitCustomSimpleLabel::AdjustSize() {
    if (!AutoSize() || Loading()) return;
    TRect r = Rect(0, 0, width(), height());
    KitMeasureCaption(GetLabelText(), font3D_, KitLabelOptionFlags(Options()), ShowAccelChar(), MultiLine(), font(), r);
    // The rectangle starts at (0,0), so its right and bottom edges are the measured width and
    // height.
    resize(r.Right, r.Bottom);
}

void TKitCustomSimpleLabel::paintEvent(QPaintEvent*) {
    // PaintingNow blocks a second paint started from within this one. The early returns below come
    // before the flag is set, so they need not clear it.
    if (PaintingNow() || Loading()) return;
    QPainter p(this);
    if (IsBlank()) {
        if (Designing()) PaintDesignFrame(p);
        return;
    }
    const QString text = GetLabelText();
    SetPaintingNow(true);
    TRect r = ClientRect();
    if (!Transparent()) KitFillRect(p, r, Color());
    unsigned flags = 0;
    // DrawText applies vertical centring and bottom alignment to single lines only, so for several
    // lines the rectangle itself is placed. The test relies on the enum listing the top alignments
    // before agCenterLeft.
    if (MultiLine() && int(Alignment()) >= int(TKitAlignment::agCenterLeft))
        r = KitCaptionRect(Alignment(), text, font3D_, KitLabelOptionFlags(Options()), ShowAccelChar(), true, font(), r);
    else if (!MultiLine())
        flags |= DT_SINGLELINE;
    flags |= DT_EXPANDTABS | DT_WORDBREAK | KitAlignmentTextFlags(Alignment()) | KitLabelOptionFlags(Options());
    if (!ShowAccelChar()) flags |= DT_NOPREFIX;
    p.setFont(font());
    const unsigned state = isEnabled() ? kcEnabled : 0u;
    if (ShownPhase()) KitDrawCaption(p, text, font3D_, nullptr, state, flags, r, FontColor(), Color());
    else if (TwinkleColor() != clNone) KitDrawCaption(p, text, font3D_, nullptr, state, flags, r, TwinkleColor(), Color());
    SetPaintingNow(false);
}

void TKitCustomSimpleLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        if (jumpMode_ != TKitJumpModes::jmNone) {
            ++pressCount_;
            SetFontColor(activeColor_);
        }
    }
    TKitBaseLabel::mousePressEvent(e);
}

void TKitCustomSimpleLabel::mouseReleaseEvent(QMouseEvent* e) {
    // Worked out before pressed_ is cleared. A press that began elsewhere, or a release outside
    // the label, is no click.
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) {
        pressed_ = false;
        // In the other link modes the label keeps its active colour after the release.
        if (legacyJump_) SetFontColor(inActiveColor_);
    }
    TKitBaseLabel::mouseReleaseEvent(e);
    // Comes last because Click can change the mode or disable the label, and the press has to be
    // finished by then.
    if (click) Click();
}

}  // namespace nemrix
