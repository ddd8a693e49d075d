#pragma once
// How a component's whole step can be said as data, so that the run may step it from compact
// records without calling Calculate (TIOBauteil::CompactForm), and the value operations the
// arithmetic components and the run's compact step share, so that both compute the same bits.
#include <cstdint>

namespace nemrix {

struct TCompactForm {
    enum class TKind : uint8_t {
        // Output 0 := SetOutputBool(bit k of Levels), k the number of inputs that read high
        // (GetInputBool).
        HighCount,
        // Output 0 := SetOutputValue of the operation over the input values (GetInputValue) in
        // index order: 0 + E0 + E1 ..., E0 - E1 - ..., E0 * E1 * ..., E0 / E1 / ... (a divisor of
        // exactly 0 gives DivisionByZero and ends the operation).
        Sum,
        Difference,
        Product,
        Quotient,
        // Input 0 enables, inputs 1 .. Selects pick data input 1 + Selects + (S0 + 2·S1 + ...);
        // q := enabled and that data input high (all read by GetInputBool); output 1 := q,
        // output 0 := not q (SetOutputBool).
        Select,
    };

    TKind Kind = TKind::HighCount;
    uint32_t Levels = 0;                // HighCount: bit k the level with k high inputs
    int Selects = 0;                    // Select: the number of select inputs (1 to 4)
    long double DivisionByZero = 0.0L;  // Quotient
};

// -v as one sign change that stays where it is written. A compiler may fold a negation into the
// addition or subtraction that follows it (a - (-b) into a + b), which changes the sign of a NaN
// result; the arithmetic components' own step and the run's compact step negate through this, so
// that both compute the same bits wherever they are compiled.
inline long double NegatedValue(long double v) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm("fchs" : "+t"(v));
    return v;
#else
    const volatile long double negated = -v;
    return negated;
#endif
}

// v, computed where it stands: nothing after it (an output's sign change) is folded into the
// operation that made it.
inline long double SettledValue(long double v) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm("" : "+t"(v));
    return v;
#else
    const volatile long double settled = v;
    return settled;
#endif
}

// The value operation of kind K over `inputs` values; value(i) reads input i. Difference,
// Product and Quotient read input 0 even without inputs (value(0) must answer it). A result whose
// sign is changed afterwards goes through SettledValue first.
template <TCompactForm::TKind K, class TRead>
long double ValueOperation(int inputs, const TRead& value, long double divisionByZero = 0.0L) {
    using TKind = TCompactForm::TKind;
    if constexpr (K == TKind::Sum) {
        long double sum = 0.0L;
        for (int i = 0; i < inputs; ++i) sum += value(i);
        return sum;
    } else {
        long double result = value(0);
        for (int i = 1; i < inputs; ++i) {
            const long double v = value(i);
            if constexpr (K == TKind::Difference) {
                result -= v;
            } else if constexpr (K == TKind::Product) {
                result *= v;
            } else {
                static_assert(K == TKind::Quotient, "a value operation");
                if (v == 0.0L) return divisionByZero;
                result /= v;
            }
        }
        return result;
    }
}

}  // namespace nemrix
