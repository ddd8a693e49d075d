// The ASCII display receiving text, as a terminal window does for hours: 100 displays on a panel
// shown on the offscreen platform, each already holding its 500 lines (so every new line drops
// the oldest), get bytes through the element's byte sink; then the display refresh and the
// panel's paint. The display's former line view (bench/FormerAsciiDisplay) gets the same bytes on
// a panel of its own, the two taking turns at every iteration, so both see the same load.
//
// BM_AsciiDisplayReceives/lines: a whole line of 20 characters and its return per refresh.
// BM_AsciiDisplayReceives/characters: one character per refresh, a return after every 20.
//
// Counters (the thread's CPU time, per display): line_us, the cost of one received line with its
// refresh and paint (for the characters case: the 21 refreshes a line takes); put_us, refresh_us
// and paint_us, its three parts; former_line_us, the same for the former line view; ratio,
// line_us / former_line_us.
//
// Figures (an 8-core machine, load about 1; absolute figures vary with the load, the ratio
// within a few hundredths between runs):
//   lines:       line_us 20-32, former 34-55, ratio 0.56-0.59
//   characters:  line_us 137-226, former 108-176, ratio 1.25-1.28
// The memo repaints of a row that grew at its end only the new characters' span, draws plain rows
// from the font's glyph table without laying them out, keeps its rows on view laid out between
// changes and carries its count of line breaks over each change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ThreadClock.h"
#include "FormerAsciiDisplay.h"
#include "frontpanel/elements/ui/FP_ASCII_Display.h"
#include "frontpanel/ui/FP_Element.h"

using namespace nemrix;

namespace {

constexpr int kDisplays = 100;
constexpr int kLineLength = 20;

using bench::TThreadClock;

// The byte number n of the text: lines of 20 letters and blanks, each ended by a return.
uint8_t TextByte(long long n) {
    const int column = static_cast<int>(n % (kLineLength + 1));
    if (column == kLineLength) return 13;
    const long long line = n / (kLineLength + 1);
    return column % 6 == 5 ? uint8_t(' ') : uint8_t('a' + (line * 7 + column) % 26);
}

// A panel of kDisplays displays of one kind, each already holding its 500 lines.
template <class Display>
struct TAsciiPanel {
    QWidget Panel;
    std::vector<Display*> Displays;
    long long N = 0;  // bytes each display received
    TThreadClock::duration Put{}, Refresh{}, Paint{};
    long long Received = 0;  // bytes per display while measured

    TAsciiPanel() {
        Panel.resize(1600, 700);
        for (int i = 0; i < kDisplays; ++i) {
            auto* d = new Display;
            d->setParent(&Panel);
            d->setGeometry((i % 10) * 160, (i / 10) * 64, 160, 64);
            Displays.push_back(d);
        }
        for (; N < 500LL * (kLineLength + 1); ++N) {
            for (Display* d : Displays) d->PutChar(TextByte(N));
        }
        Panel.show();
        TFP_Element::RefreshChangedElements();
        QApplication::processEvents();
    }

    // The displays receive `bytes` bytes; then the refresh and the paint.
    void Receive(int bytes) {
        using Clock = TThreadClock;
        const auto t0 = Clock::now();
        for (int k = 0; k < bytes; ++k, ++N) {
            for (Display* d : Displays) d->PutChar(TextByte(N));
        }
        const auto t1 = Clock::now();
        TFP_Element::RefreshChangedElements();
        const auto t2 = Clock::now();
        QApplication::processEvents();
        const auto t3 = Clock::now();
        Put += t1 - t0;
        Refresh += t2 - t1;
        Paint += t3 - t2;
        Received += bytes;
    }

    // Microseconds per received line and display.
    double PerLine(TThreadClock::duration d) const {
        const double lines = std::max(1.0, static_cast<double>(Received) / (kLineLength + 1)) * kDisplays;
        return std::chrono::duration<double, std::micro>(d).count() / lines;
    }
};

void BM_AsciiDisplayReceives(benchmark::State& state, bool wholeLines) {
    const bool automatic = TFP_Element::AutomaticRefresh();
    TFP_Element::SetAutomaticRefresh(false);
    {
        // The former display and the present one take turns, so both see the same load.
        TAsciiPanel<former::TFormerAsciiDisplay> before;
        TAsciiPanel<TASCII_Display> after;
        const int bytes = wholeLines ? kLineLength + 1 : 1;
        for (auto _ : state) {
            before.Receive(bytes);
            after.Receive(bytes);
        }
        state.counters["line_us"] = after.PerLine(after.Put + after.Refresh + after.Paint);
        state.counters["put_us"] = after.PerLine(after.Put);
        state.counters["refresh_us"] = after.PerLine(after.Refresh);
        state.counters["paint_us"] = after.PerLine(after.Paint);
        state.counters["former_line_us"] = before.PerLine(before.Put + before.Refresh + before.Paint);
        state.counters["ratio"] = after.PerLine(after.Put + after.Refresh + after.Paint) /
                                  std::max(1e-9, before.PerLine(before.Put + before.Refresh + before.Paint));
    }
    TFP_Element::SetAutomaticRefresh(automatic);
}

BENCHMARK_CAPTURE(BM_AsciiDisplayReceives, lines, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AsciiDisplayReceives, characters, false)->Unit(benchmark::kMillisecond);

}  // namespace
