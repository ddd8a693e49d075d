/*
 * Scrolls a client widget that carries the controls and paints a bevel frame around the scroll
 * bars. Geometry events of the controls pass through the client's event filter, which has the box
 * work out its range again; the range becomes the client's minimum size, and the scroll area sets
 * its bars from that. Changes of the bevel, the 3D look or the theme go through RecreateWnd, which
 * lays out the frame before it repaints. Background requests go from the client to the box and on
 * to the box's parent, with the client's position and the frame's margins added on the way.
 */
#include "uikit/ui/KitCustomScrollBox.h"

#include "uikit/ui/KitStyleTheme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "uikit/KitClass.h"
#include "uikit/ui/KitCustomBevelPanel.h"

namespace nemrix {

namespace {

// Show and Hide count as geometry because UpdateScrollRange leaves hidden controls out of the
// range.
bool IsGeometryEvent(QEvent::Type type) {
    return type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide;
}

}  // namespace

// ---- TKitScrollBoxClient

TKitScrollBoxClient::TKitScrollBoxClient(TKitCustomScrollBox* box) : box_(box) {}

const QImage* TKitScrollBoxClient::GetBackgroundBitmap() const { return box_->GetBackgroundBitmap(); }

bool TKitScrollBoxClient::HasBackground() const { return box_->Transparent() && box_->HasBackground(); }

// Only the offset gains the client's position; r stays in the caller's painter coordinates.
// Scrolled down by 30 pixels, pos() is (0, -30), so an offset of y 50 becomes 20, its place in the
// viewport.
bool TKitScrollBoxClient::PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) {
    return box_->PaintBackgroundPart(p, r, offset + pos());
}

QPoint TKitScrollBoxClient::TranslateToBackground(QPoint point) const { return box_->TranslateToBackground(point + pos()); }

void TKitScrollBoxClient::RefreshBackgroundUsers() { box_->RefreshBackgroundUsers(); }

int TKitScrollBoxClient::GetBackgroundChildCount() const {
    return int(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size());
}

QObject* TKitScrollBoxClient::GetBackgroundChild(int index) const {
    const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return index >= 0 && index < children.size() ? children[index] : nullptr;
}

// The client filters the events of a widget for as long as it is a child, so that its later moves,
// resizes, shows and hides reach eventFilter. The cast skips child objects that are not widgets.
bool TKitScrollBoxClient::event(QEvent* e) {
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildRemoved) {
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child());
        if (child != nullptr) {
            if (e->type() == QEvent::ChildAdded) child->installEventFilter(this);
            else child->removeEventFilter(this);
            box_->UpdateScrollRange();
        }
    }
    return QWidget::event(e);
}

bool TKitScrollBoxClient::eventFilter(QObject* watched, QEvent* e) {
    // Qt stores the new geometry and the hidden flag before it sends these events, so the range
    // read here is already current although the child has not handled the event yet.
    if (watched->parent() == this && IsGeometryEvent(e->type())) box_->UpdateScrollRange();
    return QWidget::eventFilter(watched, e);
}

// ---- TKitCustomScrollBox

TKitCustomScrollBox::TKitCustomScrollBox(QWidget* parent)
    : QScrollArea(parent), client_(new TKitScrollBoxClient(this)), bevel_(new TKitScrollBoxBevel(this)) {
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The scroll area now stretches the client to the viewport but not below its minimum size,
    // which is why UpdateScrollRange sets the range as that minimum.
    setWidgetResizable(true);
    setWidget(client_);
    // The viewport paints the colour or the background; the client lets it show through.
    client_->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills the whole viewport with the colour, so Qt need not erase it first.
    // SetTransparent switches this with the see-through state.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    bevel_->OnChange = [this](QObject* sender) { BevelChanged(sender); };
    resize(185, 41);
    // Called directly, so the first layout is not counted as a recreation. A derived class's
    // ThemesSupported() is not reached from a constructor; it counts for the margins from the next
    // RecreateWnd on.
    ApplyFrame();
}

// The handler captures this box, so it is taken away before the members go: a late notice from the
// bevel would reach a half-destroyed object.
TKitCustomScrollBox::~TKitCustomScrollBox() { bevel_->OnChange = nullptr; }

void TKitCustomScrollBox::SetBevel(const TKitBevel& value) {
    bevel_->Assign(&value);
    QEvent changed(CM_BEVELCHANGED);
    QCoreApplication::sendEvent(this, &changed);
}

void TKitCustomScrollBox::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    if (transparent_) return;
    viewport()->update();
    update();
}

void TKitCustomScrollBox::SetCtl3D(bool value) {
    if (value == ctl3D_) return;
    ctl3D_ = value;
    RecreateWnd();
}

void TKitCustomScrollBox::SetCtlXP(bool value) {
    if (value == ctlXP_) return;
    ctlXP_ = value;
    ThemeChanged();
}

