#pragma once
// The recorder chart's y scale left of the grid: labels at its own step (near-zero values read
// "0"), right-aligned.
#include <QWidget>
#include <cstdint>
#include <functional>

class QPainter;

namespace nemrix {

class TYScale : public QWidget {
public:
    explicit TYScale(QWidget* parent);

    double YMin = -1.5, YMax = 11.2;
    double Step = 5;
    uint32_t TextColour = 0x000000;
    uint32_t FillColour = 0xFFFFFF;  // used on paper only

    void SetRange(double yMin, double yMax);
    void ComputeStep();
    int YToPix(double y) const;
    // The label values from the first multiple of the step, near-zero values snapped to 0.
    std::vector<double> LabelValues() const;
    void PaintScreen(QPainter& painter) const;
    void PaintToPage(QPainter& painter, int x, int y, bool blackWhite, bool background, double s) const;

    std::function<void(QMouseEvent*)> OnMousePress, OnMouseMove, OnMouseRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace nemrix
