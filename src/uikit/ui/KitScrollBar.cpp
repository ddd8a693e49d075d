/*
 * Turns a minimum, maximum and position into the geometry of two arrow buttons and a thumb, and
 * turns mouse and key input back into positions. Input handlers first move the bar through
 * SetPosition, which clamps and runs Layout, and then report through CallOnScroll or NotifyScroll,
 * so a handler finds the bar already moved. Layout is the one place that positions the children;
 * it does nothing while it is already running or while an update is open. The thumb passes its
 * mouse events to the bar in the bar's coordinates. A timer repeats track presses and shares
 * mousePoint_ with the mouse handlers. TKitScrollBarObject stores settings and pushes them through
 * the bar's setters.
 */
#include "uikit/ui/KitScrollBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

#include "uikit/KitClass.h"
#include "uikit/KitFillObject.h"
#include "uikit/ui/KitCaret.h"
#include "uikit/ui/KitSpinButton.h"

namespace nemrix {

// =============================================================================== thumb

TKitScrollBarThumb::TKitScrollBarThumb(TKitScrollBar* bar)
    : TKitCustomPanelFill(bar), bar_(bar), caret_(new TKitCaret(this)) {
    Bevel()->SetWindowFrame(false);
    Bevel()->SetMode(TKitBevelMode::bmStandard);
    Bevel()->SetStandardStyle(TKitBorderStyle::lsRaised);
    setFocusPolicy(Qt::NoFocus);
    // A thumb that would take the focus hands it to its bar.
    setFocusProxy(bar);
    Fill()->SetStyle(TKitFillStyle::sfBitmap);
}

void TKitScrollBarThumb::SetPressed(bool value) {
    if (pressed_ == value) return;
    pressed_ = value;
    update();
}

// Draws nothing while the bar is inside an update. The caret is painted after the panel so that it
// lies on top of the fill.
void TKitScrollBarThumb::Paint(QPainter& p) {
    if (bar_->IsUpdating()) return;
    TKitCustomPanelFill::Paint(p);
    caret_->Paint(p);
}

// The point is mapped to the bar's coordinates because the thumb itself moves during a drag:
// measured from the thumb, the same pointer place would give a different value after each step.
void TKitScrollBarThumb::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) bar_->ThumbDown(mapToParent(e->position().toPoint()));
    e->accept();
}

void TKitScrollBarThumb::mouseMoveEvent(QMouseEvent* e) {
    bar_->ThumbMove(mapToParent(e->position().toPoint()), e->buttons() & Qt::LeftButton);
    e->accept();
}

void TKitScrollBarThumb::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) bar_->ThumbUp();
    e->accept();
}

// =============================================================================== bar

namespace {

// The checkerboard of the track colour and white.
QImage MakeDither(TColor color) {
    // With x + y even the pixel is white, so (0,0) is white and (1,0) takes the colour. The side
    // of 8 is even, which lets the tiles join without a seam.
    QImage dither(8, 8, QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255), other = KitColor(color).rgb();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) dither.setPixel(x, y, (x + y) % 2 == 0 ? white : other);
    return dither;
}

}  // namespace

TKitScrollBar::TKitScrollBar(QWidget* parent)
    : TKitCustomBevelPanel(parent), thumbBevel_(new TKitBevel(this)), back_(new TKitFillObject(this)) {
    inLayout_ = true;  // no layout until everything is there
    MakeFocusable();
    back_->SetStyle(TKitFillStyle::sfBrushBitmap);
    // The fill of the track changes only the painting, so a repaint is enough; the thumb's bevel
    // below needs a layout.
    back_->OnChange = [this](QObject*) { update(); };
    dither_ = MakeDither(Color());
    for (int i = 0; i < 2; ++i) {
        auto* button = new TKitSpinButton(this);
        button->SetParts(true, false);
        button->SetCtlXP(CtlXP());
        // Button 0 steps backward and button 1 forward. The index is captured by value, since the
        // loop variable is gone when the button fires.
        button->OnUp = [this, i] { ArrowStep(i == 1); };
        buttons_[i] = button;
    }
    thumb_ = new TKitScrollBarThumb(this);
    TKitCaret* caret = thumb_->Caret();
    caret->SetBitmap(dither_);
    caret->SetStyle(TKitCaretStyles::csBitmap);
    caret->SetCaretBmpMode(TKitCaretBitmap::cbTile);
    Bevel()->SetWindowFrame(false);
    Bevel()->SetMode(TKitBevelMode::bmStandard);
    Bevel()->SetStandardStyle(TKitBorderStyle::lsSingleLowered);
    thumbBevel_->SetStyleOuter(TKitBevelStyle::bvRaised);
    // The flag is set before Layout, so a change made while Layout is blocked is kept and the next
    // layout that runs hands the bevel to the thumb.
    thumbBevel_->OnChange = [this](QObject*) {
        thumbBevelChanged_ = true;
        Layout();
    };
    resize(121, 16);
    inLayout_ = false;
    Layout();
}

