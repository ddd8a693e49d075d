// Formula evaluations per second: the table formulas of the evaluator, a 200-character formula
// (goal: >= 2,000 evaluations per second on one core), long texts of 4 and 64 KiB (the cost grows
// about linearly with the length), and the cost of a formula component's step whose inputs did not
// change.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "components/analog/BT_Formel.h"
#include "components/analog/Formel_Berechnung.h"
#include "core/model/BauteilPin.h"

using namespace nemrix;

namespace {

const std::vector<std::string>& TableFormulas() {
    static const std::vector<std::string> formulas = {
        "2+3*4",  "(2+3)*4",  "2^3^2",    "-2^2",     "2^-1",      "8/2/2",    "10-2-3",   "2*3-10",
        "10-(2-5)", "5+-3",   "(-2)^3",   "(-2)^2",   "(-2)^0",    "(-2)^0.5", "0^-1",     "LOG(100)",
        "LN(0)",  "LOG(-1)",  "INT(-2.5)", "INT(2.5)", "INT(-3)",  "ABS(-3)",  "COS(0)",   "1/0",
        "(2+3",   "SIN(2",    "2*",       "SIN()",    "1/3*3",     "2(3)",     "SQRT(4)",  "2E3+1",
    };
    return formulas;
}

// About 200 characters with every kind of operation and nested groups.
const std::string& LongFormula() {
    static const std::string formula =
        "SIN(1.25*2.5)+COS(0.5/3)*(12.5-3.75*(2+INT(7.25)))^2/(1+ABS(-3.5))-LOG(125.5+2^0.5)*LN(7.5)"
        "+(3.25-1.5)*(2.75+0.125)/(5.5-2.25)-17.5*(0.25+0.5*(3-1.5/(2+0.75)))+2^3^0.5-(4.5-2.5)^2*1.5+0.75*(9-6.25)";
    return formula;
}

void BM_FormulaTable(benchmark::State& state) {
    const auto& formulas = TableFormulas();
    for (auto _ : state) {
        for (const std::string& f : formulas) benchmark::DoNotOptimize(EvaluateFormula(f));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(formulas.size()));
}
BENCHMARK(BM_FormulaTable);

void BM_Formula200Characters(benchmark::State& state) {
    const std::string& formula = LongFormula();
    for (auto _ : state) benchmark::DoNotOptimize(EvaluateFormula(formula));
    state.SetItemsProcessed(state.iterations());
    state.counters["length"] = static_cast<double>(formula.size());
}
BENCHMARK(BM_Formula200Characters);

// Long flat sums, products and groups of 4 KiB and of 64 KiB: the cost grows about linearly with
// the length (goal: a 64 KiB formula costs at most about 20 times a 4 KiB one).
void BM_FormulaByLength(benchmark::State& state) {
    const std::string unit = state.range(0) == 0 ? "+1" : (state.range(0) == 1 ? "+2*3" : "+(1-2)");
    const std::size_t length = static_cast<std::size_t>(state.range(1)) * 1024;
    std::string formula = "1";
    while (formula.size() + unit.size() <= length) formula += unit;
    for (auto _ : state) benchmark::DoNotOptimize(EvaluateFormula(formula));
    state.SetItemsProcessed(state.iterations());
    state.counters["length"] = static_cast<double>(formula.size());
}
BENCHMARK(BM_FormulaByLength)->ArgsProduct({{0, 1, 2}, {4, 64}})->Unit(benchmark::kMillisecond);

void BM_FormulaStepUnchangedInputs(benchmark::State& state) {
    auto formula = NewObject<TBTFormel>();
    formula->SetInputCount(4);
    formula->SetFormula("SIN(E0)*E1+2.5-E2/(E3+1)");
    TBauteilPin sources[4];
    for (int i = 0; i < 4; ++i) {
        sources[i].Value = 1.5L * i;
        formula->Inputs[static_cast<std::size_t>(i)]->Source = &sources[i];
    }
    formula->SimStart();
    formula->Calculate();
    for (auto _ : state) formula->Calculate();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormulaStepUnchangedInputs);

}  // namespace
