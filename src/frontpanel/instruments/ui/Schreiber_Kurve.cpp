#include "frontpanel/instruments/ui/Schreiber_Kurve.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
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

void TKurve::PaintRange(QPainter& painter, const std::vector<TChartPoint>& points, std::size_t first) const {
    QPen pen(ColorFromBGR(Colour), PenWidth);
    painter.setPen(pen);
    QPolygon line;
    line.reserve(static_cast<int>(points.size() - first));
    for (std::size_t i = first; i < points.size(); ++i) line << QPoint(XToPix(points[i].X), YToPix(points[i].Y));
    painter.drawPolyline(line);
}

void TKurve::PaintScreen(QPainter& painter) const {
    if (Points.size() < 2) return;
    const std::vector<TChartPoint> copy = Points;  // a change of the list while painting does no harm
    PaintRange(painter, copy, 0);
}

void TKurve::PaintTail(QPainter& painter, int n) const {
    if (n < 0 || Points.size() < static_cast<std::size_t>(n) + 1 || Points.size() < 2) return;
    const std::vector<TChartPoint> copy = Points;
    PaintRange(painter, copy, copy.size() - static_cast<std::size_t>(n) - 1);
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
    const int tail = std::exchange(pendingTail_, -1);
    if (tail >= 0 && event->rect().left() >= width() - tail - 1) {
        PaintTail(painter, tail);
        return;
    }
    PaintScreen(painter);
}

}  // namespace nemrix
