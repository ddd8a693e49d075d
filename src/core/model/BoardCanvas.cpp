#include "core/model/BoardCanvas.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "core/model/TextShape.h"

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
        lines_.reset();
        ApplyBaseClip();
        return true;
    }
    bool end() override {
        raster_ = false;
        thinPens_.clear();
        lines_.reset();
        return inner_.end();
    }
    Type type() const override { return QPaintEngine::User; }
    bool DrawsOnRaster() const { return raster_ && isActive(); }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags f = state.state();
        if (f & (DirtyTransform | DirtyClipRegion | DirtyClipPath | DirtyClipEnabled | DirtyHints |
                 DirtyCompositionMode | DirtyOpacity))
            lines_.reset();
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
    void drawPolygon(const QPointF* points, int n, PolygonDrawMode mode) override { DrawPolygon(points, n, mode); }
    void drawPolygon(const QPoint* points, int n, PolygonDrawMode mode) override { DrawPolygon(points, n, mode); }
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
    QPainter* Target(QPainter& outer, const TPixelLines** lines) {
        if (!isActive() || outer.paintEngine() != this) return nullptr;
        // A drawing that draws nothing makes the painter hand over its pending state; a painter
        // with nothing pending (its state's dirty flags clear) has nothing to hand over.
        if (state == nullptr || state->state() != 0) {
            flushing_ = true;
            flushed_ = false;
            const QPointF nowhere(0.0, 0.0);
            outer.drawPoints(&nowhere, 1);
            flushing_ = false;
            if (!flushed_) return nullptr;
        }
        // The caller sets its own pen and brush: ours go back before the next drawing of our own.
        penStale_ = brushStale_ = true;
        if (lines != nullptr) {
            if (!lines_) {
                if (clipKnown_) {
                    lines_.emplace(inner_, clipRect_);
                } else {
                    lines_.emplace(inner_);  // clipped to a path: filled through the painter
                }
            }
            *lines = &*lines_;
        }
        return &inner_;
    }

private:
    template <typename TPoint>
    void DrawPolygon(const TPoint* points, int n, PolygonDrawMode mode) {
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
        clipKnown_ = true;
        clipRect_ = canvas_.deviceClip_;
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
        clipKnown_ = false;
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
    bool clipKnown_ = true;  // the target painter clips to clipRect_ (empty: not at all)
    QRect clipRect_;
    std::optional<TPixelLines> lines_;  // for the target painter in its current state
};

TBoardCanvas::TBoardCanvas(QPaintDevice* target) : target_(target), engine_(std::make_unique<TEngine>(*this)) {}

TBoardCanvas::~TBoardCanvas() = default;

QPaintEngine* TBoardCanvas::paintEngine() const { return engine_.get(); }

bool TBoardCanvas::DrawsOnRaster() const { return engine_->DrawsOnRaster(); }

QPainter* TBoardCanvas::TargetPainter(QPainter& painter, const TPixelLines** lines) {
    if (lines != nullptr) *lines = nullptr;
    return engine_->Target(painter, lines);
}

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

// =============================================================================== TPixelLines

TPixelLines::TPixelLines(QPainter& painter) { Setup(painter, nullptr); }

TPixelLines::TPixelLines(QPainter& painter, const QRect& clip) { Setup(painter, &clip); }

void TPixelLines::Setup(QPainter& painter, const QRect* clip) {
    painter_ = &painter;
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) return;
    if (painter.renderHints() & QPainter::Antialiasing) return;
    transform_ = painter.deviceTransform();
    if (transform_.type() > QTransform::TxScale) return;
    if (transform_.m11() == 0.0 || transform_.m22() == 0.0) return;
    QPaintDevice* device = painter.device();
    if (device == nullptr) return;
    // The device transform maps to the pixels the engine paints: for a widget those of its window's
    // backing store, the widget's place in it included, so the extent is the engine's device's.
    const QPaintDevice* pixels = engine->paintDevice() != nullptr ? engine->paintDevice() : device;
    size_ = QSize(pixels->width(), pixels->height());
    active_ = true;

    if (clip == nullptr || device->devType() != QInternal::Image) return;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return;
    // A clip rectangle in device pixels: only where logical and device pixels are the same.
    if (!image->isDetached() || image->size() != size_ || image->devicePixelRatio() != 1.0) return;
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source) return;
    if (painter.opacity() != 1.0) return;
    writable_ = QRect(QPoint(0, 0), size_);
    if (!clip->isEmpty()) writable_ &= *clip;
    bits_ = image->bits();
    stride_ = image->bytesPerLine();
    unclipped_ = clip->isEmpty();
    glyphs_ = format == QImage::Format_RGB32 && mode == QPainter::CompositionMode_SourceOver &&
              painter.worldTransform() == transform_;
}

bool TPixelLines::Glyphs(QPointF origin, const QList<QGlyphRun>& runs, const QColor& colour) const {
    if (!glyphs_ || colour.alpha() != 255) return false;
    TGlyphTarget target;
    target.bits = bits_;
    target.stride = stride_;
    target.writable = writable_;
    target.transform = transform_;
    target.painter = painter_;
    return BlendGlyphRuns(target, origin, runs, colour.rgba());
}

