/*
 * Wraps the kit's timer with its thread switched off, forwards the settings and drops the sender
 * argument before calling the handler.
 */
#include "hardware/framework/WindowTimer.h"

#include "uikit/KitTimer.h"

namespace nemrix {

TWindowTimer::TWindowTimer() : timer_(std::make_unique<TKitHiTimer>()) {
    timer_->SetEnabled(false);
    timer_->SetUseThread(false);
}

TWindowTimer::~TWindowTimer() { timer_->SetEnabled(false); }

bool TWindowTimer::Enabled() const { return timer_->Enabled(); }
void TWindowTimer::SetEnabled(bool value) { timer_->SetEnabled(value); }
uint32_t TWindowTimer::Interval() const { return timer_->Interval(); }
void TWindowTimer::SetInterval(uint32_t ms) { timer_->SetInterval(ms); }

void TWindowTimer::SetOnTimer(std::function<void()> handler) {
    // An empty handler wrapped in the lambda would throw std::bad_function_call at the tick, so
    // null is passed on instead.
    if (!handler) {
        timer_->SetOnTimer(nullptr);
        return;
    }
    timer_->SetOnTimer([handler = std::move(handler)](QObject*) { handler(); });
}

}  // namespace nemrix
