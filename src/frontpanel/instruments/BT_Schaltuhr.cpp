/*
 * Switches an output on once a time of day has been passed and holds it until a reset. TimerTick
 * does the checking on a slow count of display ticks, while Calculate watches the reset input.
 * LastCheckSecond joins one check to the next, so the span between them is tested rather than a
 * single instant. SimStart clears the latch, so LoadState has to come after it for a saved alarm
 * to survive.
 */
#include "frontpanel/instruments/BT_Schaltuhr.h"

#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr char kTriggeredKey[] = "Triggered";

int NowSecondOfDay() { return SecondsOfDay(platform::GetClock().Now().time()); }

}  // namespace

// =============================================================================== the component

TBTSchaltUhr::TBTSchaltUhr() {
    SetInputCount(1);
    SetOutputCount(1);
    HasDialog = false;
    NeedsTick = true;
}

TBTSchaltUhr::~TBTSchaltUhr() {
    // The callback holds a bare pointer to this component, so it must be taken back before the
    // component goes.
    if (TAlarmClockOps* e = Element()) e->SetOnReset({});
}

std::string TBTSchaltUhr::GetTypeName() const { return ByLanguage("Wecker", "Alarm clock", "Alarme horloge"); }

void TBTSchaltUhr::NameInputPins() {
    if (!Inputs.empty()) Inputs[0]->PinLabel = "|RST";
}

void TBTSchaltUhr::NameOutputPins() {
    if (!Outputs.empty()) Outputs[0]->PinLabel = "Q";
}

void TBTSchaltUhr::Reset() { SimStart(); }

void TBTSchaltUhr::ConnectElement() {
    if (TAlarmClockOps* e = Element()) e->SetOnReset([this] { Reset(); });
}

void TBTSchaltUhr::SimStart() {
    ConnectElement();
    TickCount = 0;
    SetOutputBool(0, false);
    PrevReset = false;
    // An alarm time already past is not caught up: with the alarm at 07:00 and a start at 08:00,
    // nothing fires until the next 07:00.
    LastCheckSecond = NowSecondOfDay();
    Triggered = false;
}

void TBTSchaltUhr::Calculate() {
    const bool reset = GetInputBool(0);
    // Acts on the change from high to low; an input held low does not reset again.
    if (PrevReset && !reset) SimStart();
    PrevReset = reset;
}

void TBTSchaltUhr::TimerTick() {
    if (++TickCount < kTicksPerCheck) return;
    TickCount = 0;
    TAlarmClockOps* e = Element();
    if (e == nullptr) return;
    e->InvalidateClockLine();
    const QDateTime now = platform::GetClock().Now();
    const int second = SecondsOfDay(now.time());
    // A day that the weekday filter skips still moves the last check on.
    const int weekday = e->Weekday();
    const bool today = weekday <= 0 || WeekdayOf(now.date()) == weekday;
    // With the last check at 25199, now at 25201 and the alarm at 25200 (07:00:00) this fires,
    // although no check hit the exact second.
    if (today && AlarmSecondPassed(LastCheckSecond, second, SecondsOfDay(e->AlarmTime()))) {
        SetOutputBool(0, true);
        Triggered = true;
    }
    LastCheckSecond = second;
}

std::string TBTSchaltUhr::GetHintText() {
    std::string text = TBTFront::GetHintText();
    if (TAlarmClockOps* e = Element()) {
        text += "\r";
        const std::string day = DayAbbreviation(e->Weekday());
        if (!day.empty()) text += day + ". ";
        text += LongTimeText(e->AlarmTime());
    }
    return text;
}

void TBTSchaltUhr::SaveState(TIniFile& ini, const std::string& boardName) {
    ini.WriteBool(boardName + "." + Label(), kTriggeredKey, Triggered);
}

bool TBTSchaltUhr::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    Triggered = ini.ReadBool(boardName + "." + Label(), kTriggeredKey, false);
    // Drives the output from the restored flag; a missing entry reads as false and leaves it off.
    SetOutputBool(0, Triggered);
    return true;
}

void TBTSchaltUhr::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    DrawAlarmClockSymbol(canvas, *this);
}

}  // namespace nemrix
