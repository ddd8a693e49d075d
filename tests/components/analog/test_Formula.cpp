#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/analog/BT_Formel.h"
#include "components/analog/Formel_Berechnung.h"
#include "components/analog/FormulaReference.h"
#include "components/analog/RegisterAnalog.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/text/PinValueText.h"
#include "core/model/Props.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

// The extended value of a decimal text, read independently of the evaluator.
long double Decimal(const char* text) { return std::strtold(text, nullptr); }

// The output of a formula component with the given formula and constant inputs after one step.
long double Output(const std::string& formula, std::initializer_list<long double> inputs = {}, int count = 1) {
    auto f = NewObject<TBTFormel>();
    f->SetInputCount(std::max(count, static_cast<int>(inputs.size())));
    f->SetFormula(formula);
    auto source = Drive(*f, inputs);
    f->SimStart();
    f->Calculate();
    return Out(*f);
}

}  // namespace

TEST(Formula, ComponentIdentity) {
    ScopedLanguage language(0);
    RegisterAnalogComponents();
    std::unique_ptr<TBauteil> object = CreateBoardObject("TBTFormel");
    auto* f = dynamic_cast<TBTFormel*>(object.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TypeTag, "FRM");
    EXPECT_EQ(f->HelpContext, 18500);
    EXPECT_TRUE(f->HasDialog);
    EXPECT_TRUE(f->ElementClassName.empty());
    ASSERT_EQ(f->Inputs.size(), 1u);
    EXPECT_EQ(f->Inputs[0]->PinLabel, "E0");
    ASSERT_EQ(f->Outputs.size(), 1u);
    EXPECT_EQ(f->Outputs[0]->PinLabel, "A");
    const char* names[] = {"Formel\runiversell", "Formula", "Formule"};
    for (int lang = 0; lang < 3; ++lang) {
        ScopedLanguage l(lang);
        EXPECT_EQ(f->GetTypeName(), names[lang]);
    }
    f->SetInputCount(16);
    EXPECT_EQ(f->Inputs[15]->PinLabel, "E15");
    EXPECT_EQ(f->GetHintText().find('\r' + std::string("SIN")), std::string::npos);
    f->SetFormula("sin(e0)");
    const std::string hint = f->GetHintText();
    EXPECT_EQ(hint.substr(hint.size() - 8), "\rSIN(E0)");
}

// Every row of the table of formulas and their outputs, compared exactly with the extended value of
// the expected decimal text.
TEST(Formula, TableOfResults) {
    struct Row {
        const char* formula;
        const char* expected;  // nullptr: the error value 1e33
    };
    const Row rows[] = {
        {"2+3*4", "14"},         {"(2+3)*4", "20"},     {"2^3^2", "512"},     {"-2^2", "-4"},
        {"2^-1", "0.5"},         {"8/2/2", "2"},        {"10-2-3", "5"},      {"2*3-10", "-4"},
        {"10-(2-5)", "13"},      {"5---3", "2"},        {"(-2)^3", "-8"},     {"(-2)^2", "4"},
        {"(-2)^0", "1"},         {"(-2)^0.5", nullptr}, {"0^-1", "0"},        {"LOG(100)", "2"},
        {"LN(0)", nullptr},      {"LOG(-1)", nullptr},  {"INT(-2.5)", "-3"},  {"INT(2.5)", "2"},
        {"INT(-3)", "-3"},       {"ABS(-3)", "3"},      {"COS(0)", "1"},      {"1/0", nullptr},
        {"(2+3", nullptr},       {"SIN(2", nullptr},    {"2*", nullptr},      {"SIN()", nullptr},
        {"1/3*3", "0.999999999999999"},                 {"2(3)", "23"},       {"SQRT(4)", "0"},
        {"2E3+1", "2001"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.formula);
        const long double expected = row.expected ? Decimal(row.expected) : 1e33L;
        EXPECT_EQ(Output(row.formula), expected);
    }
}

