#include "core/model/TextShape.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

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

namespace {

// ---- glyphs blended straight into the pixels

// A glyph's coverage mask as the raster engine blends it: (Left, Top) relative to the pixel the
// glyph's position falls in (x truncated to 1/64 and floored, y rounded), coverage 0 to 255.
struct TGlyphMask {
    bool usable = false;  // false: the mask could not be taken; the caller draws the run
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uchar> coverage;
};

// The masks of one font at one scale, found by glyph and horizontal position within the pixel.
struct TMaskFont {
    QRawFont font;
    qreal m11 = 1.0, m22 = 1.0;
    QPainter::RenderHints hints;
    // For each glyph the masks of its 64 places within a pixel (null: none taken yet).
    std::vector<std::unique_ptr<std::array<const TGlyphMask*, 64>>> places;
    std::deque<TGlyphMask> masks;  // stay in place while more are added
    std::size_t bytes = 0;          // their coverage

    void Clear() {
        places.clear();
        masks.clear();
        bytes = 0;
    }
};

constexpr int kScratchSize = 128;
constexpr int kAnchorX = 32, kAnchorY = 64;  // where a glyph's pixel lies in the scratch image
constexpr std::size_t kMaxFonts = 16;
constexpr std::size_t kMaxMasks = 20000;  // per font and scale
constexpr quint32 kMaxGlyph = 65535;

constexpr std::size_t kMaxMaskBytes = 8u << 20;  // coverage kept by a thread

struct TMaskCache {
    unsigned generation = 0;
    std::vector<std::unique_ptr<TMaskFont>> fonts;  // the one used last first
    std::size_t bytes = 0;                          // coverage kept
    QImage scratch;
};

// One cache per painting thread. The main thread's cache outlives the application object, whose
// font engines its fonts hold, so it is left to the end of the process then.
struct TMaskCacheHolder {
    TMaskCache* cache = nullptr;
    ~TMaskCacheHolder() {
        if (QCoreApplication::instance() != nullptr) delete cache;
    }
    TMaskCache& Get() {
        if (cache == nullptr) cache = new TMaskCache;
        return *cache;
    }
};

thread_local TMaskCacheHolder t_masks;

// The masks of the font at the transform's scale; null where a new entry would have to drop
// masks that are in use (mayDrop false).
TMaskFont* MaskFontFor(const QRawFont& font, const QTransform& t, QPainter::RenderHints hints, bool mayDrop) {
    TMaskCache& cache = t_masks.Get();
    const unsigned generation = FontGeneration();
    if (cache.generation != generation) {
        cache.fonts.clear();
        cache.bytes = 0;
        cache.generation = generation;
    }
    for (std::size_t i = 0; i < cache.fonts.size(); ++i) {
        TMaskFont& f = *cache.fonts[i];
        if (f.m11 == t.m11() && f.m22 == t.m22() && f.hints == hints && f.font == font) {
            if (i != 0) std::swap(cache.fonts[0], cache.fonts[i]);
            return cache.fonts[0].get();
        }
    }
    if (cache.fonts.size() >= kMaxFonts) {
        if (!mayDrop) return nullptr;
        cache.bytes -= cache.fonts.back()->bytes;
        cache.fonts.pop_back();
    }
    auto f = std::make_unique<TMaskFont>();
    f->font = font;
    f->m11 = t.m11();
    f->m22 = t.m22();
    f->hints = hints;
    cache.fonts.insert(cache.fonts.begin(), std::move(f));
    return cache.fonts[0].get();
}

// The 26.6 fixed-point device position the painter takes for a glyph at the logical point.
struct TFixedPoint {
    int x, y;
};
// (Mapped by the same QTransform::map the painter calls, so that the rounding is the same.)
TFixedPoint FixedAt(const QTransform& t, QPointF logical) {
    const QPointF d = t.map(logical);
    return {static_cast<int>(d.x() * 64.0), static_cast<int>(d.y() * 64.0)};
}
int PixelX(int fixedX) { return fixedX >> 6; }
int PixelY(int fixedY) { return (fixedY + 32) >> 6; }

// The mask of a glyph that the painter draws at the logical point: the engine draws it alone,
// white on transparent pixels, where the same position within a pixel falls on the scratch
// image's anchor; the alpha of the result is the coverage it blends with.
TGlyphMask TakeMask(const QRawFont& font, quint32 glyph, QPointF logical, const QTransform& t,
                    QPainter::RenderHints hints) {
    TGlyphMask mask;
    const TFixedPoint real = FixedAt(t, logical);
    const int n = PixelX(real.x) - kAnchorX, m = PixelY(real.y) - kAnchorY;
    const QTransform shifted(t.m11(), 0.0, 0.0, t.m22(), t.dx() - n, t.dy() - m);
    const TFixedPoint there = FixedAt(shifted, logical);
    if (there.x != real.x - 64 * n || PixelY(there.y) != kAnchorY) return mask;

    QImage& scratch = t_masks.Get().scratch;
    if (scratch.isNull()) scratch = QImage(kScratchSize, kScratchSize, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        QPainter p(&scratch);
        p.setRenderHints(QPainter::RenderHints(0xffff), false);
        p.setRenderHints(hints, true);
        p.setTransform(shifted);
        p.setPen(QColor(255, 255, 255));
        QGlyphRun one;
        one.setRawFont(font);
        one.setGlyphIndexes({glyph});
        one.setPositions({logical});
        p.drawGlyphRun(QPointF(0.0, 0.0), one);
    }
    int left = kScratchSize, top = kScratchSize, right = -1, bottom = -1;
    for (int y = 0; y < kScratchSize; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < kScratchSize; ++x) {
            if (qAlpha(line[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right >= 0 && (left == 0 || top == 0 || right == kScratchSize - 1 || bottom == kScratchSize - 1)) {
        return mask;  // may reach beyond the scratch image
    }
    mask.usable = true;
    if (right < 0) return mask;  // nothing to see (a space)
    mask.left = left - kAnchorX;
    mask.top = top - kAnchorY;
    mask.width = right - left + 1;
    mask.height = bottom - top + 1;
    mask.coverage.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
    for (int y = 0; y < mask.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(top + y));
        for (int x = 0; x < mask.width; ++x) {
            mask.coverage[static_cast<std::size_t>(y * mask.width + x)] = static_cast<uchar>(qAlpha(line[left + x]));
        }
    }
    return mask;
}

void Blend(const TGlyphTarget& target, const TGlyphMask& mask, int px, int py, quint32 colour) {
    const QRect area = QRect(px + mask.left, py + mask.top, mask.width, mask.height) & target.writable;
    if (area.isEmpty()) return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<quint32*>(target.bits + y * target.stride);
        const uchar* cover = mask.coverage.data() + (y - py - mask.top) * mask.width - (px + mask.left);
        for (int x = area.left(); x <= area.right(); ++x) {
            const quint32 c = cover[x];
            if (c == 0) continue;
            if (c == 255) {
                line[x] = colour;
                continue;
            }
            const quint32 s = ScaleChannels(colour, c);
            line[x] = s + ScaleChannels(line[x], qAlpha(~s));
        }
    }
}

struct TPlacedGlyph {
    const TGlyphMask* mask;
    int x, y;
};

}  // namespace

bool BlendGlyphRuns(const TGlyphTarget& target, QPointF origin, const QList<QGlyphRun>& runs, QRgb colour) {
    if (target.bits == nullptr || target.painter == nullptr || qAlpha(colour) != 255) return false;
    if (TMaskCache& cache = t_masks.Get(); cache.bytes > kMaxMaskBytes) {
        cache.fonts.clear();  // bounded: a fresh start beats an eviction order
        cache.bytes = 0;
    }
    const QTransform& t = target.transform;
    if (t.type() > QTransform::TxScale || !(t.m11() > 0.0) || !(t.m22() > 0.0)) return false;
    const QPainter::RenderHints hints = target.painter->renderHints();
    if (hints & QPainter::VerticalSubpixelPositioning) return false;
    TPlacedGlyph placed[64];
    int count = 0;
    for (const QGlyphRun& run : runs) {
        if (run.overline() || run.underline() || run.strikeOut() || run.isRightToLeft()) return false;
        const QRawFont font = run.rawFont();
        // Glyphs the engine keeps as masks (small ones); larger ones may be filled as outlines.
        if (!font.isValid() || font.pixelSize() * std::max(t.m11(), t.m22()) > 40.0) return false;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (glyphs.size() != positions.size() || count + glyphs.size() > 64) return false;
        TMaskFont* masks = MaskFontFor(font, t, hints, count == 0);
        if (masks == nullptr) return false;
        if (masks->masks.size() + static_cast<std::size_t>(glyphs.size()) > kMaxMasks) {
            if (count > 0) return false;  // the masks placed so far stay
            t_masks.Get().bytes -= masks->bytes;
            masks->Clear();  // bounded: a fresh start beats an eviction order
        }
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const quint32 glyph = glyphs[i];
            if (glyph > kMaxGlyph) return false;
            const QPointF logical = origin + positions[i];
            const TFixedPoint p = FixedAt(t, logical);
            if (glyph >= masks->places.size()) masks->places.resize(glyph + 1);
            auto& places = masks->places[glyph];
            if (!places) places = std::make_unique<std::array<const TGlyphMask*, 64>>();
            const TGlyphMask*& mask = (*places)[static_cast<std::size_t>(p.x & 63)];
            if (mask == nullptr) {
                mask = &masks->masks.emplace_back(TakeMask(font, glyph, logical, t, hints));
                masks->bytes += mask->coverage.size();
                t_masks.Get().bytes += mask->coverage.size();
            }
            if (!mask->usable) return false;
            placed[count++] = {mask, PixelX(p.x), PixelY(p.y)};
        }
    }
    const quint32 opaque = colour | 0xff000000u;
    for (int i = 0; i < count; ++i) {
        if (placed[i].mask->width > 0) Blend(target, *placed[i].mask, placed[i].x, placed[i].y, opaque);
    }
    return true;
}

}  // namespace nemrix