void TPixelLines::Put(const QRect& pixels, const QColor& colour, int coverage) const {
    if (coverage < 255) {
        // Each pixel as the raster engine blends a span of that coverage over it.
        const QRect r = pixels & writable_;
        const quint32 faded = ScaleChannels(colour.rgba(), static_cast<quint32>(coverage));
        const quint32 rest = 255u - qAlpha(faded);
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<quint32*>(bits_ + y * stride_);
            for (int x = r.left(); x <= r.right(); ++x) line[x] = faded + ScaleChannels(line[x], rest);
        }
        return;
    }
    if (bits_ != nullptr && colour.alpha() == 255) {
        // An opaque colour drawn over or onto 32-bit pixels is the colour.
        const QRect r = pixels & writable_;
        if (r.isEmpty()) return;
        const quint32 value = colour.rgba();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<quint32*>(bits_ + y * stride_);
            std::fill(line + r.left(), line + r.left() + r.width(), value);
        }
        return;
    }
    // The pixel rectangle in logical coordinates: its edges map back to whole pixels.
    const double sx = transform_.m11(), sy = transform_.m22(), dx = transform_.dx(), dy = transform_.dy();
    const double left = (pixels.left() - dx) / sx, right = (pixels.left() + pixels.width() - dx) / sx;
    const double top = (pixels.top() - dy) / sy, bottom = (pixels.top() + pixels.height() - dy) / sy;
    painter_->fillRect(QRectF(QPointF(std::min(left, right), std::min(top, bottom)),
                              QPointF(std::max(left, right), std::max(top, bottom))),
                       colour);
}

bool TPixelLines::Fill(QPoint p1, QPoint p2, const QColor& colour) const { return Line(p1, p2, colour, 255); }

int TPixelLines::ThinCoverage(const QColor& colour, qreal width) const {
    // (A clipped painter strokes such pens otherwise.)
    if (!glyphs_ || !unclipped_ || colour.alpha() != 255 || !(width > 0.0)) return 0;
    // The engine's scale of the transform and the opacity (of 256) its stroker gives the pen.
    const qreal scale = transform_.type() <= QTransform::TxTranslate
                            ? 1.0
                            : std::max(std::abs(transform_.m11()), std::abs(transform_.m22()));
    if (width * scale > 1.0) return 0;  // not a thin pen
    const int opacity = std::clamp(static_cast<int>(256 * width * scale), 0, 256);
    return (255 * opacity) >> 8;
}

bool TPixelLines::FillThin(QPoint p1, QPoint p2, const QColor& colour, qreal width) const {
    const int coverage = ThinCoverage(colour, width);
    return coverage > 0 && Line(p1, p2, colour, coverage);
}

bool TPixelLines::Line(QPoint p1, QPoint p2, const QColor& colour, int coverage) const {
    if (!active_) return false;
    const bool horizontal = p1.y() == p2.y();
    if (!horizontal && p1.x() != p2.x()) return false;
    const QPointF d1 = transform_.map(QPointF(p1));
    const QPointF d2 = transform_.map(QPointF(p2));
    // The raster engine draws a line whose ends meet in device space as a point.
    if (qFuzzyIsNull(d1.x() - d2.x()) && qFuzzyIsNull(d1.y() - d2.y())) return false;

    // In 26.6 fixed point, truncated, as the cosmetic stroker takes the ends; the caps reach half
    // a pixel beyond them; a pixel is drawn from each rounded start up to the rounded end, on the
    // row (column) that holds the line. Ends far outside the device are pulled in first, which
    // changes nothing visible.
    const auto fixed = [](double v, int extent) {
        return static_cast<int>(std::clamp(v, -4.0, extent + 4.0) * 64.0);
    };
    const int along = horizontal ? size_.width() : size_.height();
    const int acrossExtent = horizontal ? size_.height() : size_.width();
    int a1 = fixed(horizontal ? d1.x() : d1.y(), along);
    int a2 = fixed(horizontal ? d2.x() : d2.y(), along);
    if (a1 > a2) std::swap(a1, a2);
    const int across = fixed(horizontal ? d1.y() : d1.x(), acrossExtent) >> 6;
    const int first = a1 >> 6;              // (a1 - 32 + 32) >> 6
    const int last = ((a2 + 64) >> 6) - 1;  // ((a2 + 32 + 32) >> 6) - 1
    if (last < first) return true;
    Put(horizontal ? QRect(first, across, last - first + 1, 1) : QRect(across, first, 1, last - first + 1), colour,
        coverage);
    return true;
}

namespace {

// The cosmetic stroker's way round a closed polygon of axis-parallel sides, in 26.6 fixed point:
// each side is a run of pixels from its rounded start up to its rounded end; where a side starts
// on the pixel the previous one ended on, that pixel is left out, and where the corner would
// leave a gap, the side starts a pixel early.
class TOutlineRuns {
public:
    struct TRun {
        bool horizontal;
        int from, to;  // inclusive, along the side
        int across;    // the row (column) of the side
    };

