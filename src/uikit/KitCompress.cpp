/*
 * Packs bytes into LZRW blocks and unpacks them again, alone or as a stream of sized blocks.
 * KitCompressBlocks cuts its input into pieces, and KitLZRWCompress turns each into runs, back
 * copies and literals, or stores it when that is no gain. KitDecompressBlocks walks the sizes and
 * hands each block to KitLZRWDecompress, which rebuilds the bytes from its own earlier output.
 * Blocks share no state, so a copy never reaches into the block before.
 */
#include "uikit/KitCompress.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace nemrix {

namespace {

constexpr uint8_t kFlagCompressed = 64;
constexpr uint8_t kFlagStored = 128;
constexpr size_t kMaxRun = 16 + 0xFFF;  // 4111

// Low byte first, unlike the command words inside a block, which go high byte first.
void Put32(TKitBytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t Get32(const TKitBytes& data, size_t& pos) {
    // The first test keeps the subtraction from wrapping when pos is already past the end.
    if (pos > data.size() || data.size() - pos < 4) throw EKitCompressError();
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(data[pos + size_t(i)]) << (8 * i);
    pos += 4;
    return v;
}

}  // namespace

TKitBytes KitLZRWCompress(const uint8_t* src, size_t size) {
    // The loop below checks y only at the top of a pass, and a pass can add a command word and a
    // four-byte run, so the buffer needs room beyond size.
    TKitBytes out(size + 3 + 2 * (size / 16 + 2) + 8, 0);
    std::array<int32_t, 4096> hash;
    hash.fill(-1);
    auto at = [&](size_t i) -> unsigned { return i < size ? src[i] : 0u; };
    out[0] = kFlagCompressed;
    // x reads the input, y writes items, and z marks the two bytes kept free for the current
    // command word, which is known only after its items.
    size_t x = 0, y = 3, z = 1;
    unsigned bit = 0;
    uint32_t command = 0;
    while (x < size && y <= size) {
        // The next word is reserved only when another item is sure to follow, so no empty word
        // ends the block.
        if (bit > 15) {
            out[z] = uint8_t(command >> 8);
            out[z + 1] = uint8_t(command);
            z = y;
            bit = 0;
            command = 0;
            y += 2;
        }
        size_t run = 1;
        while (x + run < size && run < kMaxRun && src[x + run] == src[x]) ++run;
        // Shorter runs are left to the copy search, as the stored count starts at 16. A run of 20
        // gives n = 4 and the bytes 0, 0, 4 and the value; n is at most 4095, so the upper 12 bits
        // stay 0 and mark a run.
        if (run >= 16) {
            const size_t n = run - 16;
            out[y] = 0;
            out[y + 1] = uint8_t(n >> 8);
            out[y + 2] = uint8_t(n);
            out[y + 3] = src[x];
            y += 4;
            x += run;
            command = (command << 1) | 1;
        } else {
            const unsigned key = ((((at(x) << 4) ^ at(x + 1)) << 4) ^ at(x + 2));
            const unsigned h = ((40543u * key) >> 4) & 0x0FFF;
            // Each slot holds only the latest position with that hash. Different bytes can share a
            // slot, so the match is compared byte by byte below.
            const int32_t previous = hash[h];
            hash[h] = int32_t(x);
            size_t length = 0;
            // The distance must fit 12 bits. The slot was filled in an earlier pass, so it is at
            // least 1 and cannot be mistaken for the run mark 0.
            if (previous >= 0 && x - size_t(previous) < 4096) {
                const size_t pos = size_t(previous);
                while (length < 18 && x + length < size && src[x + length] == src[pos + length]) ++length;
            }
            if (length >= 3) {
                // Distance 300 and length 5 give 300 * 16 + 2 = 0x12C2, written as 0x12, 0xC2.
                const unsigned item = unsigned((x - size_t(previous)) << 4) + unsigned(length - 3);
                out[y] = uint8_t(item >> 8);
                out[y + 1] = uint8_t(item);
                y += 2;
                x += length;
                command = (command << 1) | 1;
            } else {
                out[y++] = src[x++];
                command <<= 1;
            }
        }
        ++bit;
    }
    // Moves the flags of a partly filled word up to the top bit, where the reader starts: three
    // items 0, 1, 1 become 0x6000.
    command <<= (16 - bit);
    out[z] = uint8_t(command >> 8);
    out[z + 1] = uint8_t(command);
    // Also true when the loop stopped before the end of the input, so past this branch all of it
    // has been encoded. Empty input ends here as the single flag byte.
    if (y > size) {  // would not shrink: stored
        out.assign(size + 1, 0);
        out[0] = kFlagStored;
        if (size > 0) std::memcpy(out.data() + 1, src, size);
        return out;
    }
    out.resize(y);
    return out;
}

TKitBytes KitLZRWDecompress(const uint8_t* src, size_t size) {
    if (size == 0) throw EKitCompressError();
    if (src[0] == kFlagStored) {
        if (size - 1 > kKitBlockOutputLimit) throw EKitCompressError();
        return TKitBytes(src + 1, src + size);
    }
    if (src[0] != kFlagCompressed || size < 3) throw EKitCompressError();
    TKitBytes out;
    size_t x = 3;
    uint32_t command = (uint32_t(src[1]) << 8) | src[2];
    int bit = 16;
    while (x < size) {
        if (bit == 0) {
            if (size - x < 2) throw EKitCompressError();
            command = (uint32_t(src[x]) << 8) | src[x + 1];
            bit = 16;
            x += 2;
            if (x >= size) break;  // a command word with no items: the end
        }
        if ((command & 0x8000) == 0) {
            out.push_back(src[x++]);
        } else {
            if (size - x < 2) throw EKitCompressError();
            // Undoes the packing: 0x12, 0xC2 gives 0x120 + 0xC = 300, and the low 4 bits give
            // length 2 + 3 = 5.
            const size_t distance = (size_t(src[x]) << 4) | (src[x + 1] >> 4);
            if (distance == 0) {
                if (size - x < 4) throw EKitCompressError();
                const size_t length = ((size_t(src[x + 1] & 0x0F) << 8) | src[x + 2]) + 16;
                if (out.size() + length > kKitBlockOutputLimit) throw EKitCompressError();
                out.insert(out.end(), length, src[x + 3]);
                x += 4;
            } else {
                const size_t length = size_t(src[x + 1] & 0x0F) + 3;
                // A distance beyond the output so far would read from before its start.
                if (distance > out.size() || out.size() + length > kKitBlockOutputLimit) throw EKitCompressError();
                const size_t from = out.size() - distance;
                // Byte by byte, because a copy may read what it has just written: distance 1 and
                // length 5 repeat the last byte five times.
                for (size_t k = 0; k < length; ++k) out.push_back(out[from + k]);  // may overlap
                x += 2;
            }
        }
        // Catches literals, which are added without a check of their own; runs and copies are
        // checked before they grow the output.
        if (out.size() > kKitBlockOutputLimit) throw EKitCompressError();
        command = (command << 1) & 0xFFFF;
        --bit;
    }
    return out;
}

TKitBytes KitCompressBlocks(const TKitBytes& data) {
    TKitBytes out;
    Put32(out, 0);  // total, filled in below
    for (size_t pos = 0; pos < data.size(); pos += kKitBlockInput) {
        const size_t n = std::min(kKitBlockInput, data.size() - pos);
        const TKitBytes block = KitLZRWCompress(data.data() + pos, n);
        Put32(out, uint32_t(block.size()));
        out.insert(out.end(), block.begin(), block.end());
    }
    // The total leaves out its own four bytes, so empty data give just four zero bytes.
    const uint32_t total = uint32_t(out.size() - 4);
    for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(total >> (8 * i));
    return out;
}

TKitBytes KitDecompressBlocks(const TKitBytes& data, size_t& pos) {
    // Works on a copy, so pos stays where it was if a block throws.
    size_t p = pos;
    const uint32_t total = Get32(data, p);
    if (total > data.size() - p) throw EKitCompressError();
    const size_t end = p + total;
    TKitBytes out;
    while (p < end) {
        const uint32_t blockSize = Get32(data, p);
        // Get32 checks against the whole data, not this stream, so p may have passed end; testing
        // that first keeps end - p from wrapping. A size of 0 passes here but is refused by
        // KitLZRWDecompress.
        if (p > end || blockSize > end - p) throw EKitCompressError();
        const TKitBytes block = KitLZRWDecompress(data.data() + p, blockSize);
        out.insert(out.end(), block.begin(), block.end());
        p += blockSize;
    }
    pos = end;
    return out;
}

}  // namespace nemrix
