// The value table with 64 channels on an offscreen panel:
// - 100,000 rows taken as the component takes them (64 formatted values, time and date), the
//   grid following at a display refresh every 1,000 rows; past 29,999 rows every row drops the
//   oldest (the time reported per row);
// - the repaint of the visible grid after the last row;
// - the tab-separated lines and the clipboard text of 29,999 rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "frontpanel/instruments/BT_Tabelle.h"
#include "frontpanel/instruments/ui/FP_TABELLE.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"

using namespace nemrix;

namespace {

constexpr int kChannels = 64;
constexpr long kRows = 100000;

struct TFilledTable {
    std::unique_ptr<TBTTabelle> component = NewObject<TBTTabelle>();
    std::unique_ptr<TTabelle> element = std::make_unique<TTabelle>();

    TFilledTable() {
        RegisterInstrumentElements();  // components reach their elements through the resolver
        element->resize(640, 480);
        element->show();
        component->SetFrontElement(element.get());
        element->LinkedComponent = component.get();
        element->SetKanal(kChannels);
        component->SetInputCount(kChannels + 2);
        QApplication::processEvents();
    }
    ~TFilledTable() { component->SetFrontElement(nullptr); }

    int Rows() const { return element->Table().DataRowCount(); }

    void Fill(long rows) {
        for (long i = 0; i < rows; ++i) {
            component->AddRow();
            if (i % 1000 == 999) element->RefreshDisplay();
        }
        element->RefreshDisplay();
        QApplication::processEvents();
    }
};

void BM_TableTakeRows(benchmark::State& state) {
    TFilledTable table;
    for (auto _ : state) {
        table.element->ClearContent();
        table.Fill(kRows);
    }
    if (table.Rows() != kTableMaxDataRows) state.SkipWithError("the rows did not reach the table");
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["row_us"] = benchmark::Counter(double(kRows) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TableTakeRows)->Unit(benchmark::kMillisecond);

void BM_TableRepaintAfterLastRow(benchmark::State& state) {
    TFilledTable table;
    table.Fill(kRows);
    QWidget* viewport = table.element->Grid()->viewport();
    QImage image(viewport->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        viewport->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_TableRepaintAfterLastRow)->Unit(benchmark::kMillisecond);

void BM_TableLinesOfFullTable(benchmark::State& state) {
    TFilledTable table;
    table.Fill(kTableMaxDataRows);
    for (auto _ : state) {
        const std::vector<std::string> lines = table.element->GetLines();
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_TableLinesOfFullTable)->Unit(benchmark::kMillisecond);

void BM_TableClipboardTextOfFullTable(benchmark::State& state) {
    TFilledTable table;
    table.Fill(kTableMaxDataRows);
    for (auto _ : state) table.element->CopyToClipboard();
}
BENCHMARK(BM_TableClipboardTextOfFullTable)->Unit(benchmark::kMillisecond);

}  // namespace
