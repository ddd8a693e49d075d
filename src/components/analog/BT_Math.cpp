/*
 * Evaluates one selected mathematical function per step and turns floating-point faults into
 * exceptions. The index in Function picks the row of kFunctions, which fixes pins and name, and
 * the matching case in Calculate. Small helpers such as Checked, Divide, Log and Sqrt test
 * arguments or results and throw EMathFault, so most cases need no tests of their own. The same
 * index is written to the stream, so table order, case numbers and saved data belong together.
 */
#include "components/analog/BT_Math.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "components/digital/GateCommon.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/TextUtils.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

using TKind = EMathFault::TKind;

// The text is picked when the exception is built, so it keeps the language that was current at the
// throw. Overflow takes the default branch.
const char* FaultText(TKind kind) {
    switch (kind) {
        case TKind::DivisionByZero: return ByLanguage("Division durch Null", "Division by zero", "Division par z\xE9ro");
        case TKind::InvalidOperation:
            return ByLanguage("Ung\xFCltige Gleitkommaoperation", "Invalid floating point operation",
                              "Op\xE9ration en virgule flottante incorrecte");
        default: return FloatOverflowText();
    }
}

[[noreturn]] void Fault(TKind kind) { throw EMathFault(kind); }

// A computed value: NaN is an invalid operation, an infinity an overflow.
long double Checked(long double v) {
    if (std::isnan(v)) Fault(TKind::InvalidOperation);
    if (std::isinf(v)) Fault(TKind::Overflow);
    return v;
}

// The divisor is tested first, so 0/0 is reported as a division by zero and not as an invalid
// operation, which Checked would make of the NaN.
long double Divide(long double a, long double b) {
    if (b == 0.0L) Fault(TKind::DivisionByZero);
    return Checked(a / b);
}

// Zero is the pole of the logarithm and counts as a division by zero; negative numbers and NaN are
// invalid operations.
long double Log(long double x) {
    if (x == 0.0L) Fault(TKind::DivisionByZero);
    if (x < 0.0L || std::isnan(x)) Fault(TKind::InvalidOperation);
    return Checked(std::log(x));
}

long double Sqrt(long double x) {
    if (x < 0.0L || std::isnan(x)) Fault(TKind::InvalidOperation);
    return std::sqrt(x);
}

enum TPins { kOneInOneOut, kNoInput, kTwoInOneOut, kTwoInTwoOut };

struct TMathFunction {
    const char* Name;
    TPins Pins;
};

// The position of a row is the value of Function. Inserting or reordering rows would change the
// meaning of stored indexes and break the match with the cases in Calculate and with the ranges
// tested in the pin naming, which single out 32 to 34.
const TMathFunction kFunctions[TBTMath::kFunctionCount] = {
    {"sin", kOneInOneOut},     {"cos", kOneInOneOut},    {"tan", kOneInOneOut},     {"cotan", kOneInOneOut},
    {"pi", kNoInput},          {"2*pi", kNoInput},       {"pi/2", kNoInput},        {"deg", kOneInOneOut},
    {"rad", kOneInOneOut},     {"arcsin", kOneInOneOut}, {"arccos", kOneInOneOut},  {"arctan", kOneInOneOut},
    {"sinh", kOneInOneOut},    {"cosh", kOneInOneOut},   {"tanh", kOneInOneOut},    {"arcsinh", kOneInOneOut},
    {"arccosh", kOneInOneOut}, {"arctanh", kOneInOneOut}, {"ln", kOneInOneOut},     {"lg10", kOneInOneOut},
    {"lg2", kOneInOneOut},     {"exp", kOneInOneOut},    {"exp10", kOneInOneOut},   {"exp2", kOneInOneOut},
    {"x^y", kTwoInOneOut},     {"e", kNoInput},          {"1/x", kOneInOneOut},     {"rt2", kOneInOneOut},
    {"rt", kTwoInOneOut},      {"abs", kOneInOneOut},    {"int", kOneInOneOut},     {"frac", kOneInOneOut},
    {"pol", kTwoInTwoOut},     {"cart", kTwoInTwoOut},   {"comp", kTwoInTwoOut},    {"signum", kOneInOneOut},
};

constexpr long double kPi = std::numbers::pi_v<long double>;

long double Sinh(long double x) {
    if (x == 0.0L) return 0.0L;
    // Each exponential is checked before the subtraction, so a large argument of either sign is
    // reported as an overflow.
    return Checked((Checked(std::exp(x)) - Checked(std::exp(-x))) / 2);
}
long double Cosh(long double x) {
    if (x == 0.0L) return 1.0L;
    return Checked((Checked(std::exp(x)) + Checked(std::exp(-x))) / 2);
}

