#pragma once
// Little-endian byte streams of the kit's own records (list files, item records, payloads).
// Reading is bounds-checked: every count and length is checked against the bytes left, and a
// short or malformed record raises EKitReadError.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "uikit/KitCompress.h"

namespace nemrix {

class EKitReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TKitStreamWriter {
public:
    void WriteByte(uint8_t v) { data_.push_back(v); }
    void WriteInt32(int32_t v);
    void WriteBytes(const uint8_t* p, size_t n) { data_.insert(data_.end(), p, p + n); }
    void WriteBytes(const TKitBytes& b) { data_.insert(data_.end(), b.begin(), b.end()); }
    // 1-byte length (cut to 255) and the characters.
    void WriteShortString(const std::string& s);
    // Overwrites 4 bytes at an earlier position.
    void PatchInt32(size_t pos, int32_t v);
    size_t Position() const { return data_.size(); }
    const TKitBytes& Data() const { return data_; }
    TKitBytes& Data() { return data_; }

private:
    TKitBytes data_;
};

class TKitStreamReader {
public:
    explicit TKitStreamReader(const TKitBytes& data, size_t pos = 0) : data_(data), pos_(pos) {}
    uint8_t ReadByte();
    int32_t ReadInt32();
    // A count or length: not negative and not more than the bytes left divided by unit.
    int32_t ReadCount(size_t unit = 1);
    TKitBytes ReadBytes(size_t n);
    std::string ReadShortString();
    void Seek(size_t pos);
    size_t Position() const { return pos_; }
    size_t Left() const { return data_.size() - pos_; }
    bool HasBytesLeft(size_t n) const { return n <= Left(); }
    const TKitBytes& Data() const { return data_; }

private:
    const TKitBytes& data_;
    size_t pos_;
};

}  // namespace nemrix
