// Board steps per second of 1,000 lamps and of 1,000 seven-segment digits whose inputs change on
// every step: with their elements on a front panel shown on the offscreen platform (events
// processed after every 17th step, as the fast run loop does), and the same circuits without
// elements.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/model/BauteilPin.h"
#include "frontpanel/elements/BT_7Segment.h"
#include "frontpanel/elements/BT_Lampe.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_7Segment.h"
#include "frontpanel/elements/ui/FP_Lampe.h"

using namespace nemrix;

namespace {

constexpr int kCount = 1000;
constexpr int kStepsPerEventPass = 17;

// Components of class C with elements of class E (or none), each input i driven by source i % n.
template <class C, class E>
void RunPanel(benchmark::State& state, bool withElements, int sourcesUsed, int elementWidth, int elementHeight,
              void (*drive)(std::vector<TBauteilPin>& sources, int step)) {
    RegisterDisplayElements();
    QWidget panel;
    panel.resize(40 * elementWidth, (kCount / 40 + 1) * elementHeight);
    std::vector<TBauteilPin> sources(static_cast<std::size_t>(sourcesUsed));
    std::vector<std::unique_ptr<C>> components;
    components.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        auto c = NewObject<C>();
        for (std::size_t k = 0; k < c->Inputs.size(); ++k) c->Inputs[k]->Source = &sources[k % sources.size()];
        if (withElements) {
            auto* element = new E;
            element->setParent(&panel);
            element->setGeometry((i % 40) * elementWidth, (i / 40) * elementHeight, elementWidth, elementHeight);
            element->LinkedComponent = c.get();
            c->SetFrontElement(element);
        }
        c->SimStart();
        components.push_back(std::move(c));
    }
    panel.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        drive(sources, step);
        for (auto& c : components) c->Calculate();
        if (++step % kStepsPerEventPass == 0) QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
    for (auto& c : components) c->SetFrontElement(nullptr);
}

// The lamps' voltage runs through 0 … 9.9 V in steps of 0.1 V.
void DriveLamps(std::vector<TBauteilPin>& sources, int step) { sources[0].Value = (step % 100) / 10.0L; }

// The digits count 0 … 9 on their seven inputs.
void DriveSegments(std::vector<TBauteilPin>& sources, int step) {
    static constexpr uint8_t kDigits[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const uint8_t pattern = kDigits[step % 10];
    for (int k = 0; k < 7; ++k) sources[static_cast<std::size_t>(k)].Value = ((pattern >> k) & 1) != 0 ? 5.0L : 0.0L;
}

void BM_LampStepsWithPanel(benchmark::State& state) { RunPanel<TBTLampe, TPLampe>(state, true, 1, 20, 20, DriveLamps); }
void BM_LampStepsWithoutElements(benchmark::State& state) {
    RunPanel<TBTLampe, TPLampe>(state, false, 1, 20, 20, DriveLamps);
}
void BM_SevenSegmentStepsWithPanel(benchmark::State& state) {
    RunPanel<TBT7Segment, T7Segment>(state, true, 7, 16, 32, DriveSegments);
}
void BM_SevenSegmentStepsWithoutElements(benchmark::State& state) {
    RunPanel<TBT7Segment, T7Segment>(state, false, 7, 16, 32, DriveSegments);
}
BENCHMARK(BM_LampStepsWithPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LampStepsWithoutElements)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SevenSegmentStepsWithPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SevenSegmentStepsWithoutElements)->Unit(benchmark::kMicrosecond);

}  // namespace
