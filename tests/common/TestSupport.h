#pragma once
// Small helpers shared by all test executables.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

namespace nemrix::test {

// Runs the event loop until pred() holds or the time is up; returns pred().
inline bool SpinUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace nemrix::test
