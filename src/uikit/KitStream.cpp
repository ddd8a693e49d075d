/*
 * Moves integers, byte blocks and short strings to and from a byte buffer, low byte first. The
 * writer appends, except that PatchInt32 overwrites bytes already written; the reader advances one
 * position and checks the bytes left before it touches the data. It refers to the caller's bytes,
 * which must outlive it.
 */
#include "uikit/KitStream.h"

namespace nemrix {

namespace {
[[noreturn]] void Short() { throw EKitReadError("Lesefehler: Datensatz zu kurz"); }
}  // namespace

void TKitStreamWriter::WriteInt32(int32_t v) {
    const uint32_t u = uint32_t(v);
    // 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) data_.push_back(uint8_t(u >> (8 * i)));
}

void TKitStreamWriter::WriteShortString(const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), 255);
    data_.push_back(uint8_t(n));
    data_.insert(data_.end(), s.begin(), s.begin() + long(n));
}

void TKitStreamWriter::PatchInt32(size_t pos, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) data_.at(pos + size_t(i)) = uint8_t(u >> (8 * i));
}

uint8_t TKitStreamReader::ReadByte() {
    if (!HasBytesLeft(1)) Short();
    return data_[pos_++];
}

int32_t TKitStreamReader::ReadInt32() {
    if (!HasBytesLeft(4)) Short();
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(data_[pos_ + size_t(i)]) << (8 * i);
    pos_ += 4;
    return int32_t(v);
}

int32_t TKitStreamReader::ReadCount(size_t unit) {
    const int32_t n = ReadInt32();
    // Dividing the bytes left avoids an overflow in n * unit: with 10 bytes left and unit 4 a
    // count of 2 passes and 3 raises.
    if (n < 0 || (unit > 0 && size_t(n) > Left() / unit)) Short();
    return n;
}

TKitBytes TKitStreamReader::ReadBytes(size_t n) {
    if (!HasBytesLeft(n)) Short();
    TKitBytes out(data_.begin() + long(pos_), data_.begin() + long(pos_ + n));
    pos_ += n;
    return out;
}

std::string TKitStreamReader::ReadShortString() {
    const uint8_t n = ReadByte();
    if (!HasBytesLeft(n)) Short();
    std::string s(data_.begin() + long(pos_), data_.begin() + long(pos_ + n));
    pos_ += n;
    return s;
}

void TKitStreamReader::Seek(size_t pos) {
    // The end itself is allowed; beyond it Left() would wrap to a huge size.
    if (pos > data_.size()) Short();
    pos_ = pos;
}

}  // namespace nemrix
