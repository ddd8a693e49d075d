// Full repaint of a board with 5,000 drawn components (a gate of two inputs and one output each,
// every output wired to the next gate's first input) at Zoom 1.0, the whole board in view
// (1260 x 1260 pixels), and at Zoom 5.0 for an 800 x 600 view. Painted as the board view paints:
// through TBoardCanvas, grid on.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "core/model/BoardCanvas.h"
#include "core/editor/BoardRender.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"

using namespace nemrix;

namespace {

class TBenchGate : public TGrundBT {
    NEMRIX_CLASS(TBenchGate, TGrundBT)

public:
    TBenchGate() {
        TypeTag = "AND";
        SetInputCount(2);
        SetOutputCount(1);
    }
    std::string GetTypeName() const override { return "Gate"; }
};

bool g_noText = false;  // pin labels and type tags left empty

std::unique_ptr<TPlatine> MakeBoard(int count) {
    auto board = std::make_unique<TPlatine>();
    // 5000 gates in 71 columns 280 units apart and rows 280 apart.
    const int columns = 71;
    std::vector<TBenchGate*> gates;
    for (int i = 0; i < count; ++i) {
        auto gate = NewObject<TBenchGate>();
        gate->X = 100 + (i % columns) * 280;
        gate->Y = 100 + (i / columns) * 280;
        gate->LayoutPins();
        if (g_noText) {
            gate->TypeTag.clear();
            for (auto& p : gate->Inputs) p->PinLabel.clear();
            for (auto& p : gate->Outputs) p->PinLabel.clear();
        }
        TBenchGate* raw = gate.get();
        board->AppendObject(std::move(gate));
        board->AddPinStubs(*raw);
        gates.push_back(raw);
    }
    board->SelectAll(false);
    for (int i = 0; i + 1 < count; ++i) {
        if ((i + 1) % columns == 0) continue;
        const TBauteilPin& out = *gates[i]->Outputs[0];
        const TBauteilPin& in = *gates[i + 1]->Inputs[0];
        // Two pieces: along the output's row, then down to the input's row.
        board->CreateSegment(QPoint(out.StubX, out.StubY), QPoint(in.StubX, out.StubY));
        board->CreateSegment(QPoint(in.StubX, out.StubY), QPoint(in.StubX, in.StubY));
    }
    board->CleanUpAll();
    return board;
}

void RenderBoard(benchmark::State& state, double zoom, QSize size, bool gdiPens) {
    auto board = MakeBoard(5000);
    board->Zoom = zoom;
    board->BoardGrid = true;
    QImage image(size, QImage::Format_RGB32);
    for (auto _ : state) {
        if (gdiPens) {
            TBoardCanvas canvas(&image);
            QPainter p(&canvas);
            PaintBoard(p, *board, QRect(QPoint(0, 0), size));
        } else {
            QPainter p(&image);
            PaintBoard(p, *board, QRect(QPoint(0, 0), size));
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects"] = static_cast<double>(board->Objects.size());
}

void BM_FullRepaintZoom1(benchmark::State& state) { RenderBoard(state, 1.0, QSize(1260, 1260), true); }
// The same through a plain QPainter (pens thinner than a pixel fade instead of staying solid).
void BM_FullRepaintZoom1PlainPainter(benchmark::State& state) { RenderBoard(state, 1.0, QSize(1260, 1260), false); }
// The share of the text: the same board with empty pin labels and type tags.
void BM_FullRepaintZoom1NoLabels(benchmark::State& state) {
    g_noText = true;
    RenderBoard(state, 1.0, QSize(1260, 1260), true);
    g_noText = false;
}
// A view of 800 x 600 pixels at the default zoom.
void BM_ViewRepaintZoom5(benchmark::State& state) { RenderBoard(state, 5.0, QSize(800, 600), true); }

}  // namespace

BENCHMARK(BM_FullRepaintZoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintZoom1PlainPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintZoom1NoLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRepaintZoom5)->Unit(benchmark::kMillisecond);