// Angle in [0, 2 pi) and radius of the point (x, y).
std::pair<long double, long double> Polar(long double x, long double y) {
    const long double r = (x == 0.0L && y == 0.0L) ? 0.0L : Checked(std::sqrt(x * x + y * y));
    long double w = 0.0L;
    // A zero x is handled apart because y / x would divide by zero; the literal is 3/2 pi, for
    // points straight below the origin.
    if (x == 0.0L) {
        w = y > 0 ? kPi / 2 : (y < 0 ? 4.71238898038468985788L : 0.0L);
    } else if (x > 0) {
        // The arctangent only covers -pi/2 to pi/2, so the quadrant is restored by hand. For (1,
        // -1) it gives -pi/4, and adding 2 pi makes 7/4 pi; for (-1, 1) it also gives -pi/4, and
        // adding pi makes 3/4 pi.
        w = std::atan(Checked(y / x));
        if (y < 0) w += 2 * kPi;
    } else {
        w = std::atan(Checked(y / x)) + kPi;
    }
    return {w, r};
}

}  // namespace

EMathFault::EMathFault(TKind kind) : std::runtime_error(FaultText(kind)), kind_(kind) {}

long double MathPower(long double b, long double e) {
    // The bound on the magnitude keeps the conversion to uint32_t in range; larger whole exponents
    // take the logarithm path below.
    if (e == std::trunc(e) && std::fabs(e) <= 2147483647.0L) {
        uint32_t n = static_cast<uint32_t>(std::fabs(e));
        long double result = 1.0L;
        long double factor = b;
        // Each set bit of n multiplies in the current square of the base. For 2 to the 10th, n is
        // binary 1010: the factor runs 2, 4, 16, 256, and 4 * 256 gives 1024.
        while (n != 0) {
            if (n & 1u) result = Checked(result * factor);
            n >>= 1;
            // Squaring stops with the last bit, because one more square, which nobody uses, could
            // overflow and raise a fault for a result that fits.
            if (n != 0) factor = Checked(factor * factor);
        }
        // The positive power is formed first, so 2 to the -2 is 1 / 4, and an overflow on the way
        // raises before the reciprocal is taken.
        return e < 0 ? Divide(1.0L, result) : result;
    }
    // Without this test Log would raise a division by zero for a zero base.
    if (b == 0.0L) return 0.0L;
    return Checked(std::exp(e * Log(b)));
}

TBTMath::TBTMath() {
    ElementClassName.clear();
    TypeTag = "MATH";
    HasDialog = true;
    HelpContext = kHelpContext;
    SetFunction(0);
}

// The counts are set before the names because the naming methods look at how many pins exist. An
// index outside the table returns before anything changes.
void TBTMath::SetFunction(int index) {
    if (index < 0 || index >= kFunctionCount) return;
    Function = index;
    switch (kFunctions[index].Pins) {
        case kNoInput:
            SetInputCount(0);
            SetOutputCount(1);
            break;
        case kTwoInOneOut:
            SetInputCount(2);
            SetOutputCount(1);
            break;
        case kTwoInTwoOut:
            SetInputCount(2);
            SetOutputCount(2);
            break;
        default:
            SetInputCount(1);
            SetOutputCount(1);
            break;
    }
    NameInputPins();
    NameOutputPins();
}

std::string TBTMath::FunctionName(int index) {
    return index >= 0 && index < kFunctionCount ? kFunctions[index].Name : "";
}

void TBTMath::AfterConstruction() {
    NameInputPins();
    NameOutputPins();
    TGrundBT::AfterConstruction();
}

void TBTMath::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    const std::string name = FunctionName(Function);
    DrawSymbolText(canvas, *this, name.c_str(), 30, BodyCenterX(*this) - SymbolTextWidth(name, 30) / 2,
                   BodyCenterY(*this) - 30);
}

void TBTMath::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteInteger(int32_t{Function});
}

void TBTMath::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const int32_t index = reader.ReadInteger();
    // The test comes before the assignment, so a bad index leaves Function as it was, although the
    // base part has already been read.
    if (index < 0 || index >= kFunctionCount) throw InvalidPropertyValue();
    // Function is assigned directly instead of through SetFunction, so this step leaves the pin
    // counts alone and only renews the labels.
    Function = index;
    NameInputPins();
    NameOutputPins();
}

int TBTMath::EditProperties() {
    std::vector<std::string> items;
    // The empty name that FunctionName returns past the last row ends the loop, so list positions
    // equal function indexes.
    for (int i = 0; !FunctionName(i).empty(); ++i) items.push_back(FunctionName(i));
    TPropDialog& dialog = Default_Dlg(GetTypeName(), HelpContext);
    int index = Function;
    dialog.Page().AddComboRow(Translate("Funktion"), index, items, 80);
    const int result = dialog.ShowModal();
    SetFunction(index);
    return result;
}

std::string TBTMath::GetHintText() { return TGrundBT::GetHintText() + "\r" + FunctionName(Function); }

