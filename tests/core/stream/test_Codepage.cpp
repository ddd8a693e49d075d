/*
 * Checks the conversions between Windows-1252 bytes and UTF-8, UTF-16 and QString. From bytes to
 * Unicode nothing is lost, so all 256 values survive the way there and back. The other way can
 * meet characters without a byte, or broken input, and puts question marks in their place.
 */
#include <gtest/gtest.h>

#include "core/stream/Codepage.h"

using namespace nemrix;

TEST(Codepage, EveryByteRoundTripsThroughUtf8AndUtf16) {
    std::string all;
    // The counter is an int because an 8-bit one would never reach 256. The first byte is a NUL,
    // so the conversions must go by length.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
}

TEST(Codepage, MapsTheWindowsBlock) {
    struct Case { unsigned char byte; char16_t unicode; };
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no printable character and map to the control code of
    // the same number, which keeps the round trip whole.
    const Case cases[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
                          {0x8F, 0x008F}, {0x90, 0x0090}, {0x93, 0x201C}, {0x99, 0x2122},
                          {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xB0, 0x00B0},
                          {0xE4, 0x00E4}, {0xFF, 0x00FF}, {0x41, 0x0041}};
    for (const Case& c : cases) {
        const std::string s(1, static_cast<char>(c.byte));
        EXPECT_EQ(Cp1252ToUtf16(s), std::u16string(1, c.unicode)) << int(c.byte);
        EXPECT_EQ(Utf16ToCp1252(std::u16string(1, c.unicode)), s) << int(c.byte);
    }
    EXPECT_EQ(Cp1252ToUtf8("Ger\xE4t \x80 \xB0" "C"), "Ger\xC3\xA4t \xE2\x82\xAC \xC2\xB0" "C");
    EXPECT_EQ(Utf8ToCp1252("\xC3\xBC\xC3\x9F"), "\xFC\xDF");  // üß
}

TEST(Codepage, UnmappedAndMalformedInputGivesQuestionMarks) {
    struct Case { const char* utf8; const char* expected; };
    // A cut-off but well-begun sequence gives one mark; a sequence that is invalid from the start
    // gives one for each byte. U+0080 has no byte because 0x80 is the euro sign.
    const Case cases[] = {
        {"\xCE\xB1", "?"},                       // Greek alpha: no mapping
        {"\xC2\x80", "?"},                       // U+0080: not in the code page
        {"\xF0\x9F\x98\x80" "a", "?a"},          // outside the BMP: one character
        {"\xFF" "a", "?a"},                      // never valid
        {"\xC3", "?"},                           // cut off at the end
        {"\xE2\x82" "a", "?a"},                  // cut off inside
        {"\xC0\xAF", "??"},                      // overlong
        {"\xED\xA0\x80", "???"},                 // encoded surrogate
        {"\xF4\x90\x80\x80", "????"},            // above U+10FFFF
        {"\x80\x80", "??"},                      // stray continuation bytes
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToCp1252(c.utf8), c.expected) << c.utf8;
    EXPECT_EQ(Utf16ToCp1252(u"a\xD800" "b"), "a?b");          // lone surrogate
    EXPECT_EQ(Utf16ToCp1252(u"\xD83D\xDE00"), "?");             // a pair is one character
    EXPECT_EQ(ToCp1252(QStringLiteral("\u00C4\u03A9\u20AC")), "\xC4?\x80");
}
