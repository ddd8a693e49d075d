// Containers, image lists and the kit's list files.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <random>

#include "uikit/KitImageList.h"
#include "uikit/KitSysQuery.h"

using namespace nemrix;

namespace {

// Fills image lists with generated strips and takes them through size checks, drawing, streams and
// files, then checks the bitmap format on its own. FillList supplies the same three items to most
// list tests: plain, masked and compressed, in that order, so one saved list covers the three ways
// of storing. Loading is tested in both directions: good bytes must give an equal list, and bad
// ones must raise a read or compression error and leave the target as it was.
QImage Strip(int images, int w = 16, int h = 16, int seed = 0) {
    QImage image(images * w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 13) & 255, (x / w) * 40));
    return image;
}

// The tests rely on these positions and counts: item 0 has 3 images, item 1 has 2 with ident 77,
// and item 2 has 5.
void FillList(TKitImageList& list) {
    auto* plain = static_cast<TKitImageListItem*>(list.Add());
    plain->AddImage(Strip(3));
    plain->SetDescription("plain");
    auto* masked = static_cast<TKitImageListItem*>(list.Add());
    masked->SetMasked(true);
    masked->SetIdent(77);
    QImage keyed = Strip(2, 16, 16, 5);
    // The only key pixel: blue in the strip is 0 or 40 and so never reaches 255.
    keyed.setPixel(3, 3, qRgb(255, 0, 255));
    masked->AddMasked(keyed, 0xFF00FF);
    auto* packed = static_cast<TKitImageListItem*>(list.Add());
    packed->SetCompressed(true);
    packed->AddImage(Strip(5, 16, 16, 9));
}

}  // namespace

TEST(KitImageList, SizesAreChecked) {
    TKitImageListItem item;
    try {
        item.AddImage(Strip(1, 16, 17));
        FAIL();
    } catch (const EInvalidGraphicOperation& e) {
        // The text is in single-byte characters. The literal is split because a hex escape would
        // otherwise swallow the following e as another digit.
        EXPECT_STREQ(e.what(), "Ung\xFCltige Bildgr\xF6\xDF" "e");
    }
    EXPECT_THROW(item.AddImage(Strip(1, 15, 16)), EInvalidGraphicOperation);
    EXPECT_EQ(item.AddImage(Strip(2)), 0);
    // The result is the index of the first image added: two are already there, so it is 2.
    EXPECT_EQ(item.AddImage(Strip(1)), 2);
    EXPECT_EQ(item.Count(), 3);
    EXPECT_EQ(item.Strip().width(), 4 * 16);  // grown by AllocBy images
    try {
        // 3 + 2046 = 2049 is one above the limit of 2048. The strip is refused as a whole, and the
        // count stays 3.
        item.AddImage(Strip(2048 - 3 + 1));
        FAIL();
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), "Zu viele Bilder");
    }
    EXPECT_EQ(item.Count(), 3);
    EXPECT_THROW(TKitImageListItem(nullptr, 0, 16), EInvalidGraphicOperation);
    EXPECT_EQ(item.Image(1), Strip(2).copy(16, 0, 16, 16));
}

TEST(KitImageList, TheImageInterfaceAnswersForMissingLists) {
    TKitImageList list;
    FillList(list);
    EXPECT_EQ(list.ImageCount(0), 3);
    // A missing list answers -1 and not 0, so callers can tell it from an empty one.
    EXPECT_EQ(list.ImageCount(9), -1);
    EXPECT_EQ(list.ListDimension(9, 0), 0);
    EXPECT_EQ(list.ListDimension(0, 1), 16);
    EXPECT_TRUE(list.IsValidImage(1, 1));
    EXPECT_FALSE(list.IsValidImage(1, 2));
    EXPECT_TRUE(list.IsMasked(1));
    EXPECT_EQ(list.TransparentColor(9, 0), qRgb(255, 255, 255));
    EXPECT_EQ(list.ImageRect(0, 2), Rect(32, 0, 48, 16));
    // The masked image leaves its key pixel to the background.
    QImage target(16, 16, QImage::Format_RGB32);
    target.fill(qRgb(1, 2, 3));
    QPainter p(&target);
    list.Draw(p, 0, 0, 1, 0);
    p.end();
    EXPECT_EQ(target.pixel(3, 3), qRgb(1, 2, 3));
    EXPECT_EQ(target.pixel(4, 3), Strip(2, 16, 16, 5).pixel(4, 3));
    EXPECT_FALSE(KitLoadLibraryBitmap("anything.dll", 1, target));
}

TEST(KitImageList, AnEmptyItemWritesNoDataFlag) {
    TKitImageListItem item;
    TKitStreamWriter w;
    item.SaveToStream(w);
    ASSERT_FALSE(w.Data().empty());
    EXPECT_EQ(w.Data()[0] & TKitListItem::ifData, 0);
    // 18 bytes in all.
    EXPECT_EQ(w.Data().size(), 1u + 4 + 4 + 4 + 1 + 4);  // flags and the sizes, no strips
}

TEST(KitImageList, TheIndexTablePointsAtEachItem) {
    TKitImageList list;
    FillList(list);
    TKitStreamWriter w;
    list.SaveToStream(w, true);
    const TKitBytes& b = w.Data();
    TKitStreamReader r(b);
    EXPECT_EQ(r.ReadInt32(), 3);
    std::vector<int32_t> table;
    for (int i = 0; i < 3; ++i) table.push_back(r.ReadInt32());
    // 4 bytes for the count and 3 * 4 for the table make 16. Offsets are measured from the start
    // of the stream.
    EXPECT_EQ(table[0], 16);  // the first item follows the count and the table
    for (int i = 0; i < 3; ++i) {
        TKitImageListItem item;
        TKitStreamReader at(b, size_t(table[size_t(i)]));
        item.LoadFromStream(at);
        EXPECT_EQ(item.Count(), list.ImageCount(i));
        // Only the part in use is compared, since a strip can be wider than its images need.
        EXPECT_EQ(item.Strip().copy(0, 0, item.Count() * 16, 16), list.List(i)->Strip().copy(0, 0, item.Count() * 16, 16));
    }
}

