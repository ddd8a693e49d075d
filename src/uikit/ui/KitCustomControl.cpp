/*
 * Implements the shared behaviour of the kit's controls: background, border, hit testing,
 * dragging, and focus and hover state. A paint first offers the background to PaintBackgroundPart
 * when the control shows its parent through, falls back to a solid fill, then picks a border from
 * the flat, focus and hover flags. Background queries climb from a control to its parent, ending
 * at a provider object on the window, while refreshes run down from a control to its children. The
 * face getters ask the face controller first, so state flags must be current before a repaint. A
 * press that HitTest maps to a moving or sizing code starts a drag, and later mouse moves set the
 * geometry.
 */
#include "uikit/ui/KitCustomControl.h"

#include "uikit/ui/KitStyleTheme.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "uikit/KitClass.h"

namespace nemrix {

// ---- sizing codes

int SizingHitTest(QPoint point, const TRect& rect, int width) {
    // Insetting the rectangle leaves a 3 by 3 grid whose row and column index the code table. With
    // a rectangle of 0,0 to 100,40 and width 4 the inner one is 4,4 to 96,36, so point (98, 20)
    // gives row 1, column 2 and HTRIGHT, while x = 96 still counts as the middle.
    const TRect inner = Rect(rect.Left + width, rect.Top + width, rect.Right - width, rect.Bottom - width);
    const int row = point.y() < inner.Top ? 0 : point.y() > inner.Bottom ? 2 : 1;
    const int col = point.x() < inner.Left ? 0 : point.x() > inner.Right ? 2 : 1;
    static const int kCodes[3][3] = {
        {HTTOPLEFT, HTTOP, HTTOPRIGHT},
        {HTLEFT, HTNOWHERE, HTRIGHT},
        {HTBOTTOMLEFT, HTBOTTOM, HTBOTTOMRIGHT},
    };
    return kCodes[row][col];
}

// ---- background routines

IKitBackground* KitBackgroundOf(QObject* object) { return dynamic_cast<IKitBackground*>(object); }

IKitBackground* FindFormBackgroundProvider(QWidget* form) {
    if (form == nullptr) return nullptr;
    for (QObject* child : form->children()) {
        // Child controls implement IKitBackground too, but they sit on the form rather than behind
        // it, so widgets are passed over. The first match in child order wins.
        if (qobject_cast<QWidget*>(child) != nullptr) continue;
        if (IKitBackground* provider = KitBackgroundOf(child)) return provider;
    }
    return nullptr;
}

namespace {

bool ParentIsForm(const QWidget* control) {
    return control->parentWidget() != nullptr && control->parentWidget()->isWindow();
}

}  // namespace

const QImage* ParentBackgroundBitmap(const QWidget* control) {
    QWidget* parent = control->parentWidget();
    if (parent == nullptr) return nullptr;
    if (parent->isWindow()) {
        IKitBackground* provider = FindFormBackgroundProvider(parent);
        return provider ? provider->GetBackgroundBitmap() : nullptr;
    }
    // The call is virtual, so a TKitCustomControl parent answers by asking its own parent, and the
    // search climbs until a provider or a null ends it.
    IKitBackground* background = KitBackgroundOf(parent);
    return background ? background->GetBackgroundBitmap() : nullptr;
}

bool ParentBackgroundAvailable(const QWidget* control) {
    const auto* self = dynamic_cast<const IKitBackground*>(control);
    if (self == nullptr || control->parentWidget() == nullptr) return false;
    // Directly on a window the provider alone decides. Deeper down the control must be see-through
    // itself and its parent must have a background, which a TKitCustomControl parent finds out by
    // running this same test one level up.
    if (ParentIsForm(control)) {
        IKitBackground* provider = FindFormBackgroundProvider(control->parentWidget());
        return provider != nullptr && provider->HasBackground();
    }
    IKitBackground* parent = KitBackgroundOf(control->parentWidget());
    return parent != nullptr && self->IsSeeThrough() && parent->HasBackground();
}

QPoint ParentBackgroundOffset(const QWidget* control, QPoint point) {
    QWidget* parent = control->parentWidget();
    if (parent == nullptr) return point;
    if (parent->isWindow()) {
        // A form's bitmap is addressed in form coordinates, so the control's position is added:
        // point (5, 5) in a control at (30, 10) becomes (35, 15). With no provider the point comes
        // back unchanged.
        if (FindFormBackgroundProvider(parent) != nullptr) return point + control->pos();
        return point;
    }
    if (IKitBackground* background = KitBackgroundOf(parent))
        return point + background->TranslateToBackground(control->pos());
    return point;
}

void RefreshBackgroundChildren(QWidget* control, QObject* sender) {
    IKitBackground* source = KitBackgroundOf(sender ? sender : control);
    if (source == nullptr) return;
    for (int i = 0; i < source->GetBackgroundChildCount(); ++i) {
        QObject* child = source->GetBackgroundChild(i);
        // When another object is the sender, the control may be one of that object's children, and
        // it is left out of the refresh. Children that do not implement IKitBackground are passed
        // over as well.
        if (child == control) continue;
        if (IKitBackground* user = KitBackgroundOf(child)) user->RefreshBackgroundUsers();
    }
}

void KitPaintDesignFrame(QPainter& p, const QWidget* control) {
    p.save();
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // A one pixel outline reaches one pixel past the given width and height, so both are reduced
    // by 1 to keep the right and bottom lines inside the widget.
    p.drawRect(0, 0, control->width() - 1, control->height() - 1);
    p.restore();
}

// ---- TKitCustomControl

TKitCustomControl::TKitCustomControl(QWidget* parent)
    : QWidget(parent), images_([this](QObject* sender) { ImageListChanged(sender); }),
      backFX_(new TKitBitmapEffectObject(this)),
      fieldLeave_(this, [this] { ControlLeft(); }) {
    backFX_->OnChange = [this](QObject* sender) { FaceChanged(sender); };
    resize(100, 40);
    // Tells Qt that the control paints all of its pixels, so Qt does not erase them first.
    // SetTransparent turns this off while the control is see-through.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

TKitCustomControl::~TKitCustomControl() {
    if (faceController_) faceController_->DetachControl(this);
    // The callback captures this and backFX_ is not deleted here, so it is cleared to keep a late
    // change from calling into a half-destroyed control.
    backFX_->OnChange = nullptr;
}

void TKitCustomControl::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    if (!transparent_) update();
}

void TKitCustomControl::SetCtl3D(bool value) {
    if (value == ctl3D_) return;
    ctl3D_ = value;
    RecreateWnd();
}

void TKitCustomControl::SetCtlXP(bool value) {
    if (value == ctlXP_) return;
    ctlXP_ = value;
    ThemeChanged();
}

void TKitCustomControl::SetTransparent(bool value) {
    if (value == transparent_) return;
    transparent_ = value;
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    // sendEvent runs event() before it returns, which is why the event can live on the stack. The
    // attribute and the flag are already set by then, so the handler sees the new state.
    QEvent e(CM_TRANSPARENCYCHANGED);
    QCoreApplication::sendEvent(this, &e);
}

void TKitCustomControl::SetFlat(bool value) {
    if (value == flat_) return;
    flat_ = value;
    FlatChanged();
    update();
}

void TKitCustomControl::SetFocusedState(bool value) {
    if (value == focused_) return;
    focused_ = value;
    if (!value && flat_) update();
}

void TKitCustomControl::Loaded() {
    loading_ = false;
    // Passes on the image list once loading_ is off, since paintEvent draws nothing while loading.
    if (ImageList() != nullptr) ImageListChanged(ImageList());
}

void TKitCustomControl::SetFaceController(TKitFaceController* controller) {
    if (controller == faceController_) return;
    // The old controller is detached before the pointer changes, so the control is never attached
    // to two at once. The QPointer turns null by itself if a controller is destroyed first.
    if (faceController_) faceController_->DetachControl(this);
    faceController_ = controller;
    if (controller != nullptr) controller->AttachControl(this);
    if (!loading_) update();
}

void TKitCustomControl::EndUpdate(bool repaint) {
    // Calls nest, and only the one that brings the count to zero can repaint. A surplus call
    // leaves the count at zero instead of making it negative.
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0 && repaint) FaceChanged(this);
}

