/*
 * Implements buttons that draw their own face, glyph and caption and turn mouse, keyboard, group
 * and menu input into one face state. The input handlers go through SetButtonState, which decides
 * whether a change needs a repaint and runs the hover timer; changeEvent and the auto-repeat press
 * also assign state_ directly. Painting runs from paintEvent to PaintButton, which lays down
 * background and face before DrawContent passes glyph and caption to the glyph object. The latched
 * flag pressed_ is kept apart from the face state, and siblings under one parent settle it by
 * broadcasting. The derived speed button adds styles by overriding the painting and the state
 * questions the base asks.
 */
#include "uikit/ui/KitSpeedButton.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "uikit/ui/KitStyleTheme.h"

namespace nemrix {

namespace {

// One popup function shared by every button in the process; while it is empty, menus run their own
// loop.
TKitMenuPopup g_popup;

// Both far edges count as inside: for a 23 by 22 button x may be 0 to 23 and y 0 to 22.
bool Inside(QPoint p, int w, int h) { return p.x() >= 0 && p.x() <= w && p.y() >= 0 && p.y() <= h; }

}  // namespace

void SetKitMenuPopup(TKitMenuPopup popup) { g_popup = std::move(popup); }

// Must not return before the menu has closed, because DropDown resets the button's state right
// after this call.
void KitPopupMenu(QMenu* menu, QPoint screen) {
    if (g_popup) g_popup(menu, screen);
    else menu->exec(screen);
}

// ---- TKitBaseGraphicButton

TKitBaseGraphicButton::TKitBaseGraphicButton(QWidget* parent)
    : TKitBaseControl(parent), layout_(new TKitButtonLayout(this)), fontFX_(new TKitFxCaption(this)) {
    layout_->OnChange = [this](QObject* sender) { FaceChanged(sender); };
    // Effects and font are kept compatible from both sides: turning the caption while a
    // non-TrueType font is set switches the font to Arial here, whereas choosing such a font later
    // makes changeEvent reset the angle to 0.
    fontFX_->OnChange = [this](QObject*) {
        if (fontFX_->Angle() != 0 && !KitIsTrueTypeFont(font())) {
            QFont f = font();
            f.setFamily(QStringLiteral("Arial"));
            setFont(f);
        }
        RepaintNow();
    };
    glyph_.OnChange = [this](QObject* sender) { FaceChanged(sender); };
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    SetColor(clWindow);
    resize(25, 25);
}

TKitBaseGraphicButton::~TKitBaseGraphicButton() {
    // The timer and change handlers capture this, so they are dropped first; otherwise a late tick
    // or change could call into a half-destroyed button.
    timers_[0].reset();
    timers_[1].reset();
    layout_->OnChange = nullptr;
    fontFX_->OnChange = nullptr;
    glyph_.OnChange = nullptr;
}

void TKitBaseGraphicButton::SetCaption(const QString& value) {
    if (value == caption_) return;
    caption_ = value;
    SetAcceleratorText(caption_);
    RepaintNow();
}

void TKitBaseGraphicButton::SetUseCaption(bool value) {
    if (value == useCaption_) return;
    useCaption_ = value;
    RepaintNow();
}

void TKitBaseGraphicButton::SetEnterColor(TColor value) {
    if (value == enterColor_) return;
    enterColor_ = value;
    RepaintNow();
}

void TKitBaseGraphicButton::SetEnterColorChange(bool value) {
    if (value == enterColorChange_) return;
    enterColorChange_ = value;
    RepaintNow();
}

void TKitBaseGraphicButton::SetFontColor(TColor value) {
    if (value == fontColor_) return;
    fontColor_ = value;
    RepaintNow();
}

void TKitBaseGraphicButton::SetMultiLine(bool value) {
    if (value == multiLine_) return;
    multiLine_ = value;
    RepaintNow();
}

void TKitBaseGraphicButton::SetGlyph(const QImage& bitmap) {
    // A glyph set by hand replaces the image list, but while loading the list stays.
    // ImageListChanged writes to glyph_ directly, since going through this setter would drop the
    // list it reads from.
    if (!Loading()) SetImageList(nullptr);
    glyph_.SetGlyph(bitmap);
}

void TKitBaseGraphicButton::SetNumGlyphs(int value) { glyph_.SetNumGlyphs(value); }

void TKitBaseGraphicButton::SetTransparentFlag(bool value) {
    transparent_ = value;
    // WA_OpaquePaintEvent promises Qt that the paint event covers the whole widget, which a
    // see-through face does not do, so the attribute must stay the opposite of transparent_.
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
}

void TKitBaseGraphicButton::RepaintNow() {
    // A request made while updating, loading or hidden is dropped and not counted. Otherwise an
    // opaque button, or one with a kit background, paints before this returns, while other
    // transparent buttons are only invalidated.
    if (IsUpdating() || Loading() || !isVisible()) return;
    ++paintCount_;
    if (!transparent_ || UsesParentBackground()) repaint();
    else update();
}

void TKitBaseGraphicButton::ImageListChanged(QObject*) {
    TKitCustomImageList* list = ImageList();
    // Without a list the current glyph stays, but a list with an invalid index clears it.
    if (list == nullptr) return;
    if (list->IsValidImage(ListIndex(), ImageIndex())) glyph_.SetGlyph(list->GetBitmap(ListIndex(), ImageIndex()));
    else glyph_.SetGlyph(QImage());
}

void TKitBaseGraphicButton::Loaded() {
    TKitBaseControl::Loaded();
    UpdateSplit();
}

// ---- state

void TKitBaseGraphicButton::SetButtonState(TKitButtonFaceState state, bool force) {
    // Without force an unchanged state does nothing, so callers pass force when the look changes
    // but the state value does not, as when the pointer enters a latched button.
    if (state == state_ && !force) return;
    const TKitButtonFaceState old = state_;
    bool repaintNeeded = true;
    const bool upHot = (old == bfsUp && state == bfsHot) || (old == bfsHot && state == bfsUp);
    const bool hotDown = (old == bfsHot && state == bfsDown) || (old == bfsDown && state == bfsHot);
    // Up and hot look the same on a button that is not flat or uncolored, has at most two glyph
    // images and no active enter colour, so moving between them only records the state. Between
    // hot and down the test is just fewer than three images.
    if (!IsUncoloredGlyph() && !IsFlatStyle() && glyph_.NumGlyphs() <= 2 && !(enterColorChange_ && hoverTracking_) && upHot)
        repaintNeeded = false;
    if (glyph_.NumGlyphs() < 3 && hotDown) repaintNeeded = false;
    if (force) repaintNeeded = true;
    // The state MouseLeft goes back to. Up to hot stores up, while down to hot stores down, so a
    // latched button that was shown hot returns to down when the pointer leaves.
    returnState_ = state == bfsHot && old != bfsDown ? bfsUp : old;
    state_ = state;
    if (repaintNeeded) RepaintNow();
    if (hoverTracking_) {
        // Slot 0 runs only while the button is hot and not latched, checking every 100 ms whether
        // the pointer has gone.
        if (old == bfsHot && state != bfsHot) StopTimer(0);
        if (state == bfsHot && !pressed_) StartTimer(0, 100);
    }
}

void TKitBaseGraphicButton::StartTimer(int slot, int interval) {
    // Slot 0 watches for the pointer leaving, slot 1 drives auto-repeat. The repeat handler checks
    // the state on each tick, so it can keep running silently while the pointer is dragged off.
    // Intervals must fit in 16 bits.
    auto handler = slot == 0 ? TNotifyEvent([this](QObject*) { CheckMouseLeave(); })
                             : TNotifyEvent([this](QObject*) {
                                   if (state_ == bfsPushed) RepeatClick();
                               });
    timers_[slot] = std::make_unique<TKitTimer>(uint16_t(interval), useGlobalTimer_, true, std::move(handler));
}

void TKitBaseGraphicButton::StopTimer(int slot) { timers_[slot].reset(); }

QPoint TKitBaseGraphicButton::CursorPos() const { return mapFromGlobal(QCursor::pos()); }

void TKitBaseGraphicButton::CheckMouseLeave() {
    // Brings a hot button back to up even if no leave event arrived; a latched button is left
    // alone.
    if (isEnabled() && !pressed_ && !rect().contains(CursorPos())) SetButtonState(bfsUp);
}

void TKitBaseGraphicButton::RepeatClick() {
    // The press calls this before slot 1 exists, so the first click leaves the interval alone. The
    // first tick then changes the delay to the shorter interval: with the defaults of 500 and 100,
    // clicks come at about 0, 500, 600 and 700 ms.
    if (timers_[1]) timers_[1]->SetInterval(uint16_t(repeatingInterval_));
    Click();
}

void TKitBaseGraphicButton::Click() {
    if (OnClick) OnClick(this);
    else if (QAction* action = Action()) action->trigger();
}

void TKitBaseGraphicButton::ActionChange(QAction* action) {
    SetCaption(action->text());
    setEnabled(action->isEnabled());
    // Has an effect only in a group, because SetPressed turns any value into false while the group
    // index is 0.
    if (action->isCheckable()) SetPressed(action->isChecked());
}

// ---- groups

void TKitBaseGraphicButton::SetPressed(bool value) {
    // Latching needs a group, so GroupIndex has to be set before Pressed, or the request is lost.
    if (groupIndex_ == 0) value = false;
    if (value == pressed_) return;
    // Without AllowAllUp a latched button cannot be released from here; it comes up when a sibling
    // latches and ButtonPressed clears it.
    if (pressed_ && !allowAllUp_) return;
    pressed_ = value;
    if (value) {
        SetButtonState(isEnabled() ? bfsDown : bfsDisabledDown, true);
        BroadcastGroup();
    } else {
        SetButtonState(isEnabled() ? bfsUp : bfsDisabled, true);
    }
}

void TKitBaseGraphicButton::SetGroupIndex(int value) {
    if (value == groupIndex_) return;
    groupIndex_ = value;
    // Joining a group while latched releases a latched member there, and this button's AllowAllUp
    // is copied to the other members.
    BroadcastGroup();
}

void TKitBaseGraphicButton::SetAllowAllUp(bool value) {
    if (value == allowAllUp_) return;
    allowAllUp_ = value;
    BroadcastGroup();
}

void TKitBaseGraphicButton::BroadcastGroup() {
    if (parentWidget() == nullptr || groupIndex_ == 0) return;
    // Siblings are found among the parent's direct children, so buttons in different containers
    // never share a group, even with equal indexes. The sender is in the list too and is skipped
    // by ButtonPressed.
    for (QObject* child : parentWidget()->children()) {
        if (auto* button = qobject_cast<TKitBaseGraphicButton*>(child)) button->ButtonPressed(this);
    }
}

void TKitBaseGraphicButton::ButtonPressed(TKitBaseGraphicButton* sender) {
    if (sender == this || sender->groupIndex_ != groupIndex_) return;
    if (sender->pressed_ && pressed_) {
        pressed_ = false;
        if (state_ == bfsHot && IsUncoloredGlyph()) SetButtonState(bfsHot, true);
        else SetButtonState(isEnabled() ? bfsUp : bfsDisabled, true);
    }
    // Written straight to the field: the setter would broadcast again from each member.
    allowAllUp_ = sender->allowAllUp_;
}

// ---- drop-down

void TKitBaseGraphicButton::UpdateSplit() {
    const bool split = !menu_.isNull() && dropDownCombo_;
    if (split != split_ && !Loading()) {
        // The arrow part comes and goes with the split.
        resize(width() + (split ? dropDownComboWidth_ : -dropDownComboWidth_), height());
    }
    split_ = split;
    RepaintNow();
}

void TKitBaseGraphicButton::SetDropDownMenu(QMenu* menu) {
    if (menu == menu_) return;
    menu_ = menu;
    UpdateSplit();
}

void TKitBaseGraphicButton::SetDropDownCombo(bool value) {
    if (value == dropDownCombo_) return;
    dropDownCombo_ = value;
    UpdateSplit();
}

void TKitBaseGraphicButton::SetDropDownComboWidth(int value) {
    if (value == dropDownComboWidth_) return;
    // The old part width is still needed here, so the field is updated afterwards: a 37 pixel
    // button going from 12 to 16 becomes 41.
    if (split_ && !Loading()) resize(width() - dropDownComboWidth_ + value, height());
    dropDownComboWidth_ = value;
    RepaintNow();
}

void TKitBaseGraphicButton::DropDown() {
    if (menu_.isNull() || state_ == bfsDropped) return;
    // Set before the menu opens, so that mouse moves and releases are ignored and a second
    // DropDown returns at once. OnDropDown then runs while the menu can still be filled.
    SetButtonState(bfsDropped);
    if (OnDropDown) OnDropDown(this);
    // The indent shifts along the edge the menu hangs from: down the right edge, or rightwards
    // along the bottom edge.
    const QPoint at = dropDownRight_ ? mapToGlobal(QPoint(width(), dropDownIndent_))
                                     : mapToGlobal(QPoint(dropDownIndent_, height()));
    KitPopupMenu(menu_, at);
    // Mouse events that queued up while the menu was open are not for the button.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseMove})
        QCoreApplication::removePostedEvents(this, type);
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    // The pointer may be elsewhere by now; with hover tracking on, the hot state starts the leave
    // check, which then puts an unlatched button back to up.
    SetButtonState(bfsHot);
}

bool TKitBaseGraphicButton::DialogChar(QChar key) {
    const QChar accel = KitAccelChar(caption_);
    if (accel.isNull() || accel.toUpper() != key.toUpper()) return false;
    if (!isEnabled() || !isVisible() || parentWidget() == nullptr || !parentWidget()->isEnabled()) return false;
    if (!menu_.isNull()) {
        if (state_ == bfsDropped) SetButtonState(bfsHot);
        else DropDown();
    } else if (groupIndex_ != 0) {
        // A latched member without AllowAllUp ignores its key, though the key still counts as
        // handled. With tracking on, Click runs only when the toggle ends latched.
        if (allowAllUp_ || state_ != bfsDown) {
            SetPressed(!pressed_);
            if (hoverTracking_) {
                if (pressed_) {
                    SetButtonState(bfsDown);
                    Click();
                } else {
                    SetButtonState(bfsUp);
                }
            }
        }
    } else {
        Click();
    }
    return true;
}

// ---- mouse

void TKitBaseGraphicButton::MouseEntered() {
    TKitBaseControl::MouseEntered();
    if (Designing() || !hoverTracking_ || !isEnabled()) return;
    // The state stays down in the second case, so the repaint is forced to show or remove the hot
    // look.
    if (state_ == bfsUp) SetButtonState(bfsHot);
    else if (state_ == bfsDown && IsHotWhenDown()) SetButtonState(bfsDown, true);
}

void TKitBaseGraphicButton::MouseLeft() {
    TKitBaseControl::MouseLeft();
    if (!Designing()) {
        if (state_ == bfsHot) SetButtonState(returnState_);
        else if (state_ == bfsDown && IsHotWhenDown()) SetButtonState(bfsDown, true);
    }
    if (hideHint_) QToolTip::hideText();
}

void TKitBaseGraphicButton::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(this, e);
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    if (!menu_.isNull()) {
        if (state_ == bfsDropped) {
            SetButtonState(bfsHot);
            return;
        }
        // On a split button only the arrow part opens the menu: at width 37 with a 12 pixel part,
        // that is x from 25 on. Returning before mouseHeld_ is set keeps the matching release from
        // clicking.
        if (!split_ || e->position().x() >= width() - dropDownComboWidth_) {
            DropDown();
            return;
        }
    }
    mouseHeld_ = true;
    TKitButtonFaceState next = state_;
    // A latched button that was shown hot goes back to its down face; an unlatched one becomes
    // pushed until the release decides.
    if (returnState_ == bfsDown && state_ == bfsHot && groupIndex_ != 0) {
        next = bfsDown;
    } else if (!pressed_) {
        next = bfsPushed;
        if (repeatedClick_) {
            state_ = bfsPushed;  // the repeat clicks only while pushed
            RepeatClick();
            StartTimer(1, repeatingDelay_);
        }
    }
    // The repeat branch has already assigned bfsPushed, so without force this call would see no
    // change and skip the paint.
    SetButtonState(next, next == bfsPushed);
}

