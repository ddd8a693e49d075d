#include "frontpanel/instruments/PlotterDrawing.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/model/GrundBT.h"
#include "core/stream/Codepage.h"
#include "core/text/PinValueText.h"
#include "platform/Fonts.h"

namespace nemrix {

namespace {

// Nearest, halves to even. rint gives the value nearbyint gives (it may only raise the inexact
// flag besides) and is one instruction where nearbyint is a library call: the step rounds seven
// times.
long double Nearest(long double v) { return std::rint(v); }

int Round(long double v) { return static_cast<int>(Nearest(v)); }

bool Finite(long double v) { return std::isfinite(v); }

// A grid pen: 1 pixel (width 0) or `width` pixels, in the grid colour.
QPen GridPen(uint32_t colour, int width) {
    QPen pen(ColorFromBGR(colour), width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

}  // namespace

// =============================================================================== conversions

int TPlotterDrawing::Level(long double volts, int maximum) {
    if (!(volts > 0)) return 0;  // negative, zero or no number
    const long double v = Nearest(volts / 5 * 255);
    return v >= maximum ? maximum : static_cast<int>(v);
}

int TPlotterDrawing::Width(long double value) {
    if (!(value > 0)) return 0;
    const long double v = Nearest(value);
    return v >= kMaxPenWidth ? kMaxPenWidth : static_cast<int>(v);
}

long double TPlotterDrawing::RangeFactor(long double value) { return value == 0 || std::isnan(value) ? 1 : value; }

std::string TPlotterDrawing::LabelText(long double value, const std::string& unit) {
    return LocalizeDecimalSeparator(FormatGeneral(value, 15, 0)) + unit;
}

// =============================================================================== the picture

void TPlotterDrawing::Changed(const QRect& part) {
    if (OnChanged && !part.isEmpty()) OnChanged(part);
}

bool TPlotterDrawing::Resize(QSize size) {
    size = size.expandedTo(QSize(0, 0));
    if (size == picture_.size()) return false;
    picture_ = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
    Clear();
    return true;
}

void TPlotterDrawing::DrawWaitingStrokes() const {
    if (waiting_.empty()) return;
    if (!picture_.isNull()) {
        QPainter painter(&picture_);
        QPen pen(ColorFromBGR(waiting_.front().Colour), waiting_.front().Width, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        uint32_t colour = waiting_.front().Colour;
        int width = waiting_.front().Width;
        painter.setPen(pen);
        for (const TStroke& stroke : waiting_) {
            if (stroke.Colour != colour || stroke.Width != width) {
                colour = stroke.Colour;
                width = stroke.Width;
                pen.setColor(ColorFromBGR(colour));
                pen.setWidth(width);
                painter.setPen(pen);
            }
            painter.drawLine(stroke.From, stroke.To);
        }
    }
    waiting_.clear();
}

void TPlotterDrawing::Clear() {
    stroking_ = false;
    // Whatever waits to be drawn is covered by the clearing.
    waiting_.clear();
    // The next step builds the labels anew from the ranges (a record may have set other texts).
    labelsBuilt_ = false;
    if (picture_.isNull()) return;
    picture_.fill(Qt::black);
    {
        QPainter painter(&picture_);
        // The background inside a frame of the grid colour, 2 pixels wide.
        const int w = picture_.width();
        const int h = picture_.height();
        painter.fillRect(QRect(0, 0, w, h), ColorFromBGR(Look.GridColour));
        painter.fillRect(QRect(2, 2, w - 4, h - 4), ColorFromBGR(Look.Background));
        DrawGrid(painter);
    }
    Changed(picture_.rect());
}

void TPlotterDrawing::DrawGrid() {
    DrawWaitingStrokes();
    if (picture_.isNull()) return;
    QPainter painter(&picture_);
    DrawGrid(painter);
}

void TPlotterDrawing::DrawGrid(QPainter& painter) const {
    const int W = picture_.width();
    const int H = picture_.height();
    if (W <= 0 || H <= 0) return;
    const int w = W - 1;
    const int h = H - 1;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (Look.CentreLineY) {
        painter.setPen(GridPen(Look.GridColour, 2));
        const int x = Round(w / 2.0L);
        painter.drawLine(x, 0, x, h);
    }
    if (Look.CentreLineX) {
        painter.setPen(GridPen(Look.GridColour, 2));
        const int y = Round(h / 2.0L);
        painter.drawLine(0, y, w, y);
    }
    painter.setPen(GridPen(Look.GridColour, 0));
    if (Look.GridKind == TPlotterLook::kCartesian) {
        for (int i = 0; i <= 20; ++i) {
            const int x = Round(w * i / 20.0L);
            const int y = Round(h * i / 20.0L);
            painter.drawLine(x, 0, x, h);
            painter.drawLine(0, y, w, y);
        }
    } else if (Look.GridKind == TPlotterLook::kPolar) {
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i <= 10; ++i) {
            const int left = Round(w * i / 20.0L);
            const int top = Round(h * i / 20.0L);
            const int right = Round(w - w * i / 20.0L);
            const int bottom = Round(h - h * i / 20.0L);
            // Right and bottom are outside the ring, as the bounding box of an ellipse has them.
            if (right - left > 1 && bottom - top > 1) painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
        }
    }

    const QFont font = platform::MakeFont(QStringLiteral("Arial"), 12);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(ColorFromBGR(Look.TextColour));
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(ColorFromBGR(Look.Background));
    const auto label = [&](int x, int y, const std::string& text) {
        painter.drawText(QPoint(x, y + metrics.ascent()), FromCp1252(text));
    };
    const auto width = [&](const std::string& text) { return metrics.horizontalAdvance(FromCp1252(text)); };
    if (Look.LabelLeft) label(3, H / 2 + 3, Labels[kXMin]);
    if (Look.LabelRight) label(W - width(Labels[kXMax]) - 3, H / 2 + 3, Labels[kXMax]);
    if (Look.LabelTop) label(W / 2 + 3, 3, Labels[kYMax]);
    if (Look.LabelBottom) label(W / 2 + 3, H - metrics.height() - 3, Labels[kYMin]);
    painter.restore();
}

// =============================================================================== the pen

QRect TPlotterDrawing::MarkerAt(QPoint p) const { return QRect(p.x() - 3, p.y() - 3, kMarkerSize, kMarkerSize); }

void TPlotterDrawing::SetMarkerVisible(bool visible) {
    if (visible == markerVisible_) return;
    markerVisible_ = visible;
    Changed(marker_);
    // Shown again, the marker sits on the pen, wherever the pen went while it was hidden.
    if (visible && marker_ != MarkerAt(last_)) {
        marker_ = MarkerAt(last_);
        Changed(marker_);
    }
}

void TPlotterDrawing::RebuildLabels() {
    const std::array<long double, 4> values = {XMin, XMax, YMin, YMax};
    if (labelsBuilt_ && values == labelValues_ && labelUnitX_ == Look.UnitX && labelUnitY_ == Look.UnitY) return;
    labelsBuilt_ = true;
    labelValues_ = values;
    labelUnitX_ = Look.UnitX;
    labelUnitY_ = Look.UnitY;
    Labels[kXMin] = LabelText(XMin, Look.UnitX);
    Labels[kXMax] = LabelText(XMax, Look.UnitX);
    Labels[kYMin] = LabelText(YMin, Look.UnitY);
    Labels[kYMax] = LabelText(YMax, Look.UnitY);
}

void TPlotterDrawing::PlotStep() {
    // A point outside the ranges, or one that is no number, lifts the pen.
    const bool inside = Finite(X) && Finite(Y) && Finite(XMin) && Finite(XMax) && Finite(YMin) && Finite(YMax) &&
                        X >= XMin && X <= XMax && Y >= YMin && Y <= YMax;
    const long double W = picture_.width();
    const long double H = picture_.height();
    const long double fx = inside ? W * (X - XMin) / (XMax - XMin) : 0;
    const long double fy = inside ? H - H * (Y - YMin) / (YMax - YMin) : 0;
    // A range of no width gives no pixel.
    if (!inside || !Finite(fx) || !Finite(fy)) {
        stroking_ = false;
        return;
    }
    const QPoint p(Round(fx), Round(fy));
    const uint32_t colour = PenColour();
    if (p != last_) {
        if (PenDown && stroking_ && !picture_.isNull()) {
            if (waiting_.size() >= kMaxWaitingStrokes) DrawWaitingStrokes();
            waiting_.push_back(TStroke{last_, p, colour, PenWidth});
            // The rectangle both points span, grown by 1 and by half the pen, so a wide line is
            // shown whole.
            const int grow = 1 + PenWidth / 2;
            Changed(QRect(QPoint(std::min(last_.x(), p.x()) - grow, std::min(last_.y(), p.y()) - grow),
                          QPoint(std::max(last_.x(), p.x()) + grow, std::max(last_.y(), p.y()) + grow)));
        }
        if (markerVisible_) {
            Changed(marker_);
            marker_ = MarkerAt(p);
            Changed(marker_);
        }
        last_ = p;
    }
    // The pen is on the picture: the next point continues from here (also after a lift back onto
    // the very pixel it left).
    stroking_ = true;

    RebuildLabels();
    if (Labels != drawnLabels_) {
        drawnLabels_ = Labels;
        if (Fade == 0) Clear();
    }
    if (markerVisible_ && markerColour_ != colour) {
        markerColour_ = colour;
        Changed(marker_);
    }
}

void TPlotterDrawing::FadeStep() {
    if (Fade <= 0 || picture_.isNull()) return;
    DrawWaitingStrokes();
    const int a = std::min(Fade, kMaxFade);
    // Per channel (red, green, blue: the bytes of $00BBGGRR from the low one), what each value
    // becomes: c + (background - c) x a / 255, nearest.
    std::array<std::array<uint32_t, 256>, 3> step{};
    for (int channel = 0; channel < 3; ++channel) {
        const int target = static_cast<int>((Look.Background >> (8 * channel)) & 0xFF);
        for (int c = 0; c < 256; ++c) {
            const int d = target - c;
            const int moved = d >= 0 ? (d * a + 127) / 255 : -((-d * a + 127) / 255);
            step[std::size_t(channel)][std::size_t(c)] = static_cast<uint32_t>(c + moved);
        }
    }
    // A pixel of the picture is 0xFFRRGGBB.
    const auto& red = step[0];
    const auto& green = step[1];
    const auto& blue = step[2];
    const int w = picture_.width();
    for (int y = 0; y < picture_.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(picture_.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = line[x];
            line[x] = 0xFF000000u | red[(p >> 16) & 0xFF] << 16 | green[(p >> 8) & 0xFF] << 8 | blue[p & 0xFF];
        }
    }
    DrawGrid();
    Changed(picture_.rect());
}

}  // namespace nemrix
