#pragma once
// A small seedable random generator (xoshiro256** seeded through splitmix64) for components that
// produce random values. A run seeds it from the program clock, so a test with a fake clock gets a
// fixed sequence.
#include <cstdint>

namespace nemrix::platform {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 0) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t Next();
    // Uniform in [0, 1), 53 random bits.
    double NextDouble() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    // Uniform in 0 .. n - 1 without bias; 0 when n is 0.
    uint64_t NextBelow(uint64_t n);

private:
    uint64_t s_[4] = {};
};

// A seed from the program clock's counter reading, mixed with a salt (e.g. a component number) so
// that generators seeded at the same moment differ.
uint64_t ClockSeed(uint64_t salt);

}  // namespace nemrix::platform
