#pragma once
// The formula evaluator: it works on the formula as text. Each pass finds one operation, evaluates
// its operands (again as texts, recursively) and replaces the operation's text by the text of its
// result, until the text is a single number. Every intermediate value therefore passes through the
// standard 23-character number text (15 significant digits), which sets the precision of results.
//
// Formula texts are upper-case Windows-1252 byte strings: numbers, "+", "-", "*", "/", "^",
// parentheses, the functions "SIN(", "COS(", "ABS(", "LOG(", "LN(", "INT(" (radians; LOG is base
// 10), blanks (removed). The order is: functions, then every "^" (the first one first, so powers
// group to the right), then every "/", then every "*", then the groups, then the subtractions
// (a leading "-" held as "M" meanwhile), then the additions.
//
// A result text is a number text or the error text "#". Failures give "#": an unmatched
// parenthesis, an empty operand or argument, division by zero, LOG or LN of 0 or less, a negative
// number raised to a power that is not whole, a value outside the double range, recursion deeper
// than kMaxFormulaDepth, or a rewrite that makes no progress. Unknown names and stray characters
// are not detected: they read as numbers (see ReadFormulaNumber).
//
// A formula may have any length. Each step rewrites the text in place where it stands, so the
// cost grows with the length of the formula, not with its square; a text that is not clean (blanks,
// two signs in a row, an exponent sign left unprotected) is rewritten step by step on the whole
// text, with the same results.
#include <array>
#include <cstddef>
#include <string>

#include "core/text/TextUtils.h"

namespace nemrix {

// The error result.
inline constexpr char kFormulaError[] = "#";
// Nesting of operands, arguments and groups beyond which evaluation gives "#".
inline constexpr int kMaxFormulaDepth = 1000;

// True for the error text (a text whose first character is "#").
inline bool IsFormulaError(const std::string& text) { return !text.empty() && text[0] == '#'; }

// Evaluates the formula text; returns the number text of its value or "#".
std::string EvaluateFormula(const std::string& text);

// Removes blanks, then collapses "++" to "+", "+-" to "-", "-+" to "-" and "--" to "+", each kind
// once in this order (5---3 becomes 5+-3), then drops a leading "+".
void NormaliseSigns(std::string& text);
// "E+" becomes "EP" and "E-" becomes "EM" (so that exponent signs are not taken for operators),
// and back.
void ProtectExponents(std::string& text);
void RestoreExponents(std::string& text);
// ReplaceFirst (core/TextUtils.h) replaces the first occurrence of a text, if any.
// The argument after the first occurrence of name (a function name with its "(", or "(") up to
// the matching ")", exponent signs restored; "#" when the ")" is missing.
std::string ExtractArgument(const std::string& name, const std::string& text);
// The operand texts on either side of the first occurrence of op ("^", "/", "*", "-", "+"), or "#".
std::string LeftOperand(char op, const std::string& text);
std::string RightOperand(char op, const std::string& text);

// Reads a number text as the evaluator does: leading blanks, an optional sign, digits, optionally
// "." and digits, optionally "E" or "e" with an optional sign and digits. A character that does not
// fit ends the reading, and then the value is the digits read so far taken as one whole number
// (12X gives 12, 1.5X 15, -3X 3, X 0); the empty text gives 0. The value in extended precision.
long double ReadFormulaNumber(const std::string& text);

// The number text of a value as the evaluator writes it (the standard 23-character text).
std::string FormulaNumberText(long double value);

// The arithmetic of one rewrite, whatever way the text is rewritten:
// NormaliseSigns that tells whether the text changed.
bool NormaliseSignsChanged(std::string& text);
// The text with its exponent signs protected (ProtectExponents on a copy).
std::string ProtectedExponents(std::string text);
// A value read for computing: the text's value rounded to double; false when that leaves the
// double range.
bool ReadFormulaOperand(const std::string& text, double& value);
// The number text of a computed value, or "#" when the value is outside the double range.
std::string FormulaResultText(long double value);
// The text of a op b for op "^", "/", "*", "-" or "+" (computed in extended precision), or "#":
// division by zero, a negative base with an exponent that is not whole, a result outside the
// double range. 0 raised to any power is "0".
std::string FormulaOperation(char op, double a, double b);
// The functions in the order they are rewritten; each name includes its "(". Apply gives false
// for an argument outside the function's domain.
struct TFormulaFunction {
    const char* Name;
    bool (*Apply)(long double x, long double& y);
};
extern const std::array<TFormulaFunction, 6> kFormulaFunctions;

}  // namespace nemrix
