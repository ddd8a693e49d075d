#pragma once
// What the bar display components (LED bar, luminous bar) ask of their element, and the part of
// a bar's state that follows its value.

#include <cstdint>
#include <cstring>

#include "frontpanel/elements/ElementOps.h"
#include "frontpanel/elements/ExtendedBits.h"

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
// The LED bar's step does not run the rules on each value: it keeps the last value and what the
// rules need of the values since they last ran (Defer: the highest and the lowest, the last that
// rose), and the rules run on that at the refresh or whenever the element or the step's general
// way looks at the state (Settle, which every rule and the elements' accessors call first). Only
// a fall that follows a fall works out a level in the step. The luminous bar's step keeps the
// highest, the lowest and the last value likewise (no peak): its bar end goes at once to levels
// between the highest's and the lowest's, and the colour it is drawn in, that of the first value
// to reach the level, is that of any value on the level, except on a level that holds percents
// on both sides of a colour limit; a value in such a level's range of values runs the rules at
// once (a bar with two such levels runs them on every value).
//
// Layout (128 bytes): what the deferring step reads and writes lies in the first 48 bytes, so
// that inside a display link (DisplayLink.h) it shares one cache line with the step value's own
// words; the rules' state follows.
struct TBarTrack {
private:
    enum : uint8_t { kDefers = 1, kRunning = 2, kPeaks = 4 };
    enum : uint8_t { kNoMotion, kRose, kPeakStored };

    // The step's last deferred value (kept after the rules ran on it), and of the values deferred
    // since the rules last ran (while kRunning): the highest, the lowest, and (shared_, Peak) the
    // last that rose above the one before it when a value fell below that one since (while
    // kPeakStored).
    TStoredKey passed_;
    TStoredKey high_;
    TStoredKey low_;
    // What the step looks at first, in one byte (DefersInline): kDefers, the step defers its
    // values (Defers); kRunning, values were deferred since the rules last ran; kPeaks, the
    // deferred values' peak is kept (the LED bar's rules).
    uint8_t state_ = kDefers | kPeaks;
    // How the last deferred value moved (while kRunning, the LED bar's): kRose, it rose above the
    // one before it; kPeakStored, it fell below one that rose, which shared_ holds as the peak.
    uint8_t motion_ = kNoMotion;
    // The LED bar's peak (while kPeakStored), or the luminous bar's range of values on its level
    // that holds percents on both sides of a colour limit (empty when no level does): a deferred
    // value in it runs the rules at once (the colour is the one of the first value to reach the
    // level). The range holds every value on that level, maybe a few beside it: the top 64 bits
    // of the keys, the low end rounded down, the high end up.
    unsigned char shared_[16] = {};

public:
    long double Wert = 0;

private:
    // The range (see SetRange) and 100 / |bis − von| as a double when that is a normal number
    // (else 0: the percent is divided out each time).
    double von_ = 0;
    double scale_ = 1;
    double bis_ = 100;

public:
    // From the element (it sets them whenever it takes a value itself and at every refresh).
    int Base = 0;
    int Span = 10;

    int Prozent = 0;
    int Ziel = 0;     // the level of the value
    int Anzeige = 0;  // the level shown (the timers move it towards Ziel)
    int Spitze = 0;   // the LED bar's peak: the level of its last rise
    // The level waiting to be shown (while LevelPending), with the percent it was set at (the
    // luminous bar's colour), and the level the luminous bar drew last.
    int PendingLevel = 0;
    int PendingPercent = 0;
    int LastDrawn = -1;

    bool Downward : 1 = true;
    bool RiseAtOnce : 1 = true;  // no rise timer: the shown level follows a rise at once
    bool FallAtOnce : 1 = false;  // no fall timer
    bool LedBar : 1 = true;  // the LED bar's rules (else the luminous bar's)
    bool LevelPending : 1 = false;

