#include "components/analog/Formel_Berechnung.h"

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "core/text/PinValueText.h"

namespace nemrix {

namespace {

// The "C" locale, so that reading never follows the process locale.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

const std::string kError = kFormulaError;

// Replaces every occurrence of the two-character pair by the single character, always at the
// leftmost occurrence first, until none is left. Since a replacement can only make a new pair with
// the character before it, one pass with a stack of the characters kept does the same.
void CollapsePairs(std::string& text, char first, char second, char replacement) {
    std::size_t start = 0;
    while (start + 1 < text.size() && !(text[start] == first && text[start + 1] == second)) ++start;
    if (start + 1 >= text.size()) return;
    std::size_t out = start;
    for (std::size_t in = start; in < text.size(); ++in) {
        text[out++] = text[in];
        while (out >= 2 && text[out - 2] == first && text[out - 1] == second) {
            text[out - 2] = replacement;
            --out;
        }
    }
    text.resize(out);
}

// Every occurrence of the pair becomes the other pair (a text of the same length).
void ReplacePairs(std::string& text, char a, char b, char newA, char newB) {
    for (std::size_t i = text.find(a); i != std::string::npos && i + 1 < text.size(); i = text.find(a, i + 1)) {
        if (text[i + 1] == b) {
            text[i] = newA;
            text[i + 1] = newB;
            ++i;
        }
    }
}

// Whether NormaliseSigns has anything to do: a blank, two signs in a row or a leading "+".
bool NeedsNormalising(const std::string& text) {
    const std::size_t n = text.size();
    if (n != 0 && text[0] == '+') return true;
    bool previousSign = false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == ' ') return true;
        const bool sign = IsSign(c);
        if (sign && previousSign) return true;
        previousSign = sign;
    }
    return false;
}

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

std::string EvaluateFormula(const std::string& text) { return TEvaluation(0).Run(text); }

void NormaliseSigns(std::string& text) {
    if (!NeedsNormalising(text)) return;
    std::size_t out = 0;
    for (const char c : text) {
        if (c != ' ') text[out++] = c;
    }
    text.resize(out);
    CollapsePairs(text, '+', '+', '+');
    CollapsePairs(text, '+', '-', '-');
    CollapsePairs(text, '-', '+', '-');
    CollapsePairs(text, '-', '-', '+');
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
}

void ProtectExponents(std::string& text) {
    ReplacePairs(text, 'E', '+', 'E', 'P');
    ReplacePairs(text, 'E', '-', 'E', 'M');
}

void RestoreExponents(std::string& text) {
    ReplacePairs(text, 'E', 'P', 'E', '+');
    ReplacePairs(text, 'E', 'M', 'E', '-');
}

std::string ExtractArgument(const std::string& name, const std::string& text) {
    std::string copy = text;
    RestoreExponents(copy);
    const std::size_t at = copy.find(name);
    if (at == std::string::npos) return kError;
    const std::size_t start = at + name.size();
    int depth = 1;
    for (std::size_t i = start; i < copy.size(); ++i) {
        if (copy[i] == '(') {
            ++depth;
        } else if (copy[i] == ')') {
            if (--depth == 0) return copy.substr(start, i - start);
        }
    }
    return kError;
}

std::string LeftOperand(char op, const std::string& text) {
    const bool additive = IsSign(op);
    std::string d;
    if (additive) {
        d = text;
        ProtectExponents(d);
        NormaliseSigns(d);
        const std::size_t at = d.find(op);
        d.resize(at == std::string::npos ? 0 : at);
    } else {
        // Normalising touches only blanks and signs, so the part before the first "*", "/" or "^"
        // is the same whether it is cut before or after.
        const std::size_t at = text.find(op);
        d = text.substr(0, at == std::string::npos ? 0 : at);
        RestoreExponents(d);
        NormaliseSigns(d);
    }
    int depth = 0;
    for (std::size_t i = d.size(); i-- > 0;) {
        const char c = d[i];
        if (c == ')') {
            ++depth;
        } else if (c == '(') {
            --depth;
        }
        if (depth < 0) return d.substr(i + 1);
        if (depth != 0) continue;
        if (c == '*' || c == '/') return d.substr(i + 1);
        if (IsSign(c)) {
            // A leading sign stays outside a product, quotient or power (-2^2 is -(2^2)); a sign
            // after "E" belongs to an exponent.
            if (i == 0) return additive ? d : d.substr(1);
            if (d[i - 1] != 'E') return d.substr(i + 1);
        }
    }
    return depth != 0 ? kError : d;
}

std::string RightOperand(char op, const std::string& text) {
    std::string copy = text;
    if (IsSign(op)) {
        ProtectExponents(copy);
    } else {
        RestoreExponents(copy);
    }
    const std::size_t at = copy.find(op);
    const std::string d = at == std::string::npos ? copy : copy.substr(at + 1);
    int depth = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        const char c = d[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
        if (depth < 0) return d.substr(0, i);
        if (depth != 0) continue;
        if (c == '*' || c == '/') return d.substr(0, i);
        // A sign in the first place belongs to the operand (2^-1); after "E" to an exponent.
        if (IsSign(c) && i > 0 && d[i - 1] != 'E') return d.substr(0, i);
    }
    return depth != 0 ? kError : d;
}

long double ReadFormulaNumber(const std::string& text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    // The digits read so far, for a text that stops fitting: taken as one whole number.
    std::string canonical;
    canonical.reserve(32);
    std::string digits;
    bool negative = false;
    if (i < n && IsSign(text[i])) negative = text[i++] == '-';
    const std::size_t intStart = i;
    while (i < n && IsDigit(text[i])) ++i;
    const std::size_t intEnd = i;
    std::size_t fracStart = i, fracEnd = i;
    if (i < n && text[i] == '.') {
        fracStart = ++i;
        while (i < n && IsDigit(text[i])) ++i;
        fracEnd = i;
    }
    bool expNegative = false;
    std::size_t expStart = i, expEnd = i;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < n && IsSign(text[i])) expNegative = text[i++] == '-';
        expStart = i;
        while (i < n && IsDigit(text[i])) ++i;
        expEnd = i;
    }
    if (i < n) {
        digits.append(text, intStart, intEnd - intStart);
        digits.append(text, fracStart, fracEnd - fracStart);
        digits.append(text, expStart, expEnd - expStart);
        if (digits.empty()) return 0.0L;
        return strtold_l(digits.c_str(), nullptr, CLocale());
    }
    if (negative) canonical += '-';
    if (intEnd > intStart) {
        canonical.append(text, intStart, intEnd - intStart);
    } else {
        canonical += '0';
    }
    if (fracEnd > fracStart) {
        canonical += '.';
        canonical.append(text, fracStart, fracEnd - fracStart);
    }
    if (expEnd > expStart) {
        canonical += expNegative ? "e-" : "e";
        canonical.append(text, expStart, expEnd - expStart);
    }
    return strtold_l(canonical.c_str(), nullptr, CLocale());
}

std::string FormulaNumberText(long double value) { return StandardRealText(value); }

}  // namespace nemrix