// Output 0 is written once, after the switch; functions with two outputs write output 1 inside
// their case. A fault leaves by exception before output 0 is set. Only the two-input functions use
// y.
void TBTMath::Calculate() {
    const long double x = GetInputValue(0);
    const long double y = GetInputValue(1);
    long double result = 0.0L;
    switch (Function) {
        case 0: result = Checked(std::sin(x)); break;
        case 1: result = Checked(std::cos(x)); break;
        case 2: result = Checked(std::tan(x)); break;
        // Where the tangent is exactly 0, as at x = 0, Divide raises the fault.
        case 3: result = Divide(1.0L, Checked(std::tan(x))); break;
        case 4: result = kPi; break;
        case 5: result = 2 * kPi; break;
        case 6: result = kPi / 2; break;
        case 7: result = Checked(x * 57.2957795130823208767L); break;
        case 8: result = Checked(x * 0.0174532925199432957691L); break;
        // Beyond -1..1 the radicand turns negative and Sqrt raises an invalid operation. At x = 1
        // the call is atan2(1, 0), which gives pi/2 without a division.
        case 9: result = Checked(std::atan2(x, Sqrt(1 - x * x))); break;
        case 10: result = Checked(std::atan2(Sqrt((1 + x) * (1 - x)), x)); break;
        case 11: result = Checked(std::atan(x)); break;
        case 12: result = Sinh(x); break;
        case 13: result = Cosh(x); break;
        case 14: result = x == 0.0L ? 0.0L : Checked(Sinh(x) / Cosh(x)); break;
        case 15: result = Log(x + Sqrt(x * x + 1)); break;
        // Arguments below 1 all raise: between -1 and 1 the quotient is negative, at -1 the
        // divisor is 0, and below -1 the logarithm gets a negative number. For x = -2 that number
        // is about -3.73.
        case 16: result = Log(x + (x + 1) * Sqrt(Divide(x - 1, x + 1))); break;
        case 17:
            // Both ends are caught first, since the general formula would raise at 1 in Divide and
            // at -1 in Log. Beyond them the quotient is negative and Log raises.
            if (x == 1.0L) {
                result = INFINITY;
            } else if (x == -1.0L) {
                result = -INFINITY;
            } else {
                result = Log(Divide(x + 1, 1 - x)) / 2;
            }
            break;
        case 18: result = Log(x); break;
        // Log is called just for its domain tests; the comma operator drops its value and keeps
        // the base-10 result. The next case does the same for base 2.
        case 19: result = (Log(x), std::log10(x)); break;
        case 20: result = (Log(x), std::log2(x)); break;
        case 21: result = Checked(std::exp(x)); break;
        case 22: result = MathPower(10.0L, x); break;
        case 23: result = MathPower(2.0L, x); break;
        case 24: result = MathPower(x, y); break;
        case 25: result = std::exp(1.0L); break;
        case 26: result = Divide(1.0L, x); break;
        case 27: result = Sqrt(x); break;
        // A y of 0 raises in Divide. For x = 8 and y = 3 the exponent is 1/3, not whole, so
        // MathPower takes the logarithm path to about 2; a negative x would raise there.
        case 28: result = MathPower(x, Divide(1.0L, y)); break;
        case 29: result = std::fabs(x); break;
        // This rounds down, whereas the next case cuts toward zero: -2.5 gives -3 here and a
        // fraction of -0.5 there.
        case 30: result = std::floor(x); break;
        case 31: result = x - std::trunc(x); break;
        case 32: {
            const auto [w, r] = Polar(x, y);
            SetOutputValue(1, r);
            result = w;
            break;
        }
        case 33: {  // r, w -> y, x
            SetOutputValue(1, Checked(x * std::cos(y)));
            result = Checked(x * std::sin(y));
            break;
        }
        // The larger input goes to output 1 and the smaller to output 0, matching the labels "H"
        // and "L".
        case 34:
            SetOutputValue(1, x > y ? x : y);
            result = x > y ? y : x;
            break;
        default: result = x > 0 ? 1.0L : (x < 0 ? -1.0L : 0.0L); break;
    }
    SetOutputValue(0, result);
}

void TBTMath::NameInputPins() {
    const bool cart = Function == 33;
    if (Inputs.size() > 0) Inputs[0]->PinLabel = cart ? "r" : "x";
    if (Inputs.size() > 1) Inputs[1]->PinLabel = cart ? "w" : "y";
}

void TBTMath::NameOutputPins() {
    static const char* const kTwo[3][2] = {{"w", "r"}, {"y", "x"}, {"L", "H"}};
    // The range test also guards the table, whose rows start at function 32.
    const bool two = Function >= 32 && Function <= 34;
    if (Outputs.size() > 0) Outputs[0]->PinLabel = two ? kTwo[Function - 32][0] : "y";
    if (Outputs.size() > 1) Outputs[1]->PinLabel = two ? kTwo[Function - 32][1] : "";
}

std::string TBTMath::GetTypeName() const { return "Math"; }

}  // namespace nemrix
