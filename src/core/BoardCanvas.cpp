#include "core/BoardCanvas.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <utility>
#include <vector>

namespace nemrix {

// Passes every drawing operation on to a painter on the target; only the pen is changed. Pen,
// brush and font reach the target's painter when a drawing needs them.
class TBoardCanvas::TEngine : public QPaintEngine {
public:
    explicit TEngine(TBoardCanvas& canvas) : QPaintEngine(QPaintEngine::AllFeatures), canvas_(canvas) {}

    bool begin(QPaintDevice*) override {
        if (!inner_.begin(canvas_.target_)) return false;
        raster_ = inner_.paintEngine() != nullptr && inner_.paintEngine()->type() == QPaintEngine::Raster;
        transform_ = QTransform();
        scale_ = 1.0;
        pen_ = QPen();
        brush_ = QBrush();
        thinPens_.clear();
        penStale_ = brushStale_ = fontStale_ = false;
        ApplyBaseClip();
        return true;
    }
    bool end() override {
        raster_ = false;
        thinPens_.clear();
        return inner_.end();
    }
    Type type() const override { return QPaintEngine::User; }
    bool DrawsOnRaster() const { return raster_ && isActive(); }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags f = state.state();
        if (f & DirtyTransform) {
            const QTransform t = state.transform();
            if (t != transform_) {
                transform_ = t;
                scale_ = std::sqrt(std::abs(transform_.determinant()));
                thinPens_.clear();
                penStale_ = true;
            }
            inner_.setTransform(transform_);
        }
        if (f & DirtyPen) {
            pen_ = state.pen();
            penStale_ = true;
        }
        if (f & DirtyBrush) {
            brush_ = state.brush();
            brushStale_ = true;
        }
        if (f & DirtyBrushOrigin) inner_.setBrushOrigin(state.brushOrigin());
        if (f & DirtyFont) {
            font_ = state.font();
            fontStale_ = true;
        }
        if (f & DirtyBackground) inner_.setBackground(state.backgroundBrush());
        if (f & DirtyBackgroundMode) inner_.setBackgroundMode(state.backgroundMode());
        if (f & DirtyHints) {
            const QPainter::RenderHints hints = state.renderHints();
            if (inner_.renderHints() != hints) {
                inner_.setRenderHints(QPainter::RenderHints(0xffff), false);
                inner_.setRenderHints(hints, true);
            }
        }
        if (f & DirtyCompositionMode) inner_.setCompositionMode(state.compositionMode());
        if (f & DirtyOpacity) inner_.setOpacity(state.opacity());
        if (f & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) ApplyClip(state.painter());
    }

