// Speed of the board step: steps per second and component evaluations per second for a grid of
// 100 x 100 two-input gates (a bench gate, and the real NAND gate) and for a small circuit of 10
// components, beside a bare loop of the same virtual Calculate calls over the same components (no
// board); and a grid of gate pairs whose two outputs share a net (wired OR, and a sum of values).
#include <benchmark/benchmark.h>

#include <QPoint>
#include <memory>
#include <vector>

#include "BenchBoard.h"
#include "components/digital/Bt_nand.h"
#include "core/model/GrundBT.h"
#include "core/run/CompactRun.h"
#include "core/run/Netze.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"

using namespace nemrix;
using nemrix::bench::Put;
using nemrix::bench::TBenchClock;
using nemrix::bench::Wire;

namespace {

// A two-input gate as the digital components are built: reads both inputs through their Source,
// writes one Boolean output (exclusive or, so that values keep moving through the grid).
class TBenchGate : public TGrundBT {
    NEMRIX_CLASS(TBenchGate, TGrundBT)

public:
    TBenchGate() {
        TypeTag = "G";
        SetInputCount(2);
        SetOutputCount(1);
    }
    void Calculate() override { SetOutputBool(0, GetInputBool(0) != GetInputBool(1)); }
};

template <class TGate = TBenchGate>
std::unique_ptr<TPlatine> BuildGrid(int side) {
    return nemrix::bench::BuildGateGrid<TGate, TBenchClock>(side);
}

// Two gates whose outputs share one net: a Boolean pair (exclusive or, and) whose net carries the
// wired OR, and a pair of analogue outputs whose net carries their sum (half the first input
// plus one, so that values stay bounded).
class TBenchOrA : public TBenchGate {
    NEMRIX_CLASS(TBenchOrA, TBenchGate)
};
class TBenchOrB : public TBenchGate {
    NEMRIX_CLASS(TBenchOrB, TBenchGate)

public:
    void Calculate() override { SetOutputBool(0, GetInputBool(0) && GetInputBool(1)); }
};
class TBenchSumA : public TBenchGate {
    NEMRIX_CLASS(TBenchSumA, TBenchGate)

public:
    void Calculate() override { SetOutputValue(0, 0.25L * (GetInputValue(0) + GetInputValue(1))); }
};
class TBenchSumB : public TBenchGate {
    NEMRIX_CLASS(TBenchSumB, TBenchGate)

public:
    void Calculate() override { SetOutputValue(0, 0.25L * (GetInputValue(0) - GetInputValue(1)) + 1.0L); }
};

// side x side pairs of gates A and B with their outputs joined; both gates of pair (r, c) read the
// joined net of the pair to the left and of the pair above (the clock on the first row and column).
template <class TA, class TB>
std::unique_ptr<TPlatine> BuildJoinedGrid(int side) {
    auto board = std::make_unique<TPlatine>();
    TBenchClock& clock = Put<TBenchClock>(*board, -400, 0);
    std::vector<TIOBauteil*> as;
    std::vector<TIOBauteil*> bs;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            as.push_back(&Put<TA>(*board, c * 400, r * 2000));
            bs.push_back(&Put<TB>(*board, c * 400, r * 2000 + 1000));
        }
    }
    const auto at = [&](const std::vector<TIOBauteil*>& list, int r, int c) -> TIOBauteil& {
        return *list[static_cast<std::size_t>(r * side + c)];
    };
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            TIOBauteil& a = at(as, r, c);
            TIOBauteil& b = at(bs, r, c);
            const TBauteilPin& outA = *a.Outputs[0];
            const TBauteilPin& outB = *b.Outputs[0];
            board->CreateSegment(QPoint(outA.StubX, outA.StubY), QPoint(outB.StubX, outB.StubY));
            TIOBauteil& left = c > 0 ? at(as, r, c - 1) : static_cast<TIOBauteil&>(clock);
            TIOBauteil& up = r > 0 ? at(as, r - 1, c) : static_cast<TIOBauteil&>(clock);
            for (TIOBauteil* g : {&a, &b}) {
                Wire(*board, left, 0, *g, 0);
                Wire(*board, up, 0, *g, 1);
            }
        }
    }
    PrepareSimulation(*board);
    return board;
}

