#include "frontpanel/instruments/ui/Schreiber_Kurve.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <utility>

#include "core/model/GrundBT.h"
#include "frontpanel/instruments/ChartMath.h"

namespace nemrix {

TKurve::TKurve(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
}

void TKurve::SetView(double xMin, double xMax, double yMin, double yMax) {
    XMin = xMin;
    XMax = xMax;
    YMin = yMin;
    YMax = yMax;
}

int TKurve::XToPix(double x) const { return CurveXToPix(XMin, XMax, width(), x); }
int TKurve::YToPix(double y) const { return CurveYToPix(YMin, YMax, height(), y); }

void TKurve::PaintRange(QPainter& painter, const std::vector<TChartPoint>& points, std::size_t first,
                        std::size_t last) const {
    QPen pen(ColorFromBGR(Colour), PenWidth);
    painter.setPen(pen);
    QPolygon line;
    line.reserve(static_cast<int>(last - first));
    for (std::size_t i = first; i < last; ++i) line << QPoint(XToPix(points[i].X), YToPix(points[i].Y));
    painter.drawPolyline(line);
}

void TKurve::PaintScreen(QPainter& painter) const {
    if (Points.size() < 2) return;
    const std::vector<TChartPoint> copy = Points;  // a change of the list while painting does no harm
    PaintRange(painter, copy, 0, copy.size());
}

void TKurve::PaintToPage(QPainter& painter, int x, int y, bool blackWhite, double s) const {
    if (Points.size() < 2) return;
    const std::vector<TChartPoint> copy = Points;
    painter.save();
    painter.setClipRect(QRect(QPoint(PageRound(x * s), PageRound(y * s)),
                              QPoint(PageRound((x + width()) * s) - 1, PageRound((y + height()) * s) - 1)));
    painter.translate(PageRound(x * s), PageRound(y * s));
    painter.setPen(QPen(blackWhite ? QColor(0, 0, 0) : ColorFromBGR(Colour), PageRound((PenWidth + 1) * s)));
    const double w = width() * s;
    const double h = height() * s;
    auto xP = [&](double v) { return PageRound((v - XMin) * (w / (XMax - XMin))); };
    auto yP = [&](double v) { return PageRound(h - (v - YMin) * (h / (YMax - YMin))); };
    for (std::size_t i = 1; i < copy.size(); ++i) {
        const int x0 = xP(copy[i - 1].X), y0 = yP(copy[i - 1].Y), x1 = xP(copy[i].X), y1 = yP(copy[i].Y);
        if (x0 == kPageSentinel || y0 == kPageSentinel || x1 == kPageSentinel || y1 == kPageSentinel) continue;
        painter.drawLine(x0, y0, x1, y1);
    }
    painter.restore();
}

void TKurve::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (Points.size() < 2) return;
    const std::vector<TChartPoint> copy = Points;  // a change of the list while painting does no harm
    // Points in time order (a recording) are drawn, for each rectangle of the region, from the last
    // point left of it to the first point right of it, both beyond the pen's reach: the pixels
    // inside are those of the whole polyline. Other lists are drawn whole.
    const std::size_t count = copy.size();
    bool ordered = XToPix(copy.front().X) != kChartXSentinel && XToPix(copy.back().X) != kChartXSentinel;
    for (std::size_t i = 1; ordered && i < count; ++i) ordered = copy[i - 1].X <= copy[i].X;
    if (!ordered) {
        PaintRange(painter, copy, 0, count);
        return;
    }
    // Between two points with a column the columns do not fall as x grows.
    const auto columnBefore = [&](int column) {
        std::size_t lo = 0, hi = count;  // the first point whose column is column or more
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (XToPix(copy[mid].X) < column) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    const int reach = PenWidth / 2 + 2;
    for (const QRect& r : event->region()) {
        const std::size_t from = columnBefore(r.left() - reach);
        const std::size_t to = columnBefore(r.right() + reach + 1);  // the first point right of the reach
        const std::size_t first = from == 0 ? 0 : from - 1;
        const std::size_t last = std::min(count, to + 1);
        if (last < first + 2) continue;
        painter.save();
        painter.setClipRect(r, Qt::IntersectClip);
        PaintRange(painter, copy, first, last);
        painter.restore();
    }
}

}  // namespace nemrix
