#include "frontpanel/elements/BarFace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace nemrix {

int BarPercent(long double value, double von, double bis) {
    const long double width = std::fabs(static_cast<long double>(bis) - von);
    if (!(width > 0)) return 0;  // an empty range (from a file) shows nothing
    const long double p = (value - von) / width * 100.0L;
    if (!(p >= 0)) return 0;
    return p > 100 ? 100 : RoundSmallToEven(p);
}

void TBarTrack::RangeChanged() {
    // The width as BarPercent works it out; the scale only where its product stays exact enough.
    const long double width = std::fabs(static_cast<long double>(bis_) - von_);
    const long double scale = width > 0 ? 100.0L / width : 0.0L;
    scale_ = scale >= std::numeric_limits<double>::min() && scale <= std::numeric_limits<double>::max()
                 ? static_cast<double>(scale)
                 : 0.0;
}


void TBarTrack::TakeFall(TOrderKey fall) {
    int before = Ziel;
    if (motion_ == kPeakStored) {
        // The last rise: its level is the peak, and the one the fall is compared with.
        before = KeyLevel(Peak());
        Spitze = before;
        motion_ = kNoMotion;
    }
    const int level = KeyLevel(fall);
    if (before >= level) Spitze = level;  // a fall within its level
    Ziel = level;
}

bool TBarTrack::FindStraddling(const int (&limits)[3]) {
    // An empty range, or one too wide for the scale, gives every value the percent 0 (or divides
    // each out): not deferred.
    if (!(scale_ > 0)) return false;
    int level = -1;
    for (const int g : limits) {
        if (g < 0 || g >= 100 || Level(g) != Level(g + 1)) continue;
        if (level >= 0 && level != Level(g)) return false;  // a second such level
        level = Level(g);
    }
    if (level < 0) return true;
    int first = 0;
    while (Level(first) != level) ++first;
    int last = first;
    while (last < 100 && Level(last + 1) == level) ++last;
    // The values whose percent lies in first … last, and a little beside them (beyond the
    // arithmetic's error on either side): the percent rises with the value, so a value below one
    // whose percent is below first has a percent below first too.
    const long double width = std::fabs(static_cast<long double>(bis_) - von_);
    const long double margin = width * 1e-8L + (std::fabs(static_cast<long double>(von_)) + width) * 1e-15L;
    uint64_t low = 0, high = ~uint64_t{0};
    if (first > 0) {
        const long double v = von_ + (first - 0.5L) * width / 100 - margin;
        if (Percent(v) >= first) return false;
        low = static_cast<uint64_t>(OrderKey(TExtendedBits(v)) >> 16);
    }
    if (last < 100) {
        const long double v = von_ + (last + 0.5L) * width / 100 + margin;
        if (Percent(v) <= last) return false;
        const TOrderKey key = OrderKey(TExtendedBits(v));
        high = static_cast<uint64_t>(key >> 16);
        if ((key & 0xFFFF) != 0 && high != ~uint64_t{0}) ++high;
    }
    SetStraddlingRange(low, high);
    return true;
}

void TBarTrack::SettleLuminous() {
    // The rules moved the level shown at once to every level the values went to that they allow;
    // those lie between the highest value's level and the lowest value's. After the first move
    // the level waiting to be drawn is the one shown (Defer saw to it that the first was not
    // the one waiting already), with the percent of the value that moved it last: one on the
    // same level, with the same colour.
    const int before = Anzeige;
    bool shown = false;
    int percent = Prozent;
    if (RiseAtOnce && FallAtOnce) {
        shown = KeyLevel(high_.Get()) != before || KeyLevel(low_.Get()) != before;
        if (shown) Anzeige = Ziel;
    } else if (RiseAtOnce) {
        percent = Percent(KeyBits(high_.Get()).Value());
        const int top = Level(percent);
        shown = Above(top, before);
        if (shown) Anzeige = top;
    } else if (FallAtOnce) {
        percent = Percent(KeyBits(low_.Get()).Value());
        const int bottom = Level(percent);
        shown = Above(before, bottom);
        if (shown) Anzeige = bottom;
    }
    if (shown) {
        PendingLevel = Anzeige;
        PendingPercent = percent;
        LevelPending = true;
    }
}

void TBarTrack::SettleDeferred() {
    state_ &= static_cast<uint8_t>(~kRunning);
    if ((state_ & kPeaks) == 0) {
        Wert = KeyBits(passed_.Get()).Value();
        Prozent = Percent(Wert);
        Ziel = Level(Prozent);
        SettleLuminous();
        return;
    }
    const TOrderKey last = passed_.Get();
    if (motion_ == kRose) {
        Spitze = KeyLevel(last);
        motion_ = kNoMotion;
    } else {
        TakeFall(last);
    }
    Wert = KeyBits(last).Value();
    Prozent = Percent(Wert);
    Ziel = Level(Prozent);
    // Every level the values went to lies between the highest value's (the smallest level) and
    // the lowest value's; the rules moved the level shown at once to each of them it allows.
    const int top = KeyLevel(high_.Get());
    const int bottom = KeyLevel(low_.Get());
    const int before = Anzeige;
    bool shown = false;
    if (RiseAtOnce && FallAtOnce) {
        shown = top != before || bottom != before;
        Anzeige = Ziel;
    } else if (RiseAtOnce) {
        shown = top < before;
        if (shown) Anzeige = top;
    } else if (FallAtOnce) {
        shown = bottom > before;
        if (shown) Anzeige = bottom;
    }
    if (shown) ShowLevel(Anzeige);
}

}  // namespace nemrix
