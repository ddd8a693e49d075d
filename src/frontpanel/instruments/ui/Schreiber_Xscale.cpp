/*
 * Draws the scale's ticks and labels at multiples of a step that depends on time mode, range and
 * width. SetRange and a resize recompute that step; code that sets XMin, XMax or TimeMode directly
 * has to call ComputeStep itself. Screen and page take the same LabelValues, so they carry the
 * same ticks, and both ask LabelLeft for room, each with its own font and width, so the labels
 * shown can differ.
 */
#include "frontpanel/instruments/ui/Schreiber_Xscale.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "core/stream/Codepage.h"
#include "core/model/GrundBT.h"
#include "platform/Fonts.h"

namespace nemrix {

TXScale::TXScale(QWidget* parent) : TChartScaleBase(parent) { setCursor(Qt::SizeHorCursor); }

// Stores the pair as it comes, neither ordered nor checked, and asks for no repaint.
void TXScale::SetRange(double xMin, double xMax) {
    XMin = xMin;
    XMax = xMax;
    ComputeStep();
}

void TXScale::ComputeStep() {
    // At a width of 1 or less the old step stays until a resize brings a usable width.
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
    // Starting at -1 lets the first label begin at pixel 0, as LabelLeft wants a start beyond the
    // previous end. Texts and dates stand in separate rows, so each row has its own end.
    int textEnd = -1, dateEnd = -1;  // where the labels drawn last end
    for (const double v : LabelValues()) {
        const int px = XToPix(v);
        painter.drawLine(px, 0, px, 2);
        const QString text = FromCp1252(XLabelText(TimeMode, XMin, XMax, v, StartZeit));
        const int tw = metrics.horizontalAdvance(text);
        const int left = LabelLeft(px - tw / 2, tw, width(), textEnd);
        // The first test drops a label that would stick out on the left, the second one that has
        // no room. The tick stays, but the date of this value is left out too.
        if (px - tw / 2 < 0 || left < 0) continue;
        painter.drawText(QPoint(left, 2 + metrics.ascent()), text);
        // Moved on only for a label really drawn, so a dropped one takes no room from the next.
        textEnd = left + tw;
        if (TimeMode == TTimeMode::tmUhrzeit && v > 0) {
            const QString date = FromCp1252(DateToText(v, StartZeit));
            const int dw = metrics.horizontalAdvance(date);
            const int dateLeft = LabelLeft(px - dw / 2, dw, width(), dateEnd);
            if (px - dw / 2 >= 0 && dateLeft >= 0) {
                painter.drawText(QPoint(dateLeft, 12 + metrics.ascent()), date);
                dateEnd = dateLeft + dw;
            }
        }
    }
}

int TXScale::LabelLeft(int centredLeft, int textWidth, int scaleWidth, int previousEnd) {
    // A label at the scale's right end (the last value of the range) is moved in to end there,
    // unless it would then run into the label before it.
    const int left = std::min(centredLeft, scaleWidth - 1 - textWidth);
    // With width 300 and a text of 40, a centred start of 275 becomes 259. That is returned if the
    // label before ends at 250, but -1 if it ends at 260.
    return left > previousEnd ? left : -1;
}

void TXScale::PaintToPage(QPainter& painter, int x, int y, bool blackWhite, bool background, double s) const {
    painter.save();
    painter.translate(PageRound(x * s), PageRound(y * s));
    const double w = width() * s;
    auto xP = [&](double v) { return PageRound((v - XMin) * (w / (XMax - XMin))); };
    if (background && !blackWhite) {
        // The corner point belongs to the rectangle, hence the - 1 on both axes.
        painter.fillRect(QRect(QPoint(xP(XMin), 0), QPoint(xP(XMax) - 1, PageRound(height() * s) - 1)),
                         parentWidget() != nullptr ? parentWidget()->palette().window() : QBrush(Qt::white));
    }
    // At a very small scale the size would round to 0; at least one pixel is kept.
    const QFont font = platform::MakeFont(QStringLiteral("ARIAL"), std::max(1, PageRound(11 * s)));
    painter.setFont(font);
    const QColor colour = blackWhite ? QColor(0, 0, 0) : ColorFromBGR(TextColour);
    painter.setPen(QPen(colour, 0));
    const QFontMetrics metrics(font);
    // Cut, not rounded: 301 pixels at scale 1.5 give 451, so no label is placed beyond the scale's
    // true end.
    const int pageWidth = static_cast<int>(s * width());
    int textEnd = -1, dateEnd = -1;
    for (const double v : LabelValues()) {
        const int px = xP(v);
        painter.drawLine(px, 0, px, PageRound(2 * s));
        const QString text = FromCp1252(XLabelText(TimeMode, XMin, XMax, v, StartZeit));
        const int tw = metrics.horizontalAdvance(text);
        const int left = LabelLeft(px - tw / 2, tw, pageWidth, textEnd);
        // No continue here, unlike on the screen: the date below is judged by its own width even
        // when the text is dropped.
        if (px - tw / 2 >= 0 && left >= 0) {
            painter.drawText(QPoint(left, PageRound(2 * s) + metrics.ascent()), text);
            textEnd = left + tw;
        }
        if (TimeMode == TTimeMode::tmUhrzeit && v > 0) {
            const QString date = FromCp1252(DateToText(v, StartZeit));
            const int dw = metrics.horizontalAdvance(date);
            const int dateLeft = LabelLeft(px - dw / 2, dw, pageWidth, dateEnd);
            if (px - dw / 2 >= 0 && dateLeft >= 0) {
                painter.drawText(QPoint(dateLeft, PageRound(15 * s) + metrics.ascent()), date);
                dateEnd = dateLeft + dw;
            }
        }
    }
    painter.restore();
}

void TXScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintScreen(painter);
}

// A new width leaves the range alone but changes how many labels fit, and so the step.
void TXScale::resizeEvent(QResizeEvent*) { ComputeStep(); }

}  // namespace nemrix