int TKitCustomControl::HitTest(QPoint point) {
    // A locked control, or one being designed, reports only client area, so no drag can start on
    // it.
    if (controlLocked_ || designing_) return HTCLIENT;
    if (allowSizing_) {
        int code;
        if (sizeGrip_) {
            const TRect grip = GetSizeGripRect();
            code = point.x() >= grip.Left && point.y() >= grip.Top ? HTBOTTOMRIGHT : HTNOWHERE;
        } else {
            code = SizingHitTest(point, ClientRect(), sizingWidth_);
        }
        // Sizing is tested before moving, so the edges still size when the move area covers the
        // whole client area, as it does by default. An aligned control can be sized but never gets
        // HTCAPTION.
        if (code != HTNOWHERE) return code;
    }
    if (aligned_) return HTCLIENT;
    if (allowMoving_ && GetMoveRect().Contains(point.x(), point.y())) return HTCAPTION;
    return HTCLIENT;
}

bool TKitCustomControl::IsThemed() const {
    TKitApplication* app = KitApplication();
    // Four conditions must hold together. ThemesSupported is false in this class, so a derived
    // control has to override it before any themed path is taken.
    return ThemesSupported() && app != nullptr && app->GetUseThemes() && GetFaceThemed();
}

void TKitCustomControl::RecreateWnd() {
    // No native window is recreated: the layout is told to ask for the size again and a repaint is
    // queued.
    ++recreateCount_;
    updateGeometry();
    update();
}

