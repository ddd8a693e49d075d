#pragma once
// The recorder chart's x scale below the grid: ticks and labels at the label step, in the chart's
// time mode (plain numbers, durations, clock times with the date below).
#include <cstdint>
#include <vector>

#include "core/text/formats.h"
#include "frontpanel/instruments/ChartMath.h"

#include "frontpanel/instruments/ui/ChartScaleBase.h"

class QPainter;

namespace nemrix {

class TXScale : public TChartScaleBase {
public:
    explicit TXScale(QWidget* parent);

    double XMin = -1.2, XMax = 11.2;
    double Step = 10;
    TTimeMode TimeMode = TTimeMode::tmZeit;
    TDateTime StartZeit = 0;
    uint32_t TextColour = 0x000000;

    // Stores the range and recomputes the label step.
    void SetRange(double xMin, double xMax);
    void ComputeStep();
    int XToPix(double x) const;
    // The label values: the multiples of the step from XMin to XMax, a bounded number of them.
    std::vector<double> LabelValues() const;
    void PaintScreen(QPainter& painter) const;
    void PaintToPage(QPainter& painter, int x, int y, bool blackWhite, bool background, double s) const;


protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where a label of that width starts whose centred place starts at `centredLeft`: moved in to
    // end inside the scale; -1 when it would then reach the label before it (ending at
    // `previousEnd`) or the scale's left end.
    static int LabelLeft(int centredLeft, int textWidth, int scaleWidth, int previousEnd);
};

}  // namespace nemrix
