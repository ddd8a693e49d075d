// The string, wave and bitmap lists, the bitmap list as an image list, and the global container.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include "uikit/KitAlphaObject.h"
#include "uikit/KitBitmapList.h"
#include "uikit/KitCont.h"
#include "uikit/KitStringList.h"
#include "uikit/KitWaveList.h"

using namespace nemrix;

namespace {

// Builds small lists in memory, saves and reloads them, and compares the contents and often the
// raw bytes. Items hold their own content or fetch it from the source named by their container
// when it is first asked for. The same bitmap list is also queried through the image list
// interface. The last test creates the one global container, shows how references to its lists are
// written as a bare signature, and frees it again at the end.
QImage Picture(int w, int h, QRgb color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

}  // namespace

TEST(KitBitmapList, AnEmptyBitmapWritesNoDataAndNoPayload) {
    TKitBitmapListItem item;
    TKitStreamWriter w;
    item.SaveToStream(w);
    // An empty item is a single flag byte of zero. Without the data flag a reader knows that no
    // picture follows.
    EXPECT_EQ(w.Data(), TKitBytes{0});
    item.SetBitmap(Picture(2, 2, qRgb(1, 2, 3)));
    TKitStreamWriter full;
    item.SaveToStream(full);
    EXPECT_EQ(full.Data()[0], TKitListItem::ifData);
}

TEST(KitBitmapList, PicturesByIndexAndAsImageList) {
    TKitBitmapList list;
    EXPECT_EQ(list.ImageSize(), QSize(0, 0));
    list.Add(Picture(25, 25, qRgb(10, 20, 30)));
    list.Add(Picture(25, 25, qRgb(40, 50, 60)));
    // The empty item takes an index and is counted, but it has no images and does not affect the
    // size reported for the list.
    list.Add();  // an empty item
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.ImageSize(), QSize(25, 25));
    EXPECT_EQ(list.Bitmap(1).pixel(0, 0), qRgb(40, 50, 60));
    // Direct access by a wrong index throws, while the image list queries below answer neutral
    // values for index 9: a dimension of 0 and white as the transparent colour.
    EXPECT_THROW(list.Bitmap(3), std::out_of_range);
    EXPECT_EQ(list.ImageCount(0), 1);
    EXPECT_EQ(list.ImageCount(2), 0);
    EXPECT_FALSE(list.IsValidImage(2, 0));
    EXPECT_EQ(list.ListDimension(9, 0), 0);
    EXPECT_EQ(list.TransparentColor(9, 0), qRgb(255, 255, 255));
    // The item has one image, yet image number 5 still answers the whole picture and not an empty
    // rectangle.
    EXPECT_EQ(list.ImageRect(0, 5), Rect(0, 0, 25, 25));

    const TKitBytes bytes = list.SaveToBytes();
    // A list file starts with a length byte of 8 and the eight characters of its signature, nine
    // bytes in all.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), std::string("\x08KitBML30"));
    TKitBitmapList copy;
    copy.LoadFromBytes(bytes);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Bitmap(0).pixel(5, 5), qRgb(10, 20, 30));
    EXPECT_TRUE(copy.Bitmap(2).isNull());
    // Saving the loaded copy must give the same bytes, which also covers fields that the checks
    // above do not look at.
    EXPECT_EQ(copy.SaveToBytes(), bytes);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// ---- string and wave lists, sources of the bitmap items, the global container

