#pragma once
// Intel HEX text for the tests: single records with their checksum, and device programs in the
// SERAI USB shape (ten data records of 24 bytes from 0x0000, one of 10 bytes at 0x00F0, the end
// record), whose records 0 and 10 differ between the port C input and output variants.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace nemrix::hwtest {

// ":" LL AAAA TT data CC, upper-case.
inline std::string HexRecord(uint16_t address, const std::vector<uint8_t>& data, uint8_t type = 0) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                                  static_cast<uint8_t>(address & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    bytes.push_back(static_cast<uint8_t>(-sum & 0xFF));
    std::string line = ":";
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        line += digits;
    }
    return line;
}

inline const std::string kHexEndRecord = ":00000001FF";

// The program byte at an address (the output variant differs in records 0 and 10).
inline uint8_t ProgramByte(std::size_t address, bool output) {
    const bool variantRecord = address < 24 || address >= 0xF0;
    return static_cast<uint8_t>((address * 7 + 3) ^ (output && variantRecord ? 0xA5 : 0x00));
}

// The twelve records of a program.
inline std::vector<std::string> ProgramRecords(bool output) {
    std::vector<std::string> records;
    for (uint16_t address = 0; address <= 0xF0; address = static_cast<uint16_t>(address + 24)) {
        const std::size_t length = address == 0xF0 ? 10 : 24;
        std::vector<uint8_t> data;
        for (std::size_t j = 0; j < length; ++j) data.push_back(ProgramByte(address + j, output));
        records.push_back(HexRecord(address, data));
    }
    records.push_back(kHexEndRecord);
    return records;
}

inline std::string JoinLines(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

}  // namespace nemrix::hwtest
