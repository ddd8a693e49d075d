#include "frontpanel/instruments/ui/Schreiber_Xscale.h"

#include <QFontMetrics>
#include <QPainter>

#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "platform/Fonts.h"

namespace nemrix {

TXScale::TXScale(QWidget* parent) : TChartScaleBase(parent) { setCursor(Qt::SizeHorCursor); }

void TXScale::SetRange(double xMin, double xMax) {
    XMin = xMin;
    XMax = xMax;
    ComputeStep();
}

void TXScale::ComputeStep() {
    if (width() > 1) Step = XScaleStep(TimeMode, XMin, XMax, width());
}

int TXScale::XToPix(double x) const { return CurveXToPix(XMin, XMax, width(), x); }

std::vector<double> TXScale::LabelValues() const {
    return StepValues(FirstMultiple(XMin, Step), XMax, Step, true, MaxWalkValues(width(), kXLabelSpacing));
}

void TXScale::PaintScreen(QPainter& painter) const {
    const QFont font = platform::MakeFont(QStringLiteral("ARIAL"), 12);
    painter.setFont(font);
    painter.setPen(ColorFromBGR(TextColour));
    const QFontMetrics metrics(font);
    for (const double v : LabelValues()) {
        const int px = XToPix(v);
        painter.drawLine(px, 0, px, 2);
        const QString text = FromCp1252(XLabelText(TimeMode, XMin, XMax, v, StartZeit));
        const int left = px - metrics.horizontalAdvance(text) / 2;
        if (left < 0) continue;
        painter.drawText(QPoint(left, 2 + metrics.ascent()), text);
        if (TimeMode == TTimeMode::tmUhrzeit && v > 0) {
            const QString date = FromCp1252(DateToText(v, StartZeit));
            const int dateLeft = px - metrics.horizontalAdvance(date) / 2;
            if (dateLeft >= 0) painter.drawText(QPoint(dateLeft, 12 + metrics.ascent()), date);
        }
    }
}

void TXScale::PaintToPage(QPainter& painter, int x, int y, bool blackWhite, bool background, double s) const {
    painter.save();
    painter.translate(PageRound(x * s), PageRound(y * s));
    const double w = width() * s;
    auto xP = [&](double v) { return PageRound((v - XMin) * (w / (XMax - XMin))); };
    if (background && !blackWhite) {
        painter.fillRect(QRect(QPoint(xP(XMin), 0), QPoint(xP(XMax) - 1, PageRound(height() * s) - 1)),
                         parentWidget() != nullptr ? parentWidget()->palette().window() : QBrush(Qt::white));
    }
    const QFont font = platform::MakeFont(QStringLiteral("ARIAL"), std::max(1, PageRound(11 * s)));
    painter.setFont(font);
    const QColor colour = blackWhite ? QColor(0, 0, 0) : ColorFromBGR(TextColour);
    painter.setPen(QPen(colour, 0));
    const QFontMetrics metrics(font);
    for (const double v : LabelValues()) {
        const int px = xP(v);
        painter.drawLine(px, 0, px, PageRound(2 * s));
        const QString text = FromCp1252(XLabelText(TimeMode, XMin, XMax, v, StartZeit));
        const int tw = metrics.horizontalAdvance(text);
        if (px - tw / 2 >= 0 && px - tw / 2 + tw <= s * width()) {
            painter.drawText(QPoint(px - tw / 2, PageRound(2 * s) + metrics.ascent()), text);
        }
        if (TimeMode == TTimeMode::tmUhrzeit && v > 0) {
            const QString date = FromCp1252(DateToText(v, StartZeit));
            const int dw = metrics.horizontalAdvance(date);
            if (px - dw / 2 >= 0 && px - dw / 2 + dw <= s * width()) {
                painter.drawText(QPoint(px - dw / 2, PageRound(15 * s) + metrics.ascent()), date);
            }
        }
    }
    painter.restore();
}

void TXScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintScreen(painter);
}

void TXScale::resizeEvent(QResizeEvent*) { ComputeStep(); }

}  // namespace nemrix
