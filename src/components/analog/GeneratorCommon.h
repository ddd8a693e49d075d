#pragma once
// Time measurement of the real-time generators: the performance counter of the program clock,
// read once per step; the time since the previous reading in seconds.
#include <cstdint>

namespace nemrix {

// The counter reading now.
int64_t CounterNow();
// Seconds from the previous reading to now (counter ticks / counter frequency); the previous
// reading becomes now.
double ElapsedSince(int64_t& previous, int64_t now);

}  // namespace nemrix
