// Time of one display refresh of 1,000 LED bars, 1,000 luminous bars or 1,000 counters on a
// front panel shown on the offscreen platform: every element gets a new value, then the panel
// processes its events (the repaints the new values asked for).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <vector>

#include "frontpanel/elements/ui/FP_COUNTER.h"
#include "frontpanel/elements/ui/FP_LEDbar.h"
#include "frontpanel/elements/ui/FP_Leuchtbalken.h"

using namespace nemrix;

namespace {

constexpr int kElements = 1000;
constexpr int kColumns = 50;

template <class T, class Feed>
void RunRefresh(benchmark::State& state, int w, int h, Feed feed) {
    QWidget panel;
    panel.resize(kColumns * (w + 2), (kElements / kColumns) * (h + 2));
    std::vector<T*> elements;
    for (int i = 0; i < kElements; ++i) {
        auto* e = new T;
        e->setParent(&panel);
        e->setGeometry((i % kColumns) * (w + 2), (i / kColumns) * (h + 2), w, h);
        elements.push_back(e);
    }
    panel.show();
    QApplication::processEvents();
    int refresh = 0;
    for (auto _ : state) {
        ++refresh;
        for (int i = 0; i < kElements; ++i) feed(*elements[static_cast<std::size_t>(i)], refresh, i);
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_LedBarRefresh(benchmark::State& state) {
    RunRefresh<TLEDBAR>(state, 16, 81, [](TLEDBAR& bar, int refresh, int i) {
        bar.SetLEDDecay(0);
        bar.SetWert((refresh * 7 + i) % 101);
    });
}
BENCHMARK(BM_LedBarRefresh)->Unit(benchmark::kMillisecond);

void BM_LuminousBarRefresh(benchmark::State& state) {
    RunRefresh<TLeuchtbalken>(state, 16, 81, [](TLeuchtbalken& bar, int refresh, int i) {
        bar.SetLEDDecay(0);
        bar.SetWert((refresh * 7 + i) % 101);
    });
}
BENCHMARK(BM_LuminousBarRefresh)->Unit(benchmark::kMillisecond);

void BM_CounterRefresh(benchmark::State& state) {
    RunRefresh<TCounter>(state, 60, 24, [](TCounter& counter, int refresh, int i) { counter.SetCount(refresh + i); });
}
BENCHMARK(BM_CounterRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
