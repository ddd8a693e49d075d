/*
 * Turns property changes, accelerators, linked actions and mouse crossings into calls of virtual
 * methods that derived controls override. A colour change travels as an event sent to the control
 * itself, which event() hands to FaceChanged; in the graphic control that leads on to Redraw,
 * where transparency decides between a queued and an immediate paint. The loading flag and the
 * change counter hold these repaints back, and EndUpdate just lowers the counter, so a change made
 * in between needs a redraw of its own afterwards.
 */
#include "uikit/ui/KitControl.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>

#include "uikit/KitClass.h"

namespace nemrix {

// Both characters of a "&&" pair are stepped over together, so the second never starts an
// accelerator: "a&&b&c" gives "c". The loop ends before the last character, so a trailing "&" has
// nothing after it to read and gives the null character.
QChar KitAccelChar(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        ++i;
        if (caption[i] != QLatin1Char('&')) return caption[i];
    }
    return QChar();
}

// ---- TKitControl

TKitControl::TKitControl(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void TKitControl::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    QEvent changed(CM_COLORCHANGED);
    QCoreApplication::sendEvent(this, &changed);
}

void TKitControl::SetCtlXP(bool value) {
    if (value == ctlXP_) return;
    ctlXP_ = value;
    ThemeChanged();
}

void TKitControl::SetBounds(int x, int y, int w, int h) {
    const QRect old = geometry();
    setGeometry(x, y, w, h);
    // The kind is built from the old geometry and the requested one: a move with a resize reports
    // 3, a call that changes neither reports nothing. While loading, the geometry is set silently.
    int kind = 0;
    if (old.topLeft() != QPoint(x, y)) kind |= 2;
    if (old.size() != QSize(w, h)) kind |= 1;
    if (kind != 0 && !loading_) BoundsChanged(kind);
}

bool TKitControl::IsThemed() const {
    TKitApplication* app = KitApplication();
    return ThemesSupported() && app != nullptr && app->GetUseThemes() && ctlXP_;
}

void TKitControl::ThemeChanged() {
    if (ThemesSupported()) update();
}

void TKitControl::FaceChanged(QObject*) {
    if (changeCount_ > 0 || loading_) return;
    update();
}

// The source part has the size of r, so the image is copied unscaled. The answer is true even
// without a background image, when nothing is drawn.
bool TKitControl::PaintBackgroundPart(QPainter& p, const TRect& r, QPoint offset) {
    if (const QImage* background = GetBackgroundBitmap()) {
        const QPoint from = TranslateToBackground(offset);
        p.drawImage(QPoint(r.Left, r.Top), *background, QRect(from, QSize(r.Width(), r.Height())));
    }
    return true;
}

QPoint TKitControl::TranslateToBackground(QPoint point) const {
    return HasBackground() ? ParentBackgroundOffset(this, point) : point;
}

void TKitControl::BoundsChanged(int kind) {
    if (OnBoundsChanged) OnBoundsChanged(kind);
}

void TKitControl::MouseEntered() {
    if (isEnabled() && OnMouseEnter) OnMouseEnter(this);
}

void TKitControl::MouseLeft() {
    if (isEnabled() && OnMouseExit) OnMouseExit(this);
}

void TKitControl::PaintDesignFrame(QPainter& p) { KitPaintDesignFrame(p, this); }

void TKitControl::SetAcceleratorText(const QString& caption) {
    const QChar accel = KitAccelChar(caption);
    // Nothing to do when the letter is the same and a shortcut is held exactly if there is a
    // letter. The old shortcut must be released before the new grab, or the former letter would
    // keep reaching this control.
    if (accel == accelChar_ && (accelShortcut_ != 0) == !accel.isNull()) return;
    if (accelShortcut_ != 0) releaseShortcut(accelShortcut_);
    accelShortcut_ = 0;
    accelChar_ = accel;
    if (accel.isNull()) return;
    // Alt plus the letter, whatever its case, as the window's shortcut.
    accelShortcut_ = grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(accel.toUpper().unicode()))));
}

