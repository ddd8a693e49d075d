// Oscilloscopes on an offscreen panel:
// - two scopes at 1 ms per division with board steps of 0.1 ms (10 kHz) on the fake clock, so a
//   sample is due in every step: 1,000 sweeps (100,000 steps) with a display refresh every 16 ms
//   of clock time (the time per step reported);
// - the repaint at a sweep's end of a display of 1600 x 1000 (the picture built whole and shown);
// - one live sample at 50 ms per division (stored, then drawn onto the picture and shown at the
//   refresh, its strip of the display alone);
// - the board body's live picture of the last sweep (DrawLiveState on a board canvas).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchBoard.h"
#include "core/board/Schaltung.h"
#include "core/model/GrundBT.h"
#include "core/run/Netze.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/instruments/BT_Oszillograph.h"
#include "frontpanel/instruments/ui/FP_Oszillograph.h"
#include "frontpanel/instruments/ui/Oszillograph.h"
#include "frontpanel/ui/FP_Element.h"
#include "platform/Clock.h"

using namespace nemrix;
using nemrix::bench::Put;
using nemrix::bench::Wire;

namespace {

// A sine and a square wave, one step at a time.
class TBenchWaves : public TGrundBT {
    NEMRIX_CLASS(TBenchWaves, TGrundBT)

public:
    TBenchWaves() {
        TypeTag = "WAV";
        SetInputCount(0);
        SetOutputCount(2);
    }
    void Calculate() override {
        ++count_;
        SetOutputValue(0, 3.0L * std::sin(count_ * 0.07));
        SetOutputValue(1, (count_ / 25) % 2 == 0 ? 2.0L : -2.0L);
    }

private:
    unsigned count_ = 0;
};

struct TBench {
    explicit TBench(int scopes, QSize elementSize) {
        InstallElementOpsResolver();
        panel = std::make_unique<QWidget>();
        panel->resize(1600, 1000);
        for (int n = 0; n < scopes; ++n) {
            TBenchWaves& waves = Put<TBenchWaves>(board, 200 + n * 1200, 200);
            TBT_Scope& scope = Put<TBT_Scope>(board, 800 + n * 1200, 200);
            for (int i = 0; i < 2; ++i) {
                Wire(board, waves, i, scope, i);
                scope.Inputs[std::size_t(i)]->WireAttached = true;
            }
            auto* element = new TFP_Scope(panel.get());
            element->setGeometry(n * 800, 0, elementSize.width(), elementSize.height());
            element->DockWindow(new TOscillograph(element));
            TOscillograph& w = *element->Scope;
            w.SetTriggerIndex(0);  // "OFF": sweeping on
            for (QComboBox* combo : {w.RangeACombo, w.RangeBCombo}) combo->setCurrentIndex(18);  // 1 V
            w.RangeAComboChange();
            w.RangeBComboChange();
            element->LinkedComponent = &scope;
            scope.SetFrontElement(element);
            elements.push_back(element);
            components.push_back(&scope);
        }
        panel->show();
        QApplication::processEvents();
    }
    ~TBench() {
        for (const auto& object : board.Objects) {
            if (auto* c = dynamic_cast<TIOBauteil*>(object.get())) c->SetFrontElement(nullptr);
        }
    }

    // Both channels on, a sine on A and a ramp on B, the current position at 100.
    static void FillTrace(TOscillograph& w) {
        w.SetChannelsOn(true, true);
        for (int p = 0; p < kScopePositions; ++p) {
            w.StoreSample(p, 0, false, 3.0L * std::sin(p * 0.2));
            w.StoreSample(p, 1, false, (p - 50) / 20.0L);
        }
    }

    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
    TPlatine board;
    std::unique_ptr<QWidget> panel;
    std::vector<TFP_Scope*> elements;
    std::vector<TBT_Scope*> components;
};

void BM_ScopesAtOneMsPerDivision(benchmark::State& state) {
    TBench bench(2, QSize(800, 500));
    const bool automatic = TFP_Element::AutomaticRefresh();
    TFP_Element::SetAutomaticRefresh(false);
    PrepareSimulation(bench.board);
    constexpr int kSteps = 100000;  // 1,000 sweeps of 100 samples
    for (auto _ : state) {
        for (int i = 1; i <= kSteps; ++i) {
            bench.clock.AdvanceNs(100000);  // 0.1 ms
            Step(bench.board);
            if (i % 160 == 0) {  // 16 ms
                TFP_Element::RefreshChangedElements();
                QApplication::processEvents();
            }
        }
    }
    SimStopAll(bench.board);
    TFP_Element::SetAutomaticRefresh(automatic);
    state.SetItemsProcessed(state.iterations() * kSteps);
    // Seconds per step (the rate of steps, inverted).
    state.counters["step_s"] = benchmark::Counter(double(kSteps) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScopesAtOneMsPerDivision)->Unit(benchmark::kMillisecond);

void BM_ScopeSweepEndRepaint(benchmark::State& state) {
    TBench bench(1, QSize(1600, 1000));
    TOscillograph& w = *bench.elements[0]->Scope;
    TBench::FillTrace(w);
    QImage image(w.PB_Display->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        w.RepaintDisplay();
        QPainter painter(&image);
        w.PaintDisplay(painter);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScopeSweepEndRepaint)->Unit(benchmark::kMicrosecond);

void BM_ScopeLiveSampleAtFiftyMs(benchmark::State& state) {
    TBench bench(1, QSize(800, 500));
    TOscillograph& w = *bench.elements[0]->Scope;
    w.CB_TimeBase->setCurrentIndex(5);  // 50 ms
    TBench::FillTrace(w);
    QImage image(w.PB_Display->size(), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        w.PaintDisplay(painter);  // the picture, built once
    }
    int position = 0;
    for (auto _ : state) {
        w.StoreSample(position, 0, true, 2.5L * std::sin(position * 0.3));
        const QRect area = w.MarkedArea();
        w.RefreshDisplay();
        QPainter painter(&image);
        w.PaintDisplay(painter, area);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
        position = (position + 1) % kScopeSweepSamples;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScopeLiveSampleAtFiftyMs)->Unit(benchmark::kMicrosecond);

void BM_ScopeDrawLiveStateOnTheBoard(benchmark::State& state) {
    TBench bench(1, QSize(800, 500));
    TBench::FillTrace(*bench.elements[0]->Scope);
    TBT_Scope& scope = *bench.components[0];
    // A board canvas at a quarter of the board's units.
    QImage canvas(600, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.scale(0.25, 0.25);
        scope.DrawLiveState(&painter);
        painter.end();
        benchmark::DoNotOptimize(canvas.bits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScopeDrawLiveStateOnTheBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