// ---- face getters

const TFont* TKitCustomControl::GetFaceFont() const { return faceController_ ? faceController_->FaceFont(this) : nullptr; }
TKit3DCaption* TKitCustomControl::GetFace3DCaption() const {
    return faceController_ ? faceController_->Face3DCaption(this) : nullptr;
}
bool TKitCustomControl::GetFaceTransparent() const {
    return faceController_ ? faceController_->FaceTransparent(this) : transparent_;
}
bool TKitCustomControl::GetFaceCtlXP() const { return faceController_ ? faceController_->FaceCtlXP(this) : ctlXP_; }
TColor TKitCustomControl::GetFaceColor() const { return faceController_ ? faceController_->FaceColor(this) : color_; }
TKitFillObject* TKitCustomControl::GetFaceFill() const { return faceController_ ? faceController_->FaceFill(this) : nullptr; }
TKitBitmapEffectObject* TKitCustomControl::GetFaceBackFX() const {
    TKitBitmapEffectObject* fx = faceController_ ? faceController_->FaceEffects(this) : nullptr;
    // Unlike the other pointer getters, this one also falls back when the controller has no
    // effects of its own, so callers get the control's own object instead of null.
    return fx ? fx : backFX_;
}
bool TKitCustomControl::GetFaceThemed() const { return faceController_ ? faceController_->FaceThemed(this) : ctlXP_; }
bool TKitCustomControl::GetFaceCtl3D() const { return faceController_ ? faceController_->FaceCtl3D(this) : ctl3D_; }
TKitBevel* TKitCustomControl::GetFaceBevel() const { return faceController_ ? faceController_->FaceBevel(this) : nullptr; }

// ---- background

const QImage* TKitCustomControl::GetBackgroundBitmap() const {
    return HasBackground() ? ParentBackgroundBitmap(this) : nullptr;
}

void TKitCustomControl::RefreshBackgroundUsers() {
    if (loading_) return;
    // The buffer must be dropped before repaint(), which paints at once and would otherwise draw
    // from stale content. The children follow last, as what they show depends on this control.
    backFX_->InvalidateBuffer();
    repaint();
    RefreshBackgroundChildren(this);
}

int TKitCustomControl::GetBackgroundChildCount() const {
    int n = 0;
    for (QObject* child : children())
        if (qobject_cast<QWidget*>(child) != nullptr) ++n;
    return n;
}

QObject* TKitCustomControl::GetBackgroundChild(int index) const {
    for (QObject* child : children()) {
        if (qobject_cast<QWidget*>(child) == nullptr) continue;
        // The index counts widget children only, matching GetBackgroundChildCount. An index out of
        // range, negative ones included, ends in null.
        if (index-- == 0) return child;
    }
    return nullptr;
}

void TKitCustomControl::FaceChanged(QObject*) {
    if (repaintOnChange_) update();
}

void TKitCustomControl::ThemeChanged() {
    update();
    // A child of this class answers the event by calling its own ThemeChanged, so the change
    // travels down the whole branch.
    for (QObject* child : children()) {
        QEvent e(CM_THEMESCHANGED);
        QCoreApplication::sendEvent(child, &e);
    }
}

void TKitCustomControl::DoMove() {
    if (OnMove) OnMove(this);
}

void TKitCustomControl::MouseEntered() {
    if (OnMouseEnter) OnMouseEnter(this);
    // faceHot_ lets this costly refresh run once per hover. Both flags are set before it starts,
    // because RefreshBackgroundUsers paints at once and the controller may read the hot state
    // through IsHotState.
    if (faceController_ && !faceHot_) {
        faceHot_ = true;
        mouseAbove_ = true;
        RecreateWnd();
        FaceChanged(this);
        RefreshBackgroundUsers();
    }
    mouseAbove_ = true;
}

