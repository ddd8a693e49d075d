#include "frontpanel/instruments/ui/Logikanalyser_Kanal_Display.h"

#include <QLine>
#include <QPainter>
#include <array>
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
    // The lines go to the painter together, each drawn as a line of its own, after the fills
    // (which leave the lines' rows and edges free).
    std::array<QLine, 2 * kAnalyserSamples> lines;
    std::size_t count = 0;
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
            lines[count++] = QLine(at, QPoint(x, y));
            y = y == 0 ? low : 0;
            at = QPoint(x, y);
            lines[count++] = QLine(QPoint(x, y == 0 ? low : 0), at);
        } else {
            lines[count++] = QLine(at, QPoint(x, y));
            at = QPoint(x, y);
        }
    }
    if (Fill && Samples[kAnalyserSamples - 1]) fillTo(SampleX(kAnalyserSamples - 1, w));
    painter.drawLines(lines.data(), static_cast<int>(count));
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
    // The trace is drawn from the samples into a picture of its own, whose pixels are either the
    // trace's or transparent, so showing it leaves what lies behind as drawing directly does; a
    // window that paints again with unchanged samples (an expose, a move) only shows it.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (trace_.size() != pixels || traceRatio_ != ratio || traceSamples_ != Samples || traceFill_ != Fill ||
        traceColour_ != Colour) {
        TFP_Element::CountPictureBuild();
        trace_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        trace_.setDevicePixelRatio(ratio);
        trace_.fill(Qt::transparent);
        if (!trace_.isNull()) {
            QPainter canvas(&trace_);
            PaintTrace(canvas, size());
        }
        traceSamples_ = Samples;
        traceFill_ = Fill;
        traceColour_ = Colour;
        traceRatio_ = ratio;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), trace_);
}

}  // namespace nemrix
