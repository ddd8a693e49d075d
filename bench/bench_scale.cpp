// How the step scales with the size of the circuit: square grids of real NAND gates of about
// 1,000, 10,000 and 100,000 gates on a board (gate (r, c) reads its left and upper neighbours, the
// first row and column a clock), stepped by the board step, each beside a bare loop over the same
// number of minimal objects: one virtual call per object that reads two long double values of one
// array and writes a third, the same grid wiring. The ratio of the two evals/s in one run is the
// figure that counts. The same for a grid of adders (ADD, two inputs), beside a bare loop whose
// objects add their two values. Memory: the growth of the resident set per gate while the board is
// built and prepared ("bytes/gate"), the growth of the heap in use ("heap bytes/gate") and what the
// compact step data and the board's lists of objects and components hold of it ("compact
// bytes/gate", "lists bytes/gate"), beside the sizes of the gate, pin and segment objects. The
// memory figure is meaningful run alone:
//
//     taskset -c 3 build/bench/nemrix_bench --benchmark_filter='ScaleMemory'
//     taskset -c 3 build/bench/nemrix_bench --benchmark_filter='Scale' --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchBoard.h"
#include "components/analog/BT_Addition.h"
#include "components/digital/Bt_nand.h"
#include "core/board/Segment.h"
#include "core/run/CompactRun.h"
#include "core/run/Netze.h"

using namespace nemrix;

namespace {

std::unique_ptr<TPlatine> BuildNandGrid(int side) {
    return nemrix::bench::BuildGateGrid<TBTNand, nemrix::bench::TBenchClock>(side);
}

// The side of the grid for an argument of 1, 10 or 100 thousand gates.
int SideFor(int64_t thousands) { return thousands == 1 ? 32 : thousands == 10 ? 100 : 316; }

void Report(benchmark::State& state, std::size_t evaluations) {
    state.counters["evals/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(evaluations),
                           benchmark::Counter::kIsRate);
    state.counters["ns/eval"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(evaluations),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ScaleStepNandGrid(benchmark::State& state) {
    auto board = BuildNandGrid(SideFor(state.range(0)));
    const TPinsLeftToReaders run;  // as the run control steps
    for (auto _ : state) Step(*board);
    Report(state, board->Components.size());
}
BENCHMARK(BM_ScaleStepNandGrid)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ScaleStepAddGrid(benchmark::State& state) {
    auto board = nemrix::bench::BuildGateGrid<TBTAdd, nemrix::bench::TBenchClock>(SideFor(state.range(0)));
    const TPinsLeftToReaders run;
    for (auto _ : state) Step(*board);
    Report(state, board->Components.size());
}
BENCHMARK(BM_ScaleStepAddGrid)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// The bare loop: objects of a vtable pointer and three indexes, values in one array.
class TBareGate {
public:
    TBareGate(uint32_t a, uint32_t b, uint32_t out) : a_(a), b_(b), out_(out) {}
    virtual ~TBareGate() = default;
    virtual void Evaluate(long double* values) const {
        values[out_] = (values[a_] >= 2.5L && values[b_] >= 2.5L) ? 0.0L : 5.0L;
    }

protected:
    uint32_t a_, b_, out_;
};

class TBareClock : public TBareGate {
public:
    using TBareGate::TBareGate;
    void Evaluate(long double* values) const override { values[out_] = values[out_] >= 2.5L ? 0.0L : 5.0L; }
};

class TBareAdder : public TBareGate {
public:
    using TBareGate::TBareGate;
    void Evaluate(long double* values) const override { values[out_] = values[a_] + values[b_]; }
};

// The grid of bare objects of class TCell, with the clock's value in slot 0.
template <class TCell>
void BareLoop(benchmark::State& state) {
    const int side = SideFor(state.range(0));
    const auto n = static_cast<uint32_t>(side * side);
    std::vector<long double> values(n + 1, 0.0L);  // slot 0: the clock
    std::vector<std::unique_ptr<TBareGate>> objects;
    objects.reserve(n + 1);
    objects.push_back(std::make_unique<TBareClock>(0, 0, 0));
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            const auto self = static_cast<uint32_t>(1 + r * side + c);
            const uint32_t left = c > 0 ? self - 1 : 0;
            const uint32_t up = r > 0 ? self - static_cast<uint32_t>(side) : 0;
            objects.push_back(std::make_unique<TCell>(left, up, self));
        }
    }
    for (auto _ : state) {
        for (const auto& object : objects) object->Evaluate(values.data());
        benchmark::ClobberMemory();
    }
    Report(state, objects.size());
}

void BM_ScaleBareLoop(benchmark::State& state) { BareLoop<TBareGate>(state); }
BENCHMARK(BM_ScaleBareLoop)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ScaleBareAddLoop(benchmark::State& state) { BareLoop<TBareAdder>(state); }
BENCHMARK(BM_ScaleBareAddLoop)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

// The peak of the resident set since the last ResetPeakResident (bytes; 0 where unknown).
long PeakResidentBytes() {
    long peak = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1) break;
        }
        std::fclose(f);
    }
    return peak * 1024;
}

// Starts the peak of the resident set again from the present resident set.
void ResetPeakResident() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// What the heap has handed out and not taken back (small and large blocks).
double HeapInUseBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Resident-set growth per gate: building and preparing the 100,000-gate grid, at the end and at its
// peak ("peak bytes/gate"); beside it the
// growth of the heap in use ("heap bytes/gate": the objects themselves, without what the heap
// keeps free for later).
void BM_ScaleMemoryPerGate(benchmark::State& state) {
    const int side = SideFor(state.range(0));
    for (auto _ : state) {
        ResetPeakResident();
        const long before = ResidentBytes();
        const double heapBefore = HeapInUseBytes();
        auto board = BuildNandGrid(side);
        const long after = ResidentBytes();
        const double gates = static_cast<double>(side) * side;
        state.counters["bytes/gate"] = static_cast<double>(after - before) / gates;
        // The highest the resident set rose above its start while the grid was built and prepared.
        state.counters["peak bytes/gate"] = static_cast<double>(PeakResidentBytes() - before) / gates;
        state.counters["heap bytes/gate"] = (HeapInUseBytes() - heapBefore) / gates;
        state.counters["compact bytes/gate"] = static_cast<double>(CompactRunBytes(*board)) / gates;
        // The board's lists of its objects and components (their capacity).
        const double lists = static_cast<double>(board->Objects.capacity() * sizeof(board->Objects[0]) +
                                                 board->Components.capacity() * sizeof(TIOBauteil*));
        state.counters["lists bytes/gate"] = lists / gates;
        // The sizes of the objects a gate brings: the gate, its three pins (with their stub
        // ends), and two wire segments.
        state.counters["gate object"] = static_cast<double>(sizeof(TBTNand));
        state.counters["pin object"] = static_cast<double>(sizeof(TBauteilPin));
        state.counters["segment object"] = static_cast<double>(sizeof(TSegment));
    }
}
BENCHMARK(BM_ScaleMemoryPerGate)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
