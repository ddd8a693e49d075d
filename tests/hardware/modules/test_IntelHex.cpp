// The device-program reader: a whole program in the SERAI USB shape gives its image, and every
// fault of a record refuses the whole text.
#include <gtest/gtest.h>

#include "hardware/modules/IntelHex.h"
#include "hardware/modules/IntelHexRecords.h"

namespace nemrix::hwtest {
namespace {

// The image has the addresses 0 to 400, so 0x0190 is the last one that fits.
constexpr std::size_t kCapacity = 401;
constexpr std::size_t kMaxFile = 16384;

std::string ToLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Length is the highest address filled plus one, and the rest of the image stays 0. The end
// record, the twelfth, must stop the reader: in the last case the record behind it would otherwise
// fill 0x180 to 0x182 and make the length 387.
TEST(IntelHexReader, AProgramGivesItsImageAndTheEndRecordStopsReading) {
    const std::vector<std::string> records = ProgramRecords(false);
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"CR LF", JoinLines(records)},
        {"LF", JoinLines(records, "\n")},
        {"no line end after the end record", JoinLines(records).substr(0, JoinLines(records).size() - 2)},
        {"lower-case digits", ToLower(JoinLines(records))},
        {"text after the end record", JoinLines(records) + "anything\r\n" + HexRecord(0x180, {1, 2, 3}) + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TIntelHexImage image = ReadIntelHex(c.text, kCapacity, kMaxFile);
        ASSERT_TRUE(image.Valid) << image.Error;
        EXPECT_EQ(image.Length, 250u);
        ASSERT_EQ(image.Image.size(), kCapacity);
        EXPECT_EQ(image.Records.size(), 12u);
        for (std::size_t a = 0; a < 250; ++a) ASSERT_EQ(image.Image[a], ProgramByte(a, false)) << "address " << a;
        for (std::size_t a = 250; a < kCapacity; ++a) ASSERT_EQ(image.Image[a], 0) << "address " << a;
    }
    EXPECT_EQ(ReadIntelHex(JoinLines(records), kCapacity, kMaxFile).Records, records);
}

TEST(IntelHexReader, AnyFaultRefusesTheWholeText) {
    std::vector<std::string> records = ProgramRecords(false);
    // Copies the good program and swaps one line, so that a case differs from it in one place.
    auto with = [&](std::size_t index, const std::string& line) {
        std::vector<std::string> changed = records;
        changed[index] = line;
        return JoinLines(changed);
    };
    std::string wrongChecksum = records[3];
    wrongChecksum.back() = wrongChecksum.back() == '0' ? '1' : '0';
    std::vector<std::string> noEnd(records.begin(), records.end() - 1);
    std::string padded = JoinLines(records);
    // A valid program followed by line ends up to 16385 characters, one more than allowed. Text
    // after the end record is ignored, so only the size can be the reason to refuse it.
    padded.resize(kMaxFile + 1, '\n');

    // Where the length byte is too small the checksum is right: 2 + 1 + 2 + 3 = 8, and F8
    // completes it to 0x100, so the count of data bytes has to be what fails. Likewise G replaces
    // a digit, which keeps the character count. The two bytes at 0x0190 reach address 401, one
    // past the end.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"wrong checksum", with(3, wrongChecksum)},
        {"odd character count", with(2, records[2] + "0")},
        {"length byte too small", with(1, ":02000000010203F8")},
        {"type 04", with(0, HexRecord(0, {0x00, 0x00}, 0x04))},
        {"data past the image", with(10, HexRecord(0x0190, std::vector<uint8_t>(24, 0x11)))},
        {"data from the image's last address on", with(10, HexRecord(0x0190, {1, 2}))},
        {"no end record", JoinLines(noEnd)},
        {"end record with data", with(11, HexRecord(0, {1}, 0x01))},
        {"a character that is no digit", with(4, records[4].substr(0, 9) + "G" + records[4].substr(10))},
        {"no colon", with(5, records[5].substr(1) + "0")},
        {"empty line", with(6, "")},
        {"blank in a record", with(7, records[7].substr(0, 9) + " " + records[7].substr(9, 1))},
        {"larger than 16 KiB", padded},
        {"only the end record", kHexEndRecord + "\r\n"},
        {"empty text", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TIntelHexImage image = ReadIntelHex(c.text, kCapacity, kMaxFile);
        EXPECT_FALSE(image.Valid);
        EXPECT_FALSE(image.Error.empty());
    }
    // The last address of the image takes a byte.
    const TIntelHexImage last =
        ReadIntelHex(HexRecord(0x0190, {0x5A}) + "\n" + kHexEndRecord + "\n", kCapacity, kMaxFile);
    // Data need not start at 0: one byte at address 400 gives a length of 401, equal to the
    // capacity.
    ASSERT_TRUE(last.Valid) << last.Error;
    EXPECT_EQ(last.Length, kCapacity);
    EXPECT_EQ(last.Image[400], 0x5A);
}

}  // namespace
}  // namespace nemrix::hwtest