void TKitBaseGraphicButton::mouseMoveEvent(QMouseEvent* e) {
    if (state_ == bfsDropped) return;
    if (OnMouseMove) OnMouseMove(this, e);
    if (!isEnabled()) return;
    const QPoint p = e->position().toPoint();
    const bool inside = Inside(p, width(), height());
    // Dragging off an unlatched button shows it up, which also pauses auto-repeat; dragging back
    // makes it pushed and the clicks go on. A latched group member keeps its down face outside.
    if (mouseHeld_ && (inside || groupIndex_ == 0 || state_ == bfsPushed)) {
        if (inside) SetButtonState(pressed_ ? bfsDown : bfsPushed);
        else SetButtonState(bfsUp);
    }
    if (inside && state_ != bfsHot && !mouseHeld_) {
        if (OnMouseEnter) OnMouseEnter(this);
        // Restores the hover when the button is up under a pointer already inside, for example
        // after changeEvent reset the state on enabling.
        if (state_ == bfsUp && hoverTracking_) SetButtonState(bfsHot);
    }
}

void TKitBaseGraphicButton::mouseReleaseEvent(QMouseEvent* e) {
    if (state_ == bfsDropped) return;
    if (OnMouseUp) OnMouseUp(this, e);
    if (e->button() != Qt::LeftButton || !mouseHeld_) return;
    mouseHeld_ = false;
    if (repeatedClick_) StopTimer(1);
    const QPoint p = e->position().toPoint();
    const bool inside = p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
    TKitButtonFaceState target = state_ == bfsDisabled || state_ == bfsDisabledDown ? state_ : bfsUp;
    bool handled = false;
    if (groupIndex_ != 0) {
        // The latched member of a group that must keep one down: releasing over it neither toggles
        // nor clicks.
        if (inside && state_ == bfsDown && !allowAllUp_ && pressed_) return;
        if (inside) {
            SetPressed(!pressed_);
            if (hoverTracking_) target = pressed_ ? bfsDown : bfsUp;
            else handled = true;
        } else if (pressed_) {
            target = bfsDown;
        }
    } else if (inside && hoverTracking_ && target != bfsDisabled && target != bfsDisabledDown) {
        target = bfsHot;
    }
    if (!inside) {
        SetButtonState(target);
        return;
    }
    // With fewer than three images and a coloured glyph the face settles before Click runs; the
    // other buttons settle theirs after it.
    if (glyph_.NumGlyphs() < 3 && !IsUncoloredGlyph() && !handled) SetButtonState(target);
    // An auto-repeat button has already clicked on the press, so the release adds none.
    if (!repeatedClick_) Click();
    if (glyph_.NumGlyphs() > 2 || IsUncoloredGlyph()) {
        // Click may have run for a while, so the pointer is read again: up becomes hot only if it
        // is still over the button.
        const bool still = rect().contains(CursorPos()) && target != bfsDisabled && target != bfsDisabledDown;
        SetButtonState(still && target == bfsUp ? bfsHot : target);
    }
}

