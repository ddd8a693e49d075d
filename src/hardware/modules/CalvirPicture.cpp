/*
 * Computes a drawing of the board as rectangles and labels, then paints it. CalvirPicture lays
 * everything out in pixels and marks the pins that belong to the chosen channel.
 * PaintCalvirPicture works from that result alone and never sees the configuration, so a changed
 * mode shows only after the layout is computed again. The list from CalvirConnectorPins sets how
 * many rows follow the lines, and the connector height follows from it.
 */
#include "hardware/modules/CalvirPicture.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "core/stream/Codepage.h"
#include "hardware/modules/CalvirConfig.h"

namespace nemrix {

namespace {

// The 24 rows of 11 pixels start at 162 and end at 426, above the board's lower edge at 450. A
// longer pin list would soon need a taller board and picture.
constexpr int kPictureWidth = 180;
constexpr int kPictureHeight = 456;
constexpr int kPinPitch = 11;
constexpr int kPinsTop = 162;
constexpr int kPadSize = 7;
constexpr int kPadLeft = 154;
constexpr int kLabelLeft = 14;
constexpr int kLabelRight = 148;  // the labels end here, left of the pins
constexpr int kControllerLegs = 8;

const QColor kCalvirBoardColor(22, 96, 62);
const QColor kCalvirPrintColor(240, 240, 240);
const QColor kCalvirPadColor(212, 175, 55);
const QColor kCalvirMarkColor(220, 40, 40);
const QColor kCalvirMarkBackground(255, 230, 90);
const QColor kCalvirHeaderColor(30, 30, 30);
const QColor kCalvirMetalColor(192, 192, 196);
const QColor kCalvirSlotColor(70, 70, 76);
const QColor kCalvirChipColor(28, 28, 30);
const QColor kCalvirLegColor(180, 180, 180);
const QColor kCalvirHoleColor(60, 60, 60);

QFont CalvirPictureFont(int pixels, bool bold) {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    // Pixels rather than points, so the text size keeps its relation to the 11-pixel rows at any
    // screen resolution.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

const std::vector<std::string>& CalvirConnectorPins() {
    static const std::vector<std::string> pins = {"LCD EN<-D2", "LCD RS<-D3", "LCD D4<-D4", "LCD D5<-D5",
                                                  "LCD D6<-D6", "LCD D7<-D7", "Ground GND", "Ext.  VREF",
                                                  "Ground GND", "Reset  RST", "Ground GND", "5V USB VCC"};
    return pins;
}

// An index outside 0 to 15 gives an empty list, which marks nothing. The pairs have to agree with
// kPairFirst and kPairSecond in CalvirConfig.cpp.
std::vector<int> CalvirChannelLines(int channel) {
    // C0 is line 6, C1..C5 follow.
    switch (channel) {
        case kCalvirLines: return {6, 7};
        case kCalvirLines + 1: return {6, 8};
        case kCalvirLines + 2: return {6, 9};
        case kCalvirLines + 3: return {10, 11};
        default: break;
    }
    if (channel >= 0 && channel < kCalvirLines) return {channel};
    return {};
}

TCalvirPicture CalvirPicture(const TCalvirConfig& config, int channel) {
    TCalvirPicture picture;
    picture.Size = QSize(kPictureWidth, kPictureHeight);
    picture.Board = QRect(6, 16, 168, 434);
    picture.Socket = QRect(62, 4, 56, 36);
    picture.Controller = QRect(58, 60, 64, 64);
    picture.Name = QRect(14, 136, 152, 14);
    const std::vector<std::string>& others = CalvirConnectorPins();
    const int count = kCalvirLines + static_cast<int>(others.size());
    picture.Connector = QRect(kPadLeft - 3, kPinsTop - 2, kPadSize + 6, count * kPinPitch + 4);
    const std::vector<int> marked = CalvirChannelLines(channel);
    for (int k = 0; k < count; ++k) {
        TCalvirPicturePin pin;
        const int top = kPinsTop + k * kPinPitch;
        // Centred in its row: (11 - 7) / 2 leaves 2 pixels above and below the pad.
        pin.Pad = QRect(kPadLeft, top + (kPinPitch - kPadSize) / 2, kPadSize, kPadSize);
        pin.Text = QRect(kLabelLeft, top, kLabelRight - kLabelLeft, kPinPitch);
        if (k < kCalvirLines) {
            pin.Line = kCalvirLines - 1 - k;
            // A copy, so that Index can be set without touching the configuration. The label is
            // built from line and mode, such as "C5-DIS", and not from the channel's stored Name.
            TChannelData line = config.Channels[static_cast<std::size_t>(pin.Line)];
            line.Index = pin.Line;
            pin.Label = line.DefaultName();
            for (int m : marked) pin.Marked = pin.Marked || m == pin.Line;
        } else {
            pin.Label = others[static_cast<std::size_t>(k - kCalvirLines)];
        }
        picture.Pins.push_back(std::move(pin));
    }
    return picture;
}

void PaintCalvirPicture(QPainter& painter, const TCalvirPicture& picture) {
    // Paired with restore at the end, so the caller gets its pen, brush, font and render hints
    // back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // The board with its mounting holes.
    painter.setPen(QPen(kCalvirBoardColor.darker(140), 1));
    painter.setBrush(kCalvirBoardColor);
    // Half a pixel inwards puts the one-pixel outline on pixel centres, which keeps its straight
    // edges sharp under antialiasing.
    painter.drawRoundedRect(QRectF(picture.Board).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.setPen(QPen(kCalvirPadColor, 2));
    painter.setBrush(kCalvirHoleColor);
    const QRect& b = picture.Board;
    // right() and bottom() name the last pixel, one short of the edge, hence 10 against 11. On a
    // board from x = 6 to 174 the holes sit at 17 and 163, both 11 from the edge.
    for (const QPoint& hole : {QPoint(b.left() + 11, b.top() + 11), QPoint(b.right() - 10, b.top() + 11),
                               QPoint(b.left() + 11, b.bottom() - 10), QPoint(b.right() - 10, b.bottom() - 10)}) {
        painter.drawEllipse(QPointF(hole), 4.5, 4.5);
    }

    // The USB socket over the top edge.
    painter.setPen(QPen(kCalvirSlotColor, 1));
    painter.setBrush(kCalvirMetalColor);
    painter.drawRect(QRectF(picture.Socket).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setBrush(kCalvirSlotColor);
    painter.drawRect(QRectF(picture.Socket.adjusted(10, 8, -10, -16)));

    // The controller with its legs.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCalvirLegColor);
    const QRect& c = picture.Controller;
    const double step = c.width() / static_cast<double>(kControllerLegs);
    for (int i = 0; i < kControllerLegs; ++i) {
        // 64 pixels over 8 legs give a step of 8, and 1.5 centres the 3-pixel leg: the first one
        // starts at 58 + 4 - 1.5 = 60.5.
        const double at = c.left() + step * (i + 0.5) - 1.5;
        painter.drawRect(QRectF(at, c.top() - 5, 3, 5));
        painter.drawRect(QRectF(at, c.bottom() + 1, 3, 5));
        const double y = c.top() + step * (i + 0.5) - 1.5;
        painter.drawRect(QRectF(c.left() - 5, y, 5, 3));
        painter.drawRect(QRectF(c.right() + 1, y, 5, 3));
    }
    painter.setBrush(kCalvirChipColor);
    painter.drawRect(c);
    painter.setBrush(kCalvirLegColor.darker(150));
    painter.drawEllipse(QPointF(c.left() + 8, c.top() + 8), 3, 3);

    painter.setPen(kCalvirPrintColor);
    painter.setFont(CalvirPictureFont(10, true));
    painter.drawText(picture.Name, Qt::AlignCenter, QStringLiteral("Kivra / Calvir"));

    // The pin row: the header, the lines apart from the other pins, each pin with its label.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCalvirHeaderColor);
    painter.drawRect(picture.Connector);
    painter.setFont(CalvirPictureFont(8, false));
    for (const TCalvirPicturePin& pin : picture.Pins) {
        if (pin.Marked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kCalvirMarkBackground);
            painter.drawRect(pin.Text);
        }
        // Needed for each pin, because the label of the pin before left the text pen set and the
        // pad would get an outline.
        painter.setPen(Qt::NoPen);
        painter.setBrush(pin.Marked ? kCalvirMarkColor : kCalvirPadColor);
        painter.drawRect(pin.Pad);
        painter.setPen(pin.Marked ? QColor(Qt::black) : kCalvirPrintColor);
        painter.drawText(pin.Text.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, FromCp1252(pin.Label));
    }
    // The dividing line sits on top of the first row after the lines, y = 294 in the full layout.
    // The size check keeps the index within Pins when there is no such row.
    if (picture.Pins.size() > static_cast<std::size_t>(kCalvirLines)) {
        const int y = picture.Pins[static_cast<std::size_t>(kCalvirLines)].Text.top();
        painter.setPen(QPen(kCalvirPrintColor, 1));
        painter.drawLine(QPointF(kLabelLeft + 60, y + 0.5), QPointF(picture.Connector.left() - 2, y + 0.5));
    }
    painter.restore();
}

}  // namespace nemrix
