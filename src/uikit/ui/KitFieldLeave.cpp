#include "uikit/ui/KitFieldLeave.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>
#include <QWindow>

namespace nemrix {

namespace {

bool InPopup(const QWidget* w) { return w != nullptr && w->window()->windowType() == Qt::Popup; }

// With no widget holding the focus: whether it may still come back to the field. It does when a
// popup over the field closes, and with the activation when the field's window lost it to no other
// window of the program (to a popup that closed already, to another application). It does not when
// another window is active, when the window is still active (the focus was cleared), or when the
// field cannot have it any more (hidden, disabled, its window going).
bool FocusMayComeBack(const QWidget* field) {
    const QWidget* window = field->window();
    if (!field->isEnabled() || window->isHidden() || !field->isVisibleTo(window)) return false;
    if (QApplication::activePopupWidget() != nullptr) return true;
    const QWidget* active = QApplication::activeWindow();
    return active == nullptr || (active != window && active->windowType() == Qt::Popup);
}

}  // namespace

TKitFieldLeave::TKitFieldLeave(QWidget* field, std::function<void()> leave)
    : field_(field), leave_(std::move(leave)) {}

TKitFieldLeave::~TKitFieldLeave() { StopWaiting(); }

void TKitFieldLeave::FocusOut(const QFocusEvent& e) {
    // The widget that has the focus now: a popup's own list, or still the field under a menu.
    QWidget* now = QApplication::focusWidget();
    const bool popup = e.reason() == Qt::PopupFocusReason ||
                       (now != field_ && InPopup(now) && now->window() != field_->window());
    if (popup || (now == nullptr && FocusMayComeBack(field_))) {
        Wait();
        return;
    }
    StopWaiting();
    if (leave_) leave_();
}

bool TKitFieldLeave::FocusIn(const QFocusEvent&) {
    if (!underPopup_) return true;
    StopWaiting();
    return false;
}

void TKitFieldLeave::Wait() {
    underPopup_ = true;
    if (watch_) return;
    watch_ = connect(qApp, &QApplication::focusChanged, this, &TKitFieldLeave::FocusMoved);
    // Another window activated while no widget has the focus: a window with no widget to focus
    // moves no focus.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (!underPopup_ || QApplication::focusWidget() != nullptr || FocusMayComeBack(field_)) return;
        StopWaiting();
        if (leave_) leave_();
    });
}

void TKitFieldLeave::StopWaiting() {
    underPopup_ = false;
    if (!watch_) return;
    disconnect(qApp, nullptr, this, nullptr);
    watch_ = {};
}

void TKitFieldLeave::FocusMoved(QWidget* old, QWidget* now) {
    // The field's own focus-out decides for itself; the focus back in the field is its focus-in.
    if (!underPopup_ || old == field_) return;
    if (now != nullptr && (now == field_ || field_->isAncestorOf(now))) {
        StopWaiting();
        return;
    }
    // Moving inside popups over the field, or nowhere while it may still come back: still waiting.
    if (InPopup(now) && now->window() != field_->window()) return;
    if (now == nullptr && FocusMayComeBack(field_)) return;
    // The focus elsewhere: the field is left now.
    StopWaiting();
    if (leave_) leave_();
}

}  // namespace nemrix
