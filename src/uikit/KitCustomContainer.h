#pragma once
// The kit's containers of reusable resources (images, bitmaps, waves, strings): a container is
// a controller whose items are components, and controls refer to an item by container and
// index. Containers and items have a record format, and a container is kept in a kit list file:
// a short-string signature ("KitIML30" ...) and the indexed container record.
//
// List files and records are outside input: every count, length and position is checked; a
// malformed file raises the kit's error and leaves the container as it was.
#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/KitBaseController.h"
#include "uikit/KitStream.h"
#include "uikit/KitSysQuery.h"

namespace nemrix {

class TKitCustomContainer;

// Saved pixel formats: default (24 bits), monochrome, 4, 8 and 16 bits per pixel (16 is written as 24).
enum class TKitSavePixelFormat { spfDefault, spfMono, spf4bit, spf8bit, spf16bit };

// List kinds and their file signatures; any other signature reads as kind 6.
enum : int { lkImageList, lkBitmapList, lkWaveList, lkStringList, lkGlyphList, lkRichText, lkUnknown };
std::string KitListSignature(int kind);
int KitListKindOf(const std::string& signature);
// Default file extensions by kind: "iml", "bmp", "wav", "txt", "*", "rtf".
std::string KitListExtension(int kind, bool withDot);

// ---- payload encodings

// A device-independent bitmap file of the image: "BM" header (14 bytes), 40-byte information
// header, colour table of 4 * 2^depth bytes below 24 bits, rows bottom-up padded to 32 bits.
// Depths 1, 4, 8 and 24 (16 and 32 are written as 24).
TKitBytes KitWriteDib(const QImage& image, int depth);
// Reads such a file (depths 1, 4, 8, 24 and 32, uncompressed); EKitReadError when it is not one.
QImage KitReadDib(const TKitBytes& data);
// The depth of a saved pixel format (24 for the default).
int KitPixelFormatDepth(TKitSavePixelFormat format);

// Bitmap payload: compressed (the bitmap file through the block compression) or a 32-bit length
// and the bitmap file.
void KitWriteBitmapPayload(TKitStreamWriter& w, const QImage& image, bool compressed, TKitSavePixelFormat format);
QImage KitReadBitmapPayload(TKitStreamReader& r, bool compressed);
// The bytes of a payload: decompressed, or a 32-bit length and the bytes.
TKitBytes KitReadPayloadBytes(TKitStreamReader& r, bool compressed);
// String-list payload: compressed, or a 32-bit length and the list's text (lines ended by CR LF).
void KitWriteStringsPayload(TKitStreamWriter& w, const std::vector<std::string>& lines, bool compressed);
std::vector<std::string> KitReadStringsPayload(TKitStreamReader& r, bool compressed);

// ---- items

class TKitListItem : public TKitCustomComponent {
    Q_OBJECT
public:
    // Flags of the item record.
    enum : uint8_t { ifCompressed = 1, ifDescription = 2, ifIdent = 4, ifData = 8 };

    explicit TKitListItem(QObject* owner = nullptr);
    ~TKitListItem() override;

    bool Compressed() const { return compressed_; }
    void SetCompressed(bool value);
    const std::string& Description() const { return description_; }
    void SetDescription(const std::string& value);
    int32_t Ident() const { return ident_; }
    void SetIdent(int32_t value);
    TKitSavePixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TKitSavePixelFormat value) { pixelFormat_ = value; }

    TKitCustomContainer* Container() const { return container_; }

    virtual void Clear() {}
    virtual bool IsEmpty() const { return true; }
    // The item record: flags, description, identifier, then the payload.
    void LoadFromStream(TKitStreamReader& r);
    void SaveToStream(TKitStreamWriter& w) const;
    virtual uint8_t GetFlags() const;
    virtual void Assign(const TKitListItem& source);

    // Also tells the owning container, with the item as sender.
    void NotifyChanged() override;

protected:
    // The descendant's payload; data tells whether the data flag was set.
    virtual void ReadPayload(TKitStreamReader& r, bool data, bool compressed) {}
    virtual void WritePayload(TKitStreamWriter& w, bool compressed) const {}

private:
    friend class TKitCustomContainer;
    bool compressed_ = false;
    std::string description_;
    int32_t ident_ = 0;
    TKitSavePixelFormat pixelFormat_ = TKitSavePixelFormat::spfDefault;
    TKitCustomContainer* container_ = nullptr;
};

class TKitCustomContainer : public TKitBaseController {
    Q_OBJECT
public:
    using ItemFactory = std::function<TKitListItem*()>;

    TKitCustomContainer(int listKind, ItemFactory factory, QObject* owner = nullptr);
    ~TKitCustomContainer() override;

    int ListKind() const { return listKind_; }
    bool DefaultCompressed() const { return defaultCompressed_; }
    void SetDefaultCompressed(bool value) { defaultCompressed_ = value; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& value) { fileName_ = value; }
    TKitPathPrefix FilePrefix() const { return filePrefix_; }
    void SetFilePrefix(TKitPathPrefix value) { filePrefix_ = value; }
    // Where items that were not stored with the container load their data from on first use:
    // 0 the form (nothing to load), 1 a kit list file, 2 the program's resources, 3 a library,
    // 4 numbered files.
    int SourceKind() const { return sourceKind_; }
    void SetSourceKind(int value) { sourceKind_ = value; }
    // The file name behind its path prefix (as it stands for ppFixed).
    std::string FullFileName() const;

    virtual int Count() const { return int(items_.size()); }
    virtual bool IsEmpty() const { return items_.empty(); }
    // The item at index; none outside the list.
    virtual TKitListItem* Items(int index) const;
    // Appends the item (a new one of the item class when none is given) and notifies.
    TKitListItem* Add(TKitListItem* item = nullptr);
    void Clear();
    // Copies the items (new items of this container's class, assigned from the source's).
    void Assign(const TKitCustomContainer& source);

    // The container record: the count, with indexed a table of the items' positions, then the
    // items. Reading reads into fresh items and takes them only when all were read.
    void LoadFromStream(TKitStreamReader& r, bool indexed);
    void SaveToStream(TKitStreamWriter& w, bool indexed) const;
    // The list file: signature and indexed record.
    TKitBytes SaveToBytes() const;
    void LoadFromBytes(const TKitBytes& data, const std::string& fileName = std::string());
    bool SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);

    // A new item of the container's class.
    TKitListItem* CreateItem() const { return factory_(); }

private:
    int listKind_;
    ItemFactory factory_;
    bool defaultCompressed_ = false;
    std::string fileName_;
    TKitPathPrefix filePrefix_ = TKitPathPrefix::ppProgram;
    int sourceKind_ = 0;
    std::vector<TKitListItem*> items_;  // children of the container
};

// Reads item index of a list file into item; raises the kit's error for a file of another kind,
// an index outside the file or a malformed record.
void LoadListItem(const std::string& fileName, int kind, int index, TKitListItem& item);

// The cannot-open error with the file name.
[[noreturn]] void KitRaiseCannotOpen(const std::string& fileName);

}  // namespace nemrix