TEST(KitImageList, ListFilesRoundTripByteForByte) {
    TKitImageList list;
    FillList(list);
    const TKitBytes bytes = list.SaveToBytes();
    // The first byte is the length of the signature, 8, followed by its eight characters.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), std::string("\x08KitIML30"));
    TKitImageList copy;
    copy.LoadFromBytes(bytes);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.Items(0)->Description(), "plain");
    EXPECT_EQ(copy.Items(1)->Ident(), 77);
    EXPECT_TRUE(copy.Items(2)->Compressed());
    // Saving the loaded list again must give the same bytes, which also covers fields not compared
    // one by one above.
    EXPECT_EQ(copy.SaveToBytes(), bytes);

    QTemporaryDir dir;
    const std::string name = KitToBytes(dir.filePath(QStringLiteral("glyphs.iml")));
    ASSERT_TRUE(list.SaveToFile(name));
    TKitImageListItem item;
    LoadListItem(name, lkImageList, 1, item);
    EXPECT_EQ(item.Ident(), 77);
    EXPECT_TRUE(item.Masked());
    EXPECT_THROW(LoadListItem(name, lkWaveList, 1, item), std::runtime_error);
    // Indices run from 0 to 2, so 3 is the first one past the end.
    EXPECT_THROW(LoadListItem(name, lkImageList, 3, item), EKitReadError);

    EXPECT_EQ(KitListKindOf("KitBML30"), lkBitmapList);
    EXPECT_EQ(KitListKindOf("KitXYZ99"), lkUnknown);
    EXPECT_EQ(KitListExtension(lkWaveList, true), ".wav");
}

TEST(KitImageList, BadListFilesChangeNothing) {
    TKitImageList list;
    FillList(list);
    const TKitBytes good = list.SaveToBytes();
    TKitImageList target;
    // One empty item marks the state before loading; a partly loaded list would replace or extend
    // it.
    target.Add();
    auto unchanged = [&target] { return target.Count() == 1 && target.ImageCount(0) == 0; };
    // Cuts the data at every seventh length, starting with no bytes at all. No cut is complete, so
    // loading must fail for each one.
    for (size_t n = 0; n < good.size(); n += 7) {
        const TKitBytes cut(good.begin(), good.begin() + long(n));
        try {
            target.LoadFromBytes(cut, "x.iml");
            ADD_FAILURE() << "truncated at " << n;
        } catch (const EKitReadError& e) {
            EXPECT_EQ(std::string(e.what()), "Datei x.iml kann nicht ge\xF6" "ffnet werden");
        } catch (const EKitCompressError&) {
        }
        ASSERT_TRUE(unchanged()) << n;
    }
    // The fixed seed yields the same damage in each run, so a failure can be repeated.
    std::mt19937 gen(5);
    for (int round = 0; round < 300; ++round) {
        TKitBytes bad = good;
        for (int k = 0; k < 3; ++k) bad[gen() % bad.size()] = uint8_t(gen());
        TKitImageList fresh;
        try {
            // Damage may hit bytes that still load, so success is accepted too. If loading throws,
            // it must be one of the two error types, and the list must stay empty.
            fresh.LoadFromBytes(bad, "x.iml");
        } catch (const EKitReadError&) {
            EXPECT_EQ(fresh.Count(), 0);
        } catch (const EKitCompressError&) {
            EXPECT_EQ(fresh.Count(), 0);
        }
    }
}

TEST(KitDib, LayoutAndDepths) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(2, 1, qRgb(10, 20, 30));
    struct Case {
        int depth, written, table, stride;
    };
    // Rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes and become 12. Palettes use 4
    // bytes per colour, so 8 bits need 256 * 4 = 1024. Depths 16 and 32 are written as 24.
    for (const Case& c : {Case{1, 1, 8, 4}, Case{4, 4, 64, 4}, Case{8, 8, 1024, 4}, Case{24, 24, 0, 12},
                          Case{32, 24, 0, 12}, Case{16, 24, 0, 12}}) {
        const TKitBytes dib = KitWriteDib(image, c.depth);
        ASSERT_EQ(dib.size(), size_t(14 + 40 + c.table + 2 * c.stride)) << c.depth;
        EXPECT_EQ(dib[0], 'B');
        EXPECT_EQ(dib[28], c.written);
        // Only the low byte of the pixel data offset is compared: for 8 bits the offset is 54 +
        // 1024 = 1078, whose low byte is 54 again.
        EXPECT_EQ(dib[10], uint8_t(54 + c.table));
        const QImage back = KitReadDib(dib);
        EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 0)) << c.depth;
        // One bit leaves only two colours, so (10, 20, 30) can't be expected back there.
        if (c.depth >= 4) { EXPECT_EQ(back.pixel(2, 1), qRgb(10, 20, 30)) << c.depth; }
        EXPECT_EQ(back.pixel(1, 1), qRgb(255, 255, 255)) << c.depth;
    }
    EXPECT_THROW(KitReadDib(TKitBytes{'B', 'M', 1, 2}), EKitReadError);
}
