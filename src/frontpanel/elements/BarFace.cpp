#include "frontpanel/elements/BarFace.h"

#include <algorithm>
#include <cmath>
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

}  // namespace nemrix