    void drawRects(const QRect* rects, int n) override {
        if (Ready()) inner_.drawRects(rects, n);
    }
    void drawRects(const QRectF* rects, int n) override {
        if (Ready()) inner_.drawRects(rects, n);
    }
    void drawLines(const QLine* lines, int n) override {
        if (Ready()) inner_.drawLines(lines, n);
    }
    void drawLines(const QLineF* lines, int n) override {
        if (Ready()) inner_.drawLines(lines, n);
    }
    void drawEllipse(const QRectF& r) override {
        if (Ready()) inner_.drawEllipse(r);
    }
    void drawEllipse(const QRect& r) override {
        if (Ready()) inner_.drawEllipse(r);
    }
    void drawPath(const QPainterPath& path) override {
        if (Ready()) inner_.drawPath(path);
    }
    void drawPoints(const QPointF* points, int n) override {
        if (Ready()) inner_.drawPoints(points, n);
    }
    void drawPoints(const QPoint* points, int n) override {
        if (Ready()) inner_.drawPoints(points, n);
    }
    void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override {
        if (!Ready()) return;
        switch (mode) {
            case OddEvenMode:
                inner_.drawPolygon(points, n, Qt::OddEvenFill);
                break;
            case WindingMode:
                inner_.drawPolygon(points, n, Qt::WindingFill);
                break;
            case ConvexMode:
                inner_.drawConvexPolygon(points, n);
                break;
            case PolylineMode:
                inner_.drawPolyline(points, n);
                break;
        }
    }
    void drawPolygon(const QPoint* points, int n, PolygonDrawMode mode) override {
        if (!Ready()) return;
        switch (mode) {
            case OddEvenMode:
                inner_.drawPolygon(points, n, Qt::OddEvenFill);
                break;
            case WindingMode:
                inner_.drawPolygon(points, n, Qt::WindingFill);
                break;
            case ConvexMode:
                inner_.drawConvexPolygon(points, n);
                break;
            case PolylineMode:
                inner_.drawPolyline(points, n);
                break;
        }
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        if (Ready()) inner_.drawPixmap(r, pm, sr);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) override {
        if (Ready()) inner_.drawTiledPixmap(r, pm, s);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override {
        if (Ready()) inner_.drawImage(r, image, sr, flags);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        if (!Ready()) return;
        if (fontStale_) {
            inner_.setFont(font_);
            fontStale_ = false;
        }
        inner_.drawTextItem(p, item);
    }

    // See TBoardCanvas::TargetPainter.
    QPainter* Target(QPainter& outer) {
        if (!isActive() || outer.paintEngine() != this) return nullptr;
        // A drawing that draws nothing makes the painter hand over its pending state.
        flushing_ = true;
        flushed_ = false;
        const QPointF nowhere(0.0, 0.0);
        outer.drawPoints(&nowhere, 1);
        flushing_ = false;
        if (!flushed_) return nullptr;
        // The caller sets its own pen and brush: ours go back before the next drawing of our own.
        penStale_ = brushStale_ = true;
        return &inner_;
    }

private:
    // Before a drawing: false while a state hand-over is swallowed; otherwise the pending pen and
    // brush are set on the target's painter.
    bool Ready() {
        if (flushing_) {
            flushed_ = true;
            return false;
        }
        if (penStale_) {
            inner_.setPen(DevicePen());
            penStale_ = false;
        }
        if (brushStale_) {
            inner_.setBrush(brush_);
            brushStale_ = false;
        }
        return true;
    }

    // A pen thinner than a device pixel draws one solid pixel. The components set the same few
    // pens over and over: the replacements are kept until the transform changes.
    QPen DevicePen() {
        if (pen_.style() == Qt::NoPen || pen_.isCosmetic()) return pen_;
        if (pen_.widthF() * scale_ >= 1.0) return pen_;
        for (const auto& [thin, device] : thinPens_)
            if (thin == pen_) return device;
        QPen pen = pen_;
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
        if (thinPens_.size() >= kThinPens) thinPens_.erase(thinPens_.begin());
        thinPens_.emplace_back(pen_, pen);
        return pen;
    }

    void ApplyBaseClip() {
        if (canvas_.deviceClip_.isEmpty()) {
            inner_.setClipping(false);
            return;
        }
        const QTransform t = inner_.transform();
        inner_.setTransform(QTransform());
        inner_.setClipRect(canvas_.deviceClip_);
        inner_.setTransform(t);
    }

    // The outer painter's clip is in its current logical coordinates: it goes to the target in
    // device pixels, within the canvas's own limit.
    void ApplyClip(QPainter* outer) {
        if (outer == nullptr || !outer->hasClipping()) {
            ApplyBaseClip();
            return;
        }
        const QPainterPath device = outer->combinedTransform().map(outer->clipPath());
        const QTransform t = inner_.transform();
        inner_.setTransform(QTransform());
        inner_.setClipPath(device, Qt::ReplaceClip);
        if (!canvas_.deviceClip_.isEmpty()) inner_.setClipRect(canvas_.deviceClip_, Qt::IntersectClip);
        inner_.setTransform(t);
    }

    static constexpr std::size_t kThinPens = 16;

    TBoardCanvas& canvas_;
    QPainter inner_;
    QTransform transform_;
    qreal scale_ = 1.0;  // of transform_: how long a board unit is in pixels
    QPen pen_;
    QBrush brush_;
    QFont font_;
    std::vector<std::pair<QPen, QPen>> thinPens_;  // a thin pen and its one-pixel replacement
    bool penStale_ = false;    // pen_ not yet on the target's painter
    bool brushStale_ = false;  // brush_ likewise
    bool fontStale_ = false;   // font_ likewise (only text items need it)
    bool raster_ = false;
    bool flushing_ = false;
    bool flushed_ = false;
};

TBoardCanvas::TBoardCanvas(QPaintDevice* target) : target_(target), engine_(std::make_unique<TEngine>(*this)) {}

TBoardCanvas::~TBoardCanvas() = default;

QPaintEngine* TBoardCanvas::paintEngine() const { return engine_.get(); }

bool TBoardCanvas::DrawsOnRaster() const { return engine_->DrawsOnRaster(); }

QPainter* TBoardCanvas::TargetPainter(QPainter& painter) { return engine_->Target(painter); }

int TBoardCanvas::metric(PaintDeviceMetric metric) const {
    // Logical pixels of the target; its pixel ratio is applied by the painter on the target.
    switch (metric) {
        case PdmWidth:
            return target_->width();
        case PdmHeight:
            return target_->height();
        case PdmWidthMM:
            return target_->widthMM();
        case PdmHeightMM:
            return target_->heightMM();
        case PdmNumColors:
            return target_->colorCount();
        case PdmDepth:
            return target_->depth();
        case PdmDpiX:
            return target_->logicalDpiX();
        case PdmDpiY:
            return target_->logicalDpiY();
        case PdmPhysicalDpiX:
            return target_->physicalDpiX();
        case PdmPhysicalDpiY:
            return target_->physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
    }
}

}  // namespace nemrix
