// The Y(t) recorder element on an offscreen panel, recording at "1 ms":
// - four channels, 100,000 samples each, added as the component does in batches of 100 with the
//   display moving once per batch (the time reported per batch);
// - the repaint of four full channels of 72,000 samples after zooming to all of them;
// - the Y(t) recorder component on a board with its element (640 x 480) on an offscreen panel,
//   four sine waves on E1..E4, recording at "1 ms": the component samples on its element's timer,
//   not in the step, so the time is reported per sample: 50,000 samples, each one board step and
//   the timer's sample (the display moving every 100 samples, as the component batches at 1 ms),
//   with a display refresh every 16 samples (16 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <memory>

#include "BenchBoard.h"
#include "BenchPanel.h"
#include "core/board/Schaltung.h"
#include "core/model/GrundBT.h"
#include "core/run/Netze.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "frontpanel/ui/FP_Element.h"
#include "uikit/KitTimer.h"

using namespace nemrix;
using nemrix::bench::Put;
using nemrix::bench::TElementOnPanel;
using nemrix::bench::Wire;

namespace {

std::unique_ptr<TFPGraf> MakeRecorder() {
    auto recorder = std::make_unique<TFPGraf>();
    recorder->resize(640, 480);
    recorder->show();
    recorder->TimebaseIndex = 0;  // "1 ms"
    recorder->SetTimebaseIndex();
    QApplication::processEvents();
    return recorder;
}

double Sample(int channel, long i) { return std::sin(i * 0.01 + channel) * 4 + channel * 2; }

void BM_YtRecordBatches(benchmark::State& state) {
    auto recorder = MakeRecorder();
    const double interval = static_cast<double>(recorder->SampleInterval());
    constexpr long kSamples = 100000;
    constexpr int kBatch = 100;
    for (auto _ : state) {
        recorder->Clear();
        for (long n = 0; n < kSamples; n += kBatch) {
            for (long i = n; i < n + kBatch; ++i) {
                for (int c = 0; c < 4; ++c) recorder->Channels[static_cast<std::size_t>(c)].push_back({interval * i, Sample(c, i)});
            }
            recorder->Advance(kBatch);
            QApplication::processEvents();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamples * 4);
    state.counters["batch_us"] = benchmark::Counter(double(kSamples / kBatch) * state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_YtRecordBatches)->Unit(benchmark::kMillisecond);

void BM_YtRepaintAfterZoomAll(benchmark::State& state) {
    auto recorder = MakeRecorder();
    const double interval = static_cast<double>(recorder->SampleInterval());
    for (long i = 0; i < kYtMaxPoints; ++i) {
        for (int c = 0; c < 4; ++c) recorder->Channels[static_cast<std::size_t>(c)].push_back({interval * i, Sample(c, i)});
    }
    recorder->ZoomAll();
    QImage image(recorder->Chart->PlotPanel->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        recorder->Chart->PlotPanel->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_YtRepaintAfterZoomAll)->Unit(benchmark::kMillisecond);

// Four sine waves, one step at a time.
class TYtSource : public TGrundBT {
    NEMRIX_CLASS(TYtSource, TGrundBT)

public:
    TYtSource() {
        TypeTag = "YTS";
        SetInputCount(0);
        SetOutputCount(4);
    }
    void Calculate() override {
        ++count_;
        for (int c = 0; c < 4; ++c) SetOutputValue(c, static_cast<long double>(Sample(c, count_)));
    }

private:
    long count_ = 0;
};

constexpr int kYtSamples = 50000;
constexpr int kYtSamplesPerRefresh = 16;  // 16 ms at "1 ms"

// withDrawing: the refresh and the display's moves count; otherwise only the board step and the
// sample (storing and marking the values) are timed.
void YtRecorderSamples(benchmark::State& state, bool withDrawing) {
    InstallElementOpsResolver();
    TPlatine board;
    TYtSource& source = Put<TYtSource>(board, 200, 200);
    TBTGraf& recorder = Put<TBTGraf>(board, 800, 200);
    for (int c = 0; c < 4; ++c) Wire(board, source, c, recorder, c + 2);
    board.CleanUpAll();  // the inputs know their wires (the component samples only those)
    TElementOnPanel<TFPGraf, TBTGraf> panel(recorder, 640, 480);
    TFPGraf* element = panel.element;
    recorder.ConnectElement();
    element->TimebaseIndex = 0;  // "1 ms"
    element->SetTimebaseIndex();
    panel.Show();
    PrepareSimulation(board);
    for (auto _ : state) {
        state.PauseTiming();
        recorder.StartRecording();
        // The samples are taken here, not by the timer.
        element->HiTimer().SetEnabled(false);
        QApplication::processEvents();
        state.ResumeTiming();
        for (int i = 1; i <= kYtSamples; ++i) {
            Step(board);
            recorder.SampleTick();
            if (i % kYtSamplesPerRefresh == 0) {
                if (!withDrawing) state.PauseTiming();
                panel.Refresh(board);
                if (!withDrawing) state.ResumeTiming();
            }
        }
        state.PauseTiming();
        if (element->PointCount(3) != kYtSamples) state.SkipWithError("not every sample recorded");
        recorder.Stop();
        state.ResumeTiming();
    }
    SimStopAll(board);
    state.counters["sample_s"] = benchmark::Counter(double(kYtSamples) * state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_YtRecorderComponentSamples(benchmark::State& state) { YtRecorderSamples(state, true); }
BENCHMARK(BM_YtRecorderComponentSamples)->Unit(benchmark::kMillisecond);
void BM_YtRecorderSampleAlone(benchmark::State& state) { YtRecorderSamples(state, false); }
BENCHMARK(BM_YtRecorderSampleAlone)->Unit(benchmark::kMillisecond);

}  // namespace
