#include "uikit/ui/KitFieldLeave.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace nemrix {

namespace {

bool InPopup(const QWidget* w) { return w != nullptr && w->window()->windowType() == Qt::Popup; }

}  // namespace

TKitFieldLeave::TKitFieldLeave(QWidget* field, std::function<void()> leave)
    : field_(field), leave_(std::move(leave)) {}

TKitFieldLeave::~TKitFieldLeave() { StopWaiting(); }

void TKitFieldLeave::FocusOut(const QFocusEvent& e) {
    // The widget that has the focus now: a popup's own list, or still the field under a menu.
    QWidget* now = QApplication::focusWidget();
    const bool popup = e.reason() == Qt::PopupFocusReason ||
                       (now != field_ && InPopup(now) && now->window() != field_->window());
    if (popup) {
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
    if (!watch_) watch_ = connect(qApp, &QApplication::focusChanged, this, &TKitFieldLeave::FocusMoved);
}

void TKitFieldLeave::StopWaiting() {
    underPopup_ = false;
    if (watch_) disconnect(watch_);
    watch_ = {};
}

void TKitFieldLeave::FocusMoved(QWidget* old, QWidget* now) {
    // The field's own focus-out decides for itself; the focus back in the field is its focus-in.
    if (!underPopup_ || old == field_) return;
    if (now != nullptr && (now == field_ || field_->isAncestorOf(now))) {
        StopWaiting();
        return;
    }
    // Moving inside popups, or none in front while one is still open: still waiting.
    if (InPopup(now) || (now == nullptr && QApplication::activePopupWidget() != nullptr)) return;
    // The popup closed with the focus elsewhere: the field is left now.
    StopWaiting();
    if (leave_) leave_();
}

}  // namespace nemrix
