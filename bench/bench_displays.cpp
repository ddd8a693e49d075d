// 1,000 numeric displays and 1,000 pointer instruments on an offscreen panel, each given a new
// value per display refresh, then the panel repainted as the window would (only what the
// elements invalidated).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "frontpanel/elements/ui/FP_NumDisplay.h"
#include "frontpanel/elements/ui/FP_Zeigerinstrument.h"

using namespace nemrix;

namespace {

template <class T>
void RefreshDisplays(benchmark::State& state, const std::function<void(T&, int)>& setValue) {
    QWidget panel;
    panel.resize(4000, 3000);
    std::vector<T*> elements;
    for (int i = 0; i < 1000; ++i) {
        auto* e = new T(&panel);
        e->move((i % 25) * 160, (i / 25) * 70);
        elements.push_back(e);
    }
    panel.show();
    QApplication::processEvents();
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        for (std::size_t i = 0; i < elements.size(); ++i) setValue(*elements[i], tick + static_cast<int>(i));
        QApplication::processEvents();  // the refresh: the panel paints what was invalidated
    }
    state.counters["elements"] = static_cast<double>(elements.size());
}

void BM_NumDisplayRefresh(benchmark::State& state) {
    RefreshDisplays<TNumDisplay>(state, [](TNumDisplay& d, int k) { d.SetNDValue(1.0 + (k % 997) * 0.01); });
}
BENCHMARK(BM_NumDisplayRefresh)->Unit(benchmark::kMillisecond);

void BM_MeterRefresh(benchmark::State& state) {
    RefreshDisplays<TMeter>(state, [](TMeter& m, int k) {
        if (m.Movement().MTraegheit != 0) m.SetMTraegheit(0);
        m.SetMWert((k * 7) % 100);
    });
}
BENCHMARK(BM_MeterRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
