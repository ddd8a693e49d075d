#include "components/analog/Formel_Berechnung.h"

#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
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


bool IsSignOrBlank(char c) { return IsSign(c) || c == ' '; }

// The text of one evaluation level with a gap where it was last changed: a rewrite costs the
// length of what it replaces and the distance from the previous rewrite, not the length of the text.
class TGapText {
public:
    explicit TGapText(const std::string& text) { Assign(text); }

    void Assign(const std::string& text) {
        buf_.assign(text);
        gapStart_ = buf_.size();
        buf_.resize(buf_.size() + kSlack);
        gapEnd_ = buf_.size();
    }
    std::size_t Size() const { return buf_.size() - (gapEnd_ - gapStart_); }
    char At(std::size_t i) const { return i < gapStart_ ? buf_[i] : buf_[i + (gapEnd_ - gapStart_)]; }
    void Set(std::size_t i, char c) { (i < gapStart_ ? buf_[i] : buf_[i + (gapEnd_ - gapStart_)]) = c; }

    // The first position at or after from that holds c (npos when none).
    std::size_t Find(char c, std::size_t from) const {
        if (from < gapStart_) {
            const void* hit = std::memchr(buf_.data() + from, c, gapStart_ - from);
            if (hit != nullptr) return static_cast<std::size_t>(static_cast<const char*>(hit) - buf_.data());
            from = gapStart_;
        }
        const std::size_t physical = from + (gapEnd_ - gapStart_);
        if (physical >= buf_.size()) return std::string::npos;
        const void* hit = std::memchr(buf_.data() + physical, c, buf_.size() - physical);
        if (hit == nullptr) return std::string::npos;
        return static_cast<std::size_t>(static_cast<const char*>(hit) - buf_.data()) - (gapEnd_ - gapStart_);
    }
    std::size_t Find(std::string_view s, std::size_t from) const {
        for (std::size_t at = Find(s[0], from); at != std::string::npos; at = Find(s[0], at + 1)) {
            if (Holds(at, s)) return at;
        }
        return std::string::npos;
    }
    bool Holds(std::size_t pos, std::string_view s) const {
        if (pos + s.size() > Size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (At(pos + i) != s[i]) return false;
        }
        return true;
    }
    std::string Substr(std::size_t pos, std::size_t n) const {
        std::string out(n, '\0');
        const std::size_t before = pos < gapStart_ ? std::min(n, gapStart_ - pos) : 0;
        std::memcpy(out.data(), buf_.data() + pos, before);
        std::memcpy(out.data() + before, buf_.data() + pos + before + (gapEnd_ - gapStart_), n - before);
        return out;
    }
    std::string Str() const { return Substr(0, Size()); }

    void Replace(std::size_t pos, std::size_t n, std::string_view with) {
        MoveGap(pos + n);
        gapStart_ = pos;
        if (gapEnd_ - gapStart_ < with.size()) Grow(with.size());
        std::memcpy(buf_.data() + gapStart_, with.data(), with.size());
        gapStart_ += with.size();
    }

private:
    static constexpr std::size_t kSlack = 64;

    void MoveGap(std::size_t to) {
        if (to < gapStart_) {
            const std::size_t k = gapStart_ - to;
            std::memmove(buf_.data() + gapEnd_ - k, buf_.data() + to, k);
            gapStart_ = to;
            gapEnd_ -= k;
        } else if (to > gapStart_) {
            const std::size_t k = to - gapStart_;
            std::memmove(buf_.data() + gapStart_, buf_.data() + gapEnd_, k);
            gapStart_ += k;
            gapEnd_ += k;
        }
    }
    void Grow(std::size_t need) {
        const std::size_t tail = buf_.size() - gapEnd_;
        const std::size_t gap = need + kSlack + Size() / 2;
        std::string grown(gapStart_ + gap + tail, '\0');
        std::memcpy(grown.data(), buf_.data(), gapStart_);
        std::memcpy(grown.data() + gapStart_ + gap, buf_.data() + gapEnd_, tail);
        buf_.swap(grown);
        gapEnd_ = gapStart_ + gap;
    }

    std::string buf_;
    std::size_t gapStart_ = 0;
    std::size_t gapEnd_ = 0;
};

// Whether a protected text is clean: no blank, no two signs in a row (also once its exponent signs
// are restored), no exponent sign left unprotected; a leading "+" is allowed. In a clean text the
// operands and sign normalisation of a rewrite are local to it, as the whole-text operations give
// them; any other text is rewritten with the whole-text operations.
bool CleanAt(char before, char c, char after, bool first) {
    if (c == ' ') return false;
    const bool restoredSign = IsSign(c) || ((c == 'P' || c == 'M') && !first && before == 'E');
    return !(IsSign(after) && (restoredSign || c == 'E'));
}

