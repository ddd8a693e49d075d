#pragma once
// What an instrument window keeps of its printout between prints (the logic analyser, the
// oscilloscope, the pen plotter): where the drawing sits on the page, the preview's offset and
// size bar, the headline and comment lines, the three preview options, the printer and its
// orientation. Their records hold these fields in one order:
//   Integers printout origin x, y; Integers preview offset x, y; Integer zoom position; Float zoom
//   factor; String headline; Booleans black-and-white, page centre, background; Integers printer
//   index, orientation; Integer n and n Strings (the comment lines).
#include <cstdint>
#include <string>
#include <vector>

namespace nemrix {

class TReader;
class TWriter;

struct TPrintFields {
    int32_t OriginX = 0, OriginY = 0;                // printout origin, in window pixels
    int32_t PreviewOffsetX = 0, PreviewOffsetY = 0;  // preview pixels
    int32_t Zoom = 120;                              // the size bar's position, 0 .. 200
    long double ZoomFactor = 0.5L;                   // 10 ^ ((200 - Zoom) / 100) / 10
    std::string Headline;
    bool BlackWhite = false;
    bool Centred = true;
    bool Background = false;
    int32_t PrinterIndex = -1;  // -1: the default printer
    int32_t Orientation = 0;    // 0 portrait, 1 landscape
    std::vector<std::string> CommentLines;

    bool operator==(const TPrintFields&) const = default;
};

void WritePrintFields(TWriter& writer, const TPrintFields& fields);
// Reads the fields in the order above; a comment count the stream cannot hold is a read error.
TPrintFields ReadPrintFields(TReader& reader);

}  // namespace nemrix
