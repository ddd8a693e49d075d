// The kit's list boxes and combo boxes: painting a page of a list of 10 000 items, scrolling it,
// and the search keys of a combo of 5 000 sorted items.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include "uikit/KitTimer.h"
#include "uikit/ui/KitComboBox.h"
#include "uikit/ui/KitCustomListBox.h"

using namespace nemrix;

namespace {

// Zero-padding to five digits makes text order equal number order up to item 99999: 42 becomes
// "Item 00042", which sorts before "Item 00100".
QStringList Numbered(int n) {
    QStringList items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) items.append(QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0')));
    return items;
}

void BM_KitListBoxPaintPage(benchmark::State& state) {
    TKitExtListBox list;
    list.resize(200, 400);
    list.SetItems(Numbered(10000));
    list.SetHorzGridLine(true);
    list.show();
    // Handles the events queued by show() before the loop, so they are not timed.
    QApplication::processEvents();
    QImage page(list.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        list.render(&page);
        benchmark::DoNotOptimize(page.bits());
    }
}
BENCHMARK(BM_KitListBoxPaintPage);

void BM_KitListBoxScroll(benchmark::State& state) {
    TKitExtListBox list;
    list.resize(200, 400);
    list.SetItems(Numbered(10000));
    list.show();
    QApplication::processEvents();
    QImage page(list.size(), QImage::Format_RGB32);
    int top = 0;
    for (auto _ : state) {
        // Moves 25 items per pass and wraps to 0 after 9875, so at least 125 of the 10000 items
        // remain from the top index on.
        top = (top + 25) % 9900;
        list.SetTopIndex(top);
        list.render(&page);
        benchmark::DoNotOptimize(page.bits());
    }
}
BENCHMARK(BM_KitListBoxScroll);

void BM_KitComboSearchKeys(benchmark::State& state) {
    // Declared before its users: destruction runs in reverse, so the source outlives both scoped
    // and combo.
    FakeTickSource source{nullptr, 1, 1000000};
    ScopedTickSource scoped{source};
    TKitCustomComboBox combo;
    combo.SetItems(Numbered(5000));
    combo.SetSearch(true);
    for (auto _ : state) {
        combo.setEditText(QString());
        for (QChar c : QStringLiteral("Item 04")) {
            // Qt's letter key codes are the uppercase ones, so 'm' is sent as code 0x4D with the
            // text "m".
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&combo, &press);
        }
        // Advances the fake time by 1500 ms without a real wait.
        source.AdvanceMs(1500);
        QApplication::processEvents();
        benchmark::DoNotOptimize(combo.ItemIndex());
    }
}
BENCHMARK(BM_KitComboSearchKeys);

}  // namespace
