#pragma once
// What the stopwatch and the alarm-clock components ask of their elements. The elements hold what
// the panel shows (the stopwatch's counter readings and running flag, the alarm time and weekday);
// the components do the timing. Setters only store and mark: the pictures are built at the next
// display refresh.
#include <cstdint>
#include <functional>
#include <string>

#include "core/text/formats.h"
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

class TStopwatchOps : public virtual TElementOps {
public:
    using TEvent = std::function<void()>;

    virtual bool Running() const = 0;
    virtual void SetRunning(bool running) = 0;
    // Performance-counter readings; the elapsed time is current - start, in counter ticks.
    virtual int64_t StartReading() const = 0;
    virtual int64_t CurrentReading() const = 0;
    virtual void SetReadings(int64_t start, int64_t current) = 0;
    // Recomputes the display text from the readings and marks the cells that changed.
    virtual void UpdateDisplay() = 0;
    // The text last computed ("00:00:00:000" at creation).
    virtual const std::string& DisplayText() const = 0;
    // Marks the whole element for the next refresh.
    virtual void Repaint() = 0;
    // The popup menu's and the hotkeys' start, stop and reset; an empty handler is unbound.
    virtual void SetStopwatchEvents(TEvent start, TEvent stop, TEvent reset) = 0;
};

class TAlarmClockOps : public virtual TElementOps {
public:
    // The alarm time (only its time of day counts) and the weekday (0 every day, 1 Sunday to 7
    // Saturday).
    virtual TDateTime AlarmTime() const = 0;
    virtual int Weekday() const = 0;
    // Marks the line with the current time for the next refresh.
    virtual void InvalidateClockLine() = 0;
    // The "= RST" hotkey's handler; empty: unbound.
    virtual void SetOnReset(std::function<void()> handler) = 0;
};

// What the weekly and daily time switches ask of their elements, which hold the switching times
// and compute the switch state from the wall clock.
class TTimeSwitchOps : public virtual TElementOps {
public:
    // Recomputes the next switching time due and the state from the clock.
    virtual void Resync() = 0;
    // Executes the switching times that have become due.
    virtual void Check() = 0;
    virtual bool SwitchState() const = 0;
    // Marks the content area (inside the frame) for the next refresh.
    virtual void InvalidateContent() = 0;
};

}  // namespace nemrix
