#include "frontpanel/instruments/ui/Logikanalyser_Kanal_Display.h"

#include <QPainter>
#include <cmath>

#include "core/model/GrundBT.h"
#include "frontpanel/ui/FP_Element.h"

namespace nemrix {

namespace {

constexpr uint32_t kSilver = 0xC0C0C0;

}  // namespace

TKanalDisplay::TKanalDisplay(QWidget* parent) : QWidget(parent) {
    setGeometry(0, 0, 200, 20);
    setAttribute(Qt::WA_NoSystemBackground);
}

int TKanalDisplay::SampleX(int i, int width) { return static_cast<int>(std::nearbyint(double(i) * width / 101)); }

void TKanalDisplay::PaintTrace(QPainter& painter, QSize size) const {
    const int w = size.width();
    const int h = size.height();
    const int low = h - 1;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(ColorFromBGR(static_cast<uint32_t>(Colour)), 0));
    painter.setBrush(Qt::NoBrush);
    // The filled stretch runs from just right of its rising edge up to its falling edge (the
    // right and bottom sides outside, as a rectangle fill leaves them).
    int fillLeft = 1;
    const auto fillTo = [&](int right) {
        if (right > fillLeft && h > 1) painter.fillRect(QRect(fillLeft, 1, right - fillLeft, h - 1), Qt::white);
    };
    int y = Samples[0] ? 0 : low;
    QPoint at(0, y);
    for (int i = 1; i < kAnalyserSamples; ++i) {
        const int x = SampleX(i, w);
        if (Samples[std::size_t(i)] != Samples[std::size_t(i - 1)]) {
            if (Fill) {
                if (Samples[std::size_t(i)]) {
                    fillLeft = x + 1;
                } else {
                    fillTo(x);
                }
            }
            painter.drawLine(at, QPoint(x, y));
            y = y == 0 ? low : 0;
            at = QPoint(x, y);
            painter.drawLine(QPoint(x, y == 0 ? low : 0), at);
        } else {
            painter.drawLine(at, QPoint(x, y));
            at = QPoint(x, y);
        }
    }
    if (Fill && Samples[kAnalyserSamples - 1]) fillTo(SampleX(kAnalyserSamples - 1, w));
}

void TKanalDisplay::PrintTrace(QPainter& painter, bool blackWhite) const {
    const int w = width();
    const int h = height();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(blackWhite ? Qt::black : ColorFromBGR(kSilver), 1));
    painter.drawRect(QRect(QPoint(-1, -2), QPoint(w - 3, h)));
    painter.setPen(QPen(blackWhite ? Qt::black : ColorFromBGR(static_cast<uint32_t>(Colour)), 1));
    int y = Samples[0] ? 0 : h - 1;
    QPoint at(0, y);
    for (int i = 1; i < kAnalyserSamples; ++i) {
        const int x = SampleX(i, w);
        painter.drawLine(at, QPoint(x, y));
        at = QPoint(x, y);
        if (Samples[std::size_t(i)] != Samples[std::size_t(i - 1)]) {
            y = y == 0 ? h - 1 : 0;
            painter.drawLine(at, QPoint(x, y));
            at = QPoint(x, y);
        }
    }
}

void TKanalDisplay::paintEvent(QPaintEvent*) {
    TFP_Element::CountPaint();
    TFP_Element::CountPictureBuild();  // the trace is drawn from the samples at every paint
    QPainter painter(this);
    PaintTrace(painter, size());
}

}  // namespace nemrix