void TKitCustomScrollBox::SetTransparent(bool value) {
    if (value == transparent_) return;
    transparent_ = value;
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, !value);
    RecreateWnd();
    // The client's HasBackground() depends on the flag just changed, so event() answers this by
    // refreshing the controls that show the background.
    QEvent changed(CM_TRANSPARENCYCHANGED);
    QCoreApplication::sendEvent(this, &changed);
}

void TKitCustomScrollBox::SetSaveResources(bool value) { saveResources_ = value; }

void TKitCustomScrollBox::SetAutoScroll(bool value) {
    if (value == autoScroll_) return;
    autoScroll_ = value;
    UpdateScrollRange();
}

// The values last only while AutoScroll is off; with it on, UpdateScrollRange replaces them at
// once with the extent of the controls. Negative values become 0.
void TKitCustomScrollBox::SetScrollRange(int horizontal, int vertical) {
    range_ = QSize(std::max(0, horizontal), std::max(0, vertical));
    UpdateScrollRange();
}

void TKitCustomScrollBox::UpdateScrollRange() {
    if (autoScroll_) {
        int right = 0, bottom = 0;
        for (QWidget* child : client_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // isHidden() is false for a control that merely waits for its parent to be shown, so
            // the range is right before the box first appears. Controls of 100x20 at (10, 10) and
            // 80x30 at (50, 40) give a range of 130x70.
            if (child->isHidden()) continue;
            right = std::max(right, child->x() + child->width());
            bottom = std::max(bottom, child->y() + child->height());
        }
        range_ = QSize(right, bottom);
    }
    // Child events come often; an unchanged range ends here and spares the layout pass.
    if (client_->minimumSize() == range_) return;
    client_->setMinimumSize(range_);
    // The bars follow at once.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
}

bool TKitCustomScrollBox::IsThemedFrame() const {
    if (bevel_->Mode() != TKitBevelMode::bmWindows || !ThemesSupported()) return false;
    TKitApplication* app = KitApplication();
    return app != nullptr && app->GetUseThemes() && ctlXP_;
}

bool TKitCustomScrollBox::TransparentThemed() const {
    TKitApplication* app = KitApplication();
    return app != nullptr && app->GetUseThemes() && transparent_ && ctlXP_ && !HasBackground();
}

QMargins TKitCustomScrollBox::FrameMargins() const {
    int leftTop = bevel_->Extent(), rightBottom = bevel_->ExtentRightBottom();
    if (bevel_->Mode() == TKitBevelMode::bmWindows) {
        // The client edge (two pixels) becomes the theme's one-pixel ring; without 3D a border.
        const int window = IsThemedFrame() || !ctl3D_ ? 1 : 2;
        leftTop += window;
        rightBottom += window;
    }
    return QMargins(leftTop, leftTop, rightBottom, rightBottom);
}

void TKitCustomScrollBox::ApplyFrame() {
    // The frame's common width is the scroll area's own frame (the bars lie inside it); what one
    // side has more goes to the viewport's margins.
    const QMargins m = FrameMargins();
    // Margins of 1 at the left and top and 3 at the right and bottom give a line width of 1 and
    // viewport margins of 0 and 2.
    const int common = std::min({m.left(), m.top(), m.right(), m.bottom()});
    setFrameStyle(common > 0 ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
    setLineWidth(common);
    setMidLineWidth(0);
    setViewportMargins(m.left() - common, m.top() - common, m.right() - common, m.bottom() - common);
    frameThemeOpen_ = IsThemedFrame();
}

void TKitCustomScrollBox::RecreateWnd() {
    ++recreateCount_;
    ApplyFrame();
    update();
    viewport()->update();
}

// The margins depend on the bevel's mode and extents, so a change of the bevel itself needs a new
// layout. Any other sender gets a repaint with the margins as they are.
void TKitCustomScrollBox::BevelChanged(QObject* sender) {
    if (sender != bevel_) {
        update();
        viewport()->update();
        return;
    }
    bevel_->SetWindowFrame(true);
    RecreateWnd();
}

void TKitCustomScrollBox::ThemeChanged() {
    RecreateWnd();
    SendToControls(CM_THEMESCHANGED);
}

// Reaches the direct children of the client only. The list is taken before the first event goes
// out, so a handler must not delete a sibling that is still to be told.
void TKitCustomScrollBox::SendToControls(QEvent::Type type) {
    for (QWidget* child : client_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QEvent e(type);
        QCoreApplication::sendEvent(child, &e);
    }
}

// ---- background

QPoint TKitCustomScrollBox::TranslateToBackground(QPoint point) const {
    if (!HasBackground()) return point;
    const QMargins m = FrameMargins();
    // The point counts from the viewport's corner, which lies inside the frame, so the left and
    // top margins are added: 1 pixel each for a themed frame whose bevel extents are 0.
    return ParentBackgroundOffset(this, point) + QPoint(m.left(), m.top());
}

bool TKitCustomScrollBox::PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) {
    const QImage* background = GetBackgroundBitmap();
    // False tells the caller that nothing was painted; paintEvent then fills with the colour
    // instead.
    if (background == nullptr || background->isNull()) return false;
    const QPoint source = TranslateToBackground(QPoint(r.Left, r.Top) + offset);
    p.drawImage(QPoint(r.Left, r.Top), *background, QRect(source, QSize(r.Width(), r.Height())));
    return true;
}