TEST(Formula, Helpers) {
    std::string s = "5---3";
    NormaliseSigns(s);
    EXPECT_EQ(s, "5+-3");
    s = " +1 + +2 -+ 3 +- 4";
    NormaliseSigns(s);
    EXPECT_EQ(s, "1+2-3-4");

    EXPECT_EQ(StandardRealText(1.5L), " 1.50000000000000E+0000");
    EXPECT_EQ(StandardRealText(-0.001L), "-1.00000000000000E-0003");
    EXPECT_EQ(StandardRealText(0.0L), " 0.00000000000000E+0000");
    EXPECT_EQ(StandardRealText(10.0L), " 1.00000000000000E+0001");
    EXPECT_EQ(StandardRealText(-0.0025L), "-2.50000000000000E-0003");
    EXPECT_EQ(StandardRealText(1e-4000L), " 1.00000000000000E-4000");
    EXPECT_EQ(StandardRealText(2.0L / 3.0L), " 6.66666666666667E-0001");
    EXPECT_EQ(FormulaNumberText(1.5L), StandardRealText(1.5L));

    struct Read {
        const char* text;
        long double value;
    };
    const Read reads[] = {{"12X", 12},     {"1.5X", 15},  {"-3X", 3},        {"X", 0},        {"", 0},
                          {"  -2.5E+0001", -25},          {"1e2", 100},      {"E5", 0},       {"12 ", 12},
                          {" 3.33333333333333E-0001", Decimal("0.333333333333333")}};
    for (const Read& r : reads) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(ReadFormulaNumber(r.text), r.value);
    }

    EXPECT_EQ(RightOperand('^', "2^-1"), "-1");
    EXPECT_EQ(LeftOperand('^', "-2^2"), "2");
    EXPECT_EQ(LeftOperand('-', "M2-2"), "M2");
    EXPECT_EQ(LeftOperand('*', "(2+3)*4"), "(2+3)");
    EXPECT_EQ(LeftOperand('*', "2+3)*4"), kFormulaError);
    EXPECT_EQ(RightOperand('*', "2*1E-3-1"), "1E-3");
    EXPECT_EQ(ExtractArgument("SIN(", "1+SIN((2)*3)"), "(2)*3");
    EXPECT_EQ(ExtractArgument("SIN(", "SIN((2)"), kFormulaError);
    s = "1E+2E-3";
    ProtectExponents(s);
    EXPECT_EQ(s, "1EP2EM3");
    RestoreExponents(s);
    EXPECT_EQ(s, "1E+2E-3");
    s = "1+2+1+2";
    ReplaceFirst(s, "1+2", "X");
    EXPECT_EQ(s, "X+1+2");
    ReplaceFirst(s, "7", "Y");
    EXPECT_EQ(s, "X+1+2");

    // An input of 1/3 enters the formula as 0.333333333333333.
    auto f = NewObject<TBTFormel>();
    f->SetFormula("E0");
    auto source = Drive(*f, {1.0L / 3.0L});
    EXPECT_EQ(f->SubstitutedText(), "3.33333333333333E-0001");
}

TEST(Formula, SubstitutionOfInputs) {
    auto f = NewObject<TBTFormel>();
    f->SetFormula("sin(e0),5");
    EXPECT_EQ(f->Formula, "SIN(E0).5");

    struct Row {
        const char* formula;
        int inputs;
        long double expected;
    };
    // Inputs: E0 = 1, E1 = 25, Ei = i for the others.
    const Row rows[] = {
        {"E10", 16, 10},   // with 16 inputs E10 is input 10
        {"E10", 2, 2.5e10L},  // with 2, input 1's number text and "0": the "0" lands in the exponent
        {"E5+1", 5, 1},    // a name without its input reads as 0
        {"E1-E0*2", 2, 23},
        {"E12+E1", 16, 37},  // the higher index is taken first
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.formula + std::string(" / ") + std::to_string(row.inputs));
        auto c = NewObject<TBTFormel>();
        c->SetInputCount(row.inputs);
        c->SetFormula(row.formula);
        auto src = std::make_unique<TPinSource>(row.inputs);
        for (int i = 0; i < row.inputs; ++i) {
            src->Set(i, i == 0 ? 1 : (i == 1 ? 25 : i));
            Connect(*c, i, src->Pin(i));
        }
        c->SimStart();
        c->Calculate();
        EXPECT_EQ(Out(*c), row.expected);
    }
}