TKitScrollBar::~TKitScrollBar() { StopRepeat(); }

void TKitScrollBar::MakeFocusable() { setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::NoFocus); }

int TKitScrollBar::GetIntProp(int index) const {
    switch (index) {
        case ipMax: return max_;
        case ipMin: return min_;
        case ipPosition: return position_;
        case ipButtonWidth: return buttonWidth_;
        case ipThumbLength: return thumbLength_;
        case ipBarWidth: return barWidth_;
        default: return 0;
    }
}

// Keeps min_ <= position_ <= max_ after each change of those three. A bound that would cross the
// other stops at it, so the order of calls matters: going from 0..100 to 200..300, SetMin(200)
// first gives only 100, while SetMax(300) and then SetMin(200) gives both. Button width, thumb
// length and bar width are stored unchecked, and an unknown index returns without a layout.
void TKitScrollBar::SetIntProp(int index, int value) {
    switch (index) {
        case ipMax:
            max_ = std::max(value, min_);
            position_ = std::clamp(position_, min_, max_);
            break;
        case ipMin:
            min_ = std::min(value, max_);
            position_ = std::clamp(position_, min_, max_);
            break;
        case ipPosition: position_ = std::clamp(value, min_, max_); break;
        case ipButtonWidth: buttonWidth_ = value; break;
        case ipThumbLength: thumbLength_ = value; break;
        case ipBarWidth:
            barWidth_ = value;
            ApplyBarWidth();
            break;
        default: return;
    }
    Layout();
}

// Sets the size across the scroll direction and leaves the length alone. A width of zero or less
// takes the scroll bar extent of the application's style, while barWidth_ keeps the value that was
// set.
void TKitScrollBar::ApplyBarWidth() {
    int thickness = barWidth_;
    if (thickness <= 0) thickness = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (kind_ == TKitScrollBarKind::skVertical) resize(thickness, height());
    else resize(width(), thickness);
}

void TKitScrollBar::SetKind(TKitScrollBarKind value) {
    if (kind_ == value) return;
    kind_ = value;
    // Swapping the sides turns the bar around in the designer. While loading, and at run time, the
    // size is left as it is and only the children are laid out anew.
    if (Designing() && !Loading()) resize(height(), width());
    Layout();
    if (Designing()) update();
}

void TKitScrollBar::SetThumbMode(TKitThumbMode value) {
    if (thumbMode_ == value) return;
    thumbMode_ = value;
    Layout();
}

void TKitScrollBar::SetThumbColor(TColor value) {
    if (thumbColor_ == value) return;
    thumbColor_ = value;
    Layout();
}

void TKitScrollBar::SetThumbBevel(const TKitBevel& value) { thumbBevel_->Assign(&value); }

void TKitScrollBar::SetBackStyle(TKitBackStyle value) {
    if (backStyle_ == value) return;
    backStyle_ = value;
    update();
}

void TKitScrollBar::SetBack(const TKitFillObject& value) { back_->Assign(&value); }

// Layout hides the caret of a focused bar first and shows it again only if hideFocus_ is false, so
// the change shows at once in both directions.
void TKitScrollBar::SetHideFocus(bool value) {
    if (hideFocus_ == value) return;
    hideFocus_ = value;
    Layout();
}

void TKitScrollBar::SetScrollTabStop(bool value) {
    tabStop_ = value;
    MakeFocusable();
}

void TKitScrollBar::ThemeChanged() {
    TKitCustomBevelPanel::ThemeChanged();
    for (TKitSpinButton* button : buttons_) {
        button->SetCtlXP(CtlXP());
        button->update();
    }
}

// A changed bevel can change the inner rectangle that the buttons and thumb are placed in, so the
// bar is laid out again.
void TKitScrollBar::FaceChanged(QObject* sender) {
    TKitCustomBevelPanel::FaceChanged(sender);
    Layout();
}

void TKitScrollBar::Loaded() {
    TKitCustomBevelPanel::Loaded();
    Layout();
}

