/*
 * Writes and reads the print settings of an instrument window as a run of values without names or
 * tags, so both functions must keep the same order and types.
 */
#include "frontpanel/PrintFields.h"

#include "core/board/DesignBlock.h"
#include "core/stream/ObjectStream.h"

namespace nemrix {

// Zoom and ZoomFactor are both stored as they are; neither is worked out from the other here or on
// reading.
void WritePrintFields(TWriter& writer, const TPrintFields& fields) {
    writer.WriteInteger(fields.OriginX);
    writer.WriteInteger(fields.OriginY);
    writer.WriteInteger(fields.PreviewOffsetX);
    writer.WriteInteger(fields.PreviewOffsetY);
    writer.WriteInteger(fields.Zoom);
    writer.WriteFloat(fields.ZoomFactor);
    writer.WriteString(fields.Headline);
    writer.WriteBoolean(fields.BlackWhite);
    writer.WriteBoolean(fields.Centred);
    writer.WriteBoolean(fields.Background);
    writer.WriteInteger(fields.PrinterIndex);
    writer.WriteInteger(fields.Orientation);
    WriteTextLines(writer, fields.CommentLines);
}

// Each read is a statement of its own, which fixes the order in which the stream is consumed. A
// field added in one function has to be added at the same place in the other, or all values after
// it shift.
TPrintFields ReadPrintFields(TReader& reader) {
    TPrintFields fields;
    fields.OriginX = reader.ReadInteger();
    fields.OriginY = reader.ReadInteger();
    fields.PreviewOffsetX = reader.ReadInteger();
    fields.PreviewOffsetY = reader.ReadInteger();
    fields.Zoom = reader.ReadInteger();
    fields.ZoomFactor = reader.ReadFloat();
    fields.Headline = reader.ReadString();
    fields.BlackWhite = reader.ReadBoolean();
    fields.Centred = reader.ReadBoolean();
    fields.Background = reader.ReadBoolean();
    fields.PrinterIndex = reader.ReadInteger();
    fields.Orientation = reader.ReadInteger();
    ReadTextLines(reader, fields.CommentLines);
    return fields;
}

}  // namespace nemrix