TEST(Formula, EvaluatesOnlyWhenTheSubstitutedTextChanges) {
    auto f = NewObject<TBTFormel>();
    f->SetFormula("E0*2");
    auto source = Drive(*f, {3});
    f->SimStart();
    EXPECT_EQ(Out(*f), 0.0L);
    f->Calculate();
    EXPECT_EQ(Out(*f), 6.0L);
    // Unchanged inputs: the output is not written again.
    f->Outputs[0]->Value = -7;
    f->Calculate();
    EXPECT_EQ(Out(*f), -7.0L);
    source->Set(0, 4);
    f->Calculate();
    EXPECT_EQ(Out(*f), 8.0L);
    // A new run evaluates again in its first step.
    f->SimStart();
    f->Outputs[0]->Value = -7;
    f->Calculate();
    EXPECT_EQ(Out(*f), 8.0L);

    // An empty formula or one of blanks keeps the output at 0 for the whole run.
    for (const char* formula : {"", "   "}) {
        CircuitHarness h;
        auto& src = h.Add<TTestSource>();
        auto& g = h.Add<TBTFormel>();
        g.SetFormula(formula);
        h.Connect(src, 0, g, 0);
        h.Start();
        for (int i = 0; i < 3; ++i) {
            src.Set(0, i + 1);
            h.Step();
            EXPECT_EQ(h.Out(g, 0), 0.0L);
        }
    }
}

TEST(Formula, OnABoardAndAcrossStop) {
    CircuitHarness h;
    auto& src = h.Add<TTestSource>(2);
    auto& f = h.Add<TBTFormel>();
    f.SetInputCount(2);
    f.SetFormula("E0+E1");
    h.Connect(src, 0, f, 0);
    h.Connect(src, 1, f, 1);
    h.Start();
    EXPECT_EQ(h.Out(f, 0), 0.0L);
    src.Set(0, 1.25L);
    src.Set(1, 2);
    h.Step();
    EXPECT_EQ(h.Out(f, 0), 3.25L);
    h.Stop();
    EXPECT_EQ(h.Out(f, 0), 0.0L);
}

TEST(Formula, ErrorsAndLimits) {
    // Decisions on what the evaluator leaves open.
    EXPECT_EQ(Output("(-2)^100000000000001"), 1e33L);
    EXPECT_EQ(Output("(-1)^100000000000001"), -1.0L);
    EXPECT_EQ(Output("(-1)^-1000001"), -1.0L);
    EXPECT_EQ(Output("(-2)^-3"), Decimal("-0.125"));
    EXPECT_EQ(Output("10^400"), 1e33L);
    EXPECT_EQ(Output("1E400"), 1e33L);
    EXPECT_EQ(Output("1E300*1E300"), 1e33L);
    EXPECT_EQ(Output("1E-400"), 0.0L);  // too small for double: 0
    EXPECT_EQ(Output("E0+1", {INFINITY}), 1e33L);
    EXPECT_EQ(Output("E0+1", {NAN}), 1e33L);
    EXPECT_EQ(Output("E0", {1e400L}), 1e33L);

    // Nesting far beyond the recursion limit.
    const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_EQ(Output(deep), 1e33L);
    const std::string deepSin = [] {
        std::string s;
        for (int i = 0; i < 3000; ++i) s += "SIN(";
        return s + "1" + std::string(3000, ')');
    }();
    EXPECT_EQ(EvaluateFormula(deepSin), kFormulaError);
    std::string powers = "1";
    for (int i = 0; i < 2000; ++i) powers += "^1";
    EXPECT_EQ(EvaluateFormula(powers), kFormulaError);
    // Within the limit it still computes.
    EXPECT_EQ(Output(std::string(200, '(') + "2" + std::string(200, ')') + "*3"), 6.0L);
}

// A formula has no length limit: long sums and products, and a component formula whose input
// references grow into a text far longer than it was typed, give their values.
TEST(Formula, AnyLengthGivesTheValue) {
    std::string ones = "1";
    for (int i = 1; i < 2100; ++i) ones += "+1";
    EXPECT_GT(ones.size(), 4096u);
    EXPECT_EQ(Output(ones), 2100.0L);
    std::string terms = "0";
    for (int i = 0; i < 2100; ++i) terms += "+2*3-5";  // each term is 1
    EXPECT_EQ(Output(terms), 2100.0L);
    std::string nested = "1";
    for (int i = 0; i < 900; ++i) nested = "(" + nested + "+1)*1";
    EXPECT_EQ(Output(nested), 901.0L);
    // 180 input references, each replaced by its 23-character number text.
    std::string references;
    long double expected = 0;
    for (int k = 0; k < 180; ++k) {
        references += (k == 0 ? "E" : "+E") + std::to_string(k % 16);
        expected += (k % 16) + 0.5L;
    }
    const auto f = [&] {
        auto component = NewObject<TBTFormel>();
        component->SetInputCount(16);
        component->SetFormula(references);
        return component;
    }();
    auto source = std::make_unique<TPinSource>(16);
    for (int i = 0; i < 16; ++i) {
        source->Set(i, i + 0.5L);
        Connect(*f, i, source->Pin(i));
    }
    f->SimStart();
    EXPECT_GT(f->SubstitutedText().size(), 4096u);
    f->Calculate();
    EXPECT_EQ(Out(*f), expected);
}

