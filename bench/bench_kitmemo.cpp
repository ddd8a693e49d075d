// The kit memo fed as a terminal window is: one character at a time appended to the last of 500
// wrapped lines, with the view repainted after each.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "uikit/ui/KitMemo.h"

using namespace nemrix;

namespace {

void BM_KitMemoAppendCharacter(benchmark::State& state) {
    TKitMemo memo;
    memo.resize(300, 200);
    memo.SetReadOnly(true);
    memo.SetScrollBars(TKitMemoScrollBarKind::skAuto);
    memo.show();
    TKitMemoStrings& lines = memo.GetLines();
    const QString wide = QStringLiteral("0123456789 abcdefghij klmnopqrst uvwxyz ").repeated(3);
    for (int i = 0; i < 500; ++i) lines.Add(wide);
    QApplication::processEvents();
    QImage page(memo.size(), QImage::Format_RGB32);
    QString last;
    for (auto _ : state) {
        last += QLatin1Char('x');
        if (last.size() > 200) last.clear();
        lines.SetLine(lines.GetCount() - 1, last);
        memo.render(&page);
        benchmark::DoNotOptimize(page.bits());
    }
}
BENCHMARK(BM_KitMemoAppendCharacter);

}  // namespace
