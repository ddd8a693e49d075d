#include "core/BoardCanvas.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace nemrix {

// Passes every drawing operation on to a painter on the target; only the pen is changed.
class TBoardCanvas::TEngine : public QPaintEngine {
public:
    explicit TEngine(TBoardCanvas& canvas) : QPaintEngine(QPaintEngine::AllFeatures), canvas_(canvas) {}

    bool begin(QPaintDevice*) override {
        if (!inner_.begin(canvas_.target_)) return false;
        transform_ = QTransform();
        pen_ = QPen();
        ApplyBaseClip();
        return true;
    }
    bool end() override { return inner_.end(); }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags f = state.state();
        bool penDirty = false;
        if (f & DirtyTransform) {
            transform_ = state.transform();
            inner_.setTransform(transform_);
            penDirty = true;
        }
        if (f & DirtyPen) {
            pen_ = state.pen();
            penDirty = true;
        }
        if (penDirty) inner_.setPen(DevicePen());
        if (f & DirtyBrush) inner_.setBrush(state.brush());
        if (f & DirtyBrushOrigin) inner_.setBrushOrigin(state.brushOrigin());
        if (f & DirtyFont) inner_.setFont(state.font());
        if (f & DirtyBackground) inner_.setBackground(state.backgroundBrush());
        if (f & DirtyBackgroundMode) inner_.setBackgroundMode(state.backgroundMode());
        if (f & DirtyHints) {
            inner_.setRenderHints(QPainter::RenderHints(0xffff), false);
            inner_.setRenderHints(state.renderHints(), true);
        }
        if (f & DirtyCompositionMode) inner_.setCompositionMode(state.compositionMode());
        if (f & DirtyOpacity) inner_.setOpacity(state.opacity());
        if (f & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) ApplyClip(state.painter());
    }

    void drawRects(const QRect* rects, int n) override { inner_.drawRects(rects, n); }
    void drawRects(const QRectF* rects, int n) override { inner_.drawRects(rects, n); }
    void drawLines(const QLine* lines, int n) override { inner_.drawLines(lines, n); }
    void drawLines(const QLineF* lines, int n) override { inner_.drawLines(lines, n); }
    void drawEllipse(const QRectF& r) override { inner_.drawEllipse(r); }
    void drawEllipse(const QRect& r) override { inner_.drawEllipse(r); }
    void drawPath(const QPainterPath& path) override { inner_.drawPath(path); }
    void drawPoints(const QPointF* points, int n) override { inner_.drawPoints(points, n); }
    void drawPoints(const QPoint* points, int n) override { inner_.drawPoints(points, n); }
    void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override {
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
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override { inner_.drawPixmap(r, pm, sr); }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) override {
        inner_.drawTiledPixmap(r, pm, s);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override {
        inner_.drawImage(r, image, sr, flags);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override { inner_.drawTextItem(p, item); }

private:
    // A pen thinner than a device pixel draws one solid pixel.
    QPen DevicePen() const {
        if (pen_.style() == Qt::NoPen || pen_.isCosmetic()) return pen_;
        const qreal width = pen_.widthF();
        const qreal scale = std::sqrt(std::abs(transform_.determinant()));
        if (width * scale >= 1.0) return pen_;
        QPen pen = pen_;
        pen.setCosmetic(true);
        pen.setWidthF(1.0);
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

    TBoardCanvas& canvas_;
    QPainter inner_;
    QTransform transform_;
    QPen pen_;
};

TBoardCanvas::TBoardCanvas(QPaintDevice* target) : target_(target), engine_(std::make_unique<TEngine>(*this)) {}

TBoardCanvas::~TBoardCanvas() = default;

QPaintEngine* TBoardCanvas::paintEngine() const { return engine_.get(); }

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
