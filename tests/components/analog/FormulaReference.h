#pragma once
// The formula evaluator as it stood before it learnt to rewrite in place: every step searches and
// copies the whole text. Kept only as the tests' reference: the evaluator must give the very same
// result text for every formula.
#include <string>

namespace nemrix::test {

std::string ReferenceEvaluateFormula(const std::string& text);

}  // namespace nemrix::test
