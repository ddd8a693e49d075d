#pragma once
// TWindowTimer: a periodic timer whose ticks run in the thread that made it (the GUI thread), on
// the kit's tick source, for the drivers' watchdogs and poll timers. Tests step it with the fake
// tick source and deliver the ticks by processing events.
#include <cstdint>
#include <functional>
#include <memory>

namespace nemrix {

class TKitHiTimer;

class TWindowTimer {
public:
    TWindowTimer();
    ~TWindowTimer();
    TWindowTimer(const TWindowTimer&) = delete;
    TWindowTimer& operator=(const TWindowTimer&) = delete;

    bool Enabled() const;
    void SetEnabled(bool value);
    uint32_t Interval() const;
    // Equal value: nothing; otherwise re-armed while enabled.
    void SetInterval(uint32_t ms);
    void SetOnTimer(std::function<void()> handler);

private:
    std::unique_ptr<TKitHiTimer> timer_;
};

}  // namespace nemrix