void TKitBaseGraphicButton::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends a double click in place of the second press, so it is handled as a press and fast
    // clicking loses none.
    mousePressEvent(e);
    if (pressed_ && OnDblClick) OnDblClick(this);
}

void TKitBaseGraphicButton::changeEvent(QEvent* e) {
    TKitBaseControl::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        const bool enabled = isEnabled();
        // Assigned directly, so returnState_ and the timers stay as they are; the latch survives
        // disabling and picks between the two disabled faces.
        state_ = pressed_ ? (enabled ? bfsDown : bfsDisabledDown) : (enabled ? bfsUp : bfsDisabled);
        RepaintNow();
    } else if (e->type() == QEvent::FontChange) {
        if (fontFX_->Angle() != 0 && !KitIsTrueTypeFont(font())) fontFX_->SetAngle(0);
        RepaintNow();
    }
}

// ---- painting

void TKitBaseGraphicButton::DrawContent(QPainter& p, const TRect& r) {
    TKitGlyphText g;
    g.caption = useCaption_ ? caption_ : QString();
    g.caption3D = fontFX_;
    g.multiLine = multiLine_;
    g.enabled = isEnabled();
    g.layout = layout_;
    g.font = font();
    // Covers hot, down, pushed and dropped (2 to 6); up and both disabled states keep the normal
    // font colour.
    const bool entered = state_ >= bfsHot && state_ <= bfsDropped;
    g.fontColor = enterColorChange_ && hoverTracking_ && entered ? enterColor_ : fontColor_;
    glyph_.Draw(p, g, state_, r);
}

