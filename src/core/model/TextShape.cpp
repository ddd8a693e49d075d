#include "core/model/TextShape.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <atomic>

#include "core/model/BoardCanvas.h"

namespace nemrix {

namespace {

std::atomic<unsigned> g_fontGeneration{0};
std::atomic<bool> g_watchingFonts{false};

void WatchFontDatabase() {
    if (g_watchingFonts.load(std::memory_order_acquire)) return;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr || g_watchingFonts.exchange(true)) return;
    QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app,
                     [] { g_fontGeneration.fetch_add(1, std::memory_order_relaxed); });
}

}  // namespace

unsigned FontGeneration() {
    WatchFontDatabase();
    return g_fontGeneration.load(std::memory_order_relaxed);
}

bool ShapeLine(const QFont& font, const QString& text, QList<QGlyphRun>& runs) {
    runs.clear();
    const bool printable = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F);
    });
    if (!printable) return false;
    if (text.isEmpty()) return true;
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const qreal baseline = line.y() + line.ascent();
    runs = layout.glyphRuns();
    for (QGlyphRun& run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions) p.ry() -= baseline;
        run.setPositions(positions);
    }
    return true;
}

bool DrawsGlyphRuns(QPainter* canvas) {
    const QPaintEngine* engine = canvas->paintEngine();
    if (engine == nullptr) return false;
    if (engine->type() == QPaintEngine::Raster) return true;
    if (engine->type() == QPaintEngine::User) {
        if (const auto* board = dynamic_cast<const TBoardCanvas*>(canvas->device())) return board->DrawsOnRaster();
    }
    return false;
}

}  // namespace nemrix
