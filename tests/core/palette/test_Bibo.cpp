// The palette: reading library files, layout, hit tests, painting and the click that builds the
// one-object stream.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/palette/Bibo.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/Codepage.h"
#include "core/model/Globals.h"
#include "core/model/GrundBT.h"
#include "core/stream/ObjectStream.h"
#include "core/files/ProjectFile.h"
#include "platform/Help.h"

namespace nemrix {
namespace {

// Has inputs and no outputs, the case the layout test expects 20 units right of centre.
class TPalTestIn : public TGrundBT {
    NEMRIX_CLASS(TPalTestIn, TGrundBT)
public:
    TPalTestIn() {
        TypeTag = "PIN";
        SetInputCount(2);
    }
    std::string GetTypeName() const override { return "Nur Eingang"; }
};

// Inputs and an output together give the other layout shift, 50 units. The carriage return in its
// type name lets a test see that ItemCaption turns the line break into a space.
class TPalTestInOut : public TGrundBT {
    NEMRIX_CLASS(TPalTestInOut, TGrundBT)
public:
    TPalTestInOut() {
        TypeTag = "PIO";
        SetInputCount(2);
        SetOutputCount(1);
    }
    std::string GetTypeName() const override { return "Zeile eins\rZeile zwei"; }
};

// Hardware as the palette sees it through its hooks.
class TPalTestHardware : public TGrundBT {
    NEMRIX_CLASS(TPalTestHardware, TGrundBT)
public:
    TPalTestHardware() {
        TypeTag = "PHW";
        SetOutputCount(2);
    }
    std::string GetTypeName() const override { return "Neues Ger\xE4t"; }
    virtual bool Older() const { return false; }
};

// Deriving from TPalTestHardware makes the dynamic_cast in the IsHardware hook succeed for this
// class too, so only Older() tells the two apart.
class TPalTestOldHardware : public TPalTestHardware {
    NEMRIX_CLASS(TPalTestOldHardware, TPalTestHardware)
public:
    std::string GetTypeName() const override { return "Altes Ger\xE4t"; }
    bool Older() const override { return true; }
};

// Keeps the context numbers in call order and drops the first argument, so a test can check both
// how often help was asked for and for which context.
class TRecordingHelp : public platform::HelpService {
public:
    void ShowContext(const QString&, int context) override { contexts.push_back(context); }
    std::vector<int> contexts;
};

class BiboTest : public ::testing::Test {
protected:
    // The classes must be registered before Library() runs, because it creates its objects by
    // class name.
    void SetUp() override {
        RegisterClass<TPalTestIn>();
        RegisterClass<TPalTestInOut>();
        RegisterClass<TPalTestHardware>();
        RegisterClass<TPalTestOldHardware>();
        TPaletteHardwareHooks hooks;
        hooks.IsHardware = [](const TBauteil& e) { return dynamic_cast<const TPalTestHardware*>(&e) != nullptr; };
        // The static_cast is unchecked, so this hook may only be given entries for which
        // IsHardware has returned true; any other object would be undefined behaviour.
        hooks.IsOlderDevice = [](const TBauteil& e) { return static_cast<const TPalTestHardware&>(e).Older(); };
        // The lambda holds a pointer to this fixture and records class names in infoShown, so it
        // must not be called once the test object is gone.
        hooks.ShowManufacturerInfo = [this](TBauteil& e) { infoShown.push_back(e.ClassName()); };
        SetPaletteHardwareHooks(std::move(hooks));
        bibo.SetControlWidth(160);  // 508 logical units at the zoom 5
    }
    // The hooks are set through a free function and not on bibo, so they are replaced by empty
    // ones here, before the fixture that one of them points to is destroyed.
    void TearDown() override { SetPaletteHardwareHooks({}); }

    // A library stream of fresh objects of the named classes.
    static QByteArray Library(const std::vector<std::string>& classes) {
        // This vector owns the objects, while pointers is just the view that the writer takes.
        // Both have to live until WriteLibraryStream has returned.
        std::vector<std::unique_ptr<TBauteil>> objects;
        std::vector<TBauteil*> pointers;
        for (const std::string& name : classes) {
            objects.push_back(CreateBoardObject(name));
            pointers.push_back(objects.back().get());
        }
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        WriteLibraryStream(&buffer, pointers);
        return buffer.data();
    }