namespace {

// A random formula as a user might type it: numbers in every form, the operators, unary signs,
// groups, the functions, and now and then a doubled sign, a blank or a group right after a number.
std::string RandomFormula(std::mt19937& rng, int depth) {
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto number = [&] {
        static const char* const numbers[] = {"0", "1", "2", "3", "7", "10", "0.5", "2.25", "1.5E3", "1E-3", "2E+2",
                                              "3.75e1", "123456789", "0.1", "1E300", "4.", ".5"};
        return std::string(numbers[pick(static_cast<int>(std::size(numbers)))]);
    };
    if (depth <= 0 || pick(4) == 0) return number();
    switch (pick(9)) {
        case 0: return "(" + RandomFormula(rng, depth - 1) + ")";
        case 1: {
            static const char* const names[] = {"SIN(", "COS(", "ABS(", "LOG(", "LN(", "INT("};
            return names[pick(6)] + RandomFormula(rng, depth - 1) + ")";
        }
        case 2: return "-" + RandomFormula(rng, depth - 1);
        case 3: return number() + "(" + RandomFormula(rng, depth - 1) + ")";
        default: {
            static const char* const ops[] = {"+", "-", "*", "/", "^", "+-", "--", " - ", "*-"};
            return RandomFormula(rng, depth - 1) + ops[pick(static_cast<int>(std::size(ops)))] +
                   RandomFormula(rng, depth - 1);
        }
    }
}

}  // namespace

// The in-place rewriting gives the very result text of rewriting the whole text at every step,
// for formulas as the component hands them over (signs normalised) and for any other text.
TEST(Formula, RewritesInPlaceWithTheResultsOfWholeTextRewriting) {
    std::mt19937 rng(20260307);
    for (int n = 0; n < 3000; ++n) {
        std::string text = RandomFormula(rng, 1 + static_cast<int>(rng() % 6));
        if (rng() % 4 != 0) NormaliseSigns(text);
        if (text.size() > 400) continue;
        ASSERT_EQ(EvaluateFormula(text), ReferenceEvaluateFormula(text)) << text;
    }
    // Nesting at the limit of the evaluator's levels, reached by groups, functions and operands.
    for (int depth = 996; depth <= 1002; ++depth) {
        const std::string open(static_cast<std::size_t>(depth), '('), close(static_cast<std::size_t>(depth), ')');
        for (const std::string& text : {open + "1" + close, open + "1" + close + "*2", "SIN(" + open + "0" + close + ")",
                                        "2*" + open + "3+1" + close + "-1", ")" + open + "1" + close,
                                        open + "1" + close.substr(1)}) {
            ASSERT_EQ(EvaluateFormula(text), ReferenceEvaluateFormula(text)) << depth << " " << text.substr(0, 8);
        }
    }
    const std::string alphabet = "0123456789.+-*/^()( )EESINCOABLGTMP#,e";
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        const int length = static_cast<int>(rng() % 40);
        for (int i = 0; i < length; ++i) text += alphabet[rng() % alphabet.size()];
        if (rng() % 2 == 0) NormaliseSigns(text);
        ASSERT_EQ(EvaluateFormula(text), ReferenceEvaluateFormula(text)) << text;
    }
}

