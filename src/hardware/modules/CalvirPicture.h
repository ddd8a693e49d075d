#pragma once
// The picture of the Calvir module that its configuration window shows beside the line list and
// the connector-pin list, drawn from what the program knows of the module: the board with its
// USB socket and controller, and its one row of 24 connector pins along the edge that faces the
// lists, in the lists' order (the twelve lines C5 down to B0, then the other pins). A line pin is
// labelled with its line and the mode set for it ("C5-DIS", as the module names a line by
// default), every other pin as the pin list names it; the line or the two lines of the channel
// chosen are marked. The picture is worked out as data first (sizes in pixels, fixed), then
// painted onto any painter.
#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace nemrix {

class TCalvirConfig;

// The connector pins that are no lines, top to bottom as the pin list shows them.
const std::vector<std::string>& CalvirConnectorPins();

struct TCalvirPicturePin {
    std::string Label;  // Windows-1252
    QRect Pad;          // the pin
    QRect Text;         // the label's place, beside the pin
    int Line = -1;      // 0..11 (B0..C5) for a line pin, -1 for the others
    bool Marked = false;
};

struct TCalvirPicture {
    QSize Size;
    QRect Board;
    QRect Socket;      // the USB socket, over the board's top edge
    QRect Controller;  // the controller chip
    QRect Name;        // the module's name on the board
    QRect Connector;   // the pin row
    std::vector<TCalvirPicturePin> Pins;  // top to bottom
};

// The lines (0..11) of a channel: the line itself, or the two lines of a pair (12..15).
std::vector<int> CalvirChannelLines(int channel);
TCalvirPicture CalvirPicture(const TCalvirConfig& config, int channel);
void PaintCalvirPicture(QPainter& painter, const TCalvirPicture& picture);

}  // namespace nemrix
