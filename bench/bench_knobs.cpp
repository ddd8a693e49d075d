// Time of one display refresh of 1,000 rotary knobs or 1,000 sliders on a front panel shown on
// the offscreen platform, each moved by one step per refresh, beside the same panel without moves.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <vector>

#include "frontpanel/elements/ui/FP_Poti.h"
#include "frontpanel/elements/ui/FP_Slider.h"

using namespace nemrix;

namespace {

constexpr int kElements = 1000;
constexpr int kColumns = 40;

template <class T>
void RunMoves(benchmark::State& state, int w, int h, bool move) {
    QWidget panel;
    panel.resize(kColumns * w, (kElements / kColumns) * h);
    std::vector<T*> elements;
    for (int i = 0; i < kElements; ++i) {
        auto* e = new T;
        e->setParent(&panel);
        e->setGeometry((i % kColumns) * w, (i / kColumns) * h, w, h);
        elements.push_back(e);
    }
    panel.show();
    QApplication::processEvents();
    bool up = true;
    for (auto _ : state) {
        if (move) {
            for (T* e : elements) {
                if constexpr (std::is_same_v<T, TPoti>) {
                    e->WheelStep(up);
                } else {
                    e->Step(up);
                }
            }
            up = !up;
        }
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_KnobMoves(benchmark::State& state) { RunMoves<TPoti>(state, 48, 48, state.range(0) != 0); }
void BM_SliderMoves(benchmark::State& state) { RunMoves<TSlider>(state, 32, 160, state.range(0) != 0); }
BENCHMARK(BM_KnobMoves)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderMoves)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
