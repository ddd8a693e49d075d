/*
 * Converts numbers and short strings to and from fixed byte layouts by shifting, so the host's
 * byte order has no influence. Writers build the whole field in a local array and hand it over in
 * one Write; readers take the same number of bytes back. With no tags in between, fields must be
 * read in the order and widths they were written.
 */
#include "frontpanel/elements/RawFields.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/stream/ObjectStream.h"
#include "core/stream/RealCodecs.h"

namespace nemrix {

void WriteRawByte(TWriter& writer, uint8_t value) { writer.Write(&value, 1); }

uint8_t ReadRawByte(TReader& reader) {
    uint8_t value = 0;
    reader.Read(&value, 1);
    return value;
}

// Keeps only the low 16 bits: -2 is stored as FE FF, and 70000 comes back as 4464.
void WriteRawInt16(TWriter& writer, int value) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>(value));
    const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
    writer.Write(bytes, 2);
}

int16_t ReadRawInt16(TReader& reader) {
    uint8_t bytes[2];
    reader.Read(bytes, 2);
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

void WriteRawReal48(TWriter& writer, long double value) {
    const Real48Bytes bytes = EncodeReal48(value);
    writer.Write(bytes.data(), bytes.size());
}

long double ReadRawReal48(TReader& reader) {
    uint8_t bytes[6];
    reader.Read(bytes, sizeof bytes);
    return DecodeReal48(bytes);
}

void WriteRawInt32(TWriter& writer, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
    writer.Write(bytes, 4);
}

int32_t ReadRawInt32(TReader& reader) {
    uint8_t b[4];
    reader.Read(b, 4);
    return static_cast<int32_t>(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                                (uint32_t(b[3]) << 24));
}

// The bit pattern is copied with memcpy, as reading a double through an integer pointer would be
// undefined; 1.0 ends in the bytes F0 3F.
void WriteRawDouble(TWriter& writer, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    writer.Write(bytes, 8);
}

double ReadRawDouble(TReader& reader) {
    uint8_t bytes[8];
    reader.Read(bytes, 8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(bytes[i]) << (8 * i);
    double value = 0;
    std::memcpy(&value, &bits, 8);
    return value;
}

// Takes width + 1 bytes whatever the text: "ABC" at width 20 gives 3, the letters and 17 zeros.
// The length byte limits the text to 255 even in a wider field.
void WriteRawShortString(TWriter& writer, const std::string& text, std::size_t width) {
    std::vector<uint8_t> bytes(width + 1, 0);
    const std::size_t n = std::min(text.size(), std::min<std::size_t>(width, 255));
    bytes[0] = static_cast<uint8_t>(n);
    std::memcpy(bytes.data() + 1, text.data(), n);
    writer.Write(bytes.data(), bytes.size());
}

std::string ReadRawShortString(TReader& reader, std::size_t width) {
    std::vector<char> bytes(width + 1, 0);
    reader.Read(bytes.data(), bytes.size());
    // The cast to uint8_t keeps lengths above 127 from turning negative where char is signed.
    const std::size_t n = std::min<std::size_t>(static_cast<uint8_t>(bytes[0]), width);
    return std::string(bytes.data() + 1, n);
}

}  // namespace nemrix
