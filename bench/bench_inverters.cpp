// The step beside the limit of the machine: a clock driving rows of 100 inverters (each row a chain
// whose first inverter reads the clock, every inverter reading the one before it), stepped by the
// board step, so that every inverter toggles in every step, that is each half cycle of the clock
// (evaluations = gates x cycles x 2 = gates x steps). Beside it the limit: a contiguous array of
// structs whose virtual Evaluate() inverts a one-byte input into a one-byte output, called through
// base pointers in step order, wired the same way. The ratio of the two evals/s in one run is the
// figure that counts (grid/10 beside limit/1000, grid/100 beside /10000, grid/1000 beside /100000):
//
//     taskset -c 7 build/bench/nemrix_bench --benchmark_filter='InverterGrid|BareLoopBool' \
//         --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BenchBoard.h"
#include "components/digital/BT_Inverter.h"
#include "core/board/Schaltung.h"
#include "core/run/CompactRun.h"
#include "core/run/Netze.h"

using namespace nemrix;

namespace {

constexpr int kChainLength = 100;

void ReportEvaluations(benchmark::State& state, std::size_t evaluations) {
    state.counters["evals/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(evaluations),
                           benchmark::Counter::kIsRate);
    state.counters["ns/eval"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(evaluations),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// rows x 100 inverters on a board beside a clock, prepared for a run.
std::unique_ptr<TPlatine> BuildInverterGrid(int rows) {
    using nemrix::bench::Put;
    using nemrix::bench::Wire;
    auto board = std::make_unique<TPlatine>();
    auto& clock = Put<nemrix::bench::TBenchClock>(*board, -400, 0);
    for (int r = 0; r < rows; ++r) {
        const TIOBauteil* previous = &clock;
        for (int c = 0; c < kChainLength; ++c) {
            auto& inverter = Put<TBTInverter>(*board, c * 400, r * 1000);
            Wire(*board, *previous, 0, inverter, 0);
            previous = &inverter;
        }
    }
    PrepareSimulation(*board);
    return board;
}

void BM_InverterGrid(benchmark::State& state) {
    auto board = BuildInverterGrid(static_cast<int>(state.range(0)));
    const TPinsLeftToReaders run;  // as the run control steps
    for (auto _ : state) Step(*board);
    ReportEvaluations(state, board->Components.size() - 1);  // the inverters
}
BENCHMARK(BM_InverterGrid)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The limit: one virtual call per struct, one byte read, one byte written.
struct TBoolCell {
    virtual ~TBoolCell() = default;
    virtual void Evaluate() = 0;
    uint8_t Out = 0;
};

struct TBoolClock : TBoolCell {
    void Evaluate() override { Out = static_cast<uint8_t>(Out ^ 1u); }
};

struct TBoolInverter : TBoolCell {
    const uint8_t* In = nullptr;
    void Evaluate() override { Out = static_cast<uint8_t>(*In ^ 1u); }
};

void BM_BareLoopBool(benchmark::State& state) {
    const auto gates = static_cast<std::size_t>(state.range(0));
    TBoolClock clock;
    std::vector<TBoolInverter> cells(gates);  // contiguous, in step order
    std::vector<TBoolCell*> order;
    order.reserve(gates + 1);
    order.push_back(&clock);
    for (std::size_t i = 0; i < gates; ++i) {
        cells[i].In = i % kChainLength == 0 ? &clock.Out : &cells[i - 1].Out;
        order.push_back(&cells[i]);
    }
    for (auto _ : state) {
        for (TBoolCell* cell : order) cell->Evaluate();
        benchmark::ClobberMemory();
    }
    ReportEvaluations(state, gates);
}
BENCHMARK(BM_BareLoopBool)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