void TKitCustomControl::MouseLeft() {
    mouseAbove_ = false;
    if (!focused_ && flat_ && !faceHot_) update();
    // If a leave arrives while the pointer is still inside the rectangle, the hot face stays on,
    // and the next enter then skips the refresh.
    if (faceController_ && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        faceHot_ = false;
        RecreateWnd();
        FaceChanged(this);
        RefreshBackgroundUsers();
    }
    if (OnMouseExit) OnMouseExit(this);
}

void TKitCustomControl::PaintBackground(QPainter& p) {
    // PaintBackgroundPart reports whether it painted. In this class it returns false, so the solid
    // fill follows unless a derived control overrides it.
    if (UsesParentBackground() && PaintBackgroundPart(p, ClientRect(), QPoint())) return;
    KitFillRect(p, ClientRect(), GetFaceColor());
}

void TKitCustomControl::FillBackgroundRect(QPainter& p, const TRect& r) {
    if (IsThemed()) return;
    if (UsesParentBackground() && PaintBackgroundPart(p, r, QPoint())) return;
    KitFillRect(p, r, color_);
}

void TKitCustomControl::PaintFlatBorder(QPainter& p) {
    if (focused_ || !flat_ || mouseAbove_) return;
    TRect r = ClientRect();
    if (IsThemed()) {
        if (KitStyleThemeOn()) KitStyleFrame(p, this, r, true, false);
        else KitFrameRect(p, r, clBtnShadow);
        return;
    }
    // At rest the border is drawn in the face colour, so it blends in. A 3D face gets a second
    // ring one pixel further in, covering the two pixel depth of the active border.
    KitFrameRect(p, r, clBtnFace);
    if (GetFaceCtl3D()) {
        KitInflateRect(r, -1, -1);
        KitFrameRect(p, r, clBtnFace);
    }
}

void TKitCustomControl::PaintActiveBorder(QPainter& p) {
    TRect r = ClientRect();
    if (IsThemed()) {
        if (KitStyleThemeOn()) KitStyleFrame(p, this, r, true, hasFocus());
        else KitFrameRect(p, r, clBtnShadow);
        return;
    }
    if (ctl3D_) {
        // Two frames shifted by one pixel overlap, and the sunken edge goes on top of them, so the
        // drawing order decides which colours remain visible.
        KitFrameRect(p, Rect(r.Left + 1, r.Top + 1, r.Right, r.Bottom), clWindowFrame);
        KitFrameRect(p, Rect(r.Left, r.Top, r.Right - 1, r.Bottom - 1), clBtnFace);
        KitDrawEdge(p, r, BDR_SUNKENOUTER, BF_RECT);
    } else {
        KitFrameRect(p, r, clWindowFrame);
    }
}

void TKitCustomControl::Paint(QPainter& p) {
    PaintBackground(p);
    if (!designing_) {
        // A control that is not flat gets no border here: the active branch tests flat_, and
        // PaintFlatBorder returns early without it.
        if (focused_ || (flat_ && mouseAbove_)) {
            if (flat_) PaintActiveBorder(p);
        } else {
            PaintFlatBorder(p);
        }
    } else if (ShowDesignFrame()) {
        KitPaintDesignFrame(p, this);
    }
}

// ---- events

bool TKitCustomControl::event(QEvent* e) {
    // The switch is on int because the kit's event codes are not enumerators of QEvent::Type.
    switch (int(e->type())) {
        case CM_TRANSPARENCYCHANGED:
            if (isVisible()) RecreateWnd();
            return true;
        case CM_AFTERENTER:
            if (OnAfterEnter) OnAfterEnter(this);
            return true;
        case CM_AFTEREXIT:
            if (OnAfterExit) OnAfterExit(this);
            return true;
        case CM_THEMESCHANGED:
            ThemeChanged();
            return true;
        case CM_BACKGROUNDSCROLLED:
            if (UsesParentBackground()) {
                for (QObject* child : children()) {
                    QEvent changed(CM_PARENTBACKGROUNDCHANGED);
                    QCoreApplication::sendEvent(child, &changed);
                }
            }
            return true;
        case QEvent::StyleChange:
        case QEvent::ThemeChange:
            QWidget::event(e);
            ThemeChanged();
            return true;
        default: return QWidget::event(e);
    }
}

void TKitCustomControl::paintEvent(QPaintEvent*) {
    if (loading_) return;
    QPainter p(this);
    Paint(p);
}

