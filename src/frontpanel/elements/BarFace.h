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
//
// The rules run in every step of a bar's component, so the ones a value takes are written out
// here; what the step needs of the range (its percent scale) is worked out when the range changes.
struct TBarTrack {
private:
    // The range (see SetRange) and 100 / |bis − von| as a double when that is a normal number
    // (else 0: the percent is divided out each time).
    double von_ = 0;
    double scale_ = 1;
    double bis_ = 100;

public:
    long double Wert = 0;
    // From the element (it sets them whenever it takes a value itself and at every refresh).
    int Base = 0;
    int Span = 10;
    bool Downward = true;
    bool RiseAtOnce = true;  // no rise timer: the shown level follows a rise at once
    bool FallAtOnce = false;  // no fall timer
    bool LedBar = true;  // the LED bar's rules (else the luminous bar's)
    bool LevelPending = false;

    int Prozent = 0;
    int Ziel = 0;     // the level of the value
    int Anzeige = 0;  // the level shown (the timers move it towards Ziel)
    int Spitze = 0;   // the LED bar's peak: the level of its last rise
    // The level waiting to be shown (while LevelPending), with the percent it was set at (the
    // luminous bar's colour), and the level the luminous bar drew last.
    int PendingLevel = 0;
    int PendingPercent = 0;
    int LastDrawn = -1;

    // The range the percent counts in (the element's Von and Bis).
    double Von() const { return von_; }
    double Bis() const { return bis_; }
    void SetRange(double von, double bis) {
        const bool changed = !(von == von_ && bis == bis_);
        von_ = von;
        bis_ = bis;
        if (changed) RangeChanged();
    }
    // BarPercent(value, Von(), Bis()).
    int Percent(long double value) const;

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
        return LedBarLevel(Percent(value));
    }
    bool LedBarPercent(int p) { return LedBarLevel(p < 0 ? 0 : p > 100 ? 100 : p); }
    bool ShowLevel(int level) {
        PendingLevel = level;
        if (LevelPending) return false;
        LevelPending = true;
        return true;
    }
    // The luminous bar's (SetWert, SetLEDProzent, DrawLevel); true: a new level to draw.
    bool LuminousValue(long double value) {
        Wert = value;
        return LuminousLevel(Percent(value));
    }
    bool LuminousPercent(int p) { return LuminousLevel(p < 0 ? 0 : p > 100 ? 100 : p); }
    bool DrawLevel(int level) {
        if (level == (LevelPending ? PendingLevel : LastDrawn)) return false;  // drawn, or about to be
        PendingLevel = level;
        PendingPercent = Prozent;
        LevelPending = true;
        return true;
    }
    // The value by the element's rules.
    bool Take(long double value) { return LedBar ? LedBarValue(value) : LuminousValue(value); }
    // Take of the value stored in Wert already.
    bool TakeHeld() { return LedBar ? LedBarLevel(Percent(Wert)) : LuminousLevel(Percent(Wert)); }

private:
    // p: 0 … 100.
    bool LedBarLevel(int p) {
        Prozent = p;
        const int old = Ziel;
        Ziel = Level(p);
        if (old >= Ziel) Spitze = Ziel;
        bool shown = false;
        if (RiseAtOnce && Anzeige > Ziel) {
            shown = ShowLevel(Ziel);
            Anzeige = Ziel;
        }
        if (FallAtOnce && Anzeige < Ziel) {
            shown = ShowLevel(Ziel) || shown;
            Anzeige = Ziel;
        }
        return shown;
    }
    bool LuminousLevel(int p) {
        Prozent = p;
        Ziel = Level(p);
        const bool rise = Above(Ziel, Anzeige);
        const bool fall = Above(Anzeige, Ziel);
        if ((rise && RiseAtOnce) || (fall && FallAtOnce)) {
            const bool shown = DrawLevel(Ziel);
            Anzeige = Ziel;
            return shown;
        }
        return false;
    }
    void RangeChanged();
};

// Within this of a half, a percent worked out with the scale is divided out again (the scale's
// product lies within 1e-13 of the exact quotient).
inline constexpr double kBarPercentMargin = 1e-9;

inline int TBarTrack::Percent(long double value) const {
    if (scale_ > 0) [[likely]] {
        const long double d = value - von_;  // as BarPercent subtracts
        const double p = static_cast<double>(d) * scale_;
        if (p > 0.5 + kBarPercentMargin && p < 99.5 - kBarPercentMargin) {
            const double up = p + 0.5;
            const int k = static_cast<int>(up);
            const double t = up - k;
            if (t > kBarPercentMargin && t < 1 - kBarPercentMargin) return k;
        } else if (p < 0.5 - kBarPercentMargin) {
            return 0;
        } else if (p > 99.5 + kBarPercentMargin) {
            return 100;
        }
    }
    return BarPercent(value, von_, bis_);
}

class TBarFace : public virtual TElementOps {
public:
    virtual void SetWert(long double value) = 0;
    // Empties the bar at once and clears the peak, keeping the element's speeds and peak setting.
    virtual void ClearAtOnce() = 0;
    // The state the step works on without a call (nullptr: through SetWert).
    virtual TStepValue<TBarTrack>* StepTrack() { return nullptr; }
};

}  // namespace nemrix
