// Gate evaluations per second: 10,000 NAND gates, each stepped once per pass in list order as a
// board step does it. "Chain": gate i reads gates i-1 and i-2. "Grid": a 100 x 100 grid in which
// gate (r, c) reads its left neighbour and the gate above it. Goal: >= 1e8 evaluations per second
// on one core. The chain of 500 gates fits the caches and shows the cost of the step itself.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "components/digital/Bt_nand.h"

using namespace nemrix;

namespace {

constexpr int kGates = 10000;
constexpr int kGridWidth = 100;

std::vector<std::unique_ptr<TBTNand>> MakeGates(int count) {
    std::vector<std::unique_ptr<TBTNand>> gates;
    gates.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) gates.push_back(NewObject<TBTNand>());
    return gates;
}

void Run(benchmark::State& state, std::vector<std::unique_ptr<TBTNand>>& gates) {
    for (auto _ : state) {
        for (auto& gate : gates) gate->Calculate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gates.size()));
}

void BM_NandChain(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto gates = MakeGates(count);
    for (int i = 0; i < count; ++i) {
        if (i >= 1) gates[i]->Inputs[0]->Source = gates[i - 1]->Outputs[0].get();
        if (i >= 2) gates[i]->Inputs[1]->Source = gates[i - 2]->Outputs[0].get();
    }
    Run(state, gates);
}
BENCHMARK(BM_NandChain)->Arg(kGates)->Arg(500);

void BM_NandGrid(benchmark::State& state) {
    auto gates = MakeGates(kGates);
    for (int i = 0; i < kGates; ++i) {
        if (i % kGridWidth != 0) gates[i]->Inputs[0]->Source = gates[i - 1]->Outputs[0].get();
        if (i >= kGridWidth) gates[i]->Inputs[1]->Source = gates[i - kGridWidth]->Outputs[0].get();
    }
    Run(state, gates);
}
BENCHMARK(BM_NandGrid);

}  // namespace