// A clock and a chain of 9 gates.
std::unique_ptr<TPlatine> BuildSmall() {
    auto board = std::make_unique<TPlatine>();
    TBenchClock& clock = Put<TBenchClock>(*board, 0, 0);
    TIOBauteil* previous = &clock;
    for (int i = 1; i < 10; ++i) {
        TBenchGate& g = Put<TBenchGate>(*board, i * 400, 0);
        Wire(*board, *previous, 0, g, 0);
        Wire(*board, clock, 0, g, 1);
        previous = &g;
    }
    PrepareSimulation(*board);
    return board;
}

void Report(benchmark::State& state, std::size_t components) {
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["evals/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(components),
                           benchmark::Counter::kIsRate);
}

void BM_StepGrid(benchmark::State& state) {
    auto board = BuildGrid(100);
    const TPinsLeftToReaders run;  // as the run control steps
    for (auto _ : state) Step(*board);
    Report(state, board->Components.size());
}
BENCHMARK(BM_StepGrid)->Unit(benchmark::kMicrosecond);

void BM_BareLoopGrid(benchmark::State& state) {
    auto board = BuildGrid(100);
    const std::vector<TIOBauteil*> components = board->Components;
    for (auto _ : state) {
        for (TIOBauteil* c : components) c->Calculate();
        benchmark::ClobberMemory();
    }
    Report(state, components.size());
}
BENCHMARK(BM_BareLoopGrid)->Unit(benchmark::kMicrosecond);

void BM_StepGridNand(benchmark::State& state) {
    auto board = BuildGrid<TBTNand>(100);
    const TPinsLeftToReaders run;  // as the run control steps
    for (auto _ : state) Step(*board);
    Report(state, board->Components.size());
}
BENCHMARK(BM_StepGridNand)->Unit(benchmark::kMicrosecond);

void BM_BareLoopGridNand(benchmark::State& state) {
    auto board = BuildGrid<TBTNand>(100);
    const std::vector<TIOBauteil*> components = board->Components;
    for (auto _ : state) {
        for (TIOBauteil* c : components) c->Calculate();
        benchmark::ClobberMemory();
    }
    Report(state, components.size());
}
BENCHMARK(BM_BareLoopGridNand)->Unit(benchmark::kMicrosecond);

void BM_StepSmall(benchmark::State& state) {
    auto board = BuildSmall();
    const TPinsLeftToReaders run;  // as the run control steps
    for (auto _ : state) Step(*board);
    Report(state, board->Components.size());
}
BENCHMARK(BM_StepSmall);

void BM_BareLoopSmall(benchmark::State& state) {
    auto board = BuildSmall();
    const std::vector<TIOBauteil*> components = board->Components;
    for (auto _ : state) {
        for (TIOBauteil* c : components) c->Calculate();
        benchmark::ClobberMemory();
    }
    Report(state, components.size());
}
BENCHMARK(BM_BareLoopSmall);

// 50 x 50 pairs (5,000 gates): every output shares its net with one other.
void BM_StepJoinedOr(benchmark::State& state) {
    auto board = BuildJoinedGrid<TBenchOrA, TBenchOrB>(50);
    const TPinsLeftToReaders run;  // as the run control steps
    for (auto _ : state) Step(*board);
    Report(state, board->Components.size());
}
BENCHMARK(BM_StepJoinedOr)->Unit(benchmark::kMicrosecond);

void BM_StepJoinedSum(benchmark::State& state) {
    auto board = BuildJoinedGrid<TBenchSumA, TBenchSumB>(50);
    const TPinsLeftToReaders run;  // as the run control steps
    for (auto _ : state) Step(*board);
    Report(state, board->Components.size());
}
BENCHMARK(BM_StepJoinedSum)->Unit(benchmark::kMicrosecond);

// The preparation itself for the grid (about 50,000 segments).
void BM_PrepareGrid(benchmark::State& state) {
    auto board = BuildGrid(100);
    for (auto _ : state) PrepareSimulation(*board);
}
BENCHMARK(BM_PrepareGrid)->Unit(benchmark::kMillisecond);

}  // namespace
