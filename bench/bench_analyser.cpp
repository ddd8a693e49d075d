// Logic analysers on an offscreen panel of 1600 x 1000 pixels: 16 analysers (128 channels), each
// fed by a counter on D0 … D7, in loop mode at "Max":
// - 100,000 board steps with a display refresh every 5000 steps (the time per step reported);
// - the repaint of all strips (filled) when the whole window paints.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <memory>
#include <vector>

#include "BenchBoard.h"
#include "core/board/Schaltung.h"
#include "core/model/GrundBT.h"
#include "core/run/Netze.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/instruments/BT_Logikanalyser.h"
#include "frontpanel/instruments/ui/FP_Analyser.h"
#include "frontpanel/instruments/ui/Logikanalyser.h"
#include "frontpanel/instruments/ui/Logikanalyser_Kanal_Display.h"

using namespace nemrix;
using nemrix::bench::Put;
using nemrix::bench::Wire;

namespace {

// Eight outputs counting up, one step at a time.
class TBenchCounter : public TGrundBT {
    NEMRIX_CLASS(TBenchCounter, TGrundBT)

public:
    TBenchCounter() {
        TypeTag = "CNT";
        SetInputCount(0);
        SetOutputCount(8);
    }
    void Calculate() override {
        // Incremented before the outputs are set, so the first step puts out 1, not 0. Bit i goes
        // to output i: a count of 5 sets outputs 0 and 2. The eight outputs repeat after 256
        // steps.
        ++count_;
        for (int i = 0; i < 8; ++i) SetOutputBool(i, (count_ >> i & 1) != 0);
    }

private:
    unsigned count_ = 0;
};

struct TBench {
    static constexpr int kAnalysers = 16;

    TBench() {
        InstallElementOpsResolver();
        panel = std::make_unique<QWidget>();
        panel->resize(1600, 1000);
        for (int n = 0; n < kAnalysers; ++n) {
            // n counts along rows of four: n = 6 is column 2, row 1, so its counter sits at (2600,
            // 1200) and its analyser at (3200, 1200).
            TBenchCounter& counter = Put<TBenchCounter>(board, 200 + (n % 4) * 1200, 200 + (n / 4) * 1000);
            TBT_Analyser& analyser = Put<TBT_Analyser>(board, 800 + (n % 4) * 1200, 200 + (n / 4) * 1000);
            for (int i = 0; i < 8; ++i) Wire(board, counter, i, analyser, i);
            // The panel is the Qt parent and deletes the element; the vector keeps only a plain
            // pointer.
            auto* element = new TFP_Analyser(panel.get());
            element->setGeometry((n % 4) * 400, (n / 4) * 250, 400, 250);
            element->DockWindow(new TMyAnalyser(element));
            element->Analyser->SetTriggerIndex(1);  // loop
            element->LinkedComponent = &analyser;
            analyser.SetFrontElement(element);
            elements.push_back(element);
        }
        // The events of the first showing are handled here, before a benchmark starts its timed
        // loop.
        panel->show();
        QApplication::processEvents();
    }
    // Runs while board and panel both still exist. The components drop their element pointers
    // first, because the panel goes before the board and takes the elements with it.
    ~TBench() {
        for (const auto& object : board.Objects) {
            if (auto* c = dynamic_cast<TIOBauteil*>(object.get())) c->SetFrontElement(nullptr);
        }
    }

    TPlatine board;
    // Declared after the board, so destroyed before it: the components that LinkedComponent points
    // to outlive the elements.
    std::unique_ptr<QWidget> panel;
    std::vector<TFP_Analyser*> elements;
};

void BM_AnalysersLoopAtMax(benchmark::State& state) {
    TBench bench;
    PrepareSimulation(bench.board);
    constexpr int kSteps = 100000;
    for (auto _ : state) {
        // Counting from 1 puts the refreshes after steps 5000, 10000 and so on to 100000: 20 in
        // each iteration, all inside the measured time.
        for (int i = 1; i <= kSteps; ++i) {
            Step(bench.board);
            if (i % 5000 == 0) {
                RefreshDisplays(bench.board);
                QApplication::processEvents();
            }
        }
    }
    SimStopAll(bench.board);
    state.SetItemsProcessed(state.iterations() * kSteps);
    // Seconds per step (the rate of steps, inverted).
    state.counters["step_s"] = benchmark::Counter(double(kSteps) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnalysersLoopAtMax)->Unit(benchmark::kMillisecond);

void BM_AnalyserStripsRepaint(benchmark::State& state) {
    TBench bench;
    for (TFP_Analyser* element : bench.elements) {
        TMyAnalyser& w = *element->Analyser;
        // No simulation runs here, so the samples are written by hand. As 37 is odd, the low byte
        // of p * 37 takes all 256 values before it repeats, and its lowest bit flips at each
        // sample.
        for (int p = 0; p < kAnalyserSamples; ++p) w.StoreSample(p, p * 37);
        w.cb_Fill->setChecked(true);
        // In Qt, setChecked() does not emit clicked(), so the click handler is called directly.
        w.cb_FillClick();
    }
    QImage image(bench.panel->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        // render() paints the panel and its children at once, without waiting for the event loop.
        bench.panel->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
    // One item is one channel strip, so the reported rate is strips per second.
    state.SetItemsProcessed(state.iterations() * TBench::kAnalysers * kAnalyserChannels);
}
BENCHMARK(BM_AnalyserStripsRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