TRect TKitScrollBar::TrackRect() const { return Bevel()->GetInnerRect(ClientRect()); }

bool TKitScrollBar::CaretShown() const { return thumb_->Caret()->Visible(); }

// Computes all child geometry from the inner rectangle, the range and the position. For a
// horizontal track 120 wide with 16-pixel buttons, trackLength_ is 88; a fixed thumb of 16 leaves
// 72 free pixels, so in a range of 0..100 position 50 gives offset 36 and the thumb starts 52
// pixels from the track's left edge.
void TKitScrollBar::Layout() {
    if (inLayout_ || IsUpdating()) return;
    // The setters and geometry calls below can lead back here, through FaceChanged for instance;
    // the flag turns such nested calls into no-ops. Each way out after this line has to clear it,
    // or the bar would never be laid out again.
    inLayout_ = true;
    TKitCaret* caret = thumb_->Caret();
    if (hasFocus()) caret->Hide();
    thumb_->SetFlat(thumbFlat_);
    // Starts out true, so the first layout gives the thumb its bevel. It is cleared before
    // SetBevel, and later layouts skip the copy until the bevel changes again.
    if (thumbBevelChanged_) {
        thumbBevelChanged_ = false;
        thumb_->SetBevel(*thumbBevel_);
    }
    thumb_->SetColor(thumbColor_);
    const TRect track = TrackRect();
    const bool vertical = kind_ == TKitScrollBarKind::skVertical;
    if (vertical) {
        buttons_[0]->setGeometry(track.Left, track.Top + 1, track.Width(), buttonWidth_ - 1);
        buttons_[0]->SetArrow(TKitSpinButton::arUp);
        buttons_[1]->setGeometry(track.Left, track.Bottom - buttonWidth_ + 1, track.Width(), buttonWidth_ - 1);
        buttons_[1]->SetArrow(TKitSpinButton::arDown);
        // What is left between the two buttons. It becomes negative when the bar is shorter than
        // both of them, which the comparison with thumbLength_ further down catches before any
        // division.
        trackLength_ = track.Height() - 2 * buttonWidth_;
    } else {
        buttons_[0]->setGeometry(track.Left, track.Top, buttonWidth_, track.Height() + 1);
        buttons_[0]->SetArrow(TKitSpinButton::arLeft);
        buttons_[1]->setGeometry(track.Right - buttonWidth_, track.Top, buttonWidth_, track.Height() + 1);
        buttons_[1]->SetArrow(TKitSpinButton::arRight);
        trackLength_ = track.Width() - 2 * buttonWidth_;
    }
    // An automatic thumb is shortened by one pixel per unit of range: with a track of 88 and a
    // range of 0..50 it is 38 long, leaving 50 free pixels for 50 steps. A range of 0..100 would
    // give -12, so the lower limit of 8 applies. This overwrites thumbLength_, so a length set by
    // hand does not last in this mode, and a return to tmFixed keeps the last computed one.
    if (thumbMode_ == TKitThumbMode::tmAuto) thumbLength_ = std::max(8, trackLength_ + min_ - max_);
    // Pixels per step; a track no longer than the thumb leaves the thumb at its start.
    thumbOffset_ = 0;
    if (min_ < max_) {
        if (trackLength_ > thumbLength_) {
            // Range units per free pixel, the inverse of what the offset needs, hence the division
            // two lines below. The check above keeps the divisor positive.
            double s = double(max_ - min_) / double(trackLength_ - thumbLength_);
            if (s == 0) s = 1;
            thumbOffset_ = int(std::nearbyint(double(position_ - min_) / s));
        }
    } else {
        // Here min_ equals max_ and the position is clamped between them, so the offset is 0.
        thumbOffset_ = position_ - min_;
    }
    const int start = buttonWidth_ + thumbOffset_;
    if (vertical) thumb_->setGeometry(track.Left, track.Top + start, track.Width(), thumbLength_);
    else thumb_->setGeometry(track.Left + start, track.Top, thumbLength_, track.Height());
    // The caret is three pixels smaller than the thumb each way and sits at (1,1), inside the
    // thumb's edge. A thumb under three pixels gives it size 0 instead of a negative one.
    const int caretWidth = std::max(0, thumb_->width() - 3), caretHeight = std::max(0, thumb_->height() - 3);
    caret->SetIndexProp(0, caretWidth);
    caret->SetIndexProp(1, caretHeight);
    if (hasFocus() && !hideFocus_) {
        caret->SetPos(1, 1);
        caret->Show();
    }
    inLayout_ = false;
    update();
}

