/*
 * Stretches one 64-bit seed into four state words and steps them on each draw, so equal seeds give
 * equal sequences.
 */
#include "platform/RandomSource.h"

#include "platform/Clock.h"

namespace nemrix::platform {

namespace {

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void RandomSource::Seed(uint64_t seed) {
    // SplitMix() advances its argument, so the words differ and even seed 0 avoids the all-zero
    // state that Next() could never leave.
    for (uint64_t& word : s_) word = SplitMix(seed);
}

uint64_t RandomSource::Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

uint64_t RandomSource::NextBelow(uint64_t n) {
    if (n == 0) return 0;
    // Reject the top values that would favour the low residues.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    // limit is a multiple of n: with n = 10 the remainder is 5, so values from UINT64_MAX - 5 up
    // are redrawn.
    uint64_t r = Next();
    while (r >= limit) r = Next();
    return r % n;
}

uint64_t ClockSeed(uint64_t salt) {
    uint64_t x = static_cast<uint64_t>(GetClock().PerformanceCounter()) ^ (salt * 0xD1B54A32D192ED03ull);
    return SplitMix(x);
}

}  // namespace nemrix::platform
