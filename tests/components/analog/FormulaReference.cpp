// The reference evaluator: the text rewriting of the formula evaluator, one whole-text search and
// copy per step (see FormulaReference.h).
#include "components/analog/FormulaReference.h"

#include <cfloat>
#include <cmath>

#include "components/analog/Formel_Berechnung.h"

namespace nemrix::test {

namespace {

const std::string kError = kFormulaError;
bool IsSign(char c) { return c == '+' || c == '-'; }
constexpr std::size_t kMaxFormulaLength = 4096;
constexpr std::size_t kMaxRewriteLength = 8 * kMaxFormulaLength;

// NormaliseSigns that tells whether the text changed.
bool NormaliseSignsChanged(std::string& text) {
    const std::size_t size = text.size();
    NormaliseSigns(text);
    return text.size() != size;  // every change removes characters
}

std::string Protected(std::string text) {
    ProtectExponents(text);
    return text;
}

// A value read for computing: the text's value rounded to double; false when that leaves the
// double range.
bool ReadOperand(const std::string& text, double& value) {
    const double d = static_cast<double>(ReadFormulaNumber(text));
    if (!std::isfinite(d)) return false;
    value = d;
    return true;
}

// The number text of a computed value, or "#" when the value is outside the double range.
std::string ResultText(long double value) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<long double>(DBL_MAX)) return kError;
    return FormulaNumberText(value);
}

// Largest exponent that a negative base is multiplied out to, one factor at a time.
constexpr double kMaxMultipliedExponent = 1048576.0;  // 2^20

// a ^ b for a negative base and a whole exponent.
double NegativeBasePower(double a, double b) {
    const double n = std::fabs(b);
    double p = 1.0;
    if (n <= kMaxMultipliedExponent) {
        const long count = static_cast<long>(n);
        for (long i = 0; i < count; ++i) {
            p *= a;
            // Infinity or zero stays where it is apart from the sign, which the parity gives.
            if (p == 0.0 || std::isinf(p)) {
                const bool odd = (count % 2) != 0;
                p = std::fabs(p);
                if (odd) p = -p;
                break;
            }
        }
    } else {
        p = std::pow(-a, n);
        if (std::fmod(n, 2.0) != 0.0) p = -p;
    }
    if (b < 0) p = 1.0 / p;
    return p;
}

// The operations of one evaluation level. depth counts the nesting of evaluations.
class TEvaluation {
public:
    explicit TEvaluation(int depth) : depth_(depth) {}

    std::string Run(std::string text);

private:
    std::string Nested(const std::string& text) const;
    // One rewrite: replaces find by replacement and normalises the signs. False when the text
    // did not change (the next pass would do the same again) or grew beyond the limit.
    static bool Rewrite(std::string& text, const std::string& find, const std::string& replacement);
    bool Functions(std::string& text) const;
    bool BinaryOperators(std::string& text) const;
    bool Groups(std::string& text) const;
    bool Subtractions(std::string& text) const;
    bool Additions(std::string& text) const;
    // Evaluates both operands of the first occurrence of op and reads their values.
    bool Operands(char op, const std::string& text, std::string& left, std::string& right, double& a,
                  double& b) const;

    int depth_;
};

std::string TEvaluation::Nested(const std::string& text) const {
    if (depth_ >= kMaxFormulaDepth) return kError;
    return TEvaluation(depth_ + 1).Run(text);
}

bool TEvaluation::Rewrite(std::string& text, const std::string& find, const std::string& replacement) {
    // A replacement never equals the text it replaces, so the text changed when find occurred.
    const bool replaced = ReplaceFirst(text, find, replacement);
    const bool normalised = NormaliseSignsChanged(text);
    return (replaced || normalised) && text.size() <= kMaxRewriteLength;
}

bool TEvaluation::Operands(char op, const std::string& text, std::string& left, std::string& right, double& a,
                           double& b) const {
    left = LeftOperand(op, text);
    if (left.empty() || IsFormulaError(left)) return false;
    right = RightOperand(op, text);
    if (right.empty() || IsFormulaError(right)) return false;
    std::string leftValue = left;
    if (op == '-' && !leftValue.empty() && leftValue[0] == 'M') leftValue[0] = '-';
    const std::string l = Nested(leftValue);
    if (IsFormulaError(l)) return false;
    const std::string r = Nested(right);
    if (IsFormulaError(r)) return false;
    return ReadOperand(l, a) && ReadOperand(r, b);
}

// The functions in the order they are rewritten; each name includes its "(". Apply gives false
// for an argument outside the function's domain.
struct TFormulaFunction {
    const char* Name;
    bool (*Apply)(long double x, long double& y);
};

