#pragma once
// The kit's block compression (LZRW1-KH) of list-file payloads.
//
// One block: first byte 64 (compressed) or 128 (stored: the input follows unchanged). Compressed
// data are 16-bit command words (high byte first), each followed by up to 16 items, most
// significant bit first: 0 = one literal byte; 1 = a copy (12-bit distance back 1 ... 4095 and
// length - 3 in the low 4 bits; lengths 3 ... 18) or, with distance 0, a run (0, length - 16 in
// 12 bits, the byte; lengths 16 ... 4111).
//
// A block stream: a 32-bit total of the bytes that follow, then blocks, each a 32-bit size and
// one block of at most kKitBlockInput input bytes. Compressed data are outside input: every
// length, distance and run is checked; a malformed block raises EKitCompressError "LZRW Error!".
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace nemrix {

class EKitCompressError : public std::runtime_error {
public:
    EKitCompressError() : std::runtime_error("LZRW Error!") {}
};

using TKitBytes = std::vector<uint8_t>;

inline constexpr size_t kKitBlockInput = 32768;
// The most a block may give back when read.
inline constexpr size_t kKitBlockOutputLimit = 32781;

TKitBytes KitLZRWCompress(const uint8_t* data, size_t size);
TKitBytes KitLZRWDecompress(const uint8_t* data, size_t size);

TKitBytes KitCompressBlocks(const TKitBytes& data);
// Reads one block stream at data[pos...]; pos moves past it.
TKitBytes KitDecompressBlocks(const TKitBytes& data, size_t& pos);

}  // namespace nemrix