namespace {

// A 4-bit picture of the property dialog's dial size, different per number.
QImage Dial(int n) {
    QImage image(25, 25, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    // Each column gets one dark pixel, and the row advances by n + 1 per column and wraps at 25,
    // so the pattern differs with n. For n = 1, column 13 lands in row 26 % 25 = 1.
    for (int i = 0; i < 25; ++i) image.setPixel(i, (i * (n + 1)) % 25, qRgb(0, 0, 128));
    // The red pixel at (n, n) is set last so that the pattern can't cover it. Tests read it to
    // tell which dial they got. With three colours in all, the picture fits a 4-bit palette
    // without loss.
    image.setPixel(n, n, qRgb(255, 0, 0));
    return image;
}

// Builds a complete small wave file in memory, with the lengths in its headers matching the bytes
// that follow, so that it is accepted as a wave.
TKitBytes WaveBytes() {
    TKitBytes b;
    // Copies exactly four characters, so a shorter chunk name needs its trailing blank, as in "fmt
    // ".
    auto put = [&b](const char* s) { b.insert(b.end(), s, s + 4); };
    auto put32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    put("RIFF");
    // This length counts what follows it: 4 for "WAVE", 8 + 16 for the format chunk, 8 for the
    // data header and 8 data bytes, together 44.
    put32(36 + 8);
    put("WAVE");
    put("fmt ");
    put32(16);
    for (uint8_t v : {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0}) b.push_back(v);
    put("data");
    put32(8);
    for (int i = 0; i < 8; ++i) b.push_back(uint8_t(i * 30));
    return b;
}

void WriteFile(const QString& path, const TKitBytes& bytes) {
    QFile f(path);
    // A failed assertion leaves just this helper, and the calling test goes on. The file is
    // closed, and its data written out, when f goes out of scope.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

}  // namespace

TEST(KitBitmapList, EightFourBitDialsRoundTripByteForByte) {
    TKitBitmapList list;
    // The default must be set before the items are added, since they take their format from it.
    list.SetDefaultPixelFormat(TKitSavePixelFormat::spf4bit);
    for (int n = 0; n < 8; ++n) list.Add(Dial(n));
    const TKitBytes bytes = list.SaveToBytes();
    // Item records carry the 4-bit flag (bit 6) and the data flag.
    TKitBitmapList copy;
    copy.LoadFromBytes(bytes);
    ASSERT_EQ(copy.Count(), 8);
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(copy.Item(n)->PixelFormat(), TKitSavePixelFormat::spf4bit);
        // Setting the alpha bits makes the comparison depend on the colour alone.
        EXPECT_EQ(copy.Bitmap(n).pixel(n, n) | 0xFF000000u, qRgb(255, 0, 0)) << n;
        EXPECT_EQ(copy.ImageCount(n), 1);
    }
    EXPECT_EQ(copy.SaveToBytes(), bytes);
    // Index 8 is one past the last dial: the pixel query answers white and the image count 0, with
    // no exception.
    EXPECT_EQ(copy.PixelAt(QPoint(0, 0), 8, 0), qRgb(255, 255, 255));
    EXPECT_EQ(copy.ImageCount(8), 0);
}

TEST(KitBitmapList, StringAndWaveItemsKeepTheirContentInListFiles) {
    // Both storage forms must give back the same content, so the whole round trip runs once for
    // each.
    for (bool compressed : {false, true}) {
        TKitStringList strings;
        strings.SetDefaultCompressed(compressed);
        auto* lines = static_cast<TKitStringListItem*>(strings.Add());
        lines->SetCompressed(compressed);
        // The empty line in the middle must survive, which shows that lines are kept by position
        // and that blanks are not dropped.
        lines->SetItems({"eins", "", "drei"});
        lines->SetIdent(4);
        strings.Add();  // empty: no data flag
        TKitStringList readStrings;
        readStrings.LoadFromBytes(strings.SaveToBytes());
        EXPECT_EQ(readStrings.Item(0)->Items(), (TKitStrings{"eins", "", "drei"}));
        EXPECT_EQ(readStrings.Item(0)->Ident(), 4);
        EXPECT_TRUE(readStrings.Item(1)->IsEmpty());
        EXPECT_EQ(readStrings.Item(1)->GetFlags() & TKitListItem::ifData, 0);
        EXPECT_THROW(readStrings.Item(2), std::out_of_range);

        TKitWaveList waves;
        auto* sound = static_cast<TKitWaveListItem*>(waves.Add());
        sound->SetCompressed(compressed);
        sound->Wave()->SetWave(WaveBytes());
        waves.Add();
        TKitWaveList readWaves;
        readWaves.LoadFromBytes(waves.SaveToBytes());
        EXPECT_EQ(readWaves.Item(0)->Wave()->Data(), WaveBytes());
        EXPECT_TRUE(readWaves.Item(1)->IsEmpty());
        // Assign is tried on an item that belongs to no list, so copying the wave does not depend
        // on a container.
        TKitWaveListItem assigned;
        assigned.Assign(*readWaves.Item(0));
        EXPECT_EQ(assigned.Wave()->Data(), WaveBytes());
    }
    // A wave item whose data are no wave makes the list file unreadable and keeps the list.
    TKitWaveList waves;
    waves.Add();
    TKitBytes bad = waves.SaveToBytes();
    // The flag byte of the first item lies behind the nine signature bytes and two four-byte
    // fields, at offset 17. Setting it makes the reader expect data after the item.
    bad[9 + 4 + 4] = TKitListItem::ifData;  // claims data
    // A length of 4 in little-endian order and then four bytes that are no wave header, so the
    // failure comes from the content and not from a short stream.
    const TKitBytes junk{4, 0, 0, 0, 'R', 'I', 'F', 'X'};
    bad.insert(bad.end(), junk.begin(), junk.end());
    EXPECT_THROW(waves.LoadFromBytes(bad), EKitReadError);
    // The list that was loading still has its item, so a failed load must not clear it first.
    EXPECT_EQ(waves.Count(), 1);
}

TEST(KitBitmapList, ItemsLoadFromTheContainersSourceOnFirstUse) {
    QTemporaryDir dir;
    // The slash is needed because file names are appended to this string directly.
    const std::string folder = dir.path().toStdString() + "/";
    // Numbered files: folder of the container's file, its first three letters, the identifier.
    WriteFile(dir.filePath("met7.bmp"), KitWriteDib(Dial(3), 24));
    TKitBitmapList numbered;
    numbered.SetSourceKind(4);
    numbered.SetFilePrefix(TKitPathPrefix::ppFixed);
    // The first three letters of "meters" and the identifier 7 give "met7.bmp" in the same folder.
    // The file "meters.bml" itself does not exist and is not needed.
    numbered.SetFileName(folder + "meters.bml");
    auto* item = static_cast<TKitBitmapListItem*>(numbered.Add());
    item->SetIdent(7);
    auto* missing = static_cast<TKitBitmapListItem*>(numbered.Add());
    missing->SetIdent(8);
    // Setting the identifier loads nothing yet. The call to Bitmap in the next line fetches the
    // file.
    EXPECT_TRUE(item->IsEmpty());
    EXPECT_EQ(item->Bitmap().pixel(3, 3) | 0xFF000000u, qRgb(255, 0, 0));
    EXPECT_EQ(numbered.ImageCount(0), 1);
    // No file exists for identifier 8. That is no error: the item just stays empty.
    EXPECT_TRUE(missing->Bitmap().isNull());
    EXPECT_FALSE(numbered.IsValidImage(1, 0));

    // A kit list file: the item of that index.
    TKitBitmapList file;
    for (int n = 0; n < 3; ++n) file.Add(Dial(n));
    ASSERT_TRUE(file.SaveToFile(folder + "dials.bml"));
    TKitBitmapList fromFile;
    fromFile.SetSourceKind(1);
    fromFile.SetFilePrefix(TKitPathPrefix::ppFixed);
    fromFile.SetFileName(folder + "dials.bml");
    // The identifier picks the picture within the file, so item 0 of this list shows dial 2,
    // recognised by its red pixel at (2, 2).
    static_cast<TKitBitmapListItem*>(fromFile.Add())->SetIdent(2);
    EXPECT_EQ(fromFile.Bitmap(0).pixel(2, 2) | 0xFF000000u, qRgb(255, 0, 0));

    // A library, the form, a container being loaded: nothing is loaded.
    TKitBitmapList library;
    library.SetSourceKind(3);
    library.SetFilePrefix(TKitPathPrefix::ppFixed);
    library.SetFileName(folder + "met.so");
    static_cast<TKitBitmapListItem*>(library.Add())->SetIdent(7);
    EXPECT_TRUE(library.Bitmap(0).isNull());
    TKitBitmapList form;
    form.Add();
    EXPECT_TRUE(form.Bitmap(0).isNull());
    // While the container is loading, its source settings may be incomplete, so asking for a
    // bitmap does not touch the file.
    numbered.BeginLoading();
    auto* later = static_cast<TKitBitmapListItem*>(numbered.Add());
    later->SetIdent(7);
    EXPECT_TRUE(later->Bitmap().isNull());
    // The earlier empty answer is not remembered: once loading has ended, the next request finds
    // the file.
    numbered.Loaded();
    EXPECT_FALSE(later->Bitmap().isNull());
}

TEST(KitBitmapList, GlobalListReferencesConnectToTheGlobalContainer) {
    KitCreateContainer();
    TKitContainer* global = KitContainer();
    ASSERT_NE(global, nullptr);
    TKitBitmapList own;
    struct Case {
        const TKitCustomImageList* list;
        TKitBytes written;
        const TKitCustomImageList* readBack;
    };
    const std::string bml = "\x08KitBML30", iml = "\x08KitIML30";
    const Case cases[] = {
        {global->BitmapList(), TKitBytes(bml.begin(), bml.end()), global->BitmapList()},
        {global->ImageList(), TKitBytes(iml.begin(), iml.end()), global->ImageList()},
        {&own, {}, nullptr},
        {nullptr, {}, nullptr},
    };
    for (const Case& c : cases) {
        TKitStreamWriter w;
        // A reference to a global list is its signature and nothing more. Other lists and null
        // write no bytes, so the caller has to know whether there is anything to read.
        WriteGlobalListRef(w, c.list);
        EXPECT_EQ(w.Data(), c.written);
        EXPECT_EQ(IsGlobalList(c.list), c.readBack != nullptr);
        if (!c.written.empty()) {
            TKitStreamReader r(w.Data());
            EXPECT_EQ(ReadGlobalListRef(r), c.readBack);
        }
    }
    const std::string other = "\x08KitWVL30";
    const TKitBytes otherBytes(other.begin(), other.end());
    TKitStreamReader r(otherBytes);
    // A signature of another kind of list answers null and does not throw.
    EXPECT_EQ(ReadGlobalListRef(r), nullptr);
    // This asks for the kind of list, not for its owner: a private bitmap list counts, the global
    // image list does not.
    EXPECT_TRUE(IsBitmapList(&own));
    EXPECT_FALSE(IsBitmapList(global->ImageList()));

    // An alpha object on the global bitmap list stores no reference, only the marker.
    TKitAlphaObject alpha;
    alpha.SetImageList(global->BitmapList());
    EXPECT_FALSE(alpha.StoresImageList());
    TKitStreamWriter w;
    alpha.WriteInternal(w);
    TKitAlphaObject read;
    TKitStreamReader ar(w.Data());
    read.ReadInternal(ar);
    EXPECT_EQ(read.ImageList(), global->BitmapList());
    // Both objects are still linked to the global list and outlive the container freed below, so
    // the links are cut first.
    alpha.SetImageList(nullptr);
    read.SetImageList(nullptr);

    // At design time a list of another container copies its changes into the global one.
    TKitContainer designed;
    designed.SetDesigning(true);
    designed.StringList()->Add();
    EXPECT_EQ(global->StringList()->Count(), 1);
    TKitContainer running;
    running.StringList()->Add();
    // The count stays 1 because the second container is not in design mode and keeps its new item
    // to itself.
    EXPECT_EQ(global->StringList()->Count(), 1);
    // The container is shared by the whole process, so it is freed here to keep its lists from
    // reaching other tests.
    KitFreeContainer();
    EXPECT_EQ(KitContainer(), nullptr);
}
