// The Y(t) recorder element on an offscreen panel, recording at "1 ms":
// - four channels, 100,000 samples each, added as the component does in batches of 100 with the
//   display moving once per batch (the time reported per batch);
// - the repaint of four full channels of 72,000 samples after zooming to all of them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"

using namespace nemrix;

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

}  // namespace