void TKitCustomScrollBox::RefreshBackgroundUsers() {
    viewport()->update();
    RefreshBackgroundChildren(this);
}

// The controls sit on the client; the box's own child widgets are the viewport and the parts of
// the scroll area.
int TKitCustomScrollBox::GetBackgroundChildCount() const { return client_->GetBackgroundChildCount(); }

QObject* TKitCustomScrollBox::GetBackgroundChild(int index) const { return client_->GetBackgroundChild(index); }

// ---- painting and events

void TKitCustomScrollBox::PaintFrame(QPainter& p) {
    const TRect r = Rect(0, 0, width(), height());
    if (IsThemedFrame()) {
        // The theme's edit frame: one pixel, highlighted while focused.
        if (KitStyleThemeOn()) KitStyleFrame(p, this, r, true, hasFocus() && isEnabled());
        else KitFrameRect(p, r, hasFocus() && isEnabled() ? clHighlight : clBtnShadow);
        return;
    }
    p.setBrush(KitColor(color_));
    if (bevel_->Mode() == TKitBevelMode::bmWindows) KitPaintWindowFrame(p, r, false, ctl3D_);
    else bevel_->PaintBevel(p, r, false);
    p.setBrush(Qt::NoBrush);
}

void TKitCustomScrollBox::paintEvent(QPaintEvent*) {
    // The scroll area passes the viewport's paint events to this handler, so the painter opens on
    // the viewport. The frame around it is painted in event().
    QPainter p(viewport());
    const TRect r = Rect(0, 0, viewport()->width(), viewport()->height());
    firstPaintDone_ = true;
    if (UsesBackground() && PaintBackgroundPart(p, r, QPoint())) return;
    KitFillRect(p, r, color_);
}

bool TKitCustomScrollBox::event(QEvent* e) {
    switch (int(e->type())) {
        case QEvent::Paint: {
            const bool result = QScrollArea::event(e);  // the corner between the bars
            // Painted after the base class, which draws its own plain frame line in the same place
            // and would otherwise cover this one.
            QPainter p(this);
            PaintFrame(p);
            return result;
        }
        case CM_TRANSPARENCYCHANGED:
            RefreshBackgroundChildren(this);
            return true;
        case CM_BEVELCHANGED: return true;
        case QEvent::ThemeChange: {
            const bool result = QScrollArea::event(e);
            ThemeChanged();
            return result;
        }
        default: return QScrollArea::event(e);
    }
}

void TKitCustomScrollBox::scrollContentsBy(int dx, int dy) {
    // The client moves first: its position is part of a control's background offset, so a control
    // told before the move would fetch the picture for its old place.
    QScrollArea::scrollContentsBy(dx, dy);
    if (UsesBackground()) {
        // The background stays while the controls move over it.
        scrollStep_ = 0;
        viewport()->update();
        SendToControls(CM_BACKGROUNDSCROLLED);
    }
    if (OnScroll) OnScroll(this);
}

void TKitCustomScrollBox::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    if (fullRepaint_) viewport()->update();
    // The frame follows the outer edges of the widget, so it is repainted at each new size,
    // whatever FullRepaint says about the viewport.
    update();
}

void TKitCustomScrollBox::moveEvent(QMoveEvent* e) {
    QScrollArea::moveEvent(e);
    // The picture belongs to the parent and stays put while the box moves over it, so the box and
    // its controls must show another part of it. A plainly coloured box looks the same anywhere.
    if (!UsesBackground()) return;
    viewport()->update();
    RefreshBackgroundChildren(this);
}

void TKitCustomScrollBox::changeEvent(QEvent* e) {
    QScrollArea::changeEvent(e);
    // PaintFrame highlights a themed frame only while the box is focused and enabled, so this
    // change and both focus events repaint it.
    if (e->type() == QEvent::EnabledChange) update();
}

void TKitCustomScrollBox::focusInEvent(QFocusEvent* e) {
    QScrollArea::focusInEvent(e);
    update();
}

void TKitCustomScrollBox::focusOutEvent(QFocusEvent* e) {
    QScrollArea::focusOutEvent(e);
    update();
}

}  // namespace nemrix
