/*
 * Holds a picture in two forms, the BMP file bytes for the stream and a decoded RGB32 image for
 * drawing, and keeps them in step. Bytes from a file or a stream go through CheckBmpFile before Qt
 * decodes them, while images set or rotated in memory are encoded to new bytes. An empty picture
 * has neither form and travels as a BMP of zero width and height.
 */
#include "frontpanel/elements/StreamPicture.h"

#include <QBuffer>
#include <QFile>
#include <QTransform>
#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "core/stream/ObjectStream.h"
#include "platform/RegularFile.h"

namespace nemrix {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
// Larger pictures are refused: a small file of few bits per pixel must not unpack into gigabytes.
constexpr int64_t kMaxPixels = int64_t{64} * 1024 * 1024;

// Checks no bounds: four bytes from `at` must exist, which CheckBmpFile ensures by first requiring
// 54 bytes.
uint32_t U32(const QByteArray& b, int at) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData()) + at;
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t U16(const QByteArray& b, int at) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData()) + at;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A header of 54 bytes without pixels. Width and height stay zero, which CheckBmpFile reports as
// an empty picture, so writing and reading it back ends in Clear.
QByteArray EmptyBmp() {
    QByteArray bmp(kFileHeaderSize + kInfoHeaderSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(bmp.data());
    p[0] = 'B';
    p[1] = 'M';
    PutU32(p + 2, kFileHeaderSize + kInfoHeaderSize);
    PutU32(p + 10, kFileHeaderSize + kInfoHeaderSize);
    PutU32(p + 14, kInfoHeaderSize);
    p[26] = 1;   // planes
    p[28] = 24;  // bits per pixel
    return bmp;
}

QByteArray ImageToBmp(const QImage& image) {
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    // Alpha is not part of these pictures: transparency is one colour left out.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return bmp;
}

}  // namespace

// Checks the header against the real size before any decoding. True with *emptyPicture set means a
// valid file without pixels; the colour table and pixel data are then not examined.
bool CheckBmpFile(const QByteArray& bmp, bool* emptyPicture) {
    if (emptyPicture != nullptr) *emptyPicture = false;
    const int64_t size = bmp.size();
    if (size < kFileHeaderSize + kInfoHeaderSize) return false;
    if (bmp[0] != 'B' || bmp[1] != 'M') return false;
    if (U32(bmp, 2) != static_cast<uint64_t>(size)) return false;
    const uint32_t offBits = U32(bmp, 10);
    const uint32_t infoSize = U32(bmp, 14);
    if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize) return false;
    const auto width = static_cast<int32_t>(U32(bmp, 18));
    const auto height = static_cast<int32_t>(U32(bmp, 22));
    const uint16_t planes = U16(bmp, 26);
    const uint16_t bits = U16(bmp, 28);
    const uint32_t compression = U32(bmp, 30);
    const uint32_t colorsUsed = U32(bmp, 46);
    if (planes != 1) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) return false;
    // A negative height means rows stored top down; INT32_MIN has no positive 32-bit counterpart.
    if (width < 0 || height == INT32_MIN) return false;
    const int64_t rows = height < 0 ? -int64_t{height} : int64_t{height};
    if (width == 0 || rows == 0) {
        if (emptyPicture != nullptr) *emptyPicture = true;
        return true;
    }
    // The product is formed in 64 bits, where two 31-bit sizes cannot overflow; the limit also
    // keeps the stride sum below in range.
    if (int64_t{width} * rows > kMaxPixels) return false;
    int64_t tableEnd = kFileHeaderSize + int64_t{infoSize};
    if (compression == 3 && infoSize == kInfoHeaderSize) tableEnd += 12;  // the three masks
    int64_t colours = colorsUsed;
    if (bits <= 8) {
        // Zero stands for the full table: at 8 bits 256 colours of 4 bytes, so with a 40-byte info
        // header the pixels start at 1078 or later.
        if (colours == 0) colours = int64_t{1} << bits;
        if (colours > (int64_t{1} << bits)) return false;
    } else if (colours > 256) {
        return false;
    }
    tableEnd += 4 * colours;
    if (tableEnd > offBits) return false;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, rounded up to 12 bytes.
    const int64_t stride = ((int64_t{width} * bits + 31) / 32) * 4;
    return int64_t{offBits} + stride * rows <= size;
}

