#pragma once
// One curve of the recorder chart: a transparent layer over the grid that draws its points as a
// polyline in list order (the owner fills the list, usually with a display selection of its data).
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace nemrix {

struct TChartPoint {
    double X = 0;
    double Y = 0;
};

class TKurve : public QWidget {
public:
    explicit TKurve(QWidget* parent);

    double XMin = -1.2, XMax = 11.2, YMin = -1.5, YMax = 11.2;
    std::string CurveName = "Kurve";
    std::string ExtraText;
    uint32_t Colour = 0x0000FF;  // $00BBGGRR
    int PenWidth = 0;            // 0: the thinnest line
    std::vector<TChartPoint> Points;

    void SetView(double xMin, double xMax, double yMin, double yMax);
    int XToPix(double x) const;
    int YToPix(double y) const;
    // The screen polyline (nothing with fewer than 2 points), over a copy of the point list.
    void PaintScreen(QPainter& painter) const;
    // The curve on a page at (x, y) chart pixels, scale s: segments touching the sentinel skipped.
    void PaintToPage(QPainter& painter, int x, int y, bool blackWhite, double s) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Points first … last - 1 as one polyline.
    void PaintRange(QPainter& painter, const std::vector<TChartPoint>& points, std::size_t first, std::size_t last) const;
};

}  // namespace nemrix
