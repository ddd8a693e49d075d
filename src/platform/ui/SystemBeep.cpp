/*
 * Keeps one process-wide hook, created on first use, which each beep consults before it falls back
 * to the application's bell.
 */
#include "platform/ui/SystemBeep.h"

#include <QApplication>

namespace nemrix::platform {

namespace {
std::function<void()>& Hook() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void SystemBeep() {
    if (Hook()) {
        Hook()();
    } else {
        QApplication::beep();
    }
}

void SetBeepHook(std::function<void()> hook) { Hook() = std::move(hook); }

}  // namespace nemrix::platform