// The handler gets a local copy of the position. If it is handed 40 and writes 35, the bar moves
// to 35, clamped to the range; if it calls SetPosition(20) and leaves the argument at 40, the bar
// stays at 20. SetPosition raises no event, so taking the written value cannot call the handler
// again.
void TKitScrollBar::CallOnScroll(TKitScrollCode code) {
    if (!OnScroll) return;
    // The handler may write the position it is handed, or set the bar itself (a view that
    // scrolls by its own rules and puts the bar where it now stands): a position it did not
    // write leaves the bar as the handler left it.
    const int handed = position_;
    int position = handed;
    OnScroll(this, code, position);
    if (position != handed) SetPosition(position);
}

void TKitScrollBar::NotifyScroll(TKitScrollCode code) {
    if (!OnScroll) return;
    // The end code goes out before the actual one. Each call reads position_ afresh, so a
    // correction made in the first is what the second hands on.
    CallOnScroll(scEndScroll);
    CallOnScroll(code);
}

// Reports by the place of the bar, not by movement, so input that leaves it standing at an end
// reports that end again. With min_ equal to max_ both codes are sent. The second test rereads
// position_, which the first handler may have changed.
void TKitScrollBar::NotifyEnds() {
    if (position_ == min_) NotifyScroll(scTop);
    if (position_ == max_) NotifyScroll(scBottom);
}

void TKitScrollBar::TakeFocus() {
    if (tabStop_ && !hasFocus()) setFocus(Qt::MouseFocusReason);
}

// Serves the arrow buttons and the arrow keys. The codes follow the number, not the screen:
// scLineUp means that the position grows. At the end of the range it returns without a line code;
// the key handler still calls NotifyEnds afterwards, while the buttons do not.
void TKitScrollBar::ArrowStep(bool forward) {
    TakeFocus();
    if (forward) {
        if (position_ == max_) return;
        SetPosition(position_ + smallChange_);
        NotifyScroll(scLineUp);
    } else {
        if (position_ == min_) return;
        SetPosition(position_ - smallChange_);
        NotifyScroll(scLineDown);
    }
}

// One page step toward the pointer. The thumb's place is read anew on each call, so repeated ticks
// compare with where the last step left it. It covers start up to but not including end: a thumb
// at 52 with length 16 holds 52 to 67, and 68 already pages forward. Once the pointer is within
// it, the repeat ends.
void TKitScrollBar::TrackPress(QPoint point) {
    const int along = Along(point);
    const int start = Along(thumb_->pos()), end = start + thumbLength_;
    // SetPosition clamps, so a page step near an end is cut short: from 95 with a large change of
    // 10 and a maximum of 100 it stops at 100.
    if (along < start) {
        SetPosition(position_ - largeChange_);
        NotifyScroll(scPageDown);
    } else if (along >= end) {
        SetPosition(position_ + largeChange_);
        NotifyScroll(scPageUp);
    } else {
        StopRepeat();
    }
    NotifyEnds();
}

// Ends the repeat. Within a tick the timer is still running its callback, and destroying it there
// would destroy the function being executed, so the request is only noted and the callback carries
// it out as its last step. That covers a stop from TrackPress as well as a button release handled
// while OnScroll is running.
void TKitScrollBar::StopRepeat() {
    if (inTick_) {
        stopAfterTick_ = true;
        return;
    }
    if (timer_) timer_->SetEnabled(false);
    timer_.reset();
}

void TKitScrollBar::mousePressEvent(QMouseEvent* e) {
    TakeFocus();
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    mousePoint_ = e->position().toPoint();
    // The timer is made before the first step, so that a stop asked for by that step also removes
    // it. The step itself is taken at once below, and the timer only adds the following ones.
    if (!timer_) {
        timer_ = std::make_unique<TKitTimer>(uint16_t(kRepeatInterval), useGlobalTimer_, true, [this](QObject*) {
            inTick_ = true;
            TrackPress(mousePoint_);
            inTick_ = false;
            if (stopAfterTick_) {
                stopAfterTick_ = false;
                StopRepeat();
            }
        });
    }
    TrackPress(mousePoint_);
}

// Keeps the point that the repeat timer works with up to date, so a held press follows the pointer
// along the track.
void TKitScrollBar::mouseMoveEvent(QMouseEvent* e) {
    mousePoint_ = e->position().toPoint();
    e->accept();
}

void TKitScrollBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) StopRepeat();
    e->accept();
}

// Starts a drag at a point in the bar's coordinates. With allowMousePos_ off the click still takes
// the focus, but dragging_ stays false and ThumbMove and ThumbUp then leave the position alone.
void TKitScrollBar::ThumbDown(QPoint barPoint) {
    TakeFocus();
    if (!allowMousePos_) return;
    dragging_ = true;
    dragPoint_ = barPoint;
    thumb_->SetPressed(true);
}

void TKitScrollBar::ThumbMove(QPoint barPoint, bool leftHeld) {
    mousePoint_ = barPoint;
    if (!dragging_ || !leftHeld) return;
    const int d = Along(barPoint) - Along(dragPoint_);
    int step;
    // Without free pixels there is no scale to divide by, so each move counts as one unit in its
    // direction.
    if (trackLength_ <= thumbLength_) step = d > 0 ? 1 : d < 0 ? -1 : 0;
    else step = int(std::nearbyint(double(max_ - min_) / double(trackLength_ - thumbLength_) * d));
    SetPosition(position_ + step);
    CallOnScroll(scTrack);
    // The next move is measured from here, since the step for this one has already been added to
    // position_.
    dragPoint_ = barPoint;
    NotifyEnds();
}

// Sends scPosition once at the end of a drag; the moves before it sent scTrack. A release without
// a drag sends nothing.
void TKitScrollBar::ThumbUp() {
    if (!dragging_) return;
    dragging_ = false;
    thumb_->SetPressed(false);
    NotifyScroll(scPosition);
}

// Page Up lowers the position and therefore sends scPageDown, and Page Down the reverse, by the
// same rule as the arrow codes. Page keys send their code without a preceding scEndScroll. Keys
// not handled here go to the base class and skip both NotifyEnds and the accept.
void TKitScrollBar::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageUp:
            SetPosition(position_ - largeChange_);
            CallOnScroll(scPageDown);
            break;
        case Qt::Key_PageDown:
            SetPosition(position_ + largeChange_);
            CallOnScroll(scPageUp);
            break;
        case Qt::Key_Left:
        case Qt::Key_Up: ArrowStep(false); break;
        case Qt::Key_Right:
        case Qt::Key_Down: ArrowStep(true); break;
        default: TKitCustomBevelPanel::keyPressEvent(e); return;
    }
    NotifyEnds();
    e->accept();
}

void TKitScrollBar::ControlEntered(Qt::FocusReason reason) {
    TKitCustomBevelPanel::ControlEntered(reason);
    if (Loading() || !tabStop_) return;
    thumb_->SetFocusedState(true);
    // Layout is what sizes and shows the caret, once hasFocus() is true and hideFocus_ is not set.
    Layout();
}

void TKitScrollBar::ControlLeft() {
    TKitCustomBevelPanel::ControlLeft();
    thumb_->Caret()->Hide();
    thumb_->SetFocusedState(false);
}

void TKitScrollBar::changeEvent(QEvent* e) {
    TKitCustomBevelPanel::changeEvent(e);
    if (e->type() != QEvent::EnabledChange) return;
    thumb_->setVisible(isEnabled());
    for (TKitSpinButton* button : buttons_) button->setEnabled(isEnabled());
    // A disabled bar must not go on paging or follow a drag. The drag is dropped without an
    // scPosition.
    if (!isEnabled()) {
        StopRepeat();
        dragging_ = false;
    }
}

void TKitScrollBar::resizeEvent(QResizeEvent* e) {
    TKitCustomBevelPanel::resizeEvent(e);
    Layout();
}

void TKitScrollBar::Paint(QPainter& p) {
    if (IsUpdating()) return;
    if (Transparent()) PaintBackground(p);
    const TRect track = Bevel()->PaintBevel(p, ClientRect(), Transparent());
    if (Transparent() || back_->Style() == TKitFillStyle::sfNone) return;
    if (backStyle_ == TKitBackStyle::bsUser) {
        back_->FillArea(p, track, QPoint(0, 0), Color());
        return;
    }
    // The dithered track: the checkerboard as a brush pattern from the control's corner.
    if (ditherColor_ != Color()) {
        ditherColor_ = Color();
        dither_ = MakeDither(ditherColor_);
        thumb_->Caret()->SetBitmap(dither_);
    }
    p.save();
    p.setBrushOrigin(0, 0);
    p.fillRect(track.ToQRect(), QBrush(dither_));
    p.restore();
}

