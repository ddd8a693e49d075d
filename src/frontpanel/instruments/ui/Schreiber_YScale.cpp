/*
 * Labels the y axis of the recorder chart on screen and on paper. A new range or a new widget
 * height yields a new step, the step yields the label values, and both painters walk those same
 * values, so paper shows the labels the screen was laid out for. Painting only reads YMin, YMax
 * and Step, so code that writes the public limits directly must call ComputeStep itself.
 */
#include "frontpanel/instruments/ui/Schreiber_YScale.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "frontpanel/instruments/ChartMath.h"
#include "platform/Fonts.h"

namespace nemrix {

TYScale::TYScale(QWidget* parent) : TChartScaleBase(parent) {
    setCursor(Qt::SizeVerCursor);
    setAutoFillBackground(true);
}

void TYScale::SetRange(double yMin, double yMax) {
    YMin = yMin;
    YMax = yMax;
    ComputeStep();
}

void TYScale::ComputeStep() {
    // At 26 pixels or less the former step stays in force, at first the 5 from the header.
    if (height() > 26) Step = YScaleStep(YMin, YMax, height());
}

int TYScale::YToPix(double y) const { return YScaleYToPix(YMin, YMax, height(), y); }

std::vector<double> TYScale::LabelValues() const {
    // The last argument grows with the range: the initial limits give (11.2 + 1.5) / 100000 =
    // 0.000127.
    return StepValues(FirstMultiple(YMin, Step), YMax, Step, true, MaxWalkValues(height(), kYLabelSpacing),
                      (YMax - YMin) / 100000);
}

void TYScale::PaintScreen(QPainter& painter) const {
    const QFont font = platform::MakeFont(QStringLiteral("ARIAL"), 12);
    painter.setFont(font);
    painter.setPen(ColorFromBGR(TextColour));
    const QFontMetrics metrics(font);
    for (const double v : LabelValues()) {
        const int py = YToPix(v);
        // The text's top edge lies 10 pixels above py, so a label at 8 would begin at -2 and be
        // cut off.
        if (py <= 8) continue;
        const QString text = FromCp1252(ChartNumber(v, 4, 4));
        painter.drawText(QPoint(width() - metrics.horizontalAdvance(text) - 1, py - 10 + metrics.ascent()), text);
    }
}

void TYScale::PaintToPage(QPainter& painter, int x, int y, bool blackWhite, bool background, double s) const {
    painter.save();
    painter.translate(PageRound(x * s), PageRound(y * s));
    if (background && !blackWhite) {
        painter.fillRect(QRect(0, 0, PageRound(width() * s), PageRound(height() * s)), ColorFromBGR(FillColour));
    }
    const QFont font = platform::MakeFont(QStringLiteral("ARIAL"), std::max(1, PageRound(10 * s)));
    painter.setFont(font);
    painter.setPen(QPen(blackWhite ? QColor(0, 0, 0) : ColorFromBGR(TextColour), 0));
    const QFontMetrics metrics(font);
    // 25 widget pixels stay free below YMin. With height 225 and s = 2, h is 400: YMin lands at
    // 400, the middle of the range at 200, YMax at 0.
    const double h = (height() - 25) * s;
    for (const double v : LabelValues()) {
        const int py = PageRound(h - (v - YMin) * (h / (YMax - YMin)));
        if (py <= 8) continue;
        const QString text = FromCp1252(ChartNumber(v, 4, 4));
        painter.drawText(QPoint(PageRound(width() * s) - metrics.horizontalAdvance(text) - PageRound(s),
                                py - PageRound(4 * s) + metrics.ascent()),
                         text);
    }
    painter.restore();
}

void TYScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintScreen(painter);
}

void TYScale::resizeEvent(QResizeEvent*) { ComputeStep(); }

}  // namespace nemrix
