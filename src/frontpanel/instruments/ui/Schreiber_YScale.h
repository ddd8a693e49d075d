#pragma once
// The recorder chart's y scale left of the grid: labels at its own step (near-zero values read
// "0"), right-aligned.
#include <cstdint>
#include <vector>

#include "frontpanel/instruments/ui/ChartScaleBase.h"

class QPainter;

namespace nemrix {

class TYScale : public TChartScaleBase {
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


protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace nemrix