    void Load(const QByteArray& bytes) {
        QBuffer buffer;
        // QBuffer ignores setData while it is open, so the bytes go in before open().
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // Clearing first lets a test call Load several times, each time starting from an empty
        // palette.
        bibo.Clear();
        bibo.ReadStream(&buffer);
    }

    // A device point in the middle of entry i, clear of the buttons.
    QPoint Inside(int i) const {
        // The index is not checked, so i must be below the number of entries. The point lies 30
        // units above the entry's bottom mark, and x = 250 keeps it far from the buttons, which
        // the tests hit at x = 20.
        const int mark = bibo.BottomMarks()[i];
        return {bibo.ToDevice(250), bibo.ToDevice(mark - 30)};
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : bibo.Entries()) names.push_back(e->ClassName());
        return names;
    }

    TBibo bibo;
    std::vector<std::string> infoShown;
};

TEST_F(BiboTest, ReadsEntriesWithTheirDefaultCaptions) {
    Load(Library({"TPalTestIn", "TPalTestInOut"}));
    ASSERT_EQ(bibo.Entries().size(), 2u);
    EXPECT_EQ(bibo.LibraryVersion, kFileVersion);
    EXPECT_FALSE(LibraryLoading());  // the flag is on only while reading
    auto& inout = static_cast<TIOBauteil&>(*bibo.Entries()[1]);
    EXPECT_EQ(TBibo::ItemCaption(inout), "Zeile eins Zeile zwei");
    // Every pin is drawn as wire-attached.
    for (const auto& pin : inout.Inputs) EXPECT_TRUE(pin->WireAttached);
    for (const auto& pin : inout.Outputs) EXPECT_TRUE(pin->WireAttached);
}

TEST_F(BiboTest, LayoutCentresEntriesAndSetsBottomMarks) {
    Load(Library({"TPalTestIn", "TPalTestInOut"}));
    // An assertion that stops the test, since the positions expected below are worked out from
    // 508.
    ASSERT_EQ(bibo.LogicalWidth(), 508);
    for (int i = 0; i < 2; ++i) {
        TRect outer;
        bibo.Entries()[i]->GetOuterRect(outer);
        const int shift = i == 0 ? 20 : 50;  // inputs only: 20 right of centre; inputs and outputs: 50
        // Both halves are integer divisions done separately: an outer width of 101 gives 254 - 50
        // + 20 = 224, whereas halving the difference 407 in one step would give 223.
        EXPECT_EQ(bibo.Entries()[i]->X, 508 / 2 - outer.Width() / 2 + shift);
    }
    TRect first;
    TRect second;
    bibo.Entries()[0]->GetOuterRect(first);
    bibo.Entries()[1]->GetOuterRect(second);
    // With both outer heights at 100, the first mark is 20 + 100 + 75 = 195, the second entry
    // starts at 195 + 45 = 240 and its mark is 240 + 100 + 75 = 415. The control then ends 45
    // units lower, at 460, converted to device units.
    const int mark0 = 20 + first.Height() + 75;
    const int mark1 = mark0 + 45 + second.Height() + 75;
    EXPECT_EQ(bibo.BottomMarks(), (std::vector<int>{mark0, mark1}));
    EXPECT_EQ(bibo.Entries()[1]->Y, mark0 + 45);
    EXPECT_EQ(bibo.ControlHeight(), bibo.ToDevice(mark1 + 45));

    // Set before the reload, so that the new layout is made with it. Each row then takes 99 units
    // whatever the class, which puts the third mark at 3 * 99 = 297.
    bibo.TextOnly = true;
    Load(Library({"TPalTestIn", "TPalTestInOut", "TPalTestHardware"}));
    EXPECT_EQ(bibo.BottomMarks(), (std::vector<int>{99, 198, 297}));
}

TEST_F(BiboTest, OlderDevicesGoLastInReverseOrder) {
    QTemporaryDir dir;
    const std::string file = ToCp1252(dir.path()) + "/hw.bib";
    QFile out(FromCp1252(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Library({"TPalTestOldHardware", "TPalTestIn", "TPalTestOldHardware", "TPalTestHardware"}));
    // Closing flushes the buffered bytes to disk before LoadFile opens the same file by name.
    out.close();
    bibo.LoadFile(file);
    EXPECT_EQ(bibo.FileName, file);
    // The first stored old device ends up last, the second second to last.
    auto* e0 = bibo.Entries()[0].get();
    EXPECT_EQ(Names(), (std::vector<std::string>{"TPalTestIn", "TPalTestHardware", "TPalTestOldHardware",
                                                 "TPalTestOldHardware"}));
    EXPECT_EQ(e0->ClassName(), "TPalTestIn");
    EXPECT_TRUE(TBibo::IsCurrentHardware(*bibo.Entries()[1]));
    EXPECT_TRUE(TBibo::IsOlderHardware(*bibo.Entries()[3]));
}

TEST_F(BiboTest, BadFiles) {
    QTemporaryDir dir;
    const std::string base = ToCp1252(dir.path()) + "/";
    // Returns the full path so that the call can stand inside LoadFile(). The local QFile closes
    // on return, which puts the bytes on disk before the load. EXPECT is used because a gtest
    // ASSERT cannot return from a lambda that yields a string.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile out(FromCp1252(base + name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return base + name;
    };
    // Missing file.
    EXPECT_THROW(bibo.LoadFile(base + "missing.bib"), EFOpenError);
    // At most one byte: an empty palette.
    Load(Library({"TPalTestIn"}));
    // One entry was loaded just before, so an empty list here shows that the old entries were
    // dropped and not merely that nothing was added.
    bibo.LoadFile(write("one.bib", QByteArray(1, '\x02')));
    EXPECT_TRUE(bibo.Entries().empty());
    // An unknown class: the entries before it stay, the error goes to the caller.
    QByteArray bytes = Library({"TPalTestIn", "TPalTestInOut"});
    // The substitute name has the same 13 characters, so the rest of the stream keeps its layout
    // and only the class lookup fails.
    bytes.replace("TPalTestInOut", "TPalTestNoSuc");
    EXPECT_THROW(bibo.LoadFile(write("unknown.bib", bytes)), EClassNotFound);
    EXPECT_EQ(Names(), (std::vector<std::string>{"TPalTestIn"}));
    EXPECT_EQ(bibo.BottomMarks().size(), 1u);
    EXPECT_FALSE(LibraryLoading());
    // A count past the end of the file.
    bytes = Library({"TPalTestIn"});
    bytes.chop(3);
    EXPECT_THROW(bibo.LoadFile(write("short.bib", bytes)), EReadError);
    // Anything after the n-th entry is ignored.
    bytes = Library({"TPalTestIn"}) + QByteArray("trailing garbage");
    bibo.LoadFile(write("trailer.bib", bytes));
    EXPECT_EQ(bibo.Entries().size(), 1u);
}

TEST_F(BiboTest, HitTests) {
    Load(Library({"TPalTestIn", "TPalTestHardware", "TPalTestOldHardware"}));
    const std::vector<int> marks = bibo.BottomMarks();
    EXPECT_EQ(bibo.ItemAt(0, 0), 0);
    // The bottom mark divides neighbours: 2 units above it still belongs to entry 0, 3 units below
    // it to entry 1. Below the last mark there is no entry, hence -1.
    EXPECT_EQ(bibo.ItemAt(0, bibo.ToDevice(marks[0] - 2)), 0);
    EXPECT_EQ(bibo.ItemAt(0, bibo.ToDevice(marks[0] + 3)), 1);
    EXPECT_EQ(bibo.ItemAt(0, bibo.ToDevice(marks[2] + 10)), -1);
    const int y = bibo.ToDevice(marks[1] - 20);
    EXPECT_TRUE(bibo.HitHelpButton(bibo.ToDevice(20), y));
    EXPECT_FALSE(bibo.HitHelpButton(bibo.ToDevice(60), y));
    EXPECT_FALSE(bibo.HitInfoButton(bibo.ToDevice(20), y));
    // The information button sits above the help button: 70 units over the bottom mark against 20,
    // at the same x. Entry 1 is the current hardware, which has both.
    EXPECT_TRUE(bibo.HitInfoButton(bibo.ToDevice(20), bibo.ToDevice(marks[1] - 70)));
}

TEST_F(BiboTest, LeftClickHandsOverTheOneObjectStream) {
    Load(Library({"TPalTestIn", "TPalTestInOut"}));
    TBauteil& entry = *bibo.Entries()[1];
    // The position is remembered because the stream must carry the object at 0, 0 while the entry
    // in the palette stays where the layout put it.
    const int oldX = entry.X;
    const int oldY = entry.Y;
    QByteArray handed;
    bibo.OnItemClick = [&](QIODevice* stream) {
        EXPECT_EQ(stream->pos(), 0);
        // The bytes are copied inside the callback, so the checks below do not depend on how long
        // the stream lives after it.
        handed = stream->readAll();
    };
    const QPoint p = Inside(1);
    bibo.MouseDown(p.x(), p.y(), TPaletteButton::Left);
    ASSERT_FALSE(handed.isEmpty());
    EXPECT_EQ(entry.X, oldX);
    EXPECT_EQ(entry.Y, oldY);

    QBuffer buffer(&handed);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    // The stream is read back in the order it was written: the count 1, the class name, the
    // object's own data and a closing false, with no bytes left over.
    EXPECT_EQ(reader.ReadInteger(), 1);
    EXPECT_EQ(reader.ReadString(), "TPalTestInOut");
    auto copy = CreateBoardObject("TPalTestInOut");
    copy->ReadFromStream(&buffer, reader, kFileVersion);
    EXPECT_EQ(copy->X, 0);
    EXPECT_EQ(copy->Y, 0);
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_EQ(reader.BytesLeft(), 0);

    // The right button builds the stream but pastes nothing.
    handed.clear();
    // Uses the same point as the left click, and handed was emptied first, so any content
    // afterwards could only come from this press.
    bibo.MouseDown(p.x(), p.y(), TPaletteButton::Right);
    EXPECT_TRUE(handed.isEmpty());
    // No entry under the point: nothing.
    bibo.MouseDown(p.x(), bibo.ToDevice(bibo.BottomMarks().back() + 40), TPaletteButton::Left);
    EXPECT_TRUE(handed.isEmpty());
}

TEST_F(BiboTest, HelpAndInformationButtons) {
    TRecordingHelp help;
    // Declared after help, so it is destroyed before the recorder it refers to.
    platform::ScopedHelpService scoped(help);
    Load(Library({"TPalTestHardware", "TPalTestOldHardware"}));
    int clicks = 0;
    bibo.OnItemClick = [&](QIODevice*) { ++clicks; };
    const std::vector<int> marks = bibo.BottomMarks();
    const int x = bibo.ToDevice(20);

    bibo.MouseDown(x, bibo.ToDevice(marks[0] - 20), TPaletteButton::Left);
    ASSERT_EQ(help.contexts.size(), 1u);
    EXPECT_EQ(help.contexts[0], dynamic_cast<const TIOBauteil&>(*bibo.Entries()[0]).HelpContext);

    bibo.MouseDown(x, bibo.ToDevice(marks[0] - 70), TPaletteButton::Left);
    EXPECT_EQ(infoShown, (std::vector<std::string>{"TPalTestHardware"}));
    // Neither button press may also count as a click on the entry beneath it.
    EXPECT_EQ(clicks, 0);
    // An older device has no information button: the place counts as the entry.
    bibo.MouseDown(x, bibo.ToDevice(marks[1] - 70), TPaletteButton::Left);
    EXPECT_EQ(infoShown.size(), 1u);
    EXPECT_EQ(clicks, 1);
}

TEST_F(BiboTest, PaintsBackgroundByEnabledState) {
    Load(Library({"TPalTestIn", "TPalTestOldHardware"}));
    QImage image(160, 200, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the pixel is read and before the next one
        // starts, as a paint device takes only one active painter at a time.
        QPainter painter(&image);
        bibo.Paint(painter, image.size(), true);
    }
    EXPECT_EQ(QColor(image.pixel(150, 0)), QColor(250, 250, 255));  // $FFFAFA at the top
    {
        QPainter painter(&image);
        bibo.Paint(painter, image.size(), false);
    }
    // The second call paints over the same image, so the grey also shows that the disabled
    // background covers the earlier one at this point.
    EXPECT_EQ(QColor(image.pixel(150, 0)), QColor(192, 192, 192));
}

}  // namespace
}  // namespace nemrix
