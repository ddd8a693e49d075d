/*
 * Stores containers of resource items as little-endian records and encodes their images as bitmap
 * files and their strings as text. A container file is a signature, a count, a table of item
 * positions and the item records. LoadFromBytes reads the records in sequence, while LoadListItem
 * goes through the table to reach a single item. Container loading builds fresh items first and
 * swaps them in afterwards, so a read error on the way leaves the old content. A changed item
 * calls its own handler, then the container's handler, then the container's links.
 */
#include "uikit/KitCustomContainer.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <map>

#include "uikit/KitUtils.h"
#include "uikit/KitWave.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

const char* const kSignatures[] = {"KitIML30", "KitBML30", "KitWVL30", "KitSLL30", "KitGLL50", "KitRTL50"};
const char* const kExtensions[] = {"iml", "bmp", "wav", "txt", "*", "rtf"};

void Put16(TKitBytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(TKitBytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
uint32_t Get32(const TKitBytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Get16(const TKitBytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

[[noreturn]] void BadBitmap() { throw EKitReadError("Ung\xFCltiges Bitmap"); }

// The colours of a palette image: the first 2^depth distinct colours, the others mapped to
// the nearest of those.
std::vector<QRgb> Palette(const QImage& image, int depth) {
    std::vector<QRgb> colors;
    const size_t max = size_t(1) << depth;
    // One-bit images get a fixed table, black at 0 and white at 1, which Nearest relies on when it
    // answers by brightness alone.
    if (depth == 1) return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    for (int y = 0; y < image.height() && colors.size() < max; ++y)
        for (int x = 0; x < image.width() && colors.size() < max; ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            if (std::find(colors.begin(), colors.end(), c) == colors.end()) colors.push_back(c);
        }
    // Images with fewer colours are filled up with black, because KitWriteDib writes a colour
    // count of 0 and a reader then expects all 2^depth entries.
    colors.resize(max, qRgb(0, 0, 0));
    return colors;
}

int Nearest(const std::vector<QRgb>& palette, QRgb c, int depth) {
    if (depth == 1) return qGray(c) >= 128 ? 1 : 0;
    int best = 0;
    int bestDistance = INT32_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - qRed(c), dg = qGreen(palette[i]) - qGreen(c), db = qBlue(palette[i]) - qBlue(c);
        const int d = dr * dr + dg * dg + db * db;
        // Strictly smaller, so the first of several equally near entries wins. The largest
        // distance, 3 * 255 * 255 = 195075, fits an int easily.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
            if (d == 0) break;
        }
    }
    return best;
}

}  // namespace

std::string KitListSignature(int kind) { return kind >= 0 && kind < 6 ? kSignatures[kind] : std::string(); }

int KitListKindOf(const std::string& signature) {
    for (int k = 0; k < 6; ++k)
        if (signature == kSignatures[k]) return k;
    return lkUnknown;
}

std::string KitListExtension(int kind, bool withDot) {
    if (kind < 0 || kind >= 6) return {};
    return (withDot ? "." : "") + std::string(kExtensions[kind]);
}

int KitPixelFormatDepth(TKitSavePixelFormat format) {
    switch (format) {
        case TKitSavePixelFormat::spfMono: return 1;
        case TKitSavePixelFormat::spf4bit: return 4;
        case TKitSavePixelFormat::spf8bit: return 8;
        default: return 24;
    }
}

TKitBytes KitWriteDib(const QImage& source, int depth) {
    if (depth != 1 && depth != 4 && depth != 8) depth = 24;
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    // Rows are padded to whole 32-bit words: 5 pixels at 4 bits are 20 bits, (20 + 31) / 32 = 1
    // word or 4 bytes; at 24 bits they are 120 bits, 4 words or 16 bytes.
    const int stride = ((w * depth + 31) / 32) * 4;
    const std::vector<QRgb> palette = depth < 24 ? Palette(image, depth) : std::vector<QRgb>();
    const uint32_t tableSize = uint32_t(palette.size() * 4);
    const uint32_t offset = 14 + 40 + tableSize;
    const uint32_t imageSize = uint32_t(stride) * uint32_t(h);
    TKitBytes b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + imageSize);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(h));
    Put16(b, 1);
    Put16(b, uint16_t(depth));
    Put32(b, 0);  // uncompressed
    Put32(b, imageSize);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    for (QRgb c : palette) {
        b.push_back(uint8_t(qBlue(c)));
        b.push_back(uint8_t(qGreen(c)));
        b.push_back(uint8_t(qRed(c)));
        b.push_back(0);
    }
    // Remembers the index found for a colour, so Nearest runs once per distinct colour and not
    // once per pixel.
    std::map<QRgb, int> cache;
    for (int y = h - 1; y >= 0; --y) {
        TKitBytes row(size_t(stride), 0);
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            if (depth == 24) {
                row[size_t(x * 3)] = uint8_t(qBlue(c));
                row[size_t(x * 3 + 1)] = uint8_t(qGreen(c));
                row[size_t(x * 3 + 2)] = uint8_t(qRed(c));
                continue;
            }
            auto it = cache.find(c);
            const int index = it != cache.end() ? it->second : (cache[c] = Nearest(palette, c, depth));
            const int bit = x * depth;
            // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 shifts by 4 and pixel
            // 1 by 0; at 1 bit, pixel 9 lands in byte 1 with shift 8 - 1 - 1 = 6.
            const int shift = 8 - depth - bit % 8;
            row[size_t(bit / 8)] |= uint8_t(index << shift);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

QImage KitReadDib(const TKitBytes& data) {
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') BadBitmap();
    const uint32_t offset = Get32(data, 10);
    const uint32_t headerSize = Get32(data, 14);
    // Longer headers are accepted, since the fields used here lie in the first 40 bytes and the
    // colour table is looked up behind the declared size. The 64-bit sum keeps a size near 2^32
    // from wrapping to a small number.
    if (headerSize < 40 || 14 + uint64_t(headerSize) > data.size()) BadBitmap();
    const int32_t w = int32_t(Get32(data, 18));
    const int32_t rawH = int32_t(Get32(data, 22));
    const uint16_t depth = Get16(data, 28);
    const uint32_t compression = Get32(data, 30);
    uint32_t used = Get32(data, 46);
    // INT32_MIN is refused because the negation below would overflow.
    if (compression != 0 || w <= 0 || rawH == 0 || rawH == INT32_MIN) BadBitmap();
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) BadBitmap();
    const bool topDown = rawH < 0;
    const int32_t h = topDown ? -rawH : rawH;
    // These limits also keep the int products in the pixel loop small: 131072 * 4 is only 524288.
    if (w > 32768 * 4 || h > 32768) BadBitmap();
    std::vector<QRgb> palette;
    if (depth <= 8) {
        const uint32_t max = 1u << depth;
        if (used == 0 || used > max) used = max;
        const size_t table = 14 + size_t(headerSize);
        if (table + used * 4 > data.size()) BadBitmap();
        for (uint32_t i = 0; i < used; ++i) {
            const size_t at = table + i * 4;
            palette.push_back(qRgb(data[at + 2], data[at + 1], data[at]));
        }
    }
    const uint64_t stride = ((uint64_t(w) * depth + 31) / 32) * 4;
    // The offset is tested first so that the subtraction cannot wrap. After this every row is
    // known to lie inside the data, and the loop below reads without further checks.
    if (offset > data.size() || stride * uint64_t(h) > data.size() - offset) BadBitmap();
    QImage image(w, h, QImage::Format_RGB32);
    for (int32_t row = 0; row < h; ++row) {
        const int y = topDown ? row : h - 1 - row;
        const uint8_t* p = data.data() + offset + stride * uint64_t(row);
        for (int x = 0; x < w; ++x) {
            QRgb c;
            if (depth == 24) {
                c = qRgb(p[x * 3 + 2], p[x * 3 + 1], p[x * 3]);
            } else if (depth == 32) {
                c = qRgb(p[x * 4 + 2], p[x * 4 + 1], p[x * 4]);
            } else {
                const int bit = x * depth;
                const unsigned index = (p[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
                // A file may declare fewer colours than its depth allows, so a pixel can name an
                // entry the table does not have; it becomes black.
                c = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
            }
            image.setPixel(x, y, c);
        }
    }
    return image;
}

void KitWriteBitmapPayload(TKitStreamWriter& w, const QImage& image, bool compressed, TKitSavePixelFormat format) {
    const TKitBytes dib = KitWriteDib(image, KitPixelFormatDepth(format));
    if (compressed) {
        w.WriteBytes(KitCompressBlocks(dib));
    } else {
        w.WriteInt32(int32_t(dib.size()));
        w.WriteBytes(dib);
    }
}

QImage KitReadBitmapPayload(TKitStreamReader& r, bool compressed) {
    if (compressed) {
        size_t pos = r.Position();
        const TKitBytes dib = KitDecompressBlocks(r.Data(), pos);
        // The reader continues where the decompressor stopped; otherwise the next record would be
        // read from the start of this payload.
        r.Seek(pos);
        return KitReadDib(dib);
    }
    const int32_t n = r.ReadCount();
    return KitReadDib(r.ReadBytes(size_t(n)));
}

void KitWriteStringsPayload(TKitStreamWriter& w, const std::vector<std::string>& lines, bool compressed) {
    std::string text;
    // The last line is ended too, so a list with one empty line is stored as CR LF and stays
    // distinct from an empty list, stored as no bytes.
    for (const std::string& l : lines) text += l + "\r\n";
    const TKitBytes bytes(text.begin(), text.end());
    if (compressed) {
        w.WriteBytes(KitCompressBlocks(bytes));
    } else {
        w.WriteInt32(int32_t(bytes.size()));
        w.WriteBytes(bytes);
    }
}

TKitBytes KitReadPayloadBytes(TKitStreamReader& r, bool compressed) {
    if (!compressed) return r.ReadBytes(size_t(r.ReadCount()));
    size_t pos = r.Position();
    TKitBytes bytes = KitDecompressBlocks(r.Data(), pos);
    r.Seek(pos);
    return bytes;
}

std::vector<std::string> KitReadStringsPayload(TKitStreamReader& r, bool compressed) {
    const TKitBytes bytes = KitReadPayloadBytes(r, compressed);
    return KitTextLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- TKitListItem

TKitListItem::TKitListItem(QObject* owner) : TKitCustomComponent(owner) {}

TKitListItem::~TKitListItem() { Destroying(); }

void TKitListItem::SetCompressed(bool value) {
    if (value == compressed_) return;
    compressed_ = value;
    NotifyChanged();
}

void TKitListItem::SetDescription(const std::string& value) {
    if (value == description_) return;
    description_ = value;
    NotifyChanged();
}

void TKitListItem::SetIdent(int32_t value) {
    if (value == ident_) return;
    ident_ = value;
    NotifyChanged();
}

uint8_t TKitListItem::GetFlags() const {
    uint8_t flags = 0;
    if (compressed_) flags |= ifCompressed;
    if (!description_.empty()) flags |= ifDescription;
    if (ident_ != 0) flags |= ifIdent;
    if (!IsEmpty()) flags |= ifData;
    const int format = int(pixelFormat_);
    // Formats 1 to 4 take bits 4 to 7, and the default format sets none: spf8bit is 3, so 1 << 6 =
    // 64.
    if (format >= 1 && format <= 4) flags |= uint8_t(1u << (3 + format));
    return flags;
}

void TKitListItem::SaveToStream(TKitStreamWriter& w) const {
    const uint8_t flags = GetFlags();
    w.WriteByte(flags);
    if (flags & ifDescription) w.WriteShortString(description_);
    if (flags & ifIdent) w.WriteInt32(ident_);
    // Called even when ifData is not set, so what a descendant writes for an empty item must match
    // what its ReadPayload reads with data false.
    WritePayload(w, compressed_);
}

void TKitListItem::LoadFromStream(TKitStreamReader& r) {
    // Read whole before anything changes: a short or malformed record leaves the item as it was.
    const uint8_t flags = r.ReadByte();
    const std::string description = (flags & ifDescription) ? r.ReadShortString() : std::string();
    const int32_t ident = (flags & ifIdent) ? r.ReadInt32() : 0;
    TKitSavePixelFormat format = TKitSavePixelFormat::spfDefault;
    // Should several format bits be set, the highest one wins: 16 + 64 gives spf8bit.
    for (int f = 1; f <= 4; ++f)
        if (flags & (1u << (3 + f))) format = TKitSavePixelFormat(f);
    ReadPayload(r, flags & ifData, flags & ifCompressed);  // commits only when it read everything
    compressed_ = flags & ifCompressed;
    description_ = description;
    ident_ = ident;
    pixelFormat_ = format;
}

// Copies the record fields only. A descendant with a payload copies that in its own override; the
// item keeps its container and its handler.
void TKitListItem::Assign(const TKitListItem& source) {
    compressed_ = source.compressed_;
    description_ = source.description_;
    ident_ = source.ident_;
    pixelFormat_ = source.pixelFormat_;
    NotifyChanged();
}

// An update bracket on the item silences the container's report as well. The container's handler
// is called directly so that it gets the item as sender; the container's own update bracket is not
// consulted on this path.
void TKitListItem::NotifyChanged() {
    if (IsUpdating()) return;
    TKitCustomComponent::NotifyChanged();
    if (container_ == nullptr) return;
    if (container_->OnChange) container_->OnChange(this);
    container_->NotifyLinks();  // the controls showing the container's items repaint
}

// ---- TKitCustomContainer

TKitCustomContainer::TKitCustomContainer(int listKind, ItemFactory factory, QObject* owner)
    : TKitBaseController(owner), listKind_(listKind), factory_(std::move(factory)) {}

TKitCustomContainer::~TKitCustomContainer() {
    Destroying();
    // Deleting a child takes it out of its parent's list, so the QObject destructor, which runs
    // later, does not free the items again.
    for (TKitListItem* item : items_) delete item;
    items_.clear();
}

std::string TKitCustomContainer::FullFileName() const {
    if (filePrefix_ == TKitPathPrefix::ppFixed) return fileName_;
    return KitPathPrefix(filePrefix_, true) + fileName_;
}

TKitListItem* TKitCustomContainer::Items(int index) const {
    return index >= 0 && index < int(items_.size()) ? items_[size_t(index)] : nullptr;
}

// Takes ownership of the item. It must not already be in a container's list, because Clear and the
// destructor delete each entry. Parent, container link and list entry are set before the
// notification, so a handler finds the item in place.
TKitListItem* TKitCustomContainer::Add(TKitListItem* item) {
    if (item == nullptr) item = CreateItem();
    item->setParent(this);
    item->container_ = this;
    items_.push_back(item);
    NotifyChanged();
    return item;
}

void TKitCustomContainer::Clear() {
    std::vector<TKitListItem*> old;
    // The list is emptied before the items go, so code that runs during their destruction finds no
    // deleted entries through Items or Count.
    old.swap(items_);
    for (TKitListItem* item : old) delete item;
    NotifyChanged();
}

void TKitCustomContainer::Assign(const TKitCustomContainer& source) {
    // Without this test Clear would delete the very items to be copied.
    if (&source == this) return;
    BeginUpdate();
    Clear();
    defaultCompressed_ = source.defaultCompressed_;
    for (const TKitListItem* from : source.items_) {
        TKitListItem* item = Add();
        item->Assign(*from);
    }
    EndUpdate(true);
}

void TKitCustomContainer::SaveToStream(TKitStreamWriter& w, bool indexed) const {
    w.WriteInt32(int32_t(items_.size()));
    const size_t table = w.Position();
    if (indexed)
        for (size_t i = 0; i < items_.size(); ++i) w.WriteInt32(0);
    for (size_t i = 0; i < items_.size(); ++i) {
        // Positions count from the start of the stream, not of this record, as LoadListItem seeks
        // to them directly. With the table at 13 and two items, the first item starts at 13 + 8 =
        // 21, and that number is patched in at 13.
        if (indexed) w.PatchInt32(table + 4 * i, int32_t(w.Position()));
        items_[i]->SaveToStream(w);
    }
}

void TKitCustomContainer::LoadFromStream(TKitStreamReader& r, bool indexed) {
    const int32_t count = r.ReadCount(1);  // every item takes at least its flags byte
    if (indexed) {
        if (!r.HasBytesLeft(size_t(count) * 4)) r.ReadBytes(size_t(count) * 4);  // raises
        // The table is stepped over unread, because the items are taken one after another in
        // stored order.
        r.Seek(r.Position() + size_t(count) * 4);
    }
    // The unique pointers free the items read so far when a later one raises an error; the present
    // list is touched only after the loop.
    std::vector<std::unique_ptr<TKitListItem>> fresh;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<TKitListItem> item(CreateItem());
        item->LoadFromStream(r);
        fresh.push_back(std::move(item));
    }
    BeginUpdate();
    Clear();
    for (auto& item : fresh) Add(item.release());
    EndUpdate(true);
}

TKitBytes TKitCustomContainer::SaveToBytes() const {
    TKitStreamWriter w;
    w.WriteShortString(KitListSignature(listKind_));
    SaveToStream(w, true);
    return w.Data();
}

void KitRaiseCannotOpen(const std::string& fileName) { throw EKitReadError(KitCannotOpenText(fileName)); }

void TKitCustomContainer::LoadFromBytes(const TKitBytes& data, const std::string& fileName) {
    TKitStreamReader r(data);
    try {
        if (KitListKindOf(r.ReadShortString()) != listKind_) KitRaiseCannotOpen(fileName);
        LoadFromStream(r, true);
    } catch (const EKitReadError&) {
        // Every read error, a wrong signature included, leaves here as the cannot-open error with
        // the file name; the reader's own message is dropped.
        KitRaiseCannotOpen(fileName);
    }
}

bool TKitCustomContainer::SaveToFile(const std::string& fileName) const {
    QSaveFile file(PathToQ(fileName));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const TKitBytes bytes = SaveToBytes();
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    // QSaveFile replaces the target only here. After a failed write commit returns false and the
    // previous file stays as it was.
    return file.commit();
}

void TKitCustomContainer::LoadFromFile(const std::string& fileName) {
    QFile file(PathToQ(fileName));
    if (!file.open(QIODevice::ReadOnly)) KitRaiseCannotOpen(fileName);
    const QByteArray raw = file.readAll();
    LoadFromBytes(TKitBytes(raw.begin(), raw.end()), fileName);
}

void LoadListItem(const std::string& fileName, int kind, int index, TKitListItem& item) {
    QFile file(PathToQ(fileName));
    if (!file.open(QIODevice::ReadOnly)) KitRaiseCannotOpen(fileName);
    const QByteArray raw = file.readAll();
    const TKitBytes data(raw.begin(), raw.end());
    try {
        TKitStreamReader r(data);
        if (KitListKindOf(r.ReadShortString()) != kind)
            throw std::runtime_error(KitCannotOpenText(fileName) + ": " + fileName);
        // The smallest element counted here is a table entry of 4 bytes, whereas LoadFromStream
        // counts items of at least 1 byte.
        const int32_t count = r.ReadCount(4);
        if (index < 0 || index >= count) KitRaiseCannotOpen(fileName);
        // Moves to the table entry of the item: index 3 lies 12 bytes behind the count.
        r.Seek(r.Position() + size_t(index) * 4);
        const int32_t pos = r.ReadInt32();
        // Converted to size_t, a negative position would become a huge one.
        if (pos < 0) KitRaiseCannotOpen(fileName);
        r.Seek(size_t(pos));
        item.LoadFromStream(r);
    } catch (const EKitReadError&) {
        KitRaiseCannotOpen(fileName);
    }
}

}  // namespace nemrix
