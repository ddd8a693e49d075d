#pragma once
// A switching time in one line, for the time switches' tests.
#include <cstdint>

#include "frontpanel/instruments/Schaltzeiten.h"

namespace nemrix::test {

inline TSchaltZeit Rec(uint16_t day, uint16_t h, uint16_t m, uint16_t s, bool on) {
    TSchaltZeit r;
    r.Day = day;
    r.Hour = h;
    r.Minute = m;
    r.Second = s;
    r.On = on;
    return r;
}

}  // namespace nemrix::test
