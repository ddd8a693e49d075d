#pragma once
// TMMTimer: a periodic callback with a period in milliseconds, on the thread of the kit's tick
// source (not on the GUI thread). The serial meters use it as their frame timer.
//
// Stop (and with it Enabled := false, a change of Interval or Resolution while enabled, and
// destruction) returns only after a running OnTimer has returned, so nothing freed after a stop is
// touched by the timer thread. A stop from inside OnTimer ends the ticking when the handler
// returns, without waiting for itself. At most one tick event runs per object. OnTimer must take
// its own care of what it shares with other threads; an exception it throws is swallowed (that
// tick is lost, the ticking goes on).
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace nemrix {

class EMMTimer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMMTimer {
public:
    using THandler = std::function<void(TMMTimer& sender)>;

    TMMTimer();
    ~TMMTimer();
    TMMTimer(const TMMTimer&) = delete;
    TMMTimer& operator=(const TMMTimer&) = delete;

    bool Enabled() const;
    // true starts (EMMTimer "Unable to start multimedia timer." when no event can be had; Enabled
    // stays true), false stops.
    void SetEnabled(bool value);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t value);
    // Stored only: Linux timers need no resolution request.
    uint32_t Resolution() const { return resolution_; }
    void SetResolution(uint32_t value);
    // Set while the timer is stopped.
    void SetOnTimer(THandler handler);

    // A tick event is live.
    bool Running() const;

private:
    struct Shared;
    void Start();
    void Stop();

    std::shared_ptr<Shared> shared_;
    uint32_t interval_ = 100;
    uint32_t resolution_ = 10;
};

}  // namespace nemrix
