#pragma once
// TBTStopUhr: the circuit side of the stopwatch. Falling edges on "|RUN", "|STP" and "|RST" (in
// that order within one step), the element's popup menu and its hotkeys start, stop and reset
// the watch; a start after a stop continues the count. The time is real time from the performance
// counter, kept as two counter readings in the element. While running, "T" follows the elapsed
// seconds unrounded and "$T" the display text (tenths only); a stop drives both to the
// millisecond. Older projects have only "T".
//
// Retained state (section board.Stp<n>): "Running", "TimeH" and "TimeL", the elapsed counter
// ticks split into two 32-bit halves (the low half's bits read as signed).
#include <cstdint>
#include <string>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/instruments/ClockFaces.h"

namespace nemrix {

// Whole milliseconds of the elapsed counter ticks (truncated; exact for any 64-bit elapsed time).
int64_t StopwatchMilliseconds(int64_t elapsedTicks, int64_t frequency);
// "HH:MM:SS:mmm" (hours two digits at least); a running watch shows "00" in place of the last two
// digits.
std::string StopwatchText(int64_t milliseconds, bool running);

class TBTStopUhr : public TBTFront {
    NEMRIX_CLASS(TBTStopUhr, TBTFront)

public:
    static constexpr int kHelpContext = 18200;

    TBTStopUhr();
    ~TBTStopUhr() override;

    bool PrevRun = false, PrevStop = false, PrevReset = false;

    // Binds the element's start, stop and reset to this component.
    void ConnectElement();

    void Start();
    void Stop();
    void Reset();

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void SimStart() override;
    void Calculate() override;
    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void Paint(QPainter* canvas) override;

private:
    TStopwatchOps* Element() { return element_.Get(*this); }
    // "$T" when the component has it.
    void DriveText(const std::string& text);

    TElementRef<TStopwatchOps> element_;
};

}  // namespace nemrix
