#include "uikit/ui/KitSpinButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "uikit/KitDraw.h"
#include "uikit/ui/KitStyleTheme.h"

namespace nemrix {

TKitSpinButton::TKitSpinButton(QWidget* parent) : TKitGraphicControl(parent) {
    MakeOpaque();
    resize(20, 20);
    BuildRegions();
}

TKitSpinButton::~TKitSpinButton() { StopRepeat(); }

void TKitSpinButton::SetParts(bool up, bool down) {
    if (parts_[0] == up && parts_[1] == down) return;
    parts_ = {up, down};
    BuildRegions();
    update();
}

void TKitSpinButton::SetDiagonal(bool value) {
    if (diagonal_ == value) return;
    diagonal_ = value;
    BuildRegions();
    if (!Loading()) update();
}

void TKitSpinButton::SetHotColor(TColor value) {
    if (hotColor_ == value) return;
    hotColor_ = value;
    update();
}

void TKitSpinButton::SetArrow(TArrow value) {
    if (arrow_ == value) return;
    arrow_ = value;
    update();
}

void TKitSpinButton::PaintArrow(QPainter& p, int part, int cx, int cy, bool enabled, TColor color) const {
    const TArrow arrow = parts_[0] && parts_[1] ? arAuto : arrow_;
    switch (arrow) {
        case arLeft: KitDrawSideArrow(p, cx - 1, cy - 1, enabled, false, color, 3); break;
        case arRight: KitDrawSideArrow(p, cx - 1, cy - 1, enabled, true, color, 3); break;
        case arUp: KitDrawArrow(p, cx - 1, cy - 1, enabled, false, color, 3); break;
        case arDown: KitDrawArrow(p, cx - 2, cy - 1, enabled, true, color, 3); break;
        case arAuto:
            if (part == spUp) KitDrawArrow(p, cx - 1, cy - 1, enabled, false, color, 3);
            else KitDrawArrow(p, cx - 2, cy - 1, enabled, true, color, 3);
            break;
    }
}

bool TKitSpinButton::DrawnByStyle() const { return IsThemed() && KitStyleThemeOn(); }

void TKitSpinButton::ThemeChanged() {
    BuildRegions();
    TKitGraphicControl::ThemeChanged();
}

void TKitSpinButton::BuildRegions() {
    const int w = width(), h = height();
    if (diagonal_ && parts_[0] && parts_[1] && !DrawnByStyle()) {
        regions_[spUp] = QRegion(QPolygon({QPoint(0, h), QPoint(w, 0), QPoint(0, 0)}));
        regions_[spDown] = QRegion(QPolygon({QPoint(0, h), QPoint(w, h), QPoint(w, 0)}));
    } else if (parts_[0] && parts_[1]) {
        regions_[spUp] = QRegion(0, 0, w, h / 2);
        regions_[spDown] = QRegion(0, h / 2, w, h - h / 2);
    } else {
        regions_[spUp] = parts_[0] ? QRegion(0, 0, w, h) : QRegion();
        regions_[spDown] = parts_[1] ? QRegion(0, 0, w, h) : QRegion();
    }
}

std::array<bool, 2> TKitSpinButton::HitTestParts(QPoint point, bool leftDown) {
    std::array<bool, 2> pressedNow{false, false};
    bool changed = false;
    for (int part = 0; part < 2; ++part) {
        if (!parts_[size_t(part)]) continue;
        uint8_t state = psNormal;
        if (!isEnabled()) state = psDisabled;
        else if (regions_[size_t(part)].contains(point)) state = leftDown ? psPressed : psHot;
        if (state == states_[size_t(part)]) continue;
        pressedNow[size_t(part)] = state == psPressed;
        states_[size_t(part)] = state;
        changed = true;
    }
    if (changed) update();
    return pressedNow;
}

void TKitSpinButton::CallHandler(int part) {
    const auto& handler = part == spUp ? OnUp : OnDown;
    if (!handler) return;
    try {
        handler();
    } catch (...) {
        StopRepeat();
        throw;
    }
}

void TKitSpinButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    held_ = true;
    const auto pressed = HitTestParts(e->position().toPoint(), true);
    timer_ = std::make_unique<TKitTimer>(uint16_t(interval_ + 200), false, true, [this](QObject*) { RepeatTick(); });
    for (int part = 0; part < 2; ++part)
        if (pressed[size_t(part)]) CallHandler(part);
    e->accept();
}

void TKitSpinButton::RepeatTick() {
    if (timer_) timer_->SetInterval(uint16_t(interval_));
    if (!held_) return;
    for (int part = 0; part < 2; ++part)
        if (parts_[size_t(part)] && states_[size_t(part)] == psPressed) CallHandler(part);
}