// Random texts over the formula's alphabet: the evaluator answers every one with "#" or a number
// text, and never crashes.
TEST(Formula, AnyTextGivesANumberOrTheError) {
    std::mt19937 rng(20261212);
    const std::string alphabet = "0123456789.+-*/^()( )EESINCOABLGTMP#,e";
    const char* pieces[] = {"SIN(", "COS(", "ABS(", "LOG(", "LN(", "INT(", "E+", "E-", "EP", "EM", "^-", "--",
                            "1E999", "(", ")"};
    for (int n = 0; n < 4000; ++n) {
        std::string text;
        const int length = static_cast<int>(rng() % 60);
        for (int i = 0; i < length; ++i) {
            if (rng() % 4 == 0) {
                text += pieces[rng() % std::size(pieces)];
            } else {
                text += alphabet[rng() % alphabet.size()];
            }
        }
        const std::string result = EvaluateFormula(text);
        SCOPED_TRACE(text);
        if (result != kFormulaError) {
            ASSERT_EQ(result.size(), 23u);
            EXPECT_TRUE(std::isfinite(static_cast<double>(ReadFormulaNumber(result))));
        }
    }
}

namespace {

// A reference evaluator for well-formed formulas (numbers, + - * / ^, parentheses, the six
// functions; a sign only at the start of the formula, of a group or argument, or after "^").
// Recursive descent in the evaluator's order: functions and groups are primaries, "^" groups to the
// right, a product does all its divisions before its multiplications, and a sum does its
// subtractions before its additions. Every value is written as the 15-digit number text and read
// back as a double; a number that the text puts after an operator is its magnitude, its sign joins
// the operator before it.
class Reference {
public:
    explicit Reference(const std::string& text) : s_(text) {}

    // The component's output for the formula.
    long double Evaluate() {
        std::optional<double> v = Sum();
        if (!v || pos_ != s_.size()) return 1e33L;
        // The final text is read as a double, written again and read as an extended value.
        return std::strtold(StandardRealText(*v).c_str(), nullptr);
    }

private:
    using Value = std::optional<double>;

    // A computed value through its number text, or nothing outside the double range.
    static Value Round(long double x) {
        if (!std::isfinite(x) || std::fabs(x) > DBL_MAX) return std::nullopt;
        const double d = static_cast<double>(std::strtold(StandardRealText(x).c_str(), nullptr));
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }

    char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    bool Accept(const char* word) {
        if (s_.compare(pos_, std::strlen(word), word) != 0) return false;
        pos_ += std::strlen(word);
        return true;
    }

