// The recorder chart on an offscreen window with a plot area of 600 x 375 pixels:
// - appending 100,000 samples to four curves in batches of 100, the view moving right with the
//   data and soft scrolling once per batch (the recording case);
// - the full repaint of four curves of 72,000 samples each, drawn through display lists of one
//   point per pixel column;
// - the X/Y recorder component on a board with its element (400 x 300) on an offscreen panel, a
//   Lissajous figure on Xin and Yin and a point added at every second step (a falling edge at
//   "|Add"): 100,000 board steps with a display refresh every 160 steps (the marker moved, the
//   plot painted), the time per step reported, the source's step included.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchBoard.h"
#include "BenchPanel.h"
#include "core/board/Schaltung.h"
#include "core/model/GrundBT.h"
#include "core/run/Netze.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/instruments/BT_XY_Schreiber.h"
#include "frontpanel/instruments/ui/FP_XY_Schreiber.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "frontpanel/ui/FP_Element.h"

using namespace nemrix;
using nemrix::bench::Put;
using nemrix::bench::TElementOnPanel;
using nemrix::bench::Wire;

namespace {

constexpr int kPlotWidth = 600;

std::unique_ptr<TGraf> MakeChart() {
    auto chart = std::make_unique<TGraf>();
    chart->resize(kPlotWidth + 30 + 2 * TGraf::kFrameWidth, 400 + 2 * TGraf::kFrameWidth);
    chart->SetTimeMode(TTimeMode::tmNone);
    chart->show();
    for (int c = 0; c < 4; ++c) chart->AddCurve()->Colour = 0x0000FFu >> (c * 4);
    QApplication::processEvents();
    return chart;
}

double Sample(int curve, long i) { return std::sin(i * 0.01 + curve) * 4 + curve * 2; }

// One point per pixel column: the sample at the column's start.
std::vector<TChartPoint> DisplayList(int curve, long first, long count, int columns) {
    std::vector<TChartPoint> list;
    list.reserve(static_cast<std::size_t>(columns) + 1);
    const double perColumn = double(count) / columns;
    for (int column = 0; column <= columns; ++column) {
        const long i = first + static_cast<long>(column * perColumn);
        list.push_back({double(i), Sample(curve, i)});
    }
    return list;
}

void BM_ChartAppendAndScroll(benchmark::State& state) {
    auto chart = MakeChart();
    for (auto _ : state) {
        chart->SetRange(-kPlotWidth, 0, -6, 12);
        for (auto* curve : chart->Curves) curve->Points.clear();
        for (long n = 100; n <= 100000; n += 100) {
            for (int c = 0; c < 4; ++c) {
                auto& points = chart->Curves[static_cast<std::size_t>(c)]->Points;
                for (long i = n - 100; i < n; ++i) points.push_back({double(i), Sample(c, i)});
                if (points.size() > kPlotWidth + 1) points.erase(points.begin(), points.end() - (kPlotWidth + 1));
            }
            chart->SetRange(double(n - kPlotWidth), double(n), -6, 12);
            chart->ScrollBy(100);
            QApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000 * 4);
}
BENCHMARK(BM_ChartAppendAndScroll)->Unit(benchmark::kMillisecond);

void BM_ChartFullRepaint(benchmark::State& state) {
    auto chart = MakeChart();
    constexpr long kSamples = 72000;
    chart->SetRange(0, double(kSamples), -6, 12);
    for (int c = 0; c < 4; ++c) chart->Curves[static_cast<std::size_t>(c)]->Points = DisplayList(c, 0, kSamples, kPlotWidth);
    QImage image(chart->PlotPanel->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        chart->PlotPanel->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ChartFullRepaint)->Unit(benchmark::kMillisecond);

// Xin and Yin on a Lissajous figure within the recorder's range, "|Add" high at every other step.
class TXyPen : public TGrundBT {
    NEMRIX_CLASS(TXyPen, TGrundBT)

public:
    TXyPen() {
        TypeTag = "XYP";
        SetInputCount(0);
        SetOutputCount(3);
    }
    void Calculate() override {
        const double t = static_cast<double>(++count_) * 0.001;
        SetOutputValue(0, 9.5L * std::sin(3 * t));
        SetOutputValue(1, 9.5L * std::cos(2 * t));
        SetOutputBool(2, (count_ & 1u) != 0);
    }

private:
    unsigned count_ = 0;
};

constexpr int kXySteps = 100000;
constexpr int kXyStepsPerRefresh = 160;  // 16 ms of steps of 0.1 ms

void BM_XyRecorderComponentSteps(benchmark::State& state) {
    InstallElementOpsResolver();
    TPlatine board;
    TXyPen& pen = Put<TXyPen>(board, 200, 200);
    TBTXY& recorder = Put<TBTXY>(board, 800, 200);
    for (int i = 0; i < 3; ++i) Wire(board, pen, i, recorder, i);
    TElementOnPanel<TFPXY, TBTXY> panel(recorder, 400, 300);
    panel.Show();
    PrepareSimulation(board);
    for (auto _ : state) {
        for (int i = 1; i <= kXySteps; ++i) {
            Step(board);
            if (i % kXyStepsPerRefresh == 0) panel.Refresh(board);
        }
    }
    SimStopAll(board);
    state.counters["step_s"] = benchmark::Counter(double(kXySteps) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_XyRecorderComponentSteps)->Unit(benchmark::kMillisecond);

}  // namespace
