// The reference evaluator: the text rewriting of the formula evaluator, one whole-text search and
// copy per step (see FormulaReference.h).
#include "components/analog/FormulaReference.h"

#include "components/analog/Formel_Berechnung.h"

namespace nemrix::test {

namespace {

const std::string kError = kFormulaError;
constexpr std::size_t kMaxFormulaLength = 4096;
// 32768 characters: a rewrite may lengthen the text, as a result can be longer than the operands
// it replaces. An argument or operand passed to Nested is still held to kMaxFormulaLength by Run.
constexpr std::size_t kMaxRewriteLength = 8 * kMaxFormulaLength;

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

    // 0 for the outermost formula and one more for each Nested call; it does not change during an
    // evaluation.
    int depth_;
};

// Evaluates a part of the formula in a fresh object one level deeper. At the depth limit it
// returns the error text without evaluating, which bounds the recursion. The result is either a
// number's text or the error text.
std::string TEvaluation::Nested(const std::string& text) const {
    if (depth_ >= kMaxFormulaDepth) return kError;
    return TEvaluation(depth_ + 1).Run(text);
}

bool TEvaluation::Rewrite(std::string& text, const std::string& find, const std::string& replacement) {
    // A replacement never equals the text it replaces, so the text changed when find occurred.
    const bool replaced = ReplaceFirst(text, find, replacement);
    // Called on its own line because inside the || below it would be skipped after a successful
    // replacement, just when a negative value may have put two signs side by side.
    const bool normalised = NormaliseSignsChanged(text);
    return (replaced || normalised) && text.size() <= kMaxRewriteLength;
}

bool TEvaluation::Operands(char op, const std::string& text, std::string& left, std::string& right, double& a,
                           double& b) const {
    // left and right go back to the caller as they were extracted, since the caller builds its
    // search text from them; a and b receive the values. Each operand may itself be an expression,
    // hence the nested evaluations.
    left = LeftOperand(op, text);
    if (left.empty() || IsFormulaError(left)) return false;
    right = RightOperand(op, text);
    if (right.empty() || IsFormulaError(right)) return false;
    std::string leftValue = left;
    // In Subtractions an M stands for the leading minus, so an operand "M5" is evaluated as "-5".
    // Only the copy is changed; the caller turns back its own.
    if (op == '-' && !leftValue.empty() && leftValue[0] == 'M') leftValue[0] = '-';
    const std::string l = Nested(leftValue);
    if (IsFormulaError(l)) return false;
    const std::string r = Nested(right);
    if (IsFormulaError(r)) return false;
    return ReadFormulaOperand(l, a) && ReadFormulaOperand(r, b);
}

bool TEvaluation::Functions(std::string& text) const {
    // find also matches a name inside a longer one, so where one name ends in another, the longer
    // must come first in the table.
    for (const TFormulaFunction& function : kFormulaFunctions) {
        const std::string name = function.Name;
        while (text.find(name) != std::string::npos) {
            const std::string arg = ExtractArgument(name, text);
            if (arg.empty() || IsFormulaError(arg)) return false;
            const std::string v = Nested(arg);
            if (IsFormulaError(v)) return false;
            double x = 0;
            long double y = 0;
            if (!ReadFormulaOperand(v, x) || !function.Apply(x, y)) return false;
            const std::string value = FormulaResultText(y);
            if (IsFormulaError(value)) return false;
            // The search text adds only the closing bracket, so Name must contain the opening one.
            // The value is put in brackets to stay one operand: a result of -2 after "3*" gives
            // "3*(-2)". Groups removes them later.
            if (!Rewrite(text, name + ProtectedExponents(arg) + ")",
                "(" + ProtectedExponents(value) + ")")) return false;
        }
    }
    return true;
}

bool TEvaluation::BinaryOperators(std::string& text) const {
    // The order sets the precedence. With / before *, "8/4*2" becomes "(2)*2" and then 4; the
    // other way round it would be "8/(8)", which is 1.
    for (const char op : {'^', '/', '*'}) {
        while (text.find(op) != std::string::npos) {
            std::string left, right;
            double a = 0, b = 0;
            if (!Operands(op, text, left, right, a, b)) return false;
            const std::string value = FormulaOperation(op, a, b);
            if (IsFormulaError(value)) return false;
            std::string find = ProtectedExponents(left);
            find += op;
            find += ProtectedExponents(right);
            if (!Rewrite(text, find, "(" + ProtectedExponents(value) + ")")) return false;
        }
    }
    return true;
}

// Replaces each bracket by its value, without brackets. This is possible only after
// BinaryOperators: with just + and - left, dropping them cannot change the precedence, and Rewrite
// deals with signs that meet.
bool TEvaluation::Groups(std::string& text) const {
    while (text.find('(') != std::string::npos) {
        const std::string arg = ExtractArgument("(", text);
        if (arg.empty() || IsFormulaError(arg)) return false;
        const std::string v = Nested(arg);
        if (IsFormulaError(v)) return false;
        if (!Rewrite(text, "(" + ProtectedExponents(arg) + ")", ProtectedExponents(v))) return false;
    }
    return true;
}

bool TEvaluation::Subtractions(std::string& text) const {
    // Hides a leading minus from the search for the operator. "-5-3" becomes "M5-3", so find
    // returns 2 instead of 0; the operands are -5 and 3, and the text becomes "-8".
    if (!text.empty() && text[0] == '-') text[0] = 'M';
    for (;;) {
        const std::size_t first = text.find('-');
        if (first == std::string::npos || first == 0) break;
        std::string left, right;
        double a = 0, b = 0;
        if (!Operands('-', text, left, right, a, b)) return false;
        // Operands refuses an empty left operand, so left[0] exists. The marker is taken off here
        // and in the text below, as both must agree for the replacement to match.
        if (left[0] == 'M') left[0] = '-';
        const std::string value = FormulaOperation('-', a, b);
        if (IsFormulaError(value)) return false;
        if (text[0] == 'M') text[0] = '-';
        const bool replaced = ReplaceFirst(text, ProtectedExponents(left) + "-" + ProtectedExponents(right),
            ProtectedExponents(value));
        const bool normalised = NormaliseSignsChanged(text);
        // A negative result puts a minus in front again, which has to be marked before the next
        // search.
        if (!text.empty() && text[0] == '-') text[0] = 'M';
        if (!(replaced || normalised) || text.size() > kMaxRewriteLength) return false;
    }
    if (!text.empty() && text[0] == 'M') text[0] = '-';
    return true;
}

bool TEvaluation::Additions(std::string& text) const {
    for (;;) {
        const std::size_t first = text.find('+');
        // A + in first place has no left operand, so it is not an addition and ends the loop.
        if (first == std::string::npos || first == 0) break;
        std::string left, right;
        double a = 0, b = 0;
        if (!Operands('+', text, left, right, a, b)) return false;
        const std::string value = FormulaOperation('+', a, b);
        if (IsFormulaError(value)) return false;
        if (!Rewrite(text, ProtectedExponents(left) + "+" + ProtectedExponents(right),
            ProtectedExponents(value))) return false;
    }
    return true;
}

// Each pass relies on the ones before it: "2+3*4" becomes "2+(12)" in BinaryOperators, "2+12" in
// Groups and "14" in Additions. Exponents stay protected throughout, which is why the passes
// protect operands and values again before searching or inserting. The first pass that fails ends
// the evaluation, and its half-rewritten text is discarded.
std::string TEvaluation::Run(std::string text) {
    if (text.empty() || text.size() > kMaxFormulaLength) return kError;
    ProtectExponents(text);
    if (!Functions(text) || !BinaryOperators(text) || !Groups(text) || !Subtractions(text) || !Additions(text)) {
        return kError;
    }
    RestoreExponents(text);
    double value = 0;
    // What is left must be a single number; anything the passes could not resolve fails here.
    if (!ReadFormulaOperand(text, value)) return kError;
    return FormulaNumberText(value);
}

}  // namespace

// Starts at depth 0 and returns the number's text, or kFormulaError for any failure.
std::string ReferenceEvaluateFormula(const std::string& text) { return TEvaluation(0).Run(text); }

}  // namespace nemrix::test