    Value Sum() {
        bool negative = Accept("-");
        Value first = Product();
        if (!first) return std::nullopt;
        struct Term {
            char op;
            double magnitude;
        };
        double head = negative ? -*first : *first;
        std::vector<Term> terms;
        while (Peek() == '+' || Peek() == '-') {
            const char op = s_[pos_++];
            Value v = Product();
            if (!v) return std::nullopt;
            // "+-" reads as "-" and "--" as "+".
            const bool flip = *v < 0;
            terms.push_back({flip ? (op == '+' ? '-' : '+') : op, std::fabs(*v)});
        }
        // Subtractions: always the first "-"; its left operand is the term before it.
        for (;;) {
            std::size_t i = 0;
            while (i < terms.size() && terms[i].op != '-') ++i;
            if (i == terms.size()) break;
            if (i == 0) {
                Value r = Round(static_cast<long double>(head) - terms[0].magnitude);
                if (!r) return std::nullopt;
                head = *r;
            } else {
                Value r = Round(static_cast<long double>(terms[i - 1].magnitude) - terms[i].magnitude);
                if (!r) return std::nullopt;
                terms[i - 1] = {*r < 0 ? '-' : '+', std::fabs(*r)};
            }
            terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (const Term& t : terms) {
            Value r = Round(static_cast<long double>(head) + t.magnitude);
            if (!r) return std::nullopt;
            head = *r;
        }
        return head;
    }

    Value Product() {
        // Segments separated by "*", each a chain of divisions.
        std::vector<double> segments;
        Value v = Power();
        if (!v) return std::nullopt;
        double segment = *v;
        for (;;) {
            if (Peek() == '/') {
                ++pos_;
                Value d = Power();
                if (!d || *d == 0) return std::nullopt;
                Value r = Round(static_cast<long double>(segment) / *d);
                if (!r) return std::nullopt;
                segment = *r;
            } else if (Peek() == '*') {
                ++pos_;
                segments.push_back(segment);
                Value f = Power();
                if (!f) return std::nullopt;
                segment = *f;
            } else {
                break;
            }
        }
        segments.push_back(segment);
        double product = segments[0];
        for (std::size_t i = 1; i < segments.size(); ++i) {
            Value r = Round(static_cast<long double>(product) * segments[i]);
            if (!r) return std::nullopt;
            product = *r;
        }
        return product;
    }

    Value Power() {
        Value base = Primary();
        if (!base || Peek() != '^') return base;
        ++pos_;
        const bool negative = Accept("-");
        Value e = Power();
        if (!e) return std::nullopt;
        const double a = *base;
        const double b = negative ? -*e : *e;
        if (a == 0) return 0.0;
        if (a > 0) return Round(std::exp(static_cast<long double>(b) * std::log(static_cast<long double>(a))));
        if (b != std::floor(b)) return std::nullopt;
        // Multiplied out up to 2^20 factors (where the product stops changing but for its sign
        // once it is 0 or infinite); beyond that |a|^|b| with the sign of the parity.
        const double n = std::fabs(b);
        const bool odd = std::fmod(n, 2.0) != 0;
        double p = 1;
        if (n <= 1048576) {
            for (double k = 0; k < n && p != 0 && !std::isinf(p); ++k) p *= a;
            if (p == 0 || std::isinf(p)) p = odd ? -std::fabs(p) : std::fabs(p);
        } else {
            p = std::pow(-a, n);
            if (odd) p = -p;
        }
        if (b < 0) p = 1 / p;
        return Round(p);
    }

    Value Primary() {
        static const char* const kNames[] = {"SIN(", "COS(", "ABS(", "LOG(", "LN(", "INT("};
        for (const char* name : kNames) {
            if (!Accept(name)) continue;
            Value x = Sum();
            if (!x || !Accept(")")) return std::nullopt;
            const long double v = *x;
            switch (name[0] == 'L' ? name[1] : name[0]) {
                case 'S': return Round(std::sin(v));
                case 'C': return Round(std::cos(v));
                case 'A': return Round(std::fabs(v));
                case 'O': return v > 0 ? Round(std::log(v) / std::log(10.0L)) : std::nullopt;
                case 'N': return v > 0 ? Round(std::log(v)) : std::nullopt;
                default: return Round(std::floor(v));
            }
        }
        if (Accept("(")) {
            Value v = Sum();
            if (!v || !Accept(")")) return std::nullopt;
            return v;
        }
        const std::size_t start = pos_;
        while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                                    s_[pos_] == 'E' ||
                                    (s_[pos_] == '-' && s_[pos_ - 1] == 'E'))) {
            ++pos_;
        }
        if (pos_ == start) return std::nullopt;
        const double literal = static_cast<double>(std::strtold(s_.substr(start, pos_ - start).c_str(), nullptr));
        return Round(literal);
    }

    std::string s_;
    std::size_t pos_ = 0;
};

// Random well-formed formulas.
class FormulaGenerator {
public:
    explicit FormulaGenerator(unsigned seed) : rng_(seed) {}

    std::string Next() { return Sum(0, true); }

private:
    int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    std::string Number() {
        static const char* const kNumbers[] = {"0", "1", "2", "3", "7", "10", "0.5", "2.5", "0.1", "0.3",
                                               "123.456", "1E3", "2.5E-2", "1E-7", "99999", "0.000123",
                                               "3.14159265358979", "1.23456789012345678"};
        return kNumbers[Pick(static_cast<int>(std::size(kNumbers)))];
    }

    std::string Primary(int depth) {
        const int kind = depth > 1 ? 0 : Pick(10);
        if (kind <= 5) return Number();
        if (kind <= 7) return "(" + Sum(depth + 1, true) + ")";
        // LOG and LN mostly of a positive argument.
        static const char* const kNames[] = {"SIN(", "COS(", "ABS(", "INT(", "LOG(", "LN("};
        const int f = Pick(6);
        if (f >= 4 && Pick(4) != 0) return kNames[f] + std::string("ABS(") + Sum(depth + 1, true) + ")+1)";
        return kNames[f] + Sum(depth + 1, true) + ")";
    }

    std::string Power(int depth) {
        std::string s = Primary(depth);
        if (Pick(6) == 0) s += std::string("^") + (Pick(3) == 0 ? "-" : "") + Primary(depth + 2);
        return s;
    }

    std::string Product(int depth) {
        std::string s = Power(depth);
        const int n = Pick(3);
        for (int i = 0; i < n; ++i) s += (Pick(2) ? "*" : "/") + Power(depth + 1);
        return s;
    }

