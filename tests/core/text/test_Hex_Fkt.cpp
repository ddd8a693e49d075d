// The byte-string notation: quoted text, "$" hexadecimal and decimal items separated by blanks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/Hex_Fkt.h"

namespace nemrix {
namespace {

using Bytes = std::vector<uint8_t>;

// Stray characters inside an unquoted item are skipped and do not end it: "12a3" reads as 123 =
// 0x7B and "$1G2" as 0x12. A hexadecimal item takes its first two valid digits, so "$ABC" gives
// 0xAB. A decimal item above 255 becomes 0 and does not wrap: 300 gives 0, not 300 - 256 = 44.
TEST(ByteString, ParsesEveryItemKind) {
    const struct {
        std::string text;
        Bytes bytes;
    } cases[] = {
        {"13 10", {0x0D, 0x0A}},
        {"$0D $0A", {0x0D, 0x0A}},
        {"\"OK\" 13", {0x4F, 0x4B, 0x0D}},
        {"\"OK\"13", {0x4F, 0x4B, 0x0D}},  // the closing quote ends the item
        {"\" \"", {0x20}},
        {"\"AB 13", {0x41, 0x42, 0x20, 0x31, 0x33}},  // no closing quote: the rest of the text
        {"300", {0x00}},
        {"-5", {0x05}},
        {"12a3", {0x7B}},
        {"abc", {0x00}},
        {"$1G2", {0x12}},
        {"$ABC", {0xAB}},
        {"$", {0x00}},
        {"$GZ", {0x00}},
        {"", {}},
        {"    ", {}},
        {"  7   $ff  ", {0x07, 0xFF}},
        {"000255 0256", {0xFF, 0x00}},
        {std::string(30, '9'), {0x00}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseByteString(c.text), c.bytes) << '"' << c.text << '"';
}

// 400 items run past 255, so a count or position kept in one byte would fail here. The blank after
// the last number must not add an item.
TEST(ByteString, LongTextsGiveEveryByte) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += std::to_string(i % 256) + " ";
    const Bytes bytes = ParseByteString(text);
    ASSERT_EQ(bytes.size(), 400u);
    for (int i = 0; i < 400; ++i) EXPECT_EQ(bytes[static_cast<std::size_t>(i)], i % 256);
}

TEST(ByteString, RoutinesAndPreviewLine) {
    EXPECT_EQ(HexToByte("x0y7z"), 0x07);
    EXPECT_EQ(DecToByte("2x5y5"), 255);
    EXPECT_EQ(HiNibble(0xA5), 0x0A);
    EXPECT_EQ(LoNibble(0xA5), 0x05);
    // The blank stands before each byte, so the line starts with one.
    EXPECT_EQ(HexBytesLine({0x41, 0x0D, 0xFF}), " 41 0D FF");
    EXPECT_EQ(HexBytesLine({}), "");
}

}  // namespace
}  // namespace nemrix
