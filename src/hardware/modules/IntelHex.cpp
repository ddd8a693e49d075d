/*
 * Turns Intel HEX text into an image of a fixed capacity, or into a refusal that says why.
 * ReadIntelHex cuts the text into lines, lets RecordBytes decode each one, and checks length and
 * checksum before it looks at the type or copies data. Each refusal is a fresh object from
 * Refused, so a partly filled image does not reach the caller.
 */
#include "hardware/modules/IntelHex.h"

#include <algorithm>

namespace nemrix {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of a record line after its ":"; false when it is no sequence of digit pairs.
bool RecordBytes(const std::string& line, std::vector<uint8_t>& bytes) {
    // The even count of digits lets the loop read line[i + 1] without passing the end. A bare ":"
    // gets through with no bytes and falls to the caller's length test.
    if (line.size() < 1 || line[0] != ':' || (line.size() - 1) % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 1; i < line.size(); i += 2) {
        const int high = HexDigit(line[i]);
        const int low = HexDigit(line[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

TIntelHexImage Refused(std::string why, std::size_t line) {
    TIntelHexImage result;
    result.Error = line == 0 ? std::move(why) : "line " + std::to_string(line) + ": " + why;
    return result;
}

}  // namespace

TIntelHexImage ReadIntelHex(const std::string& text, std::size_t capacity, std::size_t maxFileSize) {
    if (text.size() > maxFileSize) return Refused("larger than " + std::to_string(maxFileSize) + " bytes", 0);
    TIntelHexImage result;
    result.Image.assign(capacity, 0);
    std::vector<uint8_t> bytes;
    std::size_t start = 0;
    for (std::size_t number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // After a last line without LF, start lies one past the text size, which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        if (!RecordBytes(line, bytes)) return Refused("not a record of hexadecimal pairs", number);
        // Five bytes are fixed: length, two of address, type, checksum. The size test comes first
        // because bytes may be empty. Example: ":02001000A1B29B" has 7 = 5 + 2 bytes and sums to
        // 512, so it passes; its data goes to 16 and 17, and Length becomes 18.
        if (bytes.size() < 5 || bytes.size() != 5u + bytes[0]) return Refused("length byte does not match", number);
        unsigned sum = 0;
        for (uint8_t b : bytes) sum += b;
        if ((sum & 0xFF) != 0) return Refused("checksum wrong", number);
        const std::size_t count = bytes[0];
        const std::size_t address = static_cast<std::size_t>(bytes[1]) * 256 + bytes[2];
        const uint8_t type = bytes[3];
        if (type == 0x01) {
            if (count != 0) return Refused("end record with data", number);
            result.Records.push_back(line);
            if (result.Length == 0) return Refused("no data", 0);
            result.Valid = true;
            return result;
        }
        if (type != 0x00) return Refused("record type " + std::to_string(type) + " not supported", number);
        // The sum is at most 65535 + 255, so it cannot wrap in std::size_t.
        if (address + count > capacity) return Refused("data outside the image", number);
        for (std::size_t j = 0; j < count; ++j) result.Image[address + j] = bytes[4 + j];
        if (count > 0) result.Length = std::max(result.Length, address + count);
        result.Records.push_back(line);
    }
    return Refused("no end record", 0);
}

}  // namespace nemrix
