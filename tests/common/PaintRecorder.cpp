/*
 * Painting on the recorder reaches its engine, which turns state changes and drawing calls into
 * closures holding copies of their arguments and appends them to the recorder's list. Replay runs
 * that list in order on another painter and hands each closure the transform that painter had at
 * the start. The order matters, since a shape relies on the pen, brush, clip and transform set by
 * the closures before it. Nothing here empties the list, so later painting adds to what is already
 * held.
 */
#include "common/PaintRecorder.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

namespace nemrix::test {

class TRecordingEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that the engine copes with everything itself, so that operations
    // arrive here without being emulated first.
    explicit TRecordingEngine(TPaintRecorder& device) : QPaintEngine(AllFeatures), device_(device) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    // Only what the dirty flags mark is recorded. The closures capture the values and not the
    // state object, which is good only during this call.
    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags f = state.state();
        // The transform first: a clip is set in the coordinates in force with it.
        if (f & DirtyTransform) Add([t = state.transform()](QPainter& p, const QTransform& base) { p.setWorldTransform(t * base); });
        if (f & DirtyPen) Add([v = state.pen()](QPainter& p, const QTransform&) { p.setPen(v); });
        if (f & DirtyBrush) Add([v = state.brush()](QPainter& p, const QTransform&) { p.setBrush(v); });
        if (f & DirtyBrushOrigin) Add([v = state.brushOrigin()](QPainter& p, const QTransform&) { p.setBrushOrigin(v); });
        if (f & DirtyBackground) Add([v = state.backgroundBrush()](QPainter& p, const QTransform&) { p.setBackground(v); });
        if (f & DirtyBackgroundMode) Add([v = state.backgroundMode()](QPainter& p, const QTransform&) { p.setBackgroundMode(v); });
        if (f & DirtyFont) Add([v = state.font()](QPainter& p, const QTransform&) { p.setFont(v); });
        // setRenderHints(v, true) only adds hints, so those set on the target are cleared first;
        // otherwise antialiasing would stay on where the recording had it off.
        if (f & DirtyHints) Add([v = state.renderHints()](QPainter& p, const QTransform&) { p.setRenderHints(p.renderHints(), false); p.setRenderHints(v, true); });
        if (f & DirtyCompositionMode) Add([v = state.compositionMode()](QPainter& p, const QTransform&) { p.setCompositionMode(v); });
        if (f & DirtyOpacity) Add([v = state.opacity()](QPainter& p, const QTransform&) { p.setOpacity(v); });
        if (f & DirtyClipRegion) Add([r = state.clipRegion(), op = state.clipOperation()](QPainter& p, const QTransform&) { p.setClipRegion(r, op); });
        if (f & DirtyClipPath) Add([r = state.clipPath(), op = state.clipOperation()](QPainter& p, const QTransform&) { p.setClipPath(r, op); });
        // Kept after the clip region and path, because setting either also switches clipping on
        // and would undo a recorded "off".
        if (f & DirtyClipEnabled) Add([v = state.isClipEnabled()](QPainter& p, const QTransform&) { p.setClipping(v); });
    }

    void drawRects(const QRectF* rects, int count) override {
        // The array belongs to the caller and may be gone by the replay, hence the copy. Integer
        // shapes get here too, through QPaintEngine's default conversions.
        Add([v = std::vector<QRectF>(rects, rects + count)](QPainter& p, const QTransform&) { p.drawRects(v.data(), int(v.size())); });
    }
    void drawLines(const QLineF* lines, int count) override {
        Add([v = std::vector<QLineF>(lines, lines + count)](QPainter& p, const QTransform&) { p.drawLines(v.data(), int(v.size())); });
    }
    void drawEllipse(const QRectF& r) override {
        Add([r](QPainter& p, const QTransform&) { p.drawEllipse(r); });
    }
    void drawPath(const QPainterPath& path) override {
        Add([path](QPainter& p, const QTransform&) { p.drawPath(path); });
    }
    void drawPoints(const QPointF* points, int count) override {
        Add([v = std::vector<QPointF>(points, points + count)](QPainter& p, const QTransform&) { p.drawPoints(v.data(), int(v.size())); });
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        Add([v = std::vector<QPointF>(points, points + count), mode](QPainter& p, const QTransform&) {
            if (mode == PolylineMode) {
                p.drawPolyline(v.data(), int(v.size()));
            } else {
                // ConvexMode also ends up here as odd-even, which fills a convex shape just as
                // winding does.
                p.drawPolygon(v.data(), int(v.size()), mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
            }
        });
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        Add([r, pm, sr](QPainter& p, const QTransform&) { p.drawPixmap(r, pm, sr); });
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override {
        Add([r, image, sr, flags](QPainter& p, const QTransform&) { p.drawImage(r, image, sr, flags); });
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) override {
        Add([r, pm, s](QPainter& p, const QTransform&) { p.drawTiledPixmap(r, pm, s); });
    }
    void drawTextItem(const QPointF& origin, const QTextItem& item) override {
        Add([origin, text = item.text(), font = item.font()](QPainter& p, const QTransform&) {
            // The text item brings its own font, set for this text only; putting the old one back
            // keeps the recorded font state for what follows.
            const QFont saved = p.font();
            p.setFont(font);
            p.drawText(origin, text);
            p.setFont(saved);
        });
    }

private:
    void Add(std::function<void(QPainter&, const QTransform&)> call) { device_.calls_.push_back(std::move(call)); }
    TPaintRecorder& device_;
};

// The engine only stores the reference here, so it may be given a recorder still under
// construction.
TPaintRecorder::TPaintRecorder() : engine_(std::make_unique<TRecordingEngine>(*this)) {}
TPaintRecorder::~TPaintRecorder() = default;

QPaintEngine* TPaintRecorder::paintEngine() const { return engine_.get(); }

int TPaintRecorder::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth: case PdmHeight: return 1 << 20;
    // In whole numbers, 25.4 mm per inch at 96 dots: 1048576 * 254 / 960 gives 277435 mm, and the
    // product still fits an int.
    case PdmWidthMM: case PdmHeightMM: return (1 << 20) * 254 / 960;
    case PdmNumColors: return 0x7fffffff;
    case PdmDepth: return 32;
    case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return 0;
}

void TPaintRecorder::Replay(QPainter& painter) const {
    painter.save();
    // Read once, before any closure changes it, so that recorded transforms don't pile up. With a
    // target scaled by 2, a recorded shift of 10 puts the origin at 20.
    const QTransform base = painter.worldTransform();
    for (const auto& call : calls_) call(painter, base);
    painter.restore();
}

}  // namespace nemrix::test
