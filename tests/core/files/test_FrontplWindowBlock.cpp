/*
 * Pins down the byte layout of the front panel window block and how its reader treats old, later
 * and damaged data. Write and Read wrap the two functions under test around memory buffers.
 * Layouts of old versions are put together by hand from Head, Options3 and Print40, in that order,
 * while the writer produces the current layout. Read fills a block that already has values, and
 * the tests use this to tell apart items read from the bytes, items set to a default and items
 * left alone.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "core/board/BoardTestSupport.h"
#include "core/files/FrontplWindowBlock.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

class WindowBlockFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedProgramFolder_ = ProgramFolder;
        // A fixed folder makes the default companion path predictable, since it is ProgramFolder
        // followed by TessoWebServer/TessoWebServer10.exe.
        ProgramFolder = "/opt/nemrix/";
        SetLanguageIndex(0);
    }
    void TearDown() override {
        ProgramFolder = savedProgramFolder_;
        // The language is global and decides the default captions; a test that ends in another
        // language must not pass it on.
        SetLanguageIndex(0);
    }

    static QByteArray Write(const TFrontplWindowBlock& block) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(&buffer);
        WriteFrontplWindowBlock(writer, block);
        // The writer collects its output in a buffer of its own, so without the flush the end of
        // the block could be missing from the returned bytes.
        writer.FlushBuffer();
        return bytes;
    }
    // Reads the bytes into block; returns the bytes left over.
    static int64_t Read(const QByteArray& bytes, uint8_t version, TFrontplWindowBlock& block) {
        // QBuffer wants a pointer to an array it may change, hence the copy of the const argument.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(&buffer);
        ReadFrontplWindowBlock(reader, version, block);
        // Zero means that the reader stopped exactly at the end of the block; a rest points to an
        // item it did not take.
        return reader.BytesLeft();
    }

    // A block in which every item differs from its default.
    static TFrontplWindowBlock Unusual() {
        TFrontplWindowBlock b;
        // A negative Left and a Top close to the limit of 32767 exercise the signed two-byte form
        // of these four items.
        b.Left = -8;
        b.Top = 32000;
        b.Width = 1024;
        b.Height = 700;
        b.Title = "Mischpult \xE4";
        b.TabCaptions = {"Eins", "Zwei", "Drei"};
        b.TabIndex = 2;
        b.DlgBtn = false;
        b.OpenBtn = false;
        b.SaveBtn = false;
        b.HelpBtn = true;
        b.ToolTitel = true;
        b.Skalierbar = true;
        b.AutoSave = true;
        b.HelpFile = "hilfe.pdf";
        b.ShowHint = false;
        b.HintBtn = true;
        b.PrintBtn = false;
        b.CopyBtn = false;
        b.IconFile = "mix.ico";
        b.HWBtn = true;
        b.Color = 0x00123456;
        b.InternalBtn = true;
        b.PrintOffsetX = 11;
        b.PrintOffsetY = -12;
        b.PreviewOffsetX = 300;
        // 70000 does not fit into 16 bits, so this offset needs the four-byte form of a tagged
        // integer.
        b.PreviewOffsetY = 70000;
        b.Zoom = 150;
        b.PrintScale = 1.5L;
        b.Headline = "Kopf";
        b.BlackWhite = true;
        b.Centred = false;
        b.Background = true;
        b.PrinterIndex = 3;
        b.Orientation = 1;
        // The empty middle line shows whether blank comment lines are stored or dropped.
        b.CommentLines = {"a", "", "c"};
        b.ToolbarMode = 2;
        b.CompanionPath = "/srv/web/server.exe";
        b.WebMode = 2;
        b.RefreshSeconds = 60;
        b.WindowState = 2;
        b.FullScreen = true;
        return b;
    }

    // The first five items as stored by every version.
    static TBytes Head(int left, int top, int width, int height, const std::string& title) {
        TBytes t;
        for (int v : {left, top, width, height}) {
            // Low byte first: 300 becomes 2C 01. The masks also turn a negative value into its
            // two's complement bytes.
            t.data.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        }
        // The title has a fixed field of one length byte and 50 characters, filled up with zeros.
        // "Alt" gives 03 41 6C 74 and 47 zeros. A title of more than 50 characters would run past
        // the array, so callers pass short ones.
        QByteArray raw(51, '\0');
        raw[0] = char(title.size());
        for (std::size_t i = 0; i < title.size(); ++i) raw[int(i) + 1] = title[i];
        t.Raw(raw);
        return t;
    }
    // Items 6 to 23 of a block of version 3 and later.
    static void Options3(TBytes& t) {
        t.Int(2).Str("A").Str("B").Int(1);
        t.Bool(true).Bool(true).Bool(false).Bool(true);   // DlgBtn, OpenBtn, SaveBtn, HelpBtn
        t.Bool(false).Bool(false).Bool(true).Str("h.chm");  // ToolTitel, Skalierbar, AutoSave, HelpFile
        t.Bool(false).Bool(true).Bool(true).Bool(false);  // ShowHint, HintBtn, PrintBtn, CopyBtn
        // The colour has no type tag. Its bytes 11 22 33 00 are read low byte first and give
        // 0x00332211.
        t.Str("i.ico").Bool(true).Hex("11223300");       // IconFile, HWBtn, colour
    }
    // Items 24 to 39 of a block of version 40 and later.
    static void Print40(TBytes& t) {
        t.Bool(true).Int(1).Int(2).Int(3).Int(4).Int(80);
        // Tag 5 announces a ten-byte extended value, low byte first: the exponent word 3FFF and
        // the mantissa 8000000000000000 make 1.0.
        t.Raw(QByteArray(1, char(5))).Hex("0000000000000080FF3F");  // Float 1.0
        t.Str("H").Bool(true).Bool(false).Bool(true).Int(0).Int(1);
        // The count 1 comes before the single comment line; the last integer is the toolbar mode.
        t.Int(1).Str("c1").Int(1);
    }

    std::string savedProgramFolder_;
};

TEST_F(WindowBlockFixture, EveryItemRoundTripsAndTheWriterAlwaysWritesAll) {
    const TFrontplWindowBlock b = Unusual();
    const QByteArray bytes = Write(b);
    TFrontplWindowBlock back;
    EXPECT_EQ(Read(bytes, 45, back), 0);
    EXPECT_EQ(back, b);
    // Version 44 carries every item too; a later version reads the same layout.
    back = {};
    EXPECT_EQ(Read(bytes, 44, back), 0);
    EXPECT_EQ(back, b);
    back = {};
    // A version number above the current one is not refused; it is read with the newest known
    // layout.
    EXPECT_EQ(Read(bytes, 200, back), 0);
    EXPECT_EQ(back, b);
}

TEST_F(WindowBlockFixture, RawItemsAreLittleEndianAndTheTitleTakes51Bytes) {
    TFrontplWindowBlock b = Unusual();
    // Sixty characters exceed the field, so the writer has to cut the title to 50 and still fill
    // exactly 51 bytes.
    b.Title = std::string(60, 'x');
    const QByteArray bytes = Write(b);
    // Two bytes per value: -8 is F8 FF, 32000 is 00 7D, 1024 is 00 04 and 700 is BC 02.
    EXPECT_EQ(bytes.left(8).toHex(), QByteArray("f8ff007d0004bc02"));
    EXPECT_EQ(uint8_t(bytes[8]), 50);
    EXPECT_EQ(bytes.mid(9, 50), QByteArray(50, 'x'));
    EXPECT_EQ(bytes.at(59), char(2));  // the tab count follows as a tagged Integer
    TFrontplWindowBlock back;
    Read(bytes, 45, back);
    EXPECT_EQ(back.Title, std::string(50, 'x'));
    // The colour is four raw bytes right after the HWBtn Boolean.
    EXPECT_NE(bytes.indexOf(QByteArray::fromHex("0956341200")), -1);
}

TEST_F(WindowBlockFixture, OldVersionsTakeTheirDefaultsAndKeepTheRest) {
    // Each case starts from the unusual values. An item that then holds a default was reset by the
    // reader, and one that still holds its unusual value was kept.
    const TFrontplWindowBlock current = Unusual();

    {  // Version 2: the block ends after the title.
        const TBytes t = Head(10, 20, 300, 200, "Alt");
        TFrontplWindowBlock b = current;
        // The block is 59 bytes long, 8 for position and size and 51 for the title, and nothing
        // may be left over.
        EXPECT_EQ(Read(t.data, 2, b), 0);
        EXPECT_EQ(b.Left, 10);
        EXPECT_EQ(b.Height, 200);
        EXPECT_EQ(b.Title, "Alt");
        EXPECT_EQ(b.TabCaptions, std::vector<std::string>{"Frontplatte 1"});
        EXPECT_EQ(b.TabIndex, 0);
        for (bool off : {b.DlgBtn, b.OpenBtn, b.SaveBtn, b.HelpBtn, b.ToolTitel, b.HintBtn, b.PrintBtn, b.CopyBtn,
                         b.HWBtn}) {
            EXPECT_FALSE(off);
        }
        EXPECT_EQ(b.ToolbarMode, 0);
        EXPECT_TRUE(b.Skalierbar);
        EXPECT_TRUE(b.AutoSave);
        EXPECT_TRUE(b.ShowHint);
        EXPECT_EQ(b.HelpFile, "");
        EXPECT_EQ(b.IconFile, "");
        EXPECT_EQ(b.Color, 14215660);
        EXPECT_EQ(b.CompanionPath, "/opt/nemrix/TessoWebServer/TessoWebServer10.exe");
        EXPECT_EQ(b.WebMode, 0);
        EXPECT_EQ(b.RefreshSeconds, 5);
        EXPECT_EQ(b.WindowState, 0);
        EXPECT_FALSE(b.FullScreen);
        // Not named for such blocks: kept.
        EXPECT_TRUE(b.InternalBtn);
        EXPECT_EQ(b.Headline, current.Headline);
        EXPECT_EQ(b.CommentLines, current.CommentLines);
        EXPECT_EQ(b.PrintScale, current.PrintScale);
    }
    // 3 and 39 are the two ends of the range that shares this layout, so a shifted limit in the
    // reader fails at one of them.
    for (uint8_t version : {uint8_t{3}, uint8_t{39}}) {
        TBytes t = Head(1, 2, 3, 4, "V");
        Options3(t);
        TFrontplWindowBlock b = current;
        EXPECT_EQ(Read(t.data, version, b), 0) << int(version);
        EXPECT_EQ(b.TabCaptions, (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(b.TabIndex, 1);
        EXPECT_TRUE(b.DlgBtn);
        EXPECT_FALSE(b.SaveBtn);
        EXPECT_TRUE(b.AutoSave);
        EXPECT_EQ(b.HelpFile, "h.chm");
        EXPECT_FALSE(b.ShowHint);
        EXPECT_EQ(b.IconFile, "i.ico");
        EXPECT_TRUE(b.HWBtn);
        EXPECT_EQ(b.Color, 0x00332211);
        EXPECT_FALSE(b.InternalBtn);                  // 3 .. 39
        EXPECT_EQ(b.ToolbarMode, current.ToolbarMode);  // kept
        EXPECT_EQ(b.Zoom, current.Zoom);
        EXPECT_EQ(b.WebMode, 0);
        EXPECT_EQ(b.RefreshSeconds, 5);
        EXPECT_FALSE(b.FullScreen);
    }
    {  // 40 .. 42: print settings and toolbar mode, no web values.
        TBytes t = Head(1, 2, 3, 4, "V");
        Options3(t);
        Print40(t);
        TFrontplWindowBlock b = current;
        EXPECT_EQ(Read(t.data, 42, b), 0);
        EXPECT_TRUE(b.InternalBtn);
        EXPECT_EQ(b.PrintOffsetX, 1);
        EXPECT_EQ(b.PreviewOffsetY, 4);
        EXPECT_EQ(b.Zoom, 80);
        EXPECT_EQ(b.PrintScale, 1.0L);
        EXPECT_EQ(b.Headline, "H");
        EXPECT_TRUE(b.BlackWhite);
        EXPECT_FALSE(b.Centred);
        EXPECT_EQ(b.Orientation, 1);
        EXPECT_EQ(b.CommentLines, std::vector<std::string>{"c1"});
        EXPECT_EQ(b.ToolbarMode, 1);
        EXPECT_EQ(b.CompanionPath, "/opt/nemrix/TessoWebServer/TessoWebServer10.exe");
        EXPECT_EQ(b.WebMode, 0);
        EXPECT_EQ(b.RefreshSeconds, 5);
        EXPECT_EQ(b.WindowState, 0);
    }
    {  // 43: web values, no window state.
        TBytes t = Head(1, 2, 3, 4, "V");
        Options3(t);
        Print40(t);
        // Version 43 adds these three values. Window state and full screen still have no bytes, so
        // they must turn to 0 and false although the starting block had 2 and true.
        t.Str("w.exe").Int(1).Int(9);
        TFrontplWindowBlock b = current;
        EXPECT_EQ(Read(t.data, 43, b), 0);
        EXPECT_EQ(b.CompanionPath, "w.exe");
        EXPECT_EQ(b.WebMode, 1);
        EXPECT_EQ(b.RefreshSeconds, 9);
        EXPECT_EQ(b.WindowState, 0);
        EXPECT_FALSE(b.FullScreen);
    }
}

TEST_F(WindowBlockFixture, DamagedBlocksFailAndChangeNothing) {
    const QByteArray good = Write(Unusual());
    const TFrontplWindowBlock before = InitialWindowBlock();
    // The cuts run from an empty block to one byte short, so they fall between items as well as
    // inside them. The reader may change the caller's block only once all items have been read.
    for (int cut = 0; cut < good.size(); ++cut) {
        TFrontplWindowBlock b = before;
        EXPECT_THROW(Read(good.left(cut), 45, b), EReadError) << cut;
        EXPECT_EQ(b, before) << cut;
    }
    // A tab count that the stream cannot hold is refused before anything is allocated.
    TBytes huge = Head(0, 0, 0, 0, "");
    // The count announces 2147483647 captions, but a single one follows.
    huge.Int(0x7FFFFFFF).Str("x");
    TFrontplWindowBlock b = before;
    EXPECT_THROW(Read(huge.data, 45, b), EReadError);
    EXPECT_EQ(b, before);
    // A title length byte above 50 reads as 50 characters.
    QByteArray longTitle = Write(Unusual());
    longTitle[8] = char(200);
    // The field takes 51 bytes whatever its length byte says, so cutting 200 down to 50 leaves the
    // items behind it in place.
    Read(longTitle, 45, b);
    EXPECT_EQ(b.Title.size(), 50u);
}

TEST_F(WindowBlockFixture, DefaultsFollowTheLanguage) {
    const TFrontplWindowBlock initial = InitialWindowBlock();
    EXPECT_EQ(initial.Title, "Frontplatte");
    EXPECT_EQ(initial.TabCaptions, std::vector<std::string>{"Frontplatte 1"});
    // The first project is a new project: its panel remembers its settings and offers the
    // settings files while running.
    EXPECT_TRUE(initial.AutoSave);
    EXPECT_TRUE(initial.OpenBtn);
    EXPECT_TRUE(initial.SaveBtn);
    EXPECT_TRUE(initial.DlgBtn);
    // The same number as 14215660 elsewhere in these tests, stored as EC E9 D8 00.
    EXPECT_EQ(initial.Color, 0xD8E9EC);
    SetLanguageIndex(2);
    // This block has DlgBtn off and FullScreen on, so the checks below can tell a reset item from
    // an untouched one.
    TFrontplWindowBlock b = Unusual();
    ResetWindowBlockForNewProject(b);
    EXPECT_EQ(b.Title, "Panneau de contr\xF4le");
    EXPECT_EQ(b.TabCaptions, std::vector<std::string>{"Panneau de contr\xF4le 1"});
    EXPECT_TRUE(b.OpenBtn && b.SaveBtn && b.AutoSave);
    EXPECT_FALSE(b.HelpBtn || b.ToolTitel || b.Skalierbar);
    EXPECT_EQ(b.HelpFile, "");
    EXPECT_EQ(b.Color, 14215660);
    EXPECT_EQ(b.WebMode, 0);
    // What a new project does not reset stays.
    EXPECT_FALSE(b.DlgBtn);
    EXPECT_TRUE(b.FullScreen);
    EXPECT_EQ(b.CommentLines, Unusual().CommentLines);
    SetLanguageIndex(1);
    // The argument counts from 0 while the caption counts from 1.
    EXPECT_EQ(DefaultPanelCaption(2), "Front panel 3");
}

}  // namespace
