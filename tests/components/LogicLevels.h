#pragma once
// The logic levels the component tests drive and expect: high is 5 V, low 0 V.
namespace nemrix {
inline constexpr long double H = 5.0L;
inline constexpr long double L = 0.0L;
}  // namespace nemrix
