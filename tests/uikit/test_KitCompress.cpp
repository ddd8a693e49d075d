// The kit's block compression: exact blocks, round trips and malformed input.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "uikit/KitCompress.h"

using namespace nemrix;

namespace {

// Checks the compressor against blocks worked out by hand, then sends larger inputs through both
// directions, and finally feeds the decompressor damaged data. Single blocks start with a marker
// byte, 64 for packed and 128 for stored data; the block functions above them handle inputs of
// more than one block and move a read position on. The seeds are fixed, so a failure comes back
// with the same bytes.
TKitBytes Random(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    TKitBytes out(n);
    for (auto& b : out) b = uint8_t(gen());
    return out;
}

TKitBytes Text(const std::string& s) { return TKitBytes(s.begin(), s.end()); }

}  // namespace

TEST(KitCompress, ARunBecomesOneRunItem) {
    const TKitBytes run(1000, 0x5A);
    const TKitBytes block = KitLZRWCompress(run.data(), run.size());
    // The control word 0x8000 has its top bit set for the first item. The length is stored less
    // 16: 0x03D8 is 984, and 984 + 16 = 1000; the repeated byte follows.
    EXPECT_EQ(block, (TKitBytes{64, 0x80, 0x00, 0x00, 0x03, 0xD8, 0x5A}));
    EXPECT_EQ(KitLZRWDecompress(block.data(), block.size()), run);
}

TEST(KitCompress, RandomDataIsStored) {
    const TKitBytes data = Random(1000, 7);
    const TKitBytes block = KitLZRWCompress(data.data(), data.size());
    // Stored data costs one byte more than the input, the marker in front.
    ASSERT_EQ(block.size(), 1001u);
    EXPECT_EQ(block[0], 128);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), block.begin() + 1));
}

TEST(KitCompress, CopiesAndLiteralsAreEncodedAsDescribed) {
    // "abcabcabc": three literals, then a copy of 6 bytes from 3 back.
    const TKitBytes data = Text("abcabcabc");
    const TKitBytes block = KitLZRWCompress(data.data(), data.size());
    // Control bits are used from the top: 0x1000 means three literals and then a copy. In 0x00
    // 0x33 the distance is 0x003 and the low digit is the length less 3, so 3 + 3 = 6 bytes.
    EXPECT_EQ(block, (TKitBytes{64, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x33}));
}

TEST(KitCompress, RoundTripsATableOfInputs) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "The quick brown fox " + std::to_string(i % 17) + "; ";
    // The run lengths lie on both sides of two limits: 16 is the amount taken off a run's length,
    // and 4111 - 16 = 4095 is the most that twelve bits hold.
    const TKitBytes inputs[] = {
        {},
        {42},
        TKitBytes(15, 1),
        TKitBytes(16, 2),
        TKitBytes(4111, 3),
        TKitBytes(4112, 4),
        Text(text),
        Random(100000, 3),  // more than one block
    };
    for (const TKitBytes& input : inputs) {
        const TKitBytes packed = KitCompressBlocks(input);
        size_t pos = 0;
        EXPECT_EQ(KitDecompressBlocks(packed, pos), input) << input.size();
        EXPECT_EQ(pos, packed.size());
    }
    EXPECT_LT(KitCompressBlocks(Text(text)).size(), text.size() / 3);
}

TEST(KitCompress, MalformedInputRaisesTheKitError) {
    const TKitBytes good = KitCompressBlocks(Text(std::string(500, 'x') + "abcabcabcabc" + std::string(40, 'y')));
    // Every truncation and a sweep of single-byte corruptions: the kit's error or a result, never
    // a read outside the data.
    for (size_t n = 0; n < good.size(); ++n) {
        // Starts with no bytes at all, which is an error too: even an empty input packs to
        // something.
        TKitBytes cut(good.begin(), good.begin() + long(n));
        size_t pos = 0;
        EXPECT_THROW(KitDecompressBlocks(cut, pos), EKitCompressError) << n;
    }
    std::mt19937 gen(11);
    for (int round = 0; round < 2000; ++round) {
        TKitBytes bad = good;
        // The new byte may equal the old one or hit a literal, so decoding without an error is
        // allowed here. Another exception type would escape the catch and fail the test.
        bad[gen() % bad.size()] = uint8_t(gen());
        size_t pos = 0;
        try {
            KitDecompressBlocks(bad, pos);
        } catch (const EKitCompressError& e) {
            EXPECT_STREQ(e.what(), "LZRW Error!");
        }
    }
    const TKitBytes farCopy{64, 0x80, 0x00, 0x01, 0x00};  // a copy from before the start
    EXPECT_THROW(KitLZRWDecompress(farCopy.data(), farCopy.size()), EKitCompressError);
    const TKitBytes unknown{7, 1, 2};
    EXPECT_THROW(KitLZRWDecompress(unknown.data(), unknown.size()), EKitCompressError);
}
