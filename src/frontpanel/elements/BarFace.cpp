#include "frontpanel/elements/BarFace.h"

#include <algorithm>
#include <cmath>

namespace nemrix {

int BarPercent(long double value, double von, double bis) {
    const long double width = std::fabs(static_cast<long double>(bis) - von);
    if (!(width > 0)) return 0;  // an empty range (from a file) shows nothing
    const long double p = (value - von) / width * 100.0L;
    if (!(p >= 0)) return 0;
    return p > 100 ? 100 : RoundSmallToEven(p);
}

bool TBarTrack::LedBarPercent(int p) {
    Prozent = std::clamp(p, 0, 100);
    const int old = Ziel;
    Ziel = Level(Prozent);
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

bool TBarTrack::LuminousPercent(int p) {
    Prozent = std::clamp(p, 0, 100);
    Ziel = Level(Prozent);
    const bool rise = Above(Ziel, Anzeige);
    const bool fall = Above(Anzeige, Ziel);
    if ((rise && RiseAtOnce) || (fall && FallAtOnce)) {
        const bool shown = DrawLevel(Ziel);
        Anzeige = Ziel;
        return shown;
    }
    return false;
}

bool TBarTrack::DrawLevel(int level) {
    if (level == (LevelPending ? PendingLevel : LastDrawn)) return false;  // drawn, or about to be
    PendingLevel = level;
    PendingPercent = Prozent;
    LevelPending = true;
    return true;
}

}  // namespace nemrix