    std::string Sum(int depth, bool signAllowed) {
        std::string s = signAllowed && Pick(5) == 0 ? "-" : "";
        s += Product(depth);
        const int n = Pick(4);
        for (int i = 0; i < n; ++i) s += (Pick(2) ? "+" : "-") + Product(depth);
        return s;
    }

    std::mt19937 rng_;
};

}  // namespace

TEST(Formula, AgreesWithAReferenceEvaluator) {
    // The reference itself on the table's well-formed rows.
    EXPECT_EQ(Reference("1/3*3").Evaluate(), Decimal("0.999999999999999"));
    EXPECT_EQ(Reference("2^3^2").Evaluate(), 512.0L);
    EXPECT_EQ(Reference("-2^2").Evaluate(), -4.0L);
    EXPECT_EQ(Reference("10-(2-5)").Evaluate(), 13.0L);

    FormulaGenerator generator(4711);
    int errors = 0;
    for (int n = 0; n < 3000; ++n) {
        const std::string formula = generator.Next();
        SCOPED_TRACE(formula);
        const long double expected = Reference(formula).Evaluate();
        if (expected == 1e33L) ++errors;
        ASSERT_EQ(Output(formula), expected);
    }
    // The sample holds failures as well as values.
    EXPECT_GT(errors, 100);
    EXPECT_LT(errors, 1500);
}

TEST(Formula, StreamRecordAndDialog) {
    ScopedLanguage language(1);
    auto f = NewObject<TBTFormel>();
    f->SetInputCount(3);
    f->SetFormula("E0*E2+1.5");
    const QByteArray record = RecordOf(*f);
    auto g = NewObject<TBTFormel>();
    ReadRecord(*g, record);
    EXPECT_EQ(g->Formula, "E0*E2+1.5");
    EXPECT_EQ(g->Inputs.size(), 3u);
    EXPECT_EQ(RecordOf(*g), record);
    // A cut record fails to read.
    auto h = NewObject<TBTFormel>();
    EXPECT_THROW(ReadRecord(*h, record.left(record.size() - 3)), EReadError);

    SetRunningFlag(false);
    TScriptedPresenter presenter;
    // Cancel: the count stays; the formula is taken in its stored form as it is.
    presenter.Result = 2;
    presenter.Edit = [](TPropDialog& dialog) {
        auto* count = TScriptedPresenter::Row<TSpinProp>(dialog, "Inputs");
        auto* formula = TScriptedPresenter::Row<TEditProp>(dialog, "Formula");
        ASSERT_TRUE(count != nullptr && formula != nullptr);
        EXPECT_EQ(count->SpinEditor().MinValue(), 1);
        EXPECT_EQ(count->SpinEditor().MaxValue(), 16);
        count->SpinEditor().SetValue(5);
        formula->EditEditor().SetText("e0+e1");
    };
    f->Formula = "e1,5";
    EXPECT_EQ(f->EditProperties(), 2);
    EXPECT_EQ(f->Inputs.size(), 3u);
    EXPECT_EQ(f->Formula, "E1.5");
    EXPECT_EQ(presenter.HelpContext, 18500);
    EXPECT_EQ(presenter.RowCaptions.back(), "Configurable at run-time");

    // OK: count, formula and name are taken.
    presenter.Result = 1;
    presenter.Edit = [](TPropDialog& dialog) {
        auto* count = TScriptedPresenter::Row<TSpinProp>(dialog, "Inputs");
        auto* formula = TScriptedPresenter::Row<TEditProp>(dialog, "Formula");
        auto* name = TScriptedPresenter::Row<TEditProp>(dialog, "Name");
        ASSERT_TRUE(count != nullptr && formula != nullptr && name != nullptr);
        count->SpinEditor().SetValue(5);
        formula->EditEditor().SetText("e0,5*e4");
        name->EditEditor().SetText("Mix");
    };
    EXPECT_EQ(f->EditProperties(), 1);
    EXPECT_EQ(f->Inputs.size(), 5u);
    EXPECT_EQ(f->Formula, "E0.5*E4");
    EXPECT_EQ(f->GetCaption(), "Mix");

    // During a run only the formula row is offered.
    SetRunningFlag(true);
    presenter.Edit = nullptr;
    f->EditProperties();
    EXPECT_EQ(presenter.RowCaptions, std::vector<std::string>{"Formula"});
    EXPECT_EQ(f->Inputs.size(), 5u);
    SetRunningFlag(false);
}