void TKitControl::SetAction(QAction* action) {
    if (action == action_) return;
    // Without this, changes of the former action would still call ActionChange. Unlinking with
    // null returns before ActionChange, so what was taken over from the old action stays.
    QObject::disconnect(actionLink_);
    action_ = action;
    if (action == nullptr) return;
    actionLink_ = connect(action, &QAction::changed, this, [this] {
        if (!action_.isNull()) ActionChange(action_);
    });
    ActionChange(action);
}

bool TKitControl::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        const auto* shortcut = static_cast<QShortcutEvent*>(e);
        if (accelShortcut_ != 0 && shortcut->shortcutId() == accelShortcut_) {
            DialogChar(accelChar_);
            return true;
        }
    }
    if (e->type() == CM_THEMESCHANGED || e->type() == QEvent::ThemeChange) {
        ThemeChanged();
        return true;
    }
    if (e->type() == CM_COLORCHANGED) {
        FaceChanged(this);
        return true;
    }
    return QWidget::event(e);
}

void TKitControl::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (!designing_) MouseEntered();
}

void TKitControl::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (!designing_) MouseLeft();
}

// ---- TKitBaseControl

TKitBaseControl::TKitBaseControl(QWidget* parent)
    : TKitControl(parent), images_([this](QObject* sender) { ImageListChanged(sender); }),
      backFX_(new TKitBitmapEffectObject(this)) {
    backFX_->OnChange = [this](QObject* sender) { FaceChanged(sender); };
}

// The effects object is not deleted here and may outlive this part of the control; clearing its
// callback keeps a late change from calling FaceChanged on a half-destroyed object.
TKitBaseControl::~TKitBaseControl() { backFX_->OnChange = nullptr; }

void TKitBaseControl::Loaded() {
    // The base clears the loading flag first; FaceChanged, reached through ImageListChanged, would
    // otherwise return without painting.
    TKitControl::Loaded();
    if (ImageList() != nullptr) ImageListChanged(ImageList());
}

void TKitBaseControl::RefreshBackgroundUsers() {
    if (isVisible() && !Loading() && UsesParentBackground()) FaceChanged(this);
    backFX_->InvalidateBuffer();
}

// ---- TKitBaseGraphicControl

TKitBaseGraphicControl::TKitBaseGraphicControl(QWidget* parent) : TKitBaseControl(parent) { resize(30, 30); }

void TKitBaseGraphicControl::SetTransparent(bool value) {
    if (value == transparent_) return;
    // The attribute tells Qt that the control fills all its pixels, so nothing is painted behind
    // it. Attribute and flag are both set before the event, because its handler redraws by the new
    // value.
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    transparent_ = value;
    QEvent e(CM_TRANSPARENCYCHANGED);
    QCoreApplication::sendEvent(this, &e);
}

void TKitBaseGraphicControl::MakeOpaque() {
    transparent_ = false;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TKitBaseGraphicControl::FaceChanged(QObject*) {
    if (Loading()) return;
    Redraw();
}

void TKitBaseGraphicControl::Redraw() {
    // A request during an update or without a parent is dropped, neither counted nor remembered. A
    // hidden opaque control is counted but not painted.
    if (IsUpdating() || parentWidget() == nullptr) return;
    if (transparent_) {
        ++invalidations_;
        update();
    } else {
        ++repaints_;
        if (isVisible()) repaint();
    }
}

bool TKitBaseGraphicControl::event(QEvent* e) {
    if (e->type() == CM_TRANSPARENCYCHANGED) {
        if (isVisible()) Redraw();
        return true;
    }
    return TKitBaseControl::event(e);
}

void TKitBaseGraphicControl::paintEvent(QPaintEvent*) {
    if (Designing()) {
        QPainter p(this);
        PaintDesignFrame(p);
    }
}

}  // namespace nemrix
