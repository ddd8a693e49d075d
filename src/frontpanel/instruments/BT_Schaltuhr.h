#pragma once
// TBTSchaltUhr: the circuit side of the alarm clock. On every 20th display tick (about once a
// second) it compares the seconds of the day of the last check, of now and of the element's alarm
// time: "Q" latches when the alarm second lies after the last check and up to now, counted round
// the clock (so also across midnight and after a jump of the clock). With a weekday set, only
// checks on that day can fire; the other days still move the last check on, so the alarm fires at
// its time on the chosen day and never at the first check after midnight. A falling edge on
// "|RST", the element's "= RST" hotkey and every run start clear "Q" and take the current time as
// the last check.
//
// Retained state (section board.Ti<n>): "Triggered", which drives "Q" again at the next start.
//
// What the clock instruments share (day abbreviations, weekday and seconds-of-day arithmetic, the
// alarm-clock symbol that the time switches draw too) is in ClockCommon.
#include <string>

#include "frontpanel/Bt_Front.h"
#include "frontpanel/instruments/ClockCommon.h"
#include "frontpanel/instruments/ClockFaces.h"

namespace nemrix {

class TBTSchaltUhr : public TBTFront {
    NEMRIX_CLASS(TBTSchaltUhr, TBTFront)

public:
    static constexpr int kHelpContext = 18205;
    static constexpr int kTicksPerCheck = 20;

    TBTSchaltUhr();
    ~TBTSchaltUhr() override;

    int TickCount = 0;
    bool PrevReset = false;
    int LastCheckSecond = 0;  // seconds of the day of the last check
    bool Triggered = false;

    // Clears the alarm (the run start's reset).
    void Reset();
    // Binds the element's reset hotkey to Reset.
    void ConnectElement();

    std::string GetTypeName() const override;
    void NameInputPins() override;
    void NameOutputPins() override;
    void SimStart() override;
    void Calculate() override;
    void TimerTick() override;
    std::string GetHintText() override;
    void SaveState(TIniFile& ini, const std::string& boardName) override;
    bool LoadState(TIniFile& ini, const std::string& boardName, bool flag) override;
    void Paint(QPainter* canvas) override;

private:
    TAlarmClockOps* Element() { return element_.Get(*this); }

    TElementRef<TAlarmClockOps> element_;
};

}  // namespace nemrix