    // Before the first side: the last pixel of the closing side, as the stroker works it out.
    void Close(QPointF from, QPointF to) {
        lastDir_ = 0;
        const int x1 = Fixed(from.x()), y1 = Fixed(from.y()), x2 = Fixed(to.x()), y2 = Fixed(to.y());
        if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
            const bool swapped = y1 > y2;
            const int y = (std::min(y1, y2) + 32) >> 6, ys = (std::max(y1, y2) + 32) >> 6;
            if (y == ys) return;
            lastX_ = (swapped ? x2 : x1) >> 6;
            lastY_ = swapped ? y : ys - 1;
            lastDir_ = swapped ? kBottomToTop : kTopToBottom;
        } else {
            if (x1 == x2) return;
            const bool swapped = x1 > x2;
            const int x = (std::min(x1, x2) + 32) >> 6, xs = (std::max(x1, x2) + 32) >> 6;
            if (x == xs) return;
            lastX_ = swapped ? x : xs - 1;
            lastY_ = (swapped ? y2 : y1) >> 6;
            lastDir_ = swapped ? kRightToLeft : kLeftToRight;
        }
    }

    void Side(QPointF from, QPointF to) {
        int x1 = Fixed(from.x()), y1 = Fixed(from.y()), x2 = Fixed(to.x()), y2 = Fixed(to.y());
        const bool vertical = std::abs(x2 - x1) < std::abs(y2 - y1);
        if (vertical) {
            std::swap(x1, y1);  // work along the side in "x"
            std::swap(x2, y2);
        } else if (x1 == x2) {
            return;
        }
        const bool swapped = x1 > x2;
        if (swapped) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int dir = vertical ? (swapped ? kBottomToTop : kTopToBottom) : (swapped ? kRightToLeft : kLeftToRight);
        int a = (x1 + 32) >> 6, as = (x2 + 32) >> 6;
        if (a == as) return;
        const int across = y1 >> 6;
        // First and last pixel in drawing order, as (along, across).
        int firstA = a, lastA = as - 1;
        if (swapped) std::swap(firstA, lastA);
        const int firstX = vertical ? across : firstA, firstY = vertical ? firstA : across;
        const int endX = vertical ? across : lastA, endY = vertical ? lastA : across;
        if (lastX_ > INT_MIN) {
            if (firstX == lastX_ && firstY == lastY_) {
                if (swapped) --as; else ++a;
            } else if (lastDir_ != dir && ((lastX_ != firstX && lastY_ != firstY) || std::abs(lastX_ - firstX) > 1 ||
                                           std::abs(lastY_ - firstY) > 1)) {
                if (swapped) ++as; else --a;
            }
        }
        lastDir_ = dir;
        if (as > a && count_ < 4) runs_[count_++] = TRun{!vertical, a, as - 1, across};
        lastX_ = endX;
        lastY_ = endY;
    }

    int Count() const { return count_; }
    const TRun& Run(int i) const { return runs_[i]; }

private:
    static constexpr int kTopToBottom = 1, kBottomToTop = 2, kLeftToRight = 4, kRightToLeft = 8;
    static int Fixed(double v) { return static_cast<int>(v * 64.0); }

    int lastX_ = INT_MIN, lastY_ = INT_MIN;
    int lastDir_ = 0;
    TRun runs_[4] = {};
    int count_ = 0;
};

}  // namespace

bool TPixelLines::FillOutline(const QRect& rect, const QColor& colour) const {
    if (!active_ || colour.alpha() != 255 || rect.width() <= 0 || rect.height() <= 0) return false;
    const double right = static_cast<double>(rect.x()) + rect.width();
    const double bottom = static_cast<double>(rect.y()) + rect.height();
    const QPointF p[4] = {transform_.map(QPointF(rect.x(), rect.y())), transform_.map(QPointF(right, rect.y())),
                          transform_.map(QPointF(right, bottom)), transform_.map(QPointF(rect.x(), bottom))};
    // Sides that the stroker would clip or that are shorter than a pixel: drawn by the stroker.
    for (const QPointF& q : p)
        if (q.x() < 0.0 || q.x() > size_.width() || q.y() < 0.0 || q.y() > size_.height()) return false;
    if (std::abs(p[1].x() - p[0].x()) < 1.0 || std::abs(p[3].y() - p[0].y()) < 1.0) return false;

    TOutlineRuns outline;
    outline.Close(p[3], p[0]);
    for (int i = 0; i < 4; ++i) outline.Side(p[i], p[(i + 1) % 4]);
    for (int i = 0; i < outline.Count(); ++i) {
        const TOutlineRuns::TRun& run = outline.Run(i);
        Put(run.horizontal ? QRect(run.from, run.across, run.to - run.from + 1, 1)
                           : QRect(run.across, run.from, 1, run.to - run.from + 1),
            colour);
    }
    return true;
}

}  // namespace nemrix
