/*
 * Measures the time between generator steps with the platform's performance counter; the caller
 * keeps the previous reading from call to call.
 */
#include "components/analog/GeneratorCommon.h"

#include "platform/Clock.h"

namespace nemrix {

int64_t CounterNow() { return platform::GetClock().PerformanceCounter(); }

// The cast to double comes before the division, so fractions survive: 500 ticks at 1000 per second
// give 0.5.
double ElapsedSince(int64_t& previous, int64_t now) {
    const double seconds =
        static_cast<double>(now - previous) / static_cast<double>(platform::GetClock().PerformanceFrequency());
    previous = now;
    return seconds;
}

}  // namespace nemrix
