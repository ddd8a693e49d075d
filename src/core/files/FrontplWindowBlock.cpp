/*
 * Turns a TFrontplWindowBlock into stream items and back, and supplies its language-dependent
 * defaults. Writing uses the newest layout and puts no version number in the block, so the reader
 * is told the version by its caller. Reading takes the same items in the same order, in steps at
 * versions 3, 40, 43 and 44, and gives what an older layout lacks a default or leaves the value
 * already present. No call passes an item's name, so a change of order or type in one direction
 * needs the same change in the other.
 */
#include "core/files/FrontplWindowBlock.h"

#include <algorithm>
#include <array>

#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"

namespace nemrix {

namespace {

void WriteInt16(TWriter& writer, int32_t value) {
    // Low byte first: -2 becomes FFFE hex and is written as FE, FF. Values outside -32768 to 32767
    // lose their upper bits, so 40000 comes back as -25536.
    const auto v = static_cast<uint16_t>(value);
    const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
    writer.Write(bytes, sizeof bytes);
}

int32_t ReadInt16(TReader& reader) {
    uint8_t bytes[2];
    reader.Read(bytes, sizeof bytes);
    // The step through int16_t restores the sign: FE, FF gives 65534 and then -2.
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

void WriteColor(TWriter& writer, int32_t value) {
    // Low byte first: 14215660 is D8E9EC hex and is written as EC, E9, D8, 00.
    const auto v = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
    writer.Write(bytes, sizeof bytes);
}

int32_t ReadColor(TReader& reader) {
    uint8_t bytes[4];
    reader.Read(bytes, sizeof bytes);
    // Each byte is widened to unsigned first, because a fourth byte of 80 hex or more, shifted by
    // 24, would not fit a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

// ShortString[50] as stored: the length byte, the characters, zeros up to 51 bytes.
void WriteTitle(TWriter& writer, const std::string& title) {
    // The array starts as zeros, so "ABC" is written as 3, the three characters and 47 zeros.
    std::array<uint8_t, kWindowTitleLength + 1> bytes{};
    const std::size_t n = std::min(title.size(), kWindowTitleLength);
    bytes[0] = static_cast<uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i + 1] = static_cast<uint8_t>(title[i]);
    writer.Write(bytes.data(), bytes.size());
}

// A length byte above 50 (a damaged file) is taken as 50.
std::string ReadTitle(TReader& reader) {
    std::array<uint8_t, kWindowTitleLength + 1> bytes{};
    // Takes all 51 bytes whatever the length byte says, so that the next item starts in the right
    // place.
    reader.Read(bytes.data(), bytes.size());
    const std::size_t n = std::min<std::size_t>(bytes[0], kWindowTitleLength);
    return std::string(reinterpret_cast<const char*>(bytes.data() + 1), n);
}

void WriteLines(TWriter& writer, const std::vector<std::string>& lines) {
    writer.WriteInteger(static_cast<int32_t>(lines.size()));
    for (const std::string& line : lines) writer.WriteString(line);
}

// Integer n, then n Strings; a count that is not positive reads no string. Every string takes at
// least two bytes, so a count the rest of the stream cannot hold is refused before anything grows.
std::vector<std::string> ReadLines(TReader& reader) {
    const int32_t n = reader.ReadInteger();
    // With n = 1000 and 1500 bytes left, 2000 exceeds 1500 and the read stops before reserve. The
    // product is 64-bit because doubling a count above 1073741823 would overflow int32_t.
    if (n > 0 && static_cast<int64_t>(n) * 2 > reader.BytesLeft()) throw StreamReadError();
    std::vector<std::string> lines;
    if (n > 0) lines.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) lines.push_back(reader.ReadString());
    return lines;
}

}  // namespace

std::string DefaultFrontPanelTitle() {
    return ByLanguage("Frontplatte", "Front panel", "Panneau de contr\xF4le");
}

std::string DefaultPanelCaption(int existingTabs) {
    // Captions count from 1: with no existing tab the English one is "Front panel 1".
    return DefaultFrontPanelTitle() + " " + std::to_string(existingTabs + 1);
}

// The parts are joined as they are, so ProgramFolder has to end with a separator. It is read at
// each call, so it must be set before the first block is made.
std::string DefaultCompanionPath() { return ProgramFolder + "TessoWebServer/TessoWebServer10.exe"; }

TFrontplWindowBlock InitialWindowBlock() {
    TFrontplWindowBlock block;
    block.Title = DefaultFrontPanelTitle();
    block.TabCaptions = {DefaultPanelCaption(0)};
    block.TabIndex = 0;
    // The reset below leaves this path alone. It does turn AutoSave on, which the struct itself
    // starts as off.
    block.CompanionPath = DefaultCompanionPath();
    // The program's first project is a new project like every later one.
    ResetWindowBlockForNewProject(block);
    return block;
}

void ResetWindowBlockForNewProject(TFrontplWindowBlock& block) {
    block.Title = DefaultFrontPanelTitle();
    block.TabCaptions = {DefaultPanelCaption(0)};
    block.TabIndex = 0;
    block.OpenBtn = true;
    block.SaveBtn = true;
    block.AutoSave = true;
    block.HelpBtn = false;
    block.ToolTitel = false;
    block.Skalierbar = false;
    block.HelpFile.clear();
    block.Color = kDefaultPanelColor;
    block.WebMode = 0;
}

// Every item is written whatever its value, so the reader must be given version 44 or later to
// consume the whole block. A new item belongs at the end, with its own version step in
// ReadFrontplWindowBlock, so that older files still read.
void WriteFrontplWindowBlock(TWriter& writer, const TFrontplWindowBlock& b) {
    WriteInt16(writer, b.Left);
    WriteInt16(writer, b.Top);
    WriteInt16(writer, b.Width);
    WriteInt16(writer, b.Height);
    WriteTitle(writer, b.Title);
    WriteLines(writer, b.TabCaptions);
    writer.WriteInteger(b.TabIndex);
    writer.WriteBoolean(b.DlgBtn);
    writer.WriteBoolean(b.OpenBtn);
    writer.WriteBoolean(b.SaveBtn);
    writer.WriteBoolean(b.HelpBtn);
    writer.WriteBoolean(b.ToolTitel);
    writer.WriteBoolean(b.Skalierbar);
    writer.WriteBoolean(b.AutoSave);
    writer.WritePath(b.HelpFile);
    writer.WriteBoolean(b.ShowHint);
    writer.WriteBoolean(b.HintBtn);
    writer.WriteBoolean(b.PrintBtn);
    writer.WriteBoolean(b.CopyBtn);
    writer.WritePath(b.IconFile);
    writer.WriteBoolean(b.HWBtn);
    WriteColor(writer, b.Color);
    writer.WriteBoolean(b.InternalBtn);
    writer.WriteInteger(b.PrintOffsetX);
    writer.WriteInteger(b.PrintOffsetY);
    writer.WriteInteger(b.PreviewOffsetX);
    writer.WriteInteger(b.PreviewOffsetY);
    writer.WriteInteger(b.Zoom);
    writer.WriteFloat(b.PrintScale);
    writer.WriteString(b.Headline);
    writer.WriteBoolean(b.BlackWhite);
    writer.WriteBoolean(b.Centred);
    writer.WriteBoolean(b.Background);
    writer.WriteInteger(b.PrinterIndex);
    writer.WriteInteger(b.Orientation);
    WriteLines(writer, b.CommentLines);
    writer.WriteInteger(b.ToolbarMode);
    writer.WritePath(b.CompanionPath);
    writer.WriteInteger(b.WebMode);
    writer.WriteInteger(b.RefreshSeconds);
    writer.WriteInteger(b.WindowState);
    writer.WriteBoolean(b.FullScreen);
}

void ReadFrontplWindowBlock(TReader& reader, uint8_t version, TFrontplWindowBlock& block) {
    TFrontplWindowBlock b = block;  // all or nothing
    b.Left = ReadInt16(reader);
    b.Top = ReadInt16(reader);
    b.Width = ReadInt16(reader);
    b.Height = ReadInt16(reader);
    b.Title = ReadTitle(reader);
    // A version 2 block ends after the 59 raw bytes read so far (four times 2, plus 51).
    // InternalBtn and the print settings are not assigned in this branch and keep the caller's
    // values.
    if (version < 3) {
        b.TabCaptions = {DefaultPanelCaption(0)};
        b.TabIndex = 0;
        b.DlgBtn = b.OpenBtn = b.SaveBtn = b.HelpBtn = b.ToolTitel = false;
        b.HintBtn = b.PrintBtn = b.CopyBtn = b.HWBtn = false;
        b.ToolbarMode = 0;
        b.Skalierbar = true;
        b.AutoSave = true;
        b.HelpFile.clear();
        b.ShowHint = true;
        b.IconFile.clear();
        b.Color = kDefaultPanelColor;
    } else {
        b.TabCaptions = ReadLines(reader);
        b.TabIndex = reader.ReadInteger();
        b.DlgBtn = reader.ReadBoolean();
        b.OpenBtn = reader.ReadBoolean();
        b.SaveBtn = reader.ReadBoolean();
        b.HelpBtn = reader.ReadBoolean();
        b.ToolTitel = reader.ReadBoolean();
        b.Skalierbar = reader.ReadBoolean();
        b.AutoSave = reader.ReadBoolean();
        b.HelpFile = reader.ReadPath();
        b.ShowHint = reader.ReadBoolean();
        b.HintBtn = reader.ReadBoolean();
        b.PrintBtn = reader.ReadBoolean();
        b.CopyBtn = reader.ReadBoolean();
        b.IconFile = reader.ReadPath();
        b.HWBtn = reader.ReadBoolean();
        b.Color = ReadColor(reader);
        // Versions 3 to 39 end their part here, so the print settings, comment lines and
        // ToolbarMode keep what block held on entry.
        if (version < 40) {
            b.InternalBtn = false;
        } else {
            b.InternalBtn = reader.ReadBoolean();
            b.PrintOffsetX = reader.ReadInteger();
            b.PrintOffsetY = reader.ReadInteger();
            b.PreviewOffsetX = reader.ReadInteger();
            b.PreviewOffsetY = reader.ReadInteger();
            b.Zoom = reader.ReadInteger();
            b.PrintScale = reader.ReadFloat();
            b.Headline = reader.ReadString();
            b.BlackWhite = reader.ReadBoolean();
            b.Centred = reader.ReadBoolean();
            b.Background = reader.ReadBoolean();
            b.PrinterIndex = reader.ReadInteger();
            b.Orientation = reader.ReadInteger();
            b.CommentLines = ReadLines(reader);
            b.ToolbarMode = reader.ReadInteger();
        }
    }
    // This test and the next stand outside the branches above, so a version 2 block gets their
    // defaults as well. Version 43 reads the companion items here but takes the window state from
    // the defaults below.
    if (version < 43) {
        b.CompanionPath = DefaultCompanionPath();
        b.WebMode = 0;
        b.RefreshSeconds = 5;
    } else {
        b.CompanionPath = reader.ReadPath();
        b.WebMode = reader.ReadInteger();
        b.RefreshSeconds = reader.ReadInteger();
    }
    if (version < 44) {
        b.WindowState = 0;
        b.FullScreen = false;
    } else {
        b.WindowState = reader.ReadInteger();
        b.FullScreen = reader.ReadBoolean();
    }
    block = std::move(b);
}

}  // namespace nemrix