// The operands of an operator and where they stand in the text.
struct TOperands {
    std::string Left, Right;
    std::size_t Start = std::string::npos;  // of the left operand; npos: not known
    std::size_t End = std::string::npos;    // after the right operand
    double A = 0, B = 0;
};

// One evaluation level: the text is rewritten step by step, each step as the whole-text rewriting
// would do it (the first occurrence, its operands, the replacement, the signs normalised), but in
// place while the text is clean. depth counts the nesting of evaluations.
class TEvaluation {
public:
    explicit TEvaluation(int depth) : depth_(depth), text_(std::string()) {}

    std::string Run(std::string text);

private:
    std::string Nested(const std::string& text) const;
    bool Functions();
    bool BinaryOperators();
    bool Groups();
    bool Subtractions();
    bool Additions();

    // The argument from start to the matching ")" (close), exponent signs restored; "#" when
    // the ")" is missing.
    std::string ArgumentAt(std::size_t start, std::size_t& close) const;
    // The operands of the operator at p, evaluated and read; false on any failure.
    bool Operands(char op, std::size_t p, TOperands& o) const;
    void LocalOperands(char op, std::size_t p, TOperands& o) const;
    // One rewrite: find (standing at start, length n, when known) becomes replacement and the signs
    // are normalised. False when the text did not change (the next pass would do the same again).
    bool Rewrite(std::size_t start, std::size_t n, const std::string& find, const std::string& replacement);
    void NormaliseAround(std::size_t from, std::size_t to);
    bool CleanBetween(std::size_t from, std::size_t to) const;
    bool Clean() const { return CleanBetween(0, text_.Size()); }
    // Where the next search may start: nothing searched for lies before it.
    std::size_t NextHint() const { return lastStart_ == std::string::npos || lastStart_ < 5 ? 0 : lastStart_ - 5; }

    int depth_;
    TGapText text_;
    bool clean_ = false;
    std::size_t lastStart_ = std::string::npos;
};

std::string TEvaluation::Nested(const std::string& text) const {
    if (depth_ >= kMaxFormulaDepth) return kError;
    return TEvaluation(depth_ + 1).Run(text);
}

bool TEvaluation::CleanBetween(std::size_t from, std::size_t to) const {
    const std::size_t n = text_.Size();
    for (std::size_t i = from; i < to && i < n; ++i) {
        const char before = i > 0 ? text_.At(i - 1) : '\0';
        const char after = i + 1 < n ? text_.At(i + 1) : '\0';
        if (!CleanAt(before, text_.At(i), after, i == 0)) return false;
    }
    return true;
}

std::string TEvaluation::ArgumentAt(std::size_t start, std::size_t& close) const {
    int depth = 1;
    for (std::size_t i = start; i < text_.Size(); ++i) {
        const char c = text_.At(i);
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            close = i;
            std::string arg = text_.Substr(start, i - start);
            RestoreExponents(arg);
            return arg;
        }
    }
    return kError;
}

void TEvaluation::LocalOperands(char op, std::size_t p, TOperands& o) const {
    const bool additive = IsSign(op);
    const std::size_t n = text_.Size();
    // The whole-text scan works on a sign-normalised copy, which lacks a leading "+".
    const std::size_t base = n > 0 && text_.At(0) == '+' ? 1 : 0;
    std::size_t start = base;
    bool found = p <= base;
    int depth = 0;
    for (std::size_t i = p; !found && i-- > base;) {
        const char c = text_.At(i);
        if (c == ')') {
            ++depth;
        } else if (c == '(') {
            --depth;
        }
        if (depth < 0 || (depth == 0 && (c == '*' || c == '/'))) {
            start = i + 1;
            found = true;
        } else if (depth == 0 && IsSign(c)) {
            if (i == base) {
                start = additive ? base : base + 1;
                found = true;
            } else if (text_.At(i - 1) != 'E') {
                start = i + 1;
                found = true;
            }
        }
    }
    if (!found && depth != 0) {
        o.Left = kError;
    } else {
        o.Left = p > start ? text_.Substr(start, p - start) : std::string();
        if (!additive) RestoreExponents(o.Left);
        o.Start = start;
    }
    depth = 0;
    std::size_t end = n;
    for (std::size_t i = p + 1; i < n; ++i) {
        const char c = text_.At(i);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        }
        if (depth < 0 || (depth == 0 && (c == '*' || c == '/' ||
                                         (IsSign(c) && i > p + 1 && text_.At(i - 1) != 'E')))) {
            end = i;
            break;
        }
    }
    if (end == n && depth != 0) {
        o.Right = kError;
    } else {
        o.Right = text_.Substr(p + 1, end - p - 1);
        if (!additive) RestoreExponents(o.Right);
        o.End = end;
    }
}

