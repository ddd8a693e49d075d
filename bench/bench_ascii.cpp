// The ASCII display receiving text, as a terminal window does for hours: 100 displays on a panel
// shown on the offscreen platform, each already holding its 500 lines (so every new line drops
// the oldest), get bytes through the element's byte sink; then the display refresh and the
// panel's paint.
//
// BM_AsciiDisplayReceives/lines: a whole line of 20 characters and its return per refresh.
// BM_AsciiDisplayReceives/characters: one character per refresh, a return after every 20.
//
// Counters (the thread's CPU time, per display): line_us, the cost of one received line with its
// refresh and paint (for the characters case: the 21 refreshes a line takes); put_us, refresh_us
// and paint_us, its three parts.
//
// Figures (line_us; a shared 8-core machine under a load of about 15, so single figures vary by
// up to a third between runs):
//   the display's former line view, measured at 74017552's time:   lines 61,  characters 185
//   the memo as of 74017552 (it repainted and laid out every row    lines 109-184,
//   and its scroll bars at every change), run alternately with      characters 2,019-3,351
//   the memo of this commit in one script, two rounds each:         lines 92-109,
//                                                                    characters 1,312-1,659
// The memo now repaints only the rows on view whose text changed, gives its scroll bars their
// range once per change, and counts line breaks once per change; a character costs about half of
// what it did, a line about two thirds. What remains is mostly the text's shaping when a row is
// drawn and the caret and view bookkeeping of each change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "frontpanel/elements/ui/FP_ASCII_Display.h"
#include "frontpanel/ui/FP_Element.h"

using namespace nemrix;

namespace {

constexpr int kDisplays = 100;
constexpr int kLineLength = 20;

struct TThreadClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<TThreadClock>;
    static constexpr bool is_steady = true;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(static_cast<rep>(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

// The byte number n of the text: lines of 20 letters and blanks, each ended by a return.
uint8_t TextByte(long long n) {
    const int column = static_cast<int>(n % (kLineLength + 1));
    if (column == kLineLength) return 13;
    const long long line = n / (kLineLength + 1);
    return column % 6 == 5 ? uint8_t(' ') : uint8_t('a' + (line * 7 + column) % 26);
}

void BM_AsciiDisplayReceives(benchmark::State& state, bool wholeLines) {
    const bool automatic = TFP_Element::AutomaticRefresh();
    TFP_Element::SetAutomaticRefresh(false);
    QWidget panel;
    panel.resize(1600, 700);
    std::vector<TASCII_Display*> displays;
    for (int i = 0; i < kDisplays; ++i) {
        auto* d = new TASCII_Display;
        d->setParent(&panel);
        d->setGeometry((i % 10) * 160, (i / 10) * 64, 160, 64);
        displays.push_back(d);
    }
    long long n = 0;
    for (; n < 500LL * (kLineLength + 1); ++n) {
        for (TASCII_Display* d : displays) d->PutChar(TextByte(n));
    }
    panel.show();
    TFP_Element::RefreshChangedElements();
    QApplication::processEvents();
    using Clock = TThreadClock;
    Clock::duration putTime{}, refreshTime{}, paintTime{};
    long long received = 0;  // bytes per display
    for (auto _ : state) {
        const int bytes = wholeLines ? kLineLength + 1 : 1;
        const auto t0 = Clock::now();
        for (int k = 0; k < bytes; ++k, ++n) {
            for (TASCII_Display* d : displays) d->PutChar(TextByte(n));
        }
        const auto t1 = Clock::now();
        TFP_Element::RefreshChangedElements();
        const auto t2 = Clock::now();
        QApplication::processEvents();
        const auto t3 = Clock::now();
        putTime += t1 - t0;
        refreshTime += t2 - t1;
        paintTime += t3 - t2;
        received += bytes;
    }
    const double lines = std::max(1.0, static_cast<double>(received) / (kLineLength + 1)) * kDisplays;
    auto perLine = [&](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / lines; };
    state.counters["line_us"] = perLine(putTime + refreshTime + paintTime);
    state.counters["put_us"] = perLine(putTime);
    state.counters["refresh_us"] = perLine(refreshTime);
    state.counters["paint_us"] = perLine(paintTime);
    TFP_Element::SetAutomaticRefresh(automatic);
}

BENCHMARK_CAPTURE(BM_AsciiDisplayReceives, lines, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AsciiDisplayReceives, characters, false)->Unit(benchmark::kMillisecond);

}  // namespace
