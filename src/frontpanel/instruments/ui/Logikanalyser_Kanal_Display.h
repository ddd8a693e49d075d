#pragma once
// TKanalDisplay: one channel strip of the logic analyser. It holds the 100 samples of its channel
// and draws them as a square wave over its width: sample i sits at round(i x width / 101), so the
// trace ends at 99/101 of the width. It paints no background (the display's black shows through);
// with the fill flag the high stretches are filled white.
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>

#include "frontpanel/instruments/BT_Logikanalyser.h"

namespace nemrix {

class TKanalDisplay : public QWidget {
public:
    explicit TKanalDisplay(QWidget* parent = nullptr);

    bool Fill = false;
    std::array<bool, kAnalyserSamples> Samples{};
    int32_t Colour = kAnalyserGreen;  // $00BBGGRR

    // The x of sample i on a strip of that width.
    static int SampleX(int i, int width);
    // The screen trace on a strip of that size (pen and fill, no background).
    void PaintTrace(QPainter& painter, QSize size) const;
    // The printed trace in strip pixels: a silver (black-and-white: black) frame around the strip,
    // then the trace in the strip colour (black), never filled.
    void PrintTrace(QPainter& painter, bool blackWhite) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The trace as last drawn (transparent where it draws nothing) and what it was drawn from: a
    // paint with the same samples, fill, colour and size shows the picture again.
    QImage trace_;
    std::array<bool, kAnalyserSamples> traceSamples_{};
    bool traceFill_ = false;
    int32_t traceColour_ = 0;
    qreal traceRatio_ = 0;
};

}  // namespace nemrix