const TFormulaFunction kFunctions[] = {
    {"SIN(", [](long double x, long double& y) { return y = std::sin(x), true; }},
    {"COS(", [](long double x, long double& y) { return y = std::cos(x), true; }},
    {"ABS(", [](long double x, long double& y) { return y = std::fabs(x), true; }},
    {"LOG(",
     [](long double x, long double& y) {
         if (!(x > 0)) return false;
         y = std::log(x) * (1.0L / std::log(10.0L));
         return true;
     }},
    {"LN(",
     [](long double x, long double& y) {
         if (!(x > 0)) return false;
         y = std::log(x);
         return true;
     }},
    {"INT(", [](long double x, long double& y) { return y = std::floor(x), true; }},
};

bool TEvaluation::Functions(std::string& text) const {
    for (const TFormulaFunction& function : kFunctions) {
        const std::string name = function.Name;
        while (text.find(name) != std::string::npos) {
            const std::string arg = ExtractArgument(name, text);
            if (arg.empty() || IsFormulaError(arg)) return false;
            const std::string v = Nested(arg);
            if (IsFormulaError(v)) return false;
            double x = 0;
            long double y = 0;
            if (!ReadOperand(v, x) || !function.Apply(x, y)) return false;
            const std::string value = ResultText(y);
            if (IsFormulaError(value)) return false;
            if (!Rewrite(text, name + Protected(arg) + ")", "(" + Protected(value) + ")")) return false;
        }
    }
    return true;
}

bool TEvaluation::BinaryOperators(std::string& text) const {
    for (const char op : {'^', '/', '*'}) {
        while (text.find(op) != std::string::npos) {
            std::string left, right;
            double a = 0, b = 0;
            if (!Operands(op, text, left, right, a, b)) return false;
            std::string value;
            if (op == '^') {
                if (a == 0) {
                    value = "0";
                } else if (a < 0) {
                    if (b != std::trunc(b)) return false;
                    value = ResultText(NegativeBasePower(a, b));
                } else {
                    value = ResultText(std::exp(static_cast<long double>(b) * std::log(static_cast<long double>(a))));
                }
            } else if (op == '/') {
                if (b == 0) return false;
                value = ResultText(static_cast<long double>(a) / static_cast<long double>(b));
            } else {
                value = ResultText(static_cast<long double>(a) * static_cast<long double>(b));
            }
            if (IsFormulaError(value)) return false;
            std::string find = Protected(left);
            find += op;
            find += Protected(right);
            if (!Rewrite(text, find, "(" + Protected(value) + ")")) return false;
        }
    }
    return true;
}

bool TEvaluation::Groups(std::string& text) const {
    while (text.find('(') != std::string::npos) {
        const std::string arg = ExtractArgument("(", text);
        if (arg.empty() || IsFormulaError(arg)) return false;
        const std::string v = Nested(arg);
        if (IsFormulaError(v)) return false;
        if (!Rewrite(text, "(" + Protected(arg) + ")", Protected(v))) return false;
    }
    return true;
}

bool TEvaluation::Subtractions(std::string& text) const {
    if (!text.empty() && text[0] == '-') text[0] = 'M';
    for (;;) {
        const std::size_t first = text.find('-');
        if (first == std::string::npos || first == 0) break;
        std::string left, right;
        double a = 0, b = 0;
        if (!Operands('-', text, left, right, a, b)) return false;
        if (left[0] == 'M') left[0] = '-';
        const std::string value = ResultText(static_cast<long double>(a) - static_cast<long double>(b));
        if (IsFormulaError(value)) return false;
        if (text[0] == 'M') text[0] = '-';
        const bool replaced = ReplaceFirst(text, Protected(left) + "-" + Protected(right), Protected(value));
        const bool normalised = NormaliseSignsChanged(text);
        if (!text.empty() && text[0] == '-') text[0] = 'M';
        if (!(replaced || normalised) || text.size() > kMaxRewriteLength) return false;
    }
    if (!text.empty() && text[0] == 'M') text[0] = '-';
    return true;
}

bool TEvaluation::Additions(std::string& text) const {
    for (;;) {
        const std::size_t first = text.find('+');
        if (first == std::string::npos || first == 0) break;
        std::string left, right;
        double a = 0, b = 0;
        if (!Operands('+', text, left, right, a, b)) return false;
        const std::string value = ResultText(static_cast<long double>(a) + static_cast<long double>(b));
        if (IsFormulaError(value)) return false;
        if (!Rewrite(text, Protected(left) + "+" + Protected(right), Protected(value))) return false;
    }
    return true;
}

std::string TEvaluation::Run(std::string text) {
    if (text.empty() || text.size() > kMaxFormulaLength) return kError;
    ProtectExponents(text);
    if (!Functions(text) || !BinaryOperators(text) || !Groups(text) || !Subtractions(text) || !Additions(text)) {
        return kError;
    }
    RestoreExponents(text);
    double value = 0;
    if (!ReadOperand(text, value)) return kError;
    return FormulaNumberText(value);
}

}  // namespace

std::string ReferenceEvaluateFormula(const std::string& text) { return TEvaluation(0).Run(text); }

}  // namespace nemrix::test