void TStreamPicture::Clear() {
    bmp_.clear();
    image_ = QImage();
}

void TStreamPicture::Assign(const QImage& image) {
    if (image.isNull()) {
        Clear();
        return;
    }
    image_ = image.convertToFormat(QImage::Format_RGB32);
    bmp_ = ImageToBmp(image_);
}

// Keeps the given bytes as they are, so an unchanged picture is written back with its own bit
// depth and colour table. On false the previous picture stays.
bool TStreamPicture::AssignBmp(const QByteArray& bmp) {
    bool empty = false;
    if (!CheckBmpFile(bmp, &empty)) return false;
    if (empty) {
        Clear();
        return true;
    }
    QImage image = QImage::fromData(bmp, "BMP");
    if (image.isNull()) return false;
    image_ = image.convertToFormat(QImage::Format_RGB32);
    bmp_ = bmp;
    return true;
}

bool TStreamPicture::LoadFromFile(const QString& fileName) {
    // Only a regular file of a picture's size (a FIFO or device would block or never end).
    constexpr int64_t kBound = int64_t{kMaxPixels} * 4 + 4096;
    // The bound is 256 MiB plus 4096 bytes for headers, the pixel limit at 4 bytes each.
    const platform::RegularFile file = platform::OpenRegularFile(QFile::encodeName(fileName).toStdString(), kBound);
    if (file.fd < 0) return false;
    QByteArray bytes;
    const bool read = platform::ReadBounded(file.fd, kBound, bytes);
    ::close(file.fd);
    return read && AssignBmp(bytes);
}

// Takes the key colour from the top left pixel, even when switching transparency off. Assigning a
// picture does not renew it, so call this after loading; without an image the old colour remains.
void TStreamPicture::SetTransparentByCorner(bool transparent) {
    Transparent = transparent;
    if (!image_.isNull()) TransparentColor = image_.pixel(0, 0) | 0xFF000000u;
}

QImage TStreamPicture::Drawn() const {
    if (image_.isNull() || !Transparent) return image_;
    QImage out = image_.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = TransparentColor | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Setting alpha on both sides compares only red, green and blue; 0 is a fully
            // transparent pixel.
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
        }
    }
    return out;
}

// Goes through Assign so that the file bytes are rebuilt from the turned pixels; width and height
// swap.
void TStreamPicture::RotateQuarterClockwise() {
    if (!image_.isNull()) Assign(image_.transformed(QTransform().rotate(90)));
}

void TStreamPicture::RotateQuarterAnticlockwise() {
    if (!image_.isNull()) Assign(image_.transformed(QTransform().rotate(-90)));
}

void TStreamPicture::RotateHalf() {
    if (!image_.isNull()) Assign(image_.transformed(QTransform().rotate(180)));
}

void WriteBmpPicture(TWriter& writer, const TStreamPicture& picture) {
    writer.FlushBuffer();
    const QByteArray bmp = picture.Empty() ? EmptyBmp() : picture.Bmp();
    writer.Write(bmp.constData(), static_cast<std::size_t>(bmp.size()));
    writer.FlushBuffer();
}

// Reads exactly the length stated in the file header, leaving the reader at the next field. When
// it throws, the picture is unchanged but the reader has already moved on.
void ReadBmpPicture(TReader& reader, TStreamPicture& picture) {
    uint8_t head[kFileHeaderSize];
    reader.Read(head, sizeof head);
    if (head[0] != 'B' || head[1] != 'M') throw StreamReadError();
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t{head[2 + i]} << (8 * i);
    // The minimum of 54 keeps the subtraction below from wrapping, and the check for remaining
    // bytes comes before the allocation, so a huge length in a short stream reserves no memory.
    if (length < kFileHeaderSize + kInfoHeaderSize || !reader.HasBytesLeft(int64_t{length} - kFileHeaderSize)) {
        throw StreamReadError();
    }
    QByteArray bmp(static_cast<qsizetype>(length), '\0');
    std::memcpy(bmp.data(), head, sizeof head);
    reader.Read(bmp.data() + kFileHeaderSize, length - kFileHeaderSize);
    if (!picture.AssignBmp(bmp)) throw StreamReadError();
}

}  // namespace nemrix
