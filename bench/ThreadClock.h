#pragma once
// The CPU time of the calling thread, as a std::chrono clock: what a benchmark's own thread spent,
// whatever else the machine runs meanwhile.
#include <chrono>
#include <ctime>

namespace nemrix::bench {

struct TThreadClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<TThreadClock>;
    static constexpr bool is_steady = true;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(static_cast<rep>(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

}  // namespace nemrix::bench
