// Full repaint of a board with 5,000 drawn components (a gate of two inputs and one output each,
// every output wired to the next gate's first input) at Zoom 1.0, the whole board in view
// (1260 x 1260 pixels), and at Zoom 5.0 for an 800 x 600 view. Painted as the board view paints:
// through TBoardCanvas, grid on. Beside each time: "frame", the share of a 16 ms frame that one
// repaint takes (1 = the whole frame), from the CPU time of the painting thread (on a shared
// machine the wall time also holds the waits for a core).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <ctime>
#include <memory>

#include "core/model/BoardCanvas.h"
#include "core/editor/BoardRender.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/board/BT_Textlabel.h"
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
    void Paint(QPainter* canvas) override {
        TGrundBT::Paint(canvas);
        // As the gate family draws its symbol.
        if (Symbol) DrawSymbolText(canvas, *this, "&", 60, BodyCenterX(*this) - 20, BodyCenterY(*this) - 30);
    }
    bool Symbol = false;
};

double ThreadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool g_noText = false;  // pin labels and type tags left empty
bool g_gates = false;   // drawn as the gate family draws gates: no pin labels, a symbol; text labels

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
        gate->Symbol = g_gates;
        if (g_gates) {
            for (auto& p : gate->Inputs) p->PinLabel.clear();
            for (auto& p : gate->Outputs) p->PinLabel.clear();
        }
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
    // A free text label above every tenth gate.
    for (int i = 0; g_gates && i < count; i += 10) {
        auto text = NewObject<TText>();
        text->X = gates[i]->X;
        text->Y = gates[i]->Y - 60;
        text->LabelText = "Block " + std::to_string(i / 10);
        board->AppendObject(std::move(text));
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
    const double start = ThreadMilliseconds();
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
    const double elapsed = ThreadMilliseconds() - start;
    if (state.iterations() > 0) state.counters["frame"] = elapsed / static_cast<double>(state.iterations()) / 16.0;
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
// Gates as the gate family draws them (no pin labels, the "&" symbol) and 500 free text labels.
void BM_FullRepaintZoom1Gates(benchmark::State& state) {
    g_gates = true;
    RenderBoard(state, 1.0, QSize(1260, 1260), true);
    g_gates = false;
}
// A view of 800 x 600 pixels at the default zoom.
void BM_ViewRepaintZoom5(benchmark::State& state) { RenderBoard(state, 5.0, QSize(800, 600), true); }

}  // namespace

BENCHMARK(BM_FullRepaintZoom1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintZoom1PlainPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintZoom1NoLabels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintZoom1Gates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRepaintZoom5)->Unit(benchmark::kMillisecond);
