/*
 * Writes and reads a stream of tagged values: a tag byte fixes the type and the payload or length
 * field that follows, numbers are stored lowest byte first, and a list runs from its own tag to a
 * Null tag. TWriter gathers bytes in a buffer and spills them to the device; TReader fills a
 * buffer, looks at the next tag and decodes what it finds. While bytes are buffered the device's
 * own position differs from the logical one, so positions must go through GetPosition and
 * SetPosition. Input that ends early raises EReadError, a failed write EWriteError.
 */
#include "core/stream/ObjectStream.h"

#include "core/stream/Codepage.h"
#include "core/stream/RealCodecs.h"

#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>

namespace nemrix {

// The text is Windows-1252, with 0xFC for the umlaut; the escape ends there because "l" is no
// hexadecimal digit.
EReadError InvalidPropertyValue() { return EReadError("Ung\xFCltiger Eigenschaftswert"); }
EReadError StreamReadError() { return EReadError("Stream-Lesefehler"); }

namespace {

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Keeps the low n bytes, lowest first: 200 in two bytes is C8 00. A negative value keeps its two's
// complement form as long as it fits n bytes.
void PutLE(uint8_t* out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The result is unsigned; a caller casts it to the stored width to get the sign back.
uint64_t GetLE(const uint8_t* in, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | in[i];
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TWriter

TWriter::TWriter(QIODevice* device, int bufferSize)
    : device_(device), bufferSize_(static_cast<std::size_t>(std::max(bufferSize, 1))) {
    buffer_.reserve(bufferSize_);
}

TWriter::~TWriter() {
    // An exception leaving a destructor would end the program, so a failed flush is silent here.
    // Call FlushBuffer before to learn of it.
    try {
        FlushBuffer();
    } catch (...) {
    }
}

void TWriter::WriteTag(StreamTag tag) {
    const auto b = static_cast<uint8_t>(tag);
    WriteBytes(&b, 1);
}

namespace {

// The whole block, or EWriteError. A short write (the disk filled up part-way) is continued: the
// next write fails with the system's reason.
void WriteAll(QIODevice* device, const uint8_t* data, std::size_t length) {
    const char* p = reinterpret_cast<const char*>(data);
    auto left = static_cast<qint64>(length);
    while (left > 0) {
        const qint64 written = device->write(p, left);
        if (written <= 0) throw EWriteError(ToCp1252(device->errorString()));
        p += written;
        left -= written;
    }
}

}  // namespace

void TWriter::WriteBytes(const void* data, std::size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    // Keeps buffer_ within bufferSize_. With room for 4096 bytes and 4000 in use, 200 more first
    // send out the 4000 and then start a new buffer; 5000 more go straight to the device after
    // them.
    if (buffer_.size() + length <= bufferSize_) {
        buffer_.insert(buffer_.end(), p, p + length);
        return;
    }
    // Spill what is buffered; a block as large as the buffer goes out directly.
    if (!buffer_.empty()) {
        WriteAll(device_, buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    if (length >= bufferSize_) {
        WriteAll(device_, p, length);
    } else {
        buffer_.insert(buffer_.end(), p, p + length);
    }
}

void TWriter::FlushBuffer() {
    if (!buffer_.empty()) {
        // The buffer is emptied before the write, so that after a failure here the destructor does
        // not send the same bytes again.
        std::vector<uint8_t> pending;
        pending.swap(buffer_);
        WriteAll(device_, pending.data(), pending.size());
    }
    // A file keeps its own write buffer: push it to the system so that a full disk shows here.
    if (auto* file = qobject_cast<QFileDevice*>(device_)) {
        if (!file->flush()) throw EWriteError(ToCp1252(file->errorString()));
    }
}

void TWriter::WriteInteger(int32_t value) {
    uint8_t b[5];
    int n;
    // The narrowest form that holds the value: 127 takes two bytes with its tag, 128 three, 32768
    // five. ReadInteger accepts all three.
    if (value >= -128 && value <= 127) {
        b[0] = static_cast<uint8_t>(StreamTag::Int8);
        n = 1;
    } else if (value >= -32768 && value <= 32767) {
        b[0] = static_cast<uint8_t>(StreamTag::Int16);
        n = 2;
    } else {
        b[0] = static_cast<uint8_t>(StreamTag::Int32);
        n = 4;
    }
    PutLE(b + 1, static_cast<uint64_t>(static_cast<int64_t>(value)), n);
    WriteBytes(b, 1 + static_cast<std::size_t>(n));
}

void TWriter::WriteInteger(int64_t value) {
    // Values within 32 bits use the short forms, which ReadInt64 and ReadInteger both take; the
    // Int64 tag is written only for larger ones.
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
        WriteInteger(static_cast<int32_t>(value));
        return;
    }
    uint8_t b[9];
    b[0] = static_cast<uint8_t>(StreamTag::Int64);
    PutLE(b + 1, static_cast<uint64_t>(value), 8);
    WriteBytes(b, sizeof b);
}

void TWriter::WriteBoolean(bool value) {
    WriteTag(value ? StreamTag::True : StreamTag::False);
}

void TWriter::WriteFloat(long double value) {
    uint8_t b[11];
    b[0] = static_cast<uint8_t>(StreamTag::Extended);
    const ExtendedBytes e = EncodeExtended(value);
    std::memcpy(b + 1, e.data(), e.size());
    WriteBytes(b, sizeof b);
}

void TWriter::WriteString(const std::string& text) {
    if (IsAscii(text)) {
        // The UTF-8 form is the text itself.
        if (text.size() <= 255) {
            const uint8_t b[2] = {static_cast<uint8_t>(StreamTag::String),
                                  static_cast<uint8_t>(text.size())};
            WriteBytes(b, 2);
        } else {
            uint8_t b[5];
            b[0] = static_cast<uint8_t>(StreamTag::LString);
            PutLE(b + 1, text.size(), 4);
            WriteBytes(b, 5);
        }
        WriteBytes(text.data(), text.size());
        return;
    }
    const std::string utf8 = Cp1252ToUtf8(text);
    uint8_t b[5];
    b[0] = static_cast<uint8_t>(StreamTag::Utf8String);
    // The length counts the converted bytes, not characters: a one-byte 0xFC becomes two bytes
    // here.
    PutLE(b + 1, utf8.size(), 4);
    WriteBytes(b, 5);
    WriteBytes(utf8.data(), utf8.size());
}

// name is taken as UTF-8 already and goes out without conversion, since WriteString would read it
// as Windows-1252 and convert it twice. ReadPath is the counterpart.
void TWriter::WritePath(const std::string& name) {
    if (IsAscii(name)) {
        WriteString(name);
        return;
    }
    uint8_t b[5];
    b[0] = static_cast<uint8_t>(StreamTag::Utf8String);
    PutLE(b + 1, name.size(), 4);
    WriteBytes(b, 5);
    WriteBytes(name.data(), name.size());
}

// A byte such as 0xE4 goes out as two bytes of UTF-8; ReadChar turns it back before it checks the
// length.
void TWriter::WriteChar(char c) {
    WriteString(std::string(1, c));
}

void TWriter::WriteWideString(const std::u16string& text) {
    const QByteArray utf8 =
        QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
    // Takes the 8-bit form only when it is shorter. "abc" is 3 bytes against 6; two Greek letters
    // are 4 against 4 and go out as WString, as does an empty text.
    if (static_cast<std::size_t>(utf8.size()) < 2 * text.size()) {
        // Plain text goes out as WriteString writes it; other text as its true UTF-8 form, so that
        // characters outside the 8-bit code page survive in the stream.
        const std::string bytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        if (IsAscii(bytes)) {
            WriteString(bytes);
        } else {
            uint8_t b[5];
            b[0] = static_cast<uint8_t>(StreamTag::Utf8String);
            PutLE(b + 1, bytes.size(), 4);
            WriteBytes(b, 5);
            WriteBytes(bytes.data(), bytes.size());
        }
        return;
    }
    uint8_t b[5];
    b[0] = static_cast<uint8_t>(StreamTag::WString);
    // Counts UTF-16 code units, not bytes, so a reader must double it.
    PutLE(b + 1, text.size(), 4);
    WriteBytes(b, 5);
    for (char16_t u : text) {
        const uint8_t w[2] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
        WriteBytes(w, 2);
    }
}

void TWriter::WriteListBegin() { WriteTag(StreamTag::List); }
// Null serves as the end mark, which is what EndOfList looks for.
void TWriter::WriteListEnd() { WriteTag(StreamTag::Null); }

void TWriter::Write(const void* data, std::size_t length) {
    WriteBytes(data, length);
}

int64_t TWriter::GetPosition() const {
    return device_->pos() + static_cast<int64_t>(buffer_.size());
}

void TWriter::SetPosition(int64_t position) {
    // Flushed first, since the buffered bytes belong at the old position.
    FlushBuffer();
    if (position < 0 || !device_->seek(position))
        throw EWriteError(QStringLiteral("cannot seek to %1").arg(position).toStdString());
}

// ---------------------------------------------------------------------------------------------
// TReader

TReader::TReader(QIODevice* device, int bufferSize)
    : device_(device), buffer_(static_cast<std::size_t>(std::max(bufferSize, 1))),
      bufferSize_(buffer_.size()), deviceSize_(device->size()) {}

TReader::~TReader() {
    // Hand the device back at the first byte not consumed.
    if (bufLen_ > bufPos_) device_->seek(GetPosition());
}

// Discards the buffer, so it may run only once all of it is consumed. End and device error both
// leave bufLen_ at 0, which callers turn into an exception.
void TReader::Fill() {
    bufPos_ = 0;
    bufLen_ = 0;
    const qint64 n = device_->read(reinterpret_cast<char*>(buffer_.data()),
                                   static_cast<qint64>(bufferSize_));
    if (n > 0) bufLen_ = static_cast<std::size_t>(n);
}

uint8_t TReader::ReadByte() {
    if (bufPos_ == bufLen_) {
        Fill();
        if (bufLen_ == 0) throw StreamReadError();
    }
    return buffer_[bufPos_++];
}

void TReader::ReadBytes(void* data, std::size_t length) {
    auto* out = static_cast<uint8_t*>(data);
    while (length > 0) {
        // What is buffered is copied first. With 10 bytes left and a buffer of 4096, a read of
        // 5000 copies 10 and fetches 4990 directly; a read of 300 refills the buffer.
        if (bufPos_ == bufLen_) {
            if (length >= bufferSize_) {
                // Large blocks bypass the buffer.
                const qint64 n = device_->read(reinterpret_cast<char*>(out), static_cast<qint64>(length));
                if (n != static_cast<qint64>(length)) {
                    if (n > 0) device_->seek(device_->pos() - n);  // nothing of it consumed
                    throw StreamReadError();
                }
                return;
            }
            Fill();
            if (bufLen_ == 0) throw StreamReadError();
        }
        const std::size_t take = std::min(length, bufLen_ - bufPos_);
        std::memcpy(out, buffer_.data() + bufPos_, take);
        bufPos_ += take;
        out += take;
        length -= take;
    }
}

int64_t TReader::BytesLeft() const {
    // Asks again, because the device may have grown since; the clamp covers a position past its
    // end.
    deviceSize_ = device_->size();
    return std::max<int64_t>(0, deviceSize_ - GetPosition());
}

// Callers test a stored length with this before they allocate or seek, so a damaged length ends in
// an error instead of a huge allocation.
bool TReader::HasBytesLeft(int64_t count) const {
    if (count <= 0) return true;
    // Asking a file for its size is a system call; the figure taken earlier settles every yes.
    if (count <= deviceSize_ - GetPosition()) return true;
    return count <= BytesLeft();
}

int64_t TReader::GetPosition() const {
    // The device stands ahead by the unread buffer: at 4096 with 100 of 4096 bytes used, the
    // position is 100.
    return device_->pos() - static_cast<int64_t>(bufLen_ - bufPos_);
}

void TReader::SetPosition(int64_t position) {
    // The buffer belongs to the old place and is dropped, even when position lies inside it.
    bufPos_ = 0;
    bufLen_ = 0;
    deviceSize_ = device_->size();
    if (position < 0 || !device_->seek(position)) throw StreamReadError();
}

// Peeks: the tag stays in the buffer, so the next read starts with it again.
StreamTag TReader::NextValue() {
    if (bufPos_ == bufLen_) {
        Fill();
        if (bufLen_ == 0) throw StreamReadError();
    }
    return static_cast<StreamTag>(buffer_[bufPos_]);
}

// True with the Null tag still unread; ReadListEnd must consume it.
bool TReader::EndOfList() {
    return NextValue() == StreamTag::Null;
}

int32_t TReader::ReadInteger() {
    const uint8_t tag = ReadByte();
    uint8_t b[4];
    switch (static_cast<StreamTag>(tag)) {
        case StreamTag::Int8:
            ReadBytes(b, 1);
            // The cast restores the sign: FE gives -2.
            return static_cast<int8_t>(b[0]);
        case StreamTag::Int16:
            ReadBytes(b, 2);
            return static_cast<int16_t>(GetLE(b, 2));
        case StreamTag::Int32:
            ReadBytes(b, 4);
            return static_cast<int32_t>(GetLE(b, 4));
        default:
            // Thrown with the tag consumed. Int64 lands here as well, even for a small value.
            throw InvalidPropertyValue();
    }
}

int64_t TReader::ReadInt64() {
    // Peeks first, so that ReadInteger still finds its tag for the shorter forms.
    if (NextValue() == StreamTag::Int64) {
        ReadByte();
        uint8_t b[8];
        ReadBytes(b, 8);
        return static_cast<int64_t>(GetLE(b, 8));
    }
    return ReadInteger();
}

bool TReader::ReadBoolean() {
    return ReadByte() == static_cast<uint8_t>(StreamTag::True);
}

long double TReader::ReadFloat() {
    switch (NextValue()) {
        case StreamTag::Extended: {
            ReadByte();
            uint8_t b[10];
            ReadBytes(b, 10);
            return DecodeExtended(b);
        }
        case StreamTag::Double: {
            ReadByte();
            uint8_t b[8];
            ReadBytes(b, 8);
            // GetLE yields the bits in the machine's own order; memcpy then reads them as a double
            // without breaking the aliasing rules.
            const uint64_t bits = GetLE(b, 8);
            double d;
            static_assert(sizeof d == sizeof bits);
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case StreamTag::Int8:
        case StreamTag::Int16:
        case StreamTag::Int32:
        case StreamTag::Int64:
            return static_cast<long double>(ReadInt64());
        default:
            ReadByte();
            throw InvalidPropertyValue();
    }
}

// The next string value as it is stored: its bytes and its tag (String, LString, Utf8String, or
// WString with the UTF-16 code units in *wide).
std::string TReader::ReadRawString(uint8_t* tagOut, std::u16string* wide) {
    const uint8_t tag = ReadByte();
    *tagOut = tag;
    uint8_t b[4];
    switch (static_cast<StreamTag>(tag)) {
        case StreamTag::String: {
            std::string s(ReadByte(), '\0');
            ReadBytes(s.data(), s.size());
            return s;
        }
        case StreamTag::LString:
        case StreamTag::Utf8String: {
            ReadBytes(b, 4);
            const uint64_t len = GetLE(b, 4);
            if (!HasBytesLeft(static_cast<int64_t>(len))) throw StreamReadError();
            std::string s(static_cast<std::size_t>(len), '\0');
            ReadBytes(s.data(), s.size());
            return s;
        }
        case StreamTag::WString: {
            ReadBytes(b, 4);
            const uint64_t count = GetLE(b, 4);
            // count is 64 bits wide, so doubling a 32-bit count cannot overflow.
            if (!HasBytesLeft(static_cast<int64_t>(count * 2))) throw StreamReadError();
            std::string raw(static_cast<std::size_t>(count * 2), '\0');
            ReadBytes(raw.data(), raw.size());
            std::u16string& w = *wide;
            w.assign(static_cast<std::size_t>(count), u'\0');
            for (std::size_t i = 0; i < w.size(); ++i) {
                w[i] = static_cast<char16_t>(static_cast<uint8_t>(raw[2 * i]) |
                                             (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
            }
            // The text is in *wide; ReadString and ReadPath go by the tag, not by this empty
            // result.
            return {};
        }
        default:
            throw InvalidPropertyValue();
    }
}

std::string TReader::ReadString() {
    uint8_t tag = 0;
    std::u16string wide;
    std::string s = ReadRawString(&tag, &wide);
    switch (static_cast<StreamTag>(tag)) {
        case StreamTag::Utf8String: return Utf8ToCp1252(s);
        case StreamTag::WString: return Utf16ToCp1252(wide);
        default: return s;
    }
}

std::string TReader::ReadPath() {
    uint8_t tag = 0;
    std::u16string wide;
    std::string s = ReadRawString(&tag, &wide);
    switch (static_cast<StreamTag>(tag)) {
        // Returned byte for byte, so a name written by WritePath comes back unchanged.
        case StreamTag::Utf8String: return s;
        case StreamTag::WString: {
            const QByteArray utf8 =
                QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())).toUtf8();
            return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        }
        default: return Cp1252ToUtf8(s);
    }
}

char TReader::ReadChar() {
    const std::string s = ReadString();
    // Measured after conversion, so 0xE4 stored as two bytes of UTF-8 is one character here.
    if (s.size() != 1) throw InvalidPropertyValue();
    return s[0];
}

void TReader::ReadListBegin() {
    const uint8_t tag = ReadByte();
    if (tag != static_cast<uint8_t>(StreamTag::List)) {
        // A wrong value with a known tag is consumed whole, so whoever catches the exception can
        // go on at the next value.
        SkipValue(tag);
        throw InvalidPropertyValue();
    }
}

void TReader::ReadListEnd() {
    const uint8_t tag = ReadByte();
    if (tag != static_cast<uint8_t>(StreamTag::Null)) {
        SkipValue(tag);
        throw InvalidPropertyValue();
    }
}

void TReader::Read(void* data, std::size_t length) {
    ReadBytes(data, length);
}

// Skips the payload of a value whose tag was just read; a list is skipped up to its end marker.
// A tag this encoding does not know has no payload that could be skipped.
void TReader::SkipValue(uint8_t tag) {
    const auto skip = [this](uint64_t n) {
        // A seek past the end of a file can succeed, so the length is tested before.
        if (!HasBytesLeft(static_cast<int64_t>(n))) throw StreamReadError();
        const std::size_t buffered = bufLen_ - bufPos_;
        if (n <= buffered) {
            bufPos_ += static_cast<std::size_t>(n);
        } else {
            SetPosition(GetPosition() + static_cast<int64_t>(n));
        }
    };
    // A counter stands in for recursion, so deep nesting costs no stack. List, Int8 5, Null goes
    // to depth 1, skips one byte and ends at depth 0; a single value never leaves 0.
    int64_t depth = 0;
    for (;;) {
        uint8_t b[4];
        switch (static_cast<StreamTag>(tag)) {
            case StreamTag::Null: if (depth > 0) --depth; break;
            case StreamTag::List: ++depth; break;
            case StreamTag::Int8: skip(1); break;
            case StreamTag::Int16: skip(2); break;
            case StreamTag::Int32: skip(4); break;
            case StreamTag::Extended: skip(10); break;
            case StreamTag::String: skip(ReadByte()); break;
            case StreamTag::False:
            case StreamTag::True: break;
            case StreamTag::LString:
            case StreamTag::Utf8String: ReadBytes(b, 4); skip(GetLE(b, 4)); break;
            case StreamTag::WString: ReadBytes(b, 4); skip(2 * GetLE(b, 4)); break;
            case StreamTag::Int64:
            case StreamTag::Double: skip(8); break;
            default: break;
        }
        if (depth == 0) return;
        tag = ReadByte();
    }
}

}  // namespace nemrix
