/*
 * Measures real time as the difference of two counter readings that are kept in the element
 * together with the running flag. Start shifts the pair to the present, Calculate moves the
 * current reading on while the watch runs, and Stop freezes it. Input edges and the element's
 * callbacks end in the same three methods, so both routes behave alike. Readings and running flag
 * must be set before UpdateDisplay, and that before DisplayText is sent to the output.
 */
#include "frontpanel/instruments/BT_Stoppuhr.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "frontpanel/instruments/ClockCommon.h"
#include "platform/Clock.h"

namespace nemrix {

namespace {

constexpr char kRunningKey[] = "Running";
constexpr char kTimeHighKey[] = "TimeH";
constexpr char kTimeLowKey[] = "TimeL";

int64_t CounterNow() { return platform::GetClock().PerformanceCounter(); }
// At least 1, because callers divide by it.
int64_t CounterFrequency() { return std::max<int64_t>(1, platform::GetClock().PerformanceFrequency()); }

// Seconds of the elapsed ticks, to the millisecond (nearest, halves to even).
long double RoundedSeconds(int64_t elapsed) {
    // At 10,000,000 ticks per second, 12,345,678 ticks are 1234.5678 ms, which rounds to 1235 and
    // returns 1.235.
    return std::nearbyint(static_cast<long double>(elapsed) * 1000.0L / static_cast<long double>(CounterFrequency())) /
           1000.0L;
}

std::string Padded(int64_t value, std::size_t digits) {
    std::string text = std::to_string(value);
    // The width is a minimum: 7 becomes "07", while 100 hours keep their three digits.
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return text;
}

}  // namespace

int64_t StopwatchMilliseconds(int64_t elapsedTicks, int64_t frequency) {
    if (frequency <= 0) return 0;
    // Split so that the product never leaves 64 bits.
    return elapsedTicks / frequency * 1000 + elapsedTicks % frequency * 1000 / frequency;
}

std::string StopwatchText(int64_t milliseconds, bool running) {
    // Takes off the largest unit first: 3,725,678 ms is 1 hour with 125,678 left, then 2 minutes
    // with 5,678 left, then 5 seconds and 678, so "01:02:05:678", or "01:02:05:600" while running.
    const int64_t hours = milliseconds / 3600000;
    int64_t rest = milliseconds - hours * 3600000;
    const int64_t minutes = rest / 60000;
    rest -= minutes * 60000;
    const int64_t seconds = rest / 1000;
    const int64_t ms = rest - seconds * 1000;
    std::string text = Padded(hours, 2) + ":" + Padded(minutes, 2) + ":" + Padded(seconds, 2) + ":" + Padded(ms, 3);
    if (running) text.replace(text.size() - 2, 2, "00");
    return text;
}

TBTStopUhr::TBTStopUhr() {
    SetInputCount(3);
    SetOutputCount(2);
    HasDialog = false;
}

TBTStopUhr::~TBTStopUhr() {
    // Empty callbacks replace those that point to this component, so the element cannot call into
    // a destroyed object.
    if (TStopwatchOps* e = Element()) e->SetStopwatchEvents({}, {}, {});
}

std::string TBTStopUhr::GetTypeName() const { return ByLanguage("Stoppuhr", "Stop watch", "Chronom\xE8tre"); }

void TBTStopUhr::NameInputPins() {
    static const char* const kNames[3] = {"|RUN", "|STP", "|RST"};
    for (std::size_t i = 0; i < Inputs.size() && i < 3; ++i) Inputs[i]->PinLabel = kNames[i];
}

void TBTStopUhr::NameOutputPins() {
    static const char* const kNames[2] = {"T", "$T"};
    for (std::size_t i = 0; i < Outputs.size() && i < 2; ++i) Outputs[i]->PinLabel = kNames[i];
}

void TBTStopUhr::ConnectElement() {
    if (TStopwatchOps* e = Element()) e->SetStopwatchEvents([this] { Start(); }, [this] { Stop(); }, [this] { Reset(); });
}

void TBTStopUhr::DriveText(const std::string& text) {
    // A component with a single output has no text pin, so index 1 must be checked first.
    if (Outputs.size() > 1) SetOutputText(1, text);
}

void TBTStopUhr::Start() {
    TStopwatchOps* e = Element();
    if (e == nullptr) return;
    // A start during a run must leave the readings alone; shifting them would drop the time since
    // the last reading.
    if (!e->Running()) {
        // Counting continues from the time elapsed so far.
        const int64_t now = CounterNow();
        // Moves both readings by the same amount: start 100 and current 400 at counter 1000 become
        // 700 and 1000, so the 300 ticks elapsed are kept and the pause is not counted.
        e->SetReadings(e->StartReading() + now - e->CurrentReading(), now);
    }
    e->SetRunning(true);
    e->UpdateDisplay();
    e->Repaint();
}

void TBTStopUhr::Stop() {
    TStopwatchOps* e = Element();
    // A second stop returns here, so the frozen time and the outputs stay as they are.
    if (e == nullptr || !e->Running()) return;
    // Takes a last reading, so that the time since the previous step is included.
    e->SetReadings(e->StartReading(), CounterNow());
    e->SetRunning(false);
    e->UpdateDisplay();
    e->Repaint();
    SetOutputValue(0, RoundedSeconds(e->CurrentReading() - e->StartReading()));
    DriveText(e->DisplayText());
}

void TBTStopUhr::SimStart() {
    TStopwatchOps* e = Element();
    if (e == nullptr) {
        SetOutputValue(0, 0.0L);
        DriveText(StopwatchText(0, false));
        return;
    }
    // Equal readings mean zero elapsed time, whatever the counter value, so no clock access is
    // needed.
    e->SetReadings(e->StartReading(), e->StartReading());
    e->SetRunning(false);
    e->UpdateDisplay();
    e->Repaint();
    SetOutputValue(0, 0.0L);
    DriveText(e->DisplayText());
}

void TBTStopUhr::Reset() {
    // Also ends a running watch; after a reset it takes a new start to count again.
    SimStart();
    if (TStopwatchOps* e = Element()) {
        e->UpdateDisplay();
        e->Repaint();
    }
}

void TBTStopUhr::Calculate() {
    const bool run = GetInputBool(0);
    const bool stop = GetInputBool(1);
    const bool reset = GetInputBool(2);
    // When several inputs fall in one step, the later call wins: run and stop together leave the
    // watch stopped, and reset brings it to zero.
    if (PrevRun && !run) Start();
    if (PrevStop && !stop) Stop();
    if (PrevReset && !reset) Reset();
    TStopwatchOps* e = Element();
    // Asked after the edges, so a start drives the outputs in the same step, while a stop keeps
    // the rounded values it has just set.
    if (e != nullptr && e->Running()) {
        e->SetReadings(e->StartReading(), CounterNow());
        e->UpdateDisplay();
        const int64_t elapsed = e->CurrentReading() - e->StartReading();
        SetOutputValue(0, static_cast<long double>(elapsed) / static_cast<long double>(CounterFrequency()));
        DriveText(e->DisplayText());
    }
    PrevRun = run;
    PrevStop = stop;
    PrevReset = reset;
}

void TBTStopUhr::SaveState(TIniFile& ini, const std::string& boardName) {
    TStopwatchOps* e = Element();
    if (e == nullptr) return;
    const std::string section = boardName + "." + Label();
    // For a running watch this reaches up to its latest reading, not to the moment of saving.
    const int64_t elapsed = e->CurrentReading() - e->StartReading();
    ini.WriteBool(section, kRunningKey, e->Running());
    ini.WriteInteger(section, kTimeHighKey, static_cast<int32_t>(elapsed >> 32));
    // The low half may come out negative: 3,000,000,000 ticks are stored as 0 and -1294967296, and
    // the unsigned cast in LoadState restores the value.
    ini.WriteInteger(section, kTimeLowKey, static_cast<int32_t>(static_cast<uint32_t>(elapsed & 0xFFFFFFFF)));
}

bool TBTStopUhr::LoadState(TIniFile& ini, const std::string& boardName, bool) {
    const std::string section = boardName + "." + Label();
    const int64_t now = CounterNow();
    const int32_t high = ini.ReadInteger(section, kTimeHighKey, 0);
    const int32_t low = ini.ReadInteger(section, kTimeLowKey, 0);
    // A state file is outside input: a negative time reads as 0, and the time stays far enough
    // from the counter's range that the readings cannot overflow.
    constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 4;
    const int64_t elapsed = high < 0 ? 0 : std::min<int64_t>(kLimit, int64_t{high} * 4294967296LL + static_cast<uint32_t>(low));
    const bool running = ini.ReadBool(section, kRunningKey, false);
    TStopwatchOps* e = Element();
    if (e != nullptr) {
        // Places the start before the present by the saved time, so a running watch goes on from
        // there and the time between saving and loading is not counted.
        e->SetReadings(now - elapsed, now);
        e->SetRunning(running);
        e->UpdateDisplay();
        e->Repaint();
    }
    SetOutputValue(0, RoundedSeconds(elapsed));
    // Without an element the text is built here, in the form for a running or stopped watch as
    // saved.
    DriveText(e != nullptr ? e->DisplayText()
                           : StopwatchText(StopwatchMilliseconds(elapsed, CounterFrequency()), running));
    return true;
}

void TBTStopUhr::Paint(QPainter* canvas) {
    TBTFront::Paint(canvas);
    if (canvas == nullptr) return;
    const int cx = BodyCenterX(*this);
    const int cy = BodyCenterY(*this);
    // The -1 terms allow for QRect including its last pixel: the dial is 60 by 60 and the hub 7 by
    // 7, centred on the point passed next.
    DrawClockDial(canvas, SymbolColor(*this), QRect(QPoint(cx - 30, cy - 44), QPoint(cx + 30 - 1, cy + 16 - 1)),
                  QRect(QPoint(cx - 3, cy - 17), QPoint(cx + 4 - 1, cy - 10 - 1)), QPoint(cx, cy - 14), cy - 40, cx + 20);
}

}  // namespace nemrix
