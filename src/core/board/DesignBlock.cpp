/*
 * Codes a page's design block as a plain sequence of fields without tags, so writer and reader
 * must keep the same order. The free functions handle counts, look and text lists and leave each
 * decoration to a callback; TDesignModel calls them with nothing to write and a read callback that
 * throws. The version decides where reading stops: after the decorations, after the two colour
 * flags or after the text lists. The writer takes no version and puts out the full layout.
 */
#include "core/board/DesignBlock.h"

#include "core/model/ClassRegistry.h"
#include "core/stream/ObjectStream.h"

namespace nemrix {

void WriteTextLines(TWriter& writer, const std::vector<std::string>& lines) {
    writer.WriteInteger(static_cast<int32_t>(lines.size()));
    for (const std::string& line : lines) writer.WriteString(line);
}

// Integer n, then n Strings; a count that is not positive reads no string.
void ReadTextLines(TReader& reader, std::vector<std::string>& lines) {
    lines.clear();
    // Widened to 64 bits before doubling: a count of 2,000,000,000 asks for 4,000,000,000 bytes,
    // which int32_t cannot hold.
    const int32_t n = reader.ReadInteger();
    // Every string takes at least two bytes: a longer count cannot be met by the stream.
    if (n > 0 && !reader.HasBytesLeft(static_cast<int64_t>(n) * 2)) throw StreamReadError();
    for (int32_t i = 0; i < n; ++i) lines.push_back(reader.ReadString());
}

void WriteDesignBlock(TWriter& writer, int decorationCount, const TWriteDecoration& writeDecoration,
                      const TDesignLook& look, bool published) {
    writer.WriteInteger(int32_t{decorationCount});
    for (int i = 0; i < decorationCount; ++i) writeDecoration(i);
    writer.WriteInteger(look.BorderWidth);
    writer.WriteInteger(look.BevelWidth);
    writer.WriteInteger(look.BevelInner);
    writer.WriteInteger(look.BevelOuter);
    writer.WriteInteger(look.HintergrundFarbe);
    writer.WriteInteger(look.Color);
    writer.WriteBoolean(look.ColorFollowsPanel);
    writer.WriteBoolean(look.BackgroundFollowsPanel);
    writer.WriteInteger(look.WebSortOrder);
    writer.WriteBoolean(published);
    writer.WriteBoolean(look.WebTitle);
    WriteTextLines(writer, look.HtmlHead);
    WriteTextLines(writer, look.HtmlFoot);
}

TDesignBlockContent ReadDesignBlock(TReader& reader, uint8_t version, const TReadDecoration& readDecoration,
                                    TDesignLook& look, int32_t elementNumber) {
    const int32_t count = reader.ReadInteger();
    // Every decoration takes at least its class name, Left and Top (two bytes each at least).
    if (count > 0 && !reader.HasBytesLeft(static_cast<int64_t>(count) * 6)) throw StreamReadError();
    for (int32_t i = 0; i < count; ++i) {
        const std::string className = reader.ReadString();
        // The callback must consume exactly the rest of this decoration, since the next class name
        // is read from where it stops.
        readDecoration(className);
    }
    if (version < 40) return TDesignBlockContent::DecorationsOnly;
    look.BorderWidth = reader.ReadInteger();
    look.BevelWidth = reader.ReadInteger();
    look.BevelInner = reader.ReadInteger();
    look.BevelOuter = reader.ReadInteger();
    look.HintergrundFarbe = reader.ReadInteger();
    look.Color = reader.ReadInteger();
    look.ColorFollowsPanel = reader.ReadBoolean();
    look.BackgroundFollowsPanel = reader.ReadBoolean();
    if (version < 43) {
        // With version 41 and element number 7, WebSortOrder becomes 7, while PublishOnWeb,
        // WebTitle and both text lists keep the values they had on entry.
        look.WebSortOrder = elementNumber;
        return TDesignBlockContent::Look;
    }
    look.WebSortOrder = reader.ReadInteger();
    look.PublishOnWeb = reader.ReadBoolean();
    look.WebTitle = reader.ReadBoolean();
    ReadTextLines(reader, look.HtmlHead);
    ReadTextLines(reader, look.HtmlFoot);
    return TDesignBlockContent::LookAndWeb;
}

// ---- TDesignModel ---------------------------------------------------------------------------

void TDesignModel::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

void TDesignModel::WriteDesignBlock(QIODevice*, TWriter& writer) {
    // The qualifier is needed because the member of the same name hides the free function here. A
    // count of 0 leaves the empty callback uncalled.
    nemrix::WriteDesignBlock(writer, 0, [](int) {}, Look, Look.PublishOnWeb);
}

void TDesignModel::ReadDesignBlock(QIODevice*, TReader& reader, uint8_t version) {
    // Read into a copy: a block that fails part-way leaves the page as it was.
    TDesignLook look = Look;
    // The first class name read ends in the exception, so only a block whose count is zero or
    // negative gets past the decorations.
    nemrix::ReadDesignBlock(
        reader, version, [](const std::string& className) -> void { throw EClassNotFound(className); }, look,
        ElementNumber);
    // Reached only when the whole block was read; the stream position is not restored after a
    // failure.
    Look = std::move(look);
}

}  // namespace nemrix