bool TEvaluation::Operands(char op, std::size_t p, TOperands& o) const {
    if (clean_) {
        LocalOperands(op, p, o);
    } else {
        const std::string text = text_.Str();
        o.Left = LeftOperand(op, text);
        o.Right = RightOperand(op, text);
    }
    if (o.Left.empty() || IsFormulaError(o.Left)) return false;
    if (o.Right.empty() || IsFormulaError(o.Right)) return false;
    std::string leftValue = o.Left;
    if (op == '-' && leftValue[0] == 'M') leftValue[0] = '-';
    const std::string l = Nested(leftValue);
    if (IsFormulaError(l)) return false;
    const std::string r = Nested(o.Right);
    if (IsFormulaError(r)) return false;
    return ReadFormulaOperand(l, o.A) && ReadFormulaOperand(r, o.B);
}

void TEvaluation::NormaliseAround(std::size_t from, std::size_t to) {
    // The rest of the text is clean, so the signs and blanks next to the new text are all that
    // normalising the whole text would change.
    std::size_t lo = from, hi = to;
    while (lo > 0 && IsSignOrBlank(text_.At(lo - 1))) --lo;
    while (hi < text_.Size() && IsSignOrBlank(text_.At(hi))) ++hi;
    const std::string region = text_.Substr(lo, hi - lo);
    std::string fixed = region;
    std::erase(fixed, ' ');
    CollapsePairs(fixed, '+', '+', '+');
    CollapsePairs(fixed, '+', '-', '-');
    CollapsePairs(fixed, '-', '+', '-');
    CollapsePairs(fixed, '-', '-', '+');
    if (fixed != region) text_.Replace(lo, hi - lo, fixed);
    hi = lo + fixed.size();
    if (text_.Size() > 0 && text_.At(0) == '+') {
        text_.Replace(0, 1, "");
        lo = lo > 0 ? lo - 1 : 0;
        hi = hi > 0 ? hi - 1 : 0;
    }
    clean_ = CleanBetween(lo > 2 ? lo - 2 : 0, hi + 2);
}

bool TEvaluation::Rewrite(std::size_t start, std::size_t n, const std::string& find, const std::string& replacement) {
    // In a clean text find stands at start and that is its first occurrence.
    if (clean_ && start != std::string::npos && n == find.size() && text_.Holds(start, find)) {
        text_.Replace(start, n, replacement);
        NormaliseAround(start, start + replacement.size());
        lastStart_ = start;
        return true;
    }
    std::string text = text_.Str();
    const bool replaced = ReplaceFirst(text, find, replacement);
    const bool normalised = NormaliseSignsChanged(text);
    text_.Assign(text);
    clean_ = Clean();
    lastStart_ = std::string::npos;
    return replaced || normalised;
}

bool TEvaluation::Functions() {
    for (const TFormulaFunction& function : kFormulaFunctions) {
        const std::string name = function.Name;
        lastStart_ = std::string::npos;
        for (std::size_t p = text_.Find(name, 0); p != std::string::npos; p = text_.Find(name, NextHint())) {
            std::size_t close = 0;
            const std::string arg = ArgumentAt(p + name.size(), close);
            if (arg.empty() || IsFormulaError(arg)) return false;
            const std::string v = Nested(arg);
            if (IsFormulaError(v)) return false;
            double x = 0;
            long double y = 0;
            if (!ReadFormulaOperand(v, x) || !function.Apply(x, y)) return false;
            const std::string value = FormulaResultText(y);
            if (IsFormulaError(value)) return false;
            if (!Rewrite(p, close + 1 - p, name + ProtectedExponents(arg) + ")",
                "(" + ProtectedExponents(value) + ")")) return false;
        }
    }
    return true;
}

bool TEvaluation::BinaryOperators() {
    for (const char op : {'^', '/', '*'}) {
        lastStart_ = std::string::npos;
        for (std::size_t p = text_.Find(op, 0); p != std::string::npos; p = text_.Find(op, NextHint())) {
            TOperands o;
            if (!Operands(op, p, o)) return false;
            const std::string value = FormulaOperation(op, o.A, o.B);
            if (IsFormulaError(value)) return false;
            std::string find = ProtectedExponents(o.Left);
            find += op;
            find += ProtectedExponents(o.Right);
            const std::size_t n = o.End == std::string::npos || o.Start == std::string::npos ? 0 : o.End - o.Start;
            if (!Rewrite(o.Start, n, find, "(" + ProtectedExponents(value) + ")")) return false;
        }
    }
    return true;
}