    // The range the percent counts in (the element's Von and Bis).
    double Von() const { return von_; }
    double Bis() const { return bis_; }
    void SetRange(double von, double bis) {
        const bool changed = !(von == von_ && bis == bis_);
        von_ = von;
        bis_ = bis;
        if (changed) RangeChanged();
    }
    // The element's settings, after the deferred values ran by the old ones. colourLimits: the
    // percents above which the luminous bar's colour changes (TBarZones' limits; kNoColourLimits
    // where the element draws every percent of a level alike).
    void Shape(double von, double bis, int base, int span, bool downward, bool riseAtOnce, bool fallAtOnce,
               bool ledBar, const int (&colourLimits)[3] = kNoColourLimits) {
        Settle();
        SetRange(von, bis);
        Base = base;
        Span = span;
        Downward = downward;
        RiseAtOnce = riseAtOnce;
        FallAtOnce = fallAtOnce;
        LedBar = ledBar;
        // The LED bar's levels fall as the value rises, as the deferred rules take them. The
        // luminous bar's rules keep the percent of the first value to reach a level for its colour:
        // the deferred rules take the percent of another value on that level, which gives the same
        // colour unless the level holds percents on both sides of a colour limit (a value there
        // runs the rules at once).
        if (!ledBar) SetStraddlingRange(~uint64_t{0}, 0);  // none until FindStraddling finds one
        const bool defers = span >= 0 && (ledBar ? downward : FindStraddling(colourLimits));
        state_ = static_cast<uint8_t>((defers ? kDefers : 0) | (ledBar ? kPeaks : 0));
    }
    static constexpr int kNoColourLimits[3] = {100, 100, 100};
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
        Settle();
        Wert = value;
        return LedBarLevel(Percent(value));
    }
    bool LedBarPercent(int p) {
        Settle();
        return LedBarLevel(p < 0 ? 0 : p > 100 ? 100 : p);
    }
    bool ShowLevel(int level) {
        Settle();
        PendingLevel = level;
        if (LevelPending) return false;
        LevelPending = true;
        return true;
    }
    // The luminous bar's (SetWert, SetLEDProzent, DrawLevel); true: a new level to draw.
    bool LuminousValue(long double value) {
        Settle();
        Wert = value;
        return LuminousLevel(Percent(value));
    }
    bool LuminousPercent(int p) {
        Settle();
        return LuminousLevel(p < 0 ? 0 : p > 100 ? 100 : p);
    }
    bool DrawLevel(int level) {
        Settle();
        if (level == (LevelPending ? PendingLevel : LastDrawn)) return false;  // drawn, or about to be
        PendingLevel = level;
        PendingPercent = Prozent;
        LevelPending = true;
        return true;
    }
    // The value by the element's rules.
    bool Take(long double value) { return LedBar ? LedBarValue(value) : LuminousValue(value); }
    // Take of the value stored in Wert already.
    bool TakeHeld() {
        Settle();
        return LedBar ? LedBarLevel(Percent(Wert)) : LuminousLevel(Percent(Wert));
    }

    // Whether the step keeps its plain values for the rules to run on later (Defer): the LED bar
    // whose levels fall as its value rises, the luminous bar whose levels each show one colour.
    bool Defers() const { return (state_ & kDefers) != 0; }
    // Whether the step's last deferred value is the plain number x.
    bool Passed(const TExtendedBits& x) const { return passed_.Get() == OrderKey(x); }
    long double PassedValue() const { return KeyBits(passed_.Get()).Value(); }
    // The step's plain value (TExtendedBits::Plain) or +0 (StepOrderKey), other than its last
    // one: kept, and the rules run on it at Settle (Wert follows then). Only while Defers().
    void Defer(const TExtendedBits& value) { Defer(OrderKey(value)); }
    [[gnu::noinline]] void Defer(TOrderKey key) {
        const bool running = (state_ & kRunning) != 0;
        const bool peaks = (state_ & kPeaks) != 0;
        if (!peaks && (Straddling(key) || (!running && Anzeige != (LevelPending ? PendingLevel : LastDrawn)))) [[unlikely]] {
            // A luminous bar's value on a level with two colours, or the first one deferred while
            // the level shown is not the one drawn or waiting (a timer moved it: the next level
            // drawn may be the one waiting already, which the deferred rules do not tell). The
            // rules run on the value now, after the values deferred before it.
            Settle();
            passed_.Set(key);
            Wert = KeyBits(key).Value();
            LuminousLevel(Percent(Wert));
            return;
        }
        if (!running) [[unlikely]] {
            // The first value since the rules ran: its level is compared with Ziel's at Settle.
            state_ |= kRunning;
            motion_ = kNoMotion;
            high_.Set(key);
            low_.Set(key);
        } else if (!peaks) {
            if (key > high_.Get()) high_.Set(key);
            if (key < low_.Get()) low_.Set(key);
        } else {
            // A value above the one before has a level at or above that one's: the peak goes to
            // it whatever came before. One below it may stay on that one's level.
            const TOrderKey last = passed_.Get();
            if (key > last) {
                motion_ = kRose;
            } else if (motion_ == kRose) {
                SetPeak(last);
                motion_ = kPeakStored;
            } else [[unlikely]] {
                TakeFall(last);
            }
            if (key > high_.Get()) high_.Set(key);
            if (key < low_.Get()) low_.Set(key);
        }
        passed_.Set(key);
    }
    // Whether the step takes its plain values inline (DeferInline): it defers them, values were
    // deferred since the rules last ran, and the bar's rules are the LED bar's (ledBar) or the
    // luminous bar's. One compare.
    template <bool LedBar>
    bool DefersInline() const {
        return state_ == (kDefers | kRunning | (LedBar ? kPeaks : 0));
    }
    // Defer of the step's plain value as its order key, while DefersInline<LedBar>(), and nothing
    // when it is the last one (Passed). The usual cases with few registers and no call: a value
    // that rose, and one that fell after a rise; false for the others (the LED bar's fall after a
    // fall, the luminous bar's value on its level with two colours): Defer is to take the value
    // (out of line). A value that rose is above the lowest and one that fell below the highest.
    template <bool LedBar>
    bool DeferInline(TOrderKey key) {
        const TOrderKey last = passed_.Get();
        if (key > last) {
            if constexpr (LedBar) motion_ = kRose;
            if constexpr (!LedBar) {
                if (Straddling(key)) [[unlikely]] return false;
            }
            if (key > high_.Get()) high_.Set(key);
        } else if (key < last) [[likely]] {
            if constexpr (!LedBar) {
                if (Straddling(key)) [[unlikely]] return false;
            }
            if constexpr (LedBar) {
                if (motion_ != kRose) [[unlikely]] return false;
                SetPeak(last);
                motion_ = kPeakStored;
            }
            if (key < low_.Get()) low_.Set(key);
        } else {
            return true;
        }
        passed_.Set(key);
        return true;
    }
    bool Passed(TOrderKey key) const { return passed_.Get() == key; }
    // The rules run on the values deferred since they last ran.
    void Settle() {
        if ((state_ & kRunning) != 0) [[unlikely]] SettleDeferred();
    }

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
    // The range in shared_ when one level holds a percent at or below one of the limits and one
    // above it (else an empty one); false (the step does not defer) when more levels do, or when
    // the range could not be made.
    bool FindStraddling(const int (&limits)[3]);
    void SetStraddlingRange(uint64_t low, uint64_t high) {
        std::memcpy(shared_, &low, sizeof low);
        std::memcpy(shared_ + sizeof low, &high, sizeof high);
    }
    uint64_t SharedWord(int at) const {
        uint64_t w = 0;
        std::memcpy(&w, shared_ + at, sizeof w);
        return w;
    }
    bool Straddling(TOrderKey key) const {
        const uint64_t top = static_cast<uint64_t>(key >> 16);
        return top >= SharedWord(0) && top <= SharedWord(8);
    }
    TOrderKey Peak() const {
        TStoredKey k;
        std::memcpy(k.Bytes, shared_, sizeof k.Bytes);
        return k.Get();
    }
    void SetPeak(TOrderKey key) {
        TStoredKey k;
        k.Set(key);
        std::memcpy(shared_, k.Bytes, sizeof k.Bytes);
    }
    int KeyLevel(TOrderKey key) const { return Level(Percent(KeyBits(key).Value())); }
    // The rules on a deferred value that fell below the one before it (the last that rose, when
    // kPeakStored; else the one whose level is Ziel): the peak and Ziel as they leave them.
    [[gnu::noinline]] void TakeFall(TOrderKey fall);
    [[gnu::noinline]] void SettleDeferred();
    void SettleLuminous();
};
static_assert(sizeof(TBarTrack) == 128, "the deferring step's words in the first 48 bytes");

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