void TKitCustomControl::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const int code = HitTest(e->position().toPoint());
        if (code != HTCLIENT && code != HTNOWHERE) {
            dragCode_ = code;
            // The press point is kept in global coordinates because the widget itself moves under
            // the pointer during the drag, which would shift local ones.
            dragStart_ = e->globalPosition().toPoint();
            dragGeometry_ = geometry();
            if (code == HTCAPTION) movingNow_ = true;
            if (raiseOnDrag_) raise();
            e->accept();
            return;
        }
    }
    QWidget::mousePressEvent(e);
}

void TKitCustomControl::mouseMoveEvent(QMouseEvent* e) {
    if (dragCode_ == 0) {
        const int code = HitTest(e->position().toPoint());
        switch (code) {
            case HTLEFT: case HTRIGHT: setCursor(Qt::SizeHorCursor); break;
            case HTTOP: case HTBOTTOM: setCursor(Qt::SizeVerCursor); break;
            case HTTOPLEFT: case HTBOTTOMRIGHT: setCursor(Qt::SizeFDiagCursor); break;
            case HTTOPRIGHT: case HTBOTTOMLEFT: setCursor(Qt::SizeBDiagCursor); break;
            default: unsetCursor(); break;
        }
        QWidget::mouseMoveEvent(e);
        return;
    }
    // Each move is worked out from the geometry at the press, not from the last step, so rounding
    // and clamping do not add up over the drag.
    const QPoint d = e->globalPosition().toPoint() - dragStart_;
    QRect g = dragGeometry_;
    if (dragCode_ == HTCAPTION) {
        g.translate(d);
    } else {
        // A corner code matches one horizontal and one vertical line. Clamping against the
        // opposite edge stops the rectangle from turning inside out: with left 50, right 149 and a
        // shift of 200, left stops at 149 and the width is 1.
        if (dragCode_ == HTLEFT || dragCode_ == HTTOPLEFT || dragCode_ == HTBOTTOMLEFT) g.setLeft(std::min(g.left() + d.x(), g.right()));
        if (dragCode_ == HTRIGHT || dragCode_ == HTTOPRIGHT || dragCode_ == HTBOTTOMRIGHT) g.setRight(std::max(g.right() + d.x(), g.left()));
        if (dragCode_ == HTTOP || dragCode_ == HTTOPLEFT || dragCode_ == HTTOPRIGHT) g.setTop(std::min(g.top() + d.y(), g.bottom()));
        if (dragCode_ == HTBOTTOM || dragCode_ == HTBOTTOMLEFT || dragCode_ == HTBOTTOMRIGHT) g.setBottom(std::max(g.bottom() + d.y(), g.top()));
    }
    setGeometry(g);
    e->accept();
}

void TKitCustomControl::mouseReleaseEvent(QMouseEvent* e) {
    if (dragCode_ != 0 && e->button() == Qt::LeftButton) {
        dragCode_ = 0;
        movingNow_ = false;
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void TKitCustomControl::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // A see-through control shows another part of its parent's background after a move, so the
    // buffered picture no longer fits.
    if (UsesParentBackground()) {
        backFX_->InvalidateBuffer();
        update();
    }
    if (movingNow_) {
        movingNow_ = false;
        DoMove();
    }
}

void TKitCustomControl::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    backFX_->InvalidateBuffer();
    if (UsesParentBackground()) RefreshBackgroundUsers();
    else update();
}

void TKitCustomControl::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // focused_ follows TKitFieldLeave rather than raw focus events: ControlEntered runs only when
    // FocusIn reports a real entry, and ControlLeft comes back through the callback given in the
    // constructor.
    if (fieldLeave_.FocusIn(*e)) ControlEntered(e->reason());
}

void TKitCustomControl::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    fieldLeave_.FocusOut(*e);
}

void TKitCustomControl::ControlEntered(Qt::FocusReason) {
    focused_ = true;
    // Posted rather than sent, so OnAfterEnter runs from the event loop once the focus change is
    // over. Qt deletes posted events, hence the allocation with new.
    QCoreApplication::postEvent(this, new QEvent(CM_AFTERENTER));
    if (faceController_) FaceChanged(this);
    update();
}

void TKitCustomControl::ControlLeft() {
    focused_ = false;
    QCoreApplication::postEvent(this, new QEvent(CM_AFTEREXIT));
    if (faceController_) FaceChanged(this);
    update();
}

void TKitCustomControl::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (!designing_) MouseEntered();
}

void TKitCustomControl::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (!designing_) MouseLeft();
}

}  // namespace nemrix
