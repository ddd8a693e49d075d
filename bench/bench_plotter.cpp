// The pen plotter's drawing on a surface of 1000 x 1000 pixels:
// - 100,000 plot steps with the pen down and 50 pixels wide, the pen running a Lissajous figure
//   over the whole range, the picture looked at (as the display refresh does) every 160 steps:
//   the time per step reported, with the strokes' drawing;
// - the same steps with the clock stopped while the picture is looked at: what the step itself
//   costs (it records the stroke; the refresh draws it);
// - one fading step of the whole surface (with the grid and labels drawn again);
// - the plotter component on a board with its element (400 x 400) on an offscreen panel, a
//   Lissajous figure on X and Y, the pen down and 5 pixels wide: 100,000 board steps with a
//   display refresh every 160 steps (the time per step reported, the source's step included).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRect>
#include <QWidget>
#include <cmath>
#include <memory>

#include "BenchBoard.h"
#include "BenchPanel.h"
#include "core/board/Schaltung.h"
#include "core/model/GrundBT.h"
#include "core/run/Netze.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/instruments/BT_Stiftplotter.h"
#include "frontpanel/instruments/PlotterDrawing.h"
#include "frontpanel/instruments/ui/FP_Stiftplotter.h"
#include "frontpanel/ui/FP_Element.h"

using namespace nemrix;
using nemrix::bench::Put;
using nemrix::bench::TElementOnPanel;
using nemrix::bench::Wire;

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

constexpr int kPlotterStepsPerRefresh = 160;  // 16 ms of steps of 0.1 ms

void PlotterSteps(benchmark::State& state, bool timeTheRefresh) {
    TPlotterDrawing d;
    SetUpSurface(d);
    long step = 0;
    for (auto _ : state) {
        for (int i = 1; i <= kSteps; ++i, ++step) {
            const double t = static_cast<double>(step) * 0.001;
            d.X = 9.5 * std::sin(3 * t);
            d.Y = 9.5 * std::cos(2 * t);
            d.PlotStep();
            if (i % kPlotterStepsPerRefresh == 0) {
                if (!timeTheRefresh) state.PauseTiming();
                benchmark::DoNotOptimize(d.Picture().constBits());
                if (!timeTheRefresh) state.ResumeTiming();
            }
        }
        benchmark::DoNotOptimize(d.Picture().constBits());
    }
    state.counters["step_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlotterSteps(benchmark::State& state) { PlotterSteps(state, true); }
BENCHMARK(BM_PlotterSteps)->Unit(benchmark::kMillisecond);

void BM_PlotterStepAlone(benchmark::State& state) { PlotterSteps(state, false); }
BENCHMARK(BM_PlotterStepAlone)->Unit(benchmark::kMillisecond);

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

// X and Y of a Lissajous figure, the pen down, its width and its red, one step at a time.
class TPlotterPen : public TGrundBT {
    NEMRIX_CLASS(TPlotterPen, TGrundBT)

public:
    TPlotterPen() {
        TypeTag = "PEN";
        SetInputCount(0);
        SetOutputCount(5);
    }
    void Calculate() override {
        const double t = static_cast<double>(++count_) * 0.001;
        SetOutputValue(0, 9.5L * std::sin(3 * t));
        SetOutputValue(1, 9.5L * std::cos(2 * t));
        SetOutputValue(2, 5.0L);  // down
        SetOutputValue(3, 5.0L);  // 5 pixels
        SetOutputValue(4, 4.0L);  // red
    }

private:
    unsigned count_ = 0;
};

void BM_PlotterComponentSteps(benchmark::State& state) {
    InstallElementOpsResolver();
    TPlatine board;
    TPlotterPen& pen = Put<TPlotterPen>(board, 200, 200);
    TBTStiftplotter& plotter = Put<TBTStiftplotter>(board, 800, 200);
    const int inputs[] = {TBTStiftplotter::kX, TBTStiftplotter::kY, TBTStiftplotter::kDown, TBTStiftplotter::kWidth,
                          TBTStiftplotter::kRed};
    for (int i = 0; i < 5; ++i) Wire(board, pen, i, plotter, inputs[i]);
    TElementOnPanel<TStiftplotter, TBTStiftplotter> panel(plotter, 400, 400);
    panel.Show();
    PrepareSimulation(board);
    for (auto _ : state) {
        for (int i = 1; i <= kSteps; ++i) {
            Step(board);
            if (i % kPlotterStepsPerRefresh == 0) panel.Refresh(board);
        }
    }
    SimStopAll(board);
    state.counters["step_s"] = benchmark::Counter(double(kSteps) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlotterComponentSteps)->Unit(benchmark::kMillisecond);

}  // namespace