// =============================================================================== settings

TKitScrollBarObject::TKitScrollBarObject(QObject* parent)
    : TKitObject(parent), back_(new TKitFillObject(this)), bevel_(new TKitBevel(this)) {
    back_->SetStyle(TKitFillStyle::sfBrush);
    back_->SetBrush(TKitBrush{0xFF0000, Qt::SolidPattern});  // blue
    bevel_->SetMode(TKitBevelMode::bmStandard);
    bevel_->SetStandardStyle(TKitBorderStyle::lsSingleLowered);
    // Connected after the defaults are set, so building the object reports no change.
    back_->OnChange = [this](QObject*) { NotifyChanged(); };
    bevel_->OnChange = [this](QObject*) { NotifyChanged(); };
}

void TKitScrollBarObject::SetBack(const TKitFillObject& value) { back_->Assign(&value); }
void TKitScrollBarObject::SetBevel(const TKitBevel& value) { bevel_->Assign(&value); }

// Index 0 is the bar's colour; any other index reaches the thumb's.
void TKitScrollBarObject::SetColorProp(int index, TColor value) {
    TColor& field = index == 0 ? color_ : thumbColor_;
    if (field == value) return;
    field = value;
    NotifyChanged();
}

void TKitScrollBarObject::SetCursor(int value) {
    if (cursor_ == value) return;
    cursor_ = value;
    NotifyChanged();
}

int TKitScrollBarObject::GetIntProp(int index) const { return index >= 0 && index < 3 ? ints_[index] : 0; }

// An index outside 0..2 is ignored, and GetIntProp answers 0 for it. An equal value raises no
// notification.
void TKitScrollBarObject::SetIntProp(int index, int value) {
    if (index < 0 || index >= 3 || ints_[index] == value) return;
    ints_[index] = value;
    NotifyChanged();
}

bool TKitScrollBarObject::GetBoolProp(int index) const { return index >= 0 && index < 4 && bools_[index]; }

void TKitScrollBarObject::SetBoolProp(int index, bool value) {
    if (index < 0 || index >= 4 || bools_[index] == value) return;
    bools_[index] = value;
    NotifyChanged();
}

void TKitScrollBarObject::SetBackStyle(TKitBackStyle value) {
    if (backStyle_ == value) return;
    backStyle_ = value;
    NotifyChanged();
}

void TKitScrollBarObject::SetBarWidth(int value) {
    if (barWidth_ == value) return;
    barWidth_ = value;
    NotifyChanged();
}

// Copies every setting when the source is of this type and leaves other sources, null included, to
// the base class. The copying is bracketed as one update because back_ and bevel_ report their own
// changes through OnChange.
void TKitScrollBarObject::Assign(const TKitObject* source) {
    const auto* other = dynamic_cast<const TKitScrollBarObject*>(source);
    if (other == nullptr) {
        TKitObject::Assign(source);
        return;
    }
    BeginUpdate();
    back_->Assign(other->back_);
    bevel_->Assign(other->bevel_);
    color_ = other->color_;
    thumbColor_ = other->thumbColor_;
    cursor_ = other->cursor_;
    std::copy(std::begin(other->ints_), std::end(other->ints_), std::begin(ints_));
    std::copy(std::begin(other->bools_), std::end(other->bools_), std::begin(bools_));
    backStyle_ = other->backStyle_;
    barWidth_ = other->barWidth_;
    EndUpdate(true);
}

// Goes through the bar's setters so that its clamping, layout and repainting apply. Range,
// position, direction and thumb mode are not touched, so one object can serve bars that stand at
// different places. A null bar is ignored.
void TKitScrollBarObject::ApplyTo(TKitScrollBar* bar) const {
    if (bar == nullptr) return;
    bar->SetBack(*back_);
    bar->SetBevel(*bevel_);
    bar->SetTransparent(bools_[0]);
    bar->SetCtl3D(bools_[1]);
    bar->SetParentCtl3D(bools_[2]);
    bar->SetIntProp(TKitScrollBar::ipButtonWidth, ints_[0]);
    bar->SetSmallChange(ints_[1]);
    bar->SetLargeChange(ints_[2]);
    bar->SetAllowMousePos(bools_[3]);
    bar->SetBackStyle(backStyle_);
    bar->SetColor(color_);
    bar->SetThumbColor(thumbColor_);
    bar->SetIntProp(TKitScrollBar::ipBarWidth, barWidth_);
}

}  // namespace nemrix
