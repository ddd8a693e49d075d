/*
 * Calls a callback one interval after the start; the handler stops the repeating timer first, so
 * the callback may start it again.
 */
#include "core/ui/CloseTimer.h"

namespace nemrix {

TCloseTimer::TCloseTimer(std::function<void()> closeAgain, QObject* parent)
    : QObject(parent), closeAgain_(std::move(closeAgain)) {
    timer_.setInterval(kInterval);
    connect(&timer_, &QTimer::timeout, this, [this] { CloseTimerTimer(); });
}

void TCloseTimer::CloseTimerTimer() {
    timer_.stop();
    if (closeAgain_) closeAgain_();
}

}  // namespace nemrix
