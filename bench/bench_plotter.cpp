// The pen plotter's drawing on a surface of 1000 x 1000 pixels:
// - 100,000 plot steps with the pen down and 50 pixels wide, the pen running a Lissajous figure
//   over the whole range (the time per step reported);
// - one fading step of the whole surface (with the grid and labels drawn again).
#include <benchmark/benchmark.h>

#include <QRect>
#include <cmath>

#include "frontpanel/instruments/PlotterDrawing.h"

using namespace nemrix;

namespace {

constexpr int kSteps = 100000;

void SetUpSurface(TPlotterDrawing& d) {
    d.OnChanged = [](const QRect&) {};
    d.Resize(QSize(1000, 1000));
    d.PenDown = true;
    d.PenWidth = 50;
    d.Red = 200;
    d.Blue = 60;
    d.Fade = 1;  // the ranges stay: no wipe
}

void BM_PlotterSteps(benchmark::State& state) {
    TPlotterDrawing d;
    SetUpSurface(d);
    long step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i, ++step) {
            const double t = static_cast<double>(step) * 0.001;
            d.X = 9.5 * std::sin(3 * t);
            d.Y = 9.5 * std::cos(2 * t);
            d.PlotStep();
        }
        benchmark::DoNotOptimize(d.Picture().constBits());
    }
    state.counters["step_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlotterSteps)->Unit(benchmark::kMillisecond);

void BM_PlotterFadeStep(benchmark::State& state) {
    TPlotterDrawing d;
    SetUpSurface(d);
    for (int i = 0; i < 2000; ++i) {
        d.X = 9.5 * std::sin(i * 0.01);
        d.Y = 9.5 * std::cos(i * 0.013);
        d.PlotStep();
    }
    d.Fade = 20;
    for (auto _ : state) {
        d.FadeStep();
        benchmark::DoNotOptimize(d.Picture().constBits());
    }
}
BENCHMARK(BM_PlotterFadeStep)->Unit(benchmark::kMillisecond);

}  // namespace