void TKitSpinButton::StopRepeat() {
    if (timer_) timer_->SetEnabled(false);
    timer_.reset();
}

void TKitSpinButton::mouseMoveEvent(QMouseEvent* e) {
    HitTestParts(e->position().toPoint(), held_ && (e->buttons() & Qt::LeftButton));
}

void TKitSpinButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    held_ = false;
    StopRepeat();
    HitTestParts(e->position().toPoint(), false);
    update();
}

void TKitSpinButton::MouseLeft() {
    TKitGraphicControl::MouseLeft();
    if (!held_) HitTestParts(QPoint(-1, -1), false);
}

void TKitSpinButton::resizeEvent(QResizeEvent* e) {
    TKitGraphicControl::resizeEvent(e);
    BuildRegions();
}

void TKitSpinButton::changeEvent(QEvent* e) {
    TKitGraphicControl::changeEvent(e);
    if (e->type() != QEvent::EnabledChange) return;
    const uint8_t state = isEnabled() ? psNormal : psDisabled;
    states_ = {state, state};
    if (!isEnabled()) {
        held_ = false;
        StopRepeat();
    }
    update();
}

void TKitSpinButton::PaintPart(QPainter& p, int part) {
    const int w = width(), h = height();
    const uint8_t state = states_[size_t(part)];
    const bool pressed = state == psPressed, enabled = state != psDisabled;
    const TColor arrow = state == psHot ? hotColor_ : clBlack;
    const bool both = parts_[0] && parts_[1];
    p.save();
    p.setClipRegion(regions_[size_t(part)]);
    if (diagonal_ && both) {
        TRect r = Rect(0, 0, w, h);
        KitFillRect(p, r, Color());
        KitDrawFrame(p, r, TKitBorderStyle(pressed ? 2 : frameStyle_));
        const int cx = part == spUp ? w / 4 : 3 * w / 4, cy = part == spUp ? h / 4 : 3 * h / 4;
        if (part == spUp) KitDrawArrow(p, cx - 1, cy - 1, enabled, false, arrow, 3);
        else KitDrawArrow(p, cx - 2, cy - 1, enabled, true, arrow, 3);
        // The diagonal between the parts.
        if (pressed) {
            KitLine(p, 0, h - 1, w, -1, clBtnShadow);
            KitLine(p, 1, h - 1, w, 0, clWhite);
            KitLine(p, 0, h - 2, w - 1, -1, 0xC0C0C0);
        } else {
            KitLine(p, 0, h - 1, w, -1, clWhite);
            KitLine(p, 1, h - 1, w, 0, 0x808080);
        }
    } else {
        TRect r = both ? (part == spUp ? Rect(0, 0, w, h / 2) : Rect(0, h / 2, w, h)) : Rect(0, 0, w, h);
        KitFillRect(p, r, Color());
        TRect edge = r;
        if (pressed) {
            KitDrawEdge(p, edge, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            KitDrawEdge(p, edge, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
        } else {
            KitDrawEdge(p, edge, BDR_RAISEDOUTER, BF_RECT | BF_SOFT | BF_ADJUST);
            KitDrawEdge(p, edge, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM);
        }
        const int cx = (r.Left + r.Right) / 2 + (pressed ? 1 : 0), cy = (r.Top + r.Bottom) / 2 + (pressed ? 1 : 0);
        PaintArrow(p, part, cx, cy, enabled, arrow);
    }
    p.restore();
}

void TKitSpinButton::PaintStyledPart(QPainter& p, int part) {
    const int w = width(), h = height();
    const uint8_t state = states_[size_t(part)];
    const bool both = parts_[0] && parts_[1];
    const TRect r = both ? (part == spUp ? Rect(0, 0, w, h / 2) : Rect(0, h / 2, w, h)) : Rect(0, 0, w, h);
    KitStyleButtonFace(p, this, r, false, state == psHot, state == psPressed, false);
    Qt::ArrowType direction = part == spUp ? Qt::UpArrow : Qt::DownArrow;
    if (!both) {
        switch (arrow_) {
            case arLeft: direction = Qt::LeftArrow; break;
            case arRight: direction = Qt::RightArrow; break;
            case arUp: direction = Qt::UpArrow; break;
            case arDown: direction = Qt::DownArrow; break;
            case arAuto: break;
        }
    }
    KitStyleArrow(p, this, r, direction, state == psPressed);
}

void TKitSpinButton::Paint(QPainter& p) {
    const QWidget* parent = parentWidget();
    if (parent && !parent->isVisible()) return;
    const bool styled = DrawnByStyle();
    for (int part = 0; part < 2; ++part) {
        if (!parts_[size_t(part)]) continue;
        if (styled) PaintStyledPart(p, part);
        else PaintPart(p, part);
    }
}

}  // namespace nemrix
