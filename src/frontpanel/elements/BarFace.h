#pragma once
// What the bar display components (LED bar, luminous bar) ask of their element, and the part of
// a bar's state that follows its value.
#include "frontpanel/elements/ElementOps.h"

namespace nemrix {

// The percent of a value in the range: round((value - von) / |bis - von| × 100), halves to even,
// clamped to 0 … 100; 0 for an empty range.
int BarPercent(long double value, double von, double bis);

// (100 − p) / 100 and p / 100 for the whole percents, worked out once (the same doubles the
// division gives).
struct TBarFractions {
    double Down[101];
    double Up[101];
};
constexpr TBarFractions MakeBarFractions() {
    TBarFractions f{};
    for (int p = 0; p <= 100; ++p) {
        f.Down[p] = (100.0 - p) / 100.0;
        f.Up[p] = p / 100.0;
    }
    return f;
}
inline constexpr TBarFractions kBarFractions = MakeBarFractions();

// The part of a bar's state that follows its value. The element keeps it in a step value
// (frontpanel/StepValue.h) and works on it with these rules, and so does the component's step, in
// place of a call into the element for every value: the refresh then shows exactly what the
// element would show had it taken every value at once (the level the bar end went to at once,
// the percent it had then, the LED bar's peak), whatever values came and went between two
// refreshes. Levels count along the bar: Level(p) = Base + int(f × Span) + 1, f = (100 − p) / 100
// when a higher value has a smaller level (Downward), p / 100 otherwise.
struct TBarTrack {
    long double Wert = 0;
    // From the element (it sets them whenever it takes a value itself and at every refresh).
    double Von = 0, Bis = 100;
    int Base = 0;
    int Span = 10;
    bool Downward = true;
    bool RiseAtOnce = true;  // no rise timer: the shown level follows a rise at once
    bool FallAtOnce = false;  // no fall timer
    bool LedBar = true;  // the LED bar's rules (else the luminous bar's)

    int Prozent = 0;
    int Ziel = 0;     // the level of the value
    int Anzeige = 0;  // the level shown (the timers move it towards Ziel)
    int Spitze = 0;   // the LED bar's peak: the level of its last rise
    // The level waiting to be shown, with the percent it was set at (the luminous bar's colour),
    // and the level the luminous bar drew last.
    int PendingLevel = 0;
    int PendingPercent = 0;
    int LastDrawn = -1;
    bool LevelPending = false;

    // percent: 0 … 100.
    int Level(int percent) const {
        const double f = Downward ? kBarFractions.Down[percent] : kBarFractions.Up[percent];
        return Base + static_cast<int>(Span * f) + 1;
    }
    // Whether level a lies further up the bar (a higher value) than level b.
    bool Above(int a, int b) const { return Downward ? a < b : a > b; }

    // The LED bar's value and percent (SetWert, SetLEDProzent) and its level to show
    // (ShowLevel). True: a level now waits to be shown that did not before (the element is to be
    // marked changed).
    bool LedBarValue(long double value) {
        Wert = value;
        return LedBarPercent(BarPercent(value, Von, Bis));
    }
    bool LedBarPercent(int p);
    bool ShowLevel(int level) {
        PendingLevel = level;
        if (LevelPending) return false;
        LevelPending = true;
        return true;
    }
    // The luminous bar's (SetWert, SetLEDProzent, DrawLevel); true: a new level to draw.
    bool LuminousValue(long double value) {
        Wert = value;
        return LuminousPercent(BarPercent(value, Von, Bis));
    }
    bool LuminousPercent(int p);
    bool DrawLevel(int level);
    // The value by the element's rules.
    bool Take(long double value) { return LedBar ? LedBarValue(value) : LuminousValue(value); }
};

class TBarFace : public virtual TElementOps {
public:
    virtual void SetWert(long double value) = 0;
    // Empties the bar at once and clears the peak, keeping the element's speeds and peak setting.
    virtual void ClearAtOnce() = 0;
    // The state the step works on without a call (nullptr: through SetWert).
    virtual TStepValue<TBarTrack>* StepTrack() { return nullptr; }
};

}  // namespace nemrix