void TKitBaseGraphicButton::PaintButton(QPainter& p) {
    if (!transparent_) KitFillRect(p, ClientRect(), Color());
    DrawContent(p, ClientRect());
}

void TKitBaseGraphicButton::paintEvent(QPaintEvent*) {
    if (Loading() || !isVisible()) return;
    QPainter p(this);
    PaintButton(p);
}

namespace {

// The styles a desktop theme draws as push buttons (Win31, Win40, Classic, Integrated, Win40Ext and
// the combo's button); the others are its tool buttons.
bool IsPushButtonStyle(TKitUserButtonStyle style) {
    using S = TKitUserButtonStyle;
    switch (style) {
        case S::ubsWin31:
        case S::ubsWin40:
        case S::ubsClassic:
        case S::ubsIntegrated:
        case S::ubsWin40Ext:
        case S::ubsCombo: return true;
        default: return false;
    }
}

// The styles whose face lets the background through.
bool SeeThroughStyle(TKitUserButtonStyle style) {
    using S = TKitUserButtonStyle;
    return style == S::ubsExplorer || style == S::ubsExplorerColored || style == S::ubsOfficeTransp;
}

}  // namespace

// ---- TKitCustomSpeedButton

TKitCustomSpeedButton::TKitCustomSpeedButton(QWidget* parent) : TKitBaseGraphicButton(parent) {
    // The base starts with tracking off; the hot state on entering and the leave timer depend on
    // it.
    SetTracking(true);
    SetCtlXP(true);
    resize(23, 22);
}

