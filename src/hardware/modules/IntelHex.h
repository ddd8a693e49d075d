#pragma once
// A program image in Intel HEX records (":" LL AAAA TT data CC, two hexadecimal digits a byte,
// either case), checked whole before any of it is used: the text is at most maxFileSize bytes;
// every line up to the end record is ":" and pairs of hexadecimal digits, its length byte matches
// the line and its bytes sum to 0 modulo 256; records are data (00) or the end record (01, no
// data); every data byte lies inside the image; at least one data byte and an end record. Lines
// end in LF or CR LF. Nothing after the end record is read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nemrix {

struct TIntelHexImage {
    bool Valid = false;
    std::string Error;                 // why the text was refused (English, for the log)
    std::vector<std::string> Records;  // the lines read, the end record last
    std::vector<uint8_t> Image;        // capacity bytes, 0 where no record wrote
    std::size_t Length = 0;            // the highest address written + 1
};

TIntelHexImage ReadIntelHex(const std::string& text, std::size_t capacity, std::size_t maxFileSize);

}  // namespace nemrix
