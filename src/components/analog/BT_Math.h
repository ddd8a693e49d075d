#pragma once
// The math component: one of 36 functions, chosen in its dialog, applied to its inputs in every
// step; the function decides the pins (none for the constants, x and y for "x^y" and "rt", two in
// and two out for "pol", "cart" and "comp"). Computed in extended precision. A domain, division or
// overflow fault is not given as a value: it raises EMathFault, which ends the run's stepping with
// a report naming the fault ("arctanh" of +-1 gives +-infinity, as defined).
#include <stdexcept>
#include <string>

#include "core/model/GrundBT.h"

namespace nemrix {

// A floating-point fault of a computation, with a text in the current language.
class EMathFault : public std::runtime_error {
public:
    enum class TKind { DivisionByZero, InvalidOperation, Overflow };
    explicit EMathFault(TKind kind);
    TKind Kind() const { return kind_; }

private:
    TKind kind_;
};

// b to the power e: a whole e of magnitude up to 2147483647 by repeated squaring from 1 (so
// power(0, 0) = 1; the reciprocal for a negative e, where 0 is a division by zero); otherwise 0 for
// b = 0, else exp(e ln b) (a negative b is an invalid operation). Raises EMathFault on a fault or an
// overflow of the extended range.
long double MathPower(long double b, long double e);

class TBTMath : public TGrundBT {
    NEMRIX_CLASS(TBTMath, TGrundBT)

public:
    static constexpr int kHelpContext = 18495;
    static constexpr int kFunctionCount = 36;

    TBTMath();

    int Function = 0;  // index into the function table

    // Stores the index (0..35; others are ignored) and sets the pin counts and names.
    void SetFunction(int index);
    // The function's name; empty beyond the table.
    static std::string FunctionName(int index);

    void AfterConstruction() override;
    void Paint(QPainter* canvas) override;
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    // An index outside 0..35 fails the load with the reader's error; the pins are named anew.
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    int EditProperties() override;
    std::string GetHintText() override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
};

}  // namespace nemrix