void TKitCustomSpeedButton::SetButtonStyle(TKitUserButtonStyle value) {
    if (value == style_) return;
    using S = TKitUserButtonStyle;
    // Glyph style 1 is what IsUncoloredGlyph tests for, so these three styles also repaint on
    // every change between up and hot.
    GlyphObject().SetStyle(value == S::ubsFlatUnColored || value == S::ubsNavigator || value == S::ubsExplorer ? 1 : 0);
    style_ = value;
    SetTransparentFlag(SeeThroughStyle(style_) || IsThemed());
    RepaintNow();
}

void TKitCustomSpeedButton::ReadLegacyStyle(const std::string& name) {
    TKitUserButtonStyle style = style_;
    bool themed = false;
    // An unknown name leaves the button unchanged. A themed name only switches theming on; no name
    // switches it off.
    if (!KitReadButtonStyle(name, style, themed)) return;
    if (themed) SetCtlXP(true);
    SetButtonStyle(style);
}

void TKitCustomSpeedButton::ThemeChanged() {
    // Whichever came first, style or theme: a themed face lets its background through.
    SetTransparentFlag(SeeThroughStyle(style_) || IsThemed());
    RepaintNow();
}

bool TKitCustomSpeedButton::IsHotWhenDown() const {
    using S = TKitUserButtonStyle;
    return State() == bfsDown && (style_ == S::ubsOffice || style_ == S::ubsOfficeTransp || IsThemed());
}