bool TEvaluation::Groups() {
    lastStart_ = std::string::npos;
    for (std::size_t p = text_.Find('(', 0); p != std::string::npos; p = text_.Find('(', NextHint())) {
        std::size_t close = 0;
        const std::string arg = ArgumentAt(p + 1, close);
        if (arg.empty() || IsFormulaError(arg)) return false;
        const std::string v = Nested(arg);
        if (IsFormulaError(v)) return false;
        if (!Rewrite(p, close + 1 - p, "(" + ProtectedExponents(arg) + ")", ProtectedExponents(v))) return false;
    }
    return true;
}

bool TEvaluation::Subtractions() {
    if (text_.Size() > 0 && text_.At(0) == '-') text_.Set(0, 'M');
    lastStart_ = std::string::npos;
    for (std::size_t first = text_.Find('-', 0); first != std::string::npos && first != 0;
         first = text_.Find('-', NextHint())) {
        TOperands o;
        if (!Operands('-', first, o)) return false;
        if (o.Left[0] == 'M') o.Left[0] = '-';
        const std::string value = FormulaOperation('-', o.A, o.B);
        if (IsFormulaError(value)) return false;
        if (text_.At(0) == 'M') text_.Set(0, '-');
        const std::size_t n = o.End == std::string::npos || o.Start == std::string::npos ? 0 : o.End - o.Start;
        const bool changed = Rewrite(o.Start, n, ProtectedExponents(o.Left) + "-" + ProtectedExponents(o.Right),
            ProtectedExponents(value));
        if (text_.Size() > 0 && text_.At(0) == '-') text_.Set(0, 'M');
        if (!changed) return false;
    }
    if (text_.Size() > 0 && text_.At(0) == 'M') text_.Set(0, '-');
    return true;
}

bool TEvaluation::Additions() {
    lastStart_ = std::string::npos;
    for (std::size_t first = text_.Find('+', 0); first != std::string::npos && first != 0;
         first = text_.Find('+', NextHint())) {
        TOperands o;
        if (!Operands('+', first, o)) return false;
        const std::string value = FormulaOperation('+', o.A, o.B);
        if (IsFormulaError(value)) return false;
        const std::size_t n = o.End == std::string::npos || o.Start == std::string::npos ? 0 : o.End - o.Start;
        if (!Rewrite(o.Start, n, ProtectedExponents(o.Left) + "+" + ProtectedExponents(o.Right),
            ProtectedExponents(value))) return false;
    }
    return true;
}

// The deepest nesting of parentheses in the text (a ")" without its "(" does not count).
int NestingDepth(const std::string& text) {
    int depth = 0, deepest = 0;
    for (const char c : text) {
        if (c == '(') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ')' && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::string TEvaluation::Run(std::string text) {
    if (text.empty()) return kError;
    // Every "(" costs one more level of nesting before its content is evaluated: a text nested
    // deeper than the levels left can only end in the error, found here without the descent.
    if (NestingDepth(text) > kMaxFormulaDepth - depth_) return kError;
    ProtectExponents(text);
    text_.Assign(text);
    clean_ = Clean();
    if (!Functions() || !BinaryOperators() || !Groups() || !Subtractions() || !Additions()) return kError;
    text = text_.Str();
    RestoreExponents(text);
    double value = 0;
    if (!ReadFormulaOperand(text, value)) return kError;
    return FormulaNumberText(value);
}

}  // namespace

std::string EvaluateFormula(const std::string& text) { return TEvaluation(0).Run(text); }

// =============================================================================== one rewrite's arithmetic

bool NormaliseSignsChanged(std::string& text) {
    const std::size_t size = text.size();
    NormaliseSigns(text);
    return text.size() != size;  // every change removes characters
}

std::string ProtectedExponents(std::string text) {
    ProtectExponents(text);
    return text;
}

bool ReadFormulaOperand(const std::string& text, double& value) {
    const double d = static_cast<double>(ReadFormulaNumber(text));
    if (!std::isfinite(d)) return false;
    value = d;
    return true;
}

std::string FormulaResultText(long double value) {
    if (!std::isfinite(value) || std::fabs(value) > static_cast<long double>(DBL_MAX)) return kError;
    return FormulaNumberText(value);
}

namespace {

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

}  // namespace

std::string FormulaOperation(char op, double a, double b) {
    const long double x = a, y = b;
    switch (op) {
        case '^':
            if (a == 0) return "0";
            if (a < 0) return b != std::trunc(b) ? kError : FormulaResultText(NegativeBasePower(a, b));
            return FormulaResultText(std::exp(y * std::log(x)));
        case '/': return b == 0 ? kError : FormulaResultText(x / y);
        case '*': return FormulaResultText(x * y);
        case '-': return FormulaResultText(x - y);
        case '+': return FormulaResultText(x + y);
        default: return kError;
    }
}

const std::array<TFormulaFunction, 6> kFormulaFunctions = {{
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
}};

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
