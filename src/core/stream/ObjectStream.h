#pragma once
// The tagged binary value encoding of projects, macros, libraries, the clipboard and every other
// copied piece of circuit data. Items are either tagged values or raw blocks whose length both
// sides know; numbers are little-endian. Texts in memory are Windows-1252 byte strings.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class QIODevice;

namespace nemrix {

// Tags of the stream items.
enum class StreamTag : uint8_t {
    Null = 0,          // end of list
    List = 1,          // start of list
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,      // 10-byte 80-bit float
    String = 6,        // 1-byte length
    False = 8,
    True = 9,
    LString = 12,      // 4-byte length
    WString = 18,      // 4-byte count of UTF-16 units
    Int64 = 19,
    Utf8String = 20,   // 4-byte byte count
    Double = 21,
};

// A read error abandons the whole load that is under way. what() is the message as the user
// sees it, in Windows-1252 like every engine text.
class EReadError : public std::runtime_error {
public:
    explicit EReadError(const std::string& message) : std::runtime_error(message) {}
};

// "Ungültiger Eigenschaftswert": a tag that does not fit the value asked for.
EReadError InvalidPropertyValue();
// "Stream-Lesefehler": the stream ended before the item did.
EReadError StreamReadError();

// A write to the underlying device failed (disk full and the like).
class EWriteError : public std::runtime_error {
public:
    explicit EWriteError(const std::string& message) : std::runtime_error(message) {}
};

constexpr int kStreamBufferSize = 2000;

class TWriter {
public:
    // The device must be open for writing; the writer does not own it.
    explicit TWriter(QIODevice* device, int bufferSize = kStreamBufferSize);
    ~TWriter();  // flushes; errors on this last flush are swallowed, call FlushBuffer() to see them
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    void WriteInteger(int32_t value);
    void WriteInteger(int64_t value);
    void WriteBoolean(bool value);
    void WriteFloat(long double value);
    void WriteString(const std::string& text);        // Windows-1252 text
    // A file or folder name (the system's bytes, platform/FileName.h): plain ASCII as WriteString
    // writes it, any other name in its UTF-8 form, so a name that only holds characters of the code
    // page is stored byte for byte as the same name held as a text.
    void WritePath(const std::string& name);
    void WriteChar(char c);
    void WriteWideString(const std::u16string& text);
    void WriteListBegin();
    void WriteListEnd();
    void Write(const void* data, std::size_t length);  // raw block

    int64_t GetPosition() const;
    void SetPosition(int64_t position);
    void FlushBuffer();  // throws EWriteError when the device refuses the bytes

private:
    void WriteTag(StreamTag tag);
    void WriteBytes(const void* data, std::size_t length);

    QIODevice* device_;
    std::vector<uint8_t> buffer_;
    std::size_t bufferSize_;
};

class TReader {
public:
    // The device must be open for reading; the reader does not own it. On destruction the device
    // is moved back to the first byte the reader did not consume.
    explicit TReader(QIODevice* device, int bufferSize = kStreamBufferSize);
    ~TReader();
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    int32_t ReadInteger();
    int64_t ReadInt64();
    bool ReadBoolean();
    long double ReadFloat();
    std::string ReadString();
    // A file or folder name, whole: an 8-bit string as the code page's characters, a UTF-8 or a
    // wide string as the characters it holds.
    std::string ReadPath();
    char ReadChar();
    StreamTag NextValue();   // the next tag, not consumed
    bool EndOfList();
    void ReadListBegin();
    void ReadListEnd();
    void Read(void* data, std::size_t length);  // raw block

    // Bytes left between the logical position and the end of the device, as the device says now.
    int64_t BytesLeft() const;
    // Whether at least count bytes are left. Readers of counts and lengths check with it before
    // they allocate anything. The device size is taken once (at construction and SetPosition) and
    // asked for again only before the answer would be no, so a device that grew is still seen.
    bool HasBytesLeft(int64_t count) const;

    int64_t GetPosition() const;
    void SetPosition(int64_t position);

private:
    std::string ReadRawString(uint8_t* tag, std::u16string* wide);
    uint8_t ReadByte();
    void ReadBytes(void* data, std::size_t length);
    void SkipValue(uint8_t tag);
    void Fill();

    QIODevice* device_;
    std::vector<uint8_t> buffer_;
    std::size_t bufferSize_;
    std::size_t bufPos_ = 0;
    std::size_t bufLen_ = 0;
    mutable int64_t deviceSize_ = 0;  // the device size when it was last asked for
};

}  // namespace nemrix
