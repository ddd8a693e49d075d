// Clock cycles per second of a 16-bit counter: a source that toggles its output in every step
// clocks a TBTCNT16, both calculated once per step as a board step does it (two steps per clock
// cycle, one falling edge per cycle). Goal: >= 3 million cycles per second on one core.
#include <benchmark/benchmark.h>

#include "components/digital/BT_Zaehler_16Bit.h"
#include "core/model/GrundBT.h"

using namespace nemrix;

namespace {

class TToggleSource : public TGrundBT {
    NEMRIX_CLASS(TToggleSource, TGrundBT)

public:
    TToggleSource() { SetOutputCount(1); }
    void Calculate() override {
        level_ = !level_;
        SetOutputBool(0, level_);
    }

private:
    bool level_ = false;
};

void BM_Counter16Cycles(benchmark::State& state) {
    auto source = NewObject<TToggleSource>();
    auto counter = NewObject<TBTCNT16>();
    counter->Inputs[0]->Source = source->Outputs[0].get();
    counter->SimStart();
    for (auto _ : state) {
        source->Calculate();
        counter->Calculate();
        source->Calculate();
        counter->Calculate();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["count"] = counter->Count;
}
BENCHMARK(BM_Counter16Cycles);

}  // namespace