bool TKitCustomSpeedButton::IsUncoloredGlyph() const { return TKitBaseGraphicButton::IsUncoloredGlyph() || IsThemed(); }

bool TKitCustomSpeedButton::IsFlatStyle() const {
    using S = TKitUserButtonStyle;
    // Compares positions in the enum, so reordering or inserting styles changes which count as
    // flat. PaintButton's flatShown relies on the same order.
    const int s = int(style_);
    return (s >= int(S::ubsClassicFlat) && s <= int(S::ubsExplorerColored)) ||
           (s >= int(S::ubsOffice) && s <= int(S::ubsWin40Ext)) || IsThemed();
}

void TKitCustomSpeedButton::PaintButton(QPainter& p) {
    using S = TKitUserButtonStyle;
    const int border = KitButtonBorderWidth(style_);
    const TRect client = ClientRect();
    // A transparent button without a kit background paints none here, so what lies behind it shows
    // through.
    if (TransparentFlag()) {
        if (UsesParentBackground()) PaintBackgroundPart(p, client, QPoint());
    } else {
        KitFillRect(p, client, Color());
    }
    const bool hot = State() == bfsHot || (IsHotWhenDown() && rect().contains(CursorPos()));
    const unsigned flags = IsThemed() ? unsigned(kbThemed) : 0u;
    // Themed under the desktop's style: faces and arrows from the Qt style.
    const bool styled = IsThemed() && KitStyleThemeOn();
    const auto face = [&](int state, const TRect& r) {
        if (!styled) {
            KitPaintButtonFace(p, hot, Color(), flags, state, style_, r);
            return;
        }
        KitStyleButtonFace(p, this, r, !IsPushButtonStyle(style_), state == bfsHot || (hot && state != bfsUp),
                           KitIsPressedFaceState(state), state == bfsDown || state == bfsDisabledDown);
    };
    TRect main = client;
    if (HasSplit()) {
        const int s = int(style_);
        const bool flatShown = (s >= int(S::ubsClassic) && s <= int(S::ubsFlat)) ||
                               (s >= int(S::ubsNavigator) && s <= int(S::ubsExplorerColored)) || style_ == S::ubsOffice ||
                               style_ == S::ubsOfficeTransp;
        const TRect arrow = Rect(client.Right - DropDownComboWidth(), client.Top, client.Right, client.Bottom);
        // With a client from 0 to 35 and a 12 pixel part, the arrow starts at 23. Borders wider
        // than one pixel let the main part reach 24, and the arrow face, drawn second, covers the
        // shared column.
        main.Right = arrow.Left + (border > 1 ? 1 : 0);
        // Only the part in use looks pressed: an open menu leaves the main part hot or up, and a
        // push does the same for the arrow. Flat styles use hot, so that their frame does not
        // vanish beside the pressed part.
        const int mainState = State() == bfsDropped ? (flatShown ? bfsHot : bfsUp) : State();
        const int arrowState = State() == bfsPushed ? (flatShown ? bfsHot : bfsUp) : State();
        face(mainState, main);
        face(arrowState, arrow);
        if (styled)
            KitStyleDropArrow(p, this, arrow);
        else if (style_ != S::ubsCombo && !(IsThemed() && IsFlatStyle()))
            KitDrawArrow(p, arrow.Left + (arrow.Width() - 3) / 2, arrow.Top + (arrow.Height() - 3) / 2, isEnabled(), true,
                         clBtnText, 3);
    } else {
        face(State(), main);
    }
    TRect content = main;
    KitInflateRect(content, -border, -border);
    // Pressed content moves one pixel right and down. An open menu shifts it only without a split,
    // since otherwise the main part is not drawn pressed.
    const bool shifted = State() == bfsDown || State() == bfsPushed || (State() == bfsDropped && !HasSplit());
    if (shifted) content = Rect(content.Left + 1, content.Top + 1, content.Right + 1, content.Bottom + 1);
    // The combo style shows just an arrow, never a glyph or caption.
    if (style_ == S::ubsCombo) {
        if (styled)
            KitStyleDropArrow(p, this, content);
        else if (!IsThemed())
            KitDrawArrow(p, content.Left + (content.Width() - 7) / 2, content.Top + (content.Height() - 3) / 2, isEnabled(),
                         true, clBtnText, 4);
        return;
    }
    DrawContent(p, content);
}

}  // namespace nemrix
