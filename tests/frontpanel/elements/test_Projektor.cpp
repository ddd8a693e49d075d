// The slide projector: its component choosing the picture by number on a running circuit, the
// element's width following the picture at the display refresh, the record with its names
// resolved again, the tray dialog, the element's frame and the board symbol.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QLineEdit>
#include <cmath>
#include <limits>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/model/GrundBT.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/elements/BT_Projektor.h"
#include "frontpanel/elements/PictureFile.h"
#include "frontpanel/elements/RegisterDisplays.h"
#include "frontpanel/elements/ui/DLG_Projektor.h"
#include "frontpanel/elements/ui/DisplayElements.h"
#include "frontpanel/elements/ui/FP_Projektor.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using fptest::ReadRecord;
using fptest::RecordBytes;

// A NaN compares false with every number, so a range check written the wrong way round would let
// it through. The step table expects it to choose no picture.
const long double kNan = std::numeric_limits<long double>::quiet_NaN();

// A folder with the pictures a (400 x 200, PNG), b (100 x 100, JPEG), c (5 x 2, BMP) and a text
// file named like a picture; it is the program's and the project's folder.
class ProjectorTest : public ::testing::Test {
protected:
    // Runs before each test. The two folders are globals, so their old values are kept first and
    // TearDown puts them back. The pictures can be written only afterwards in the temporary
    // folder, which exists since the fixture was constructed.
    void SetUp() override {
        RegisterDisplayComponents();
        RegisterDisplayElements();
        // With the automatic refresh off, a change waits until a test calls
        // RefreshChangedElements, so the tests decide when the image and the width follow the
        // chosen number.
        TFP_Element::SetAutomaticRefresh(false);
        savedProgram = ProgramFolder;
        savedProject = ProjectFolder;
        ProgramFolder = PathFromQ(dir.path()) + "/";
        // The project folder is a subfolder of the program folder, and both values end in a slash.
        ProjectFolder = PathFromQ(dir.path()) + "/Projekt/";
        QDir(dir.path()).mkpath(QStringLiteral("Projekt"));
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        a = Picture(QStringLiteral("a.png"), 400, 200, "PNG");
        b = Picture(QStringLiteral("b.jpg"), 100, 100, "JPG");
        c = Picture(QStringLiteral("c.bmp"), 5, 2, "BMP");
        // The suffix promises a JPEG but the content is plain text, so the file exists and opens,
        // and only the decoding can fail.
        QFile text(dir.filePath(QStringLiteral("x.jpg")));
        EXPECT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("no picture at all\n");
        text.close();
        x = PathFromQ(text.fileName());
    }
    // The test body has returned by now and its local elements are gone. What is still waiting is
    // refreshed before the automatic refresh comes back on and the folders are restored.
    void TearDown() override {
        TFP_Element::RefreshChangedElements();
        TFP_Element::SetAutomaticRefresh(true);
        ProgramFolder = savedProgram;
        ProjectFolder = savedProject;
    }

    // Writes a one-coloured picture and returns its path in the program's own string form. The
    // tests tell the pictures apart by size, so no two of them may have the same one. EXPECT is
    // used because ASSERT needs a function returning void.
    std::string Picture(const QString& name, int w, int h, const char* format) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(w % 256, h % 256, 90));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return PathFromQ(path);
    }

    // Removes the folder with its pictures when the fixture is destroyed, which is after TearDown.
    QTemporaryDir dir;
    std::string savedProgram, savedProject;
    std::string a, b, c, x;
};

// A projector on a circuit: a source on its input (unless unconnected), the element joined.
struct Circuit {
    // The list is filled before the element is joined to the component. Without the connection,
    // the input stays open and the source drives nothing.
    explicit Circuit(std::vector<std::string> pictures, bool connected = true) {
        element.Bilderliste = std::move(pictures);
        if (connected) h.Connect(src, 0, pj, 0);
        pj.SetFrontElement(&element);
    }
    // Members are destroyed in reverse order, so the element dies before the harness and the
    // component. Detaching it here keeps the component from holding a pointer to a dead element.
    ~Circuit() { pj.SetFrontElement(nullptr); }
    // One step with the input, then the display refresh.
    void Step(long double value) {
        // The order matters: the step must see the new value, and the refresh must come after the
        // step has chosen the number.
        src.Set(0, value);
        h.Step();
        TFP_Element::RefreshChangedElements();
    }
    // Asks isHidden rather than isVisible, because a child of a window that was never shown is not
    // visible even when nobody has hidden it.
    bool Shown() const { return !element.ShownPicture().isNull() && !element.ImageControl().isHidden(); }

    // The harness must stay the first member: the two references below are initialised from it in
    // the order of declaration.
    test::CircuitHarness h;
    test::TTestSource& src = h.Add<test::TTestSource>();
    TBTProjektor& pj = h.Add<TBTProjektor>();
    TProjektor element;
};

TEST_F(ProjectorTest, ComponentAndElementConstants) {
    for (const int language : {0, 1, 2}) {
        // The language is set before the component and the element are made, so a text taken
        // during construction is already in that language.
        test::ScopedLanguage scoped(language);
        TBTProjektor pj;
        pj.AfterConstruction();
        TProjektor element;
        // The texts stand in the order German, English, French, matching the languages 0, 1 and 2.
        // The carriage return is part of the expected French name.
        EXPECT_EQ(pj.GetTypeName(), ByLanguage("Diaprojektor", "Slide projector", "Projecteur\rSlide-Show"));
        EXPECT_EQ(element.Hint, ByLanguage("Projektor", "Projector", "Projecteur"));
        EXPECT_EQ(pj.TypeTag, "PJ");
        EXPECT_EQ(pj.HelpContext, 18085);
        EXPECT_EQ(pj.ElementClassName, "TProjektor");
        ASSERT_EQ(pj.Inputs.size(), 1u);
        EXPECT_EQ(pj.Inputs[0]->PinLabel.str(), "");
        EXPECT_TRUE(pj.Outputs.empty());
        EXPECT_FALSE(pj.HasDialog);
        EXPECT_EQ(element.size(), QSize(128, 96));
        EXPECT_EQ(element.minimumSize(), QSize(16, 16));
        EXPECT_TRUE(element.BackgroundFollowsPanel);
        EXPECT_TRUE(element.Hotkeys.empty());
        EXPECT_TRUE(element.ImageControl().isHidden());
        // Clicks on the picture pass through to the element beneath it.
        EXPECT_TRUE(element.ImageControl().testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST_F(ProjectorTest, TheInputChoosesThePictureByNumber) {
    Circuit k({a, b, c});
    k.h.Start();
    // The rows run one after the other on the same circuit, so their order counts. The number is
    // cut to a whole one (2.7 gives 2), anything below 1 or NaN gives 0, and anything above the
    // list gives the last (1500 gives 3). The width is the picture's ratio times the height: 400 /
    // 200 x 96 = 192. A hidden picture leaves the width as it was, hence 192 in the NaN row.
    const struct {
        long double input;
        int index;
        QSize picture;  // empty: hidden
        int width;
    } steps[] = {
        {2.7L, 2, {100, 100}, 96},  {0.5L, 0, {}, 96},   {-1.0L, 0, {}, 96},          {1.0L, 1, {400, 200}, 192},
        {kNan, 0, {}, 192},         {1500.0L, 3, {5, 2}, 240}, {7.0L, 3, {5, 2}, 240}, {8.0L, 3, {5, 2}, 240},
    };
    // Counted from after the start, so reads made before the first step do not matter.
    int reads = k.element.PictureReads();
    for (const auto& s : steps) {
        k.Step(s.input);
        EXPECT_EQ(k.element.PictureIndex(), s.index) << static_cast<double>(s.input);
        EXPECT_EQ(k.Shown(), !s.picture.isEmpty()) << static_cast<double>(s.input);
        if (!s.picture.isEmpty()) { EXPECT_EQ(k.element.ShownPicture().size(), s.picture); }
        EXPECT_EQ(k.element.size(), QSize(s.width, 96)) << static_cast<double>(s.input);
        // Only the rows 2.7 and 1.0 add to the count here. The three rows with picture 3 are left
        // out and together account for the single read added below, which makes three reads in
        // all.
        if (s.index > 0 && s.index != 3) ++reads;
    }
    // 1500, 7 and 8 all mean the last picture: read once.
    EXPECT_EQ(k.element.PictureReads(), reads + 1);
    // At another height the width rounds halves to even: 5 / 2 x 97 = 242.5.
    k.Step(0.0L);
    // The step with 0 has just taken the picture away, so choosing 3 below is a real change and
    // the width is worked out anew. The width 100 set here is only a start value.
    k.element.resize(100, 97);
    k.Step(3.0L);
    EXPECT_EQ(k.element.size(), QSize(242, 97));
    EXPECT_EQ(TProjektor::PictureWidth(QSize(400, 200), 96), 192);
    // This half goes up to the even 146 while 242.5 went down to 242. Together they rule out both
    // rounding halves up and cutting them off.
    EXPECT_EQ(TProjektor::PictureWidth(QSize(3, 2), 97), 146);  // 145.5
    k.h.Stop();

    // The next run starts without a picture, and its first step applies the input although it is
    // the value the last run ended with.
    k.h.Start();
    // The number is back at 0 before any refresh; the image is looked at only after one.
    EXPECT_EQ(k.element.PictureIndex(), 0);
    TFP_Element::RefreshChangedElements();
    EXPECT_FALSE(k.Shown());
    k.Step(3.0L);
    EXPECT_EQ(k.element.PictureIndex(), 3);
    EXPECT_TRUE(k.Shown());
    k.h.Stop();
}

TEST_F(ProjectorTest, AnUnconnectedInputShowsPictureFive) {
    // The first list has six pictures, so that 5 is not simply the last one. With three pictures
    // the 5 is limited to 3, and an empty list gives 0.
    for (const auto& [pictures, index] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{a, b, c, a, b, c}, 5}, {{a, b, c}, 3}, {{}, 0}}) {
        Circuit k(pictures, false);
        k.h.Start();
        k.h.Step(3);
        TFP_Element::RefreshChangedElements();
        EXPECT_EQ(k.element.PictureIndex(), index);
        EXPECT_EQ(k.Shown(), index > 0);
        k.h.Stop();
    }
}

TEST_F(ProjectorTest, APictureThatCannotBeReadHidesTheImageAndKeepsTheWidth) {
    const std::string missing = PathFromQ(dir.filePath(QStringLiteral("gone.gif")));
    Circuit k({b, missing, x, a});
    k.h.Start();
    // A fresh element is 128 wide and this picture makes it 96, so the widths checked below show
    // that the last good picture's width is kept.
    k.Step(1.0L);
    ASSERT_TRUE(k.Shown());
    // Number 2 is a file that does not exist, number 3 the text file with a picture's name.
    for (const long double input : {2.0L, 3.0L}) {
        k.Step(input);
        EXPECT_FALSE(k.Shown()) << static_cast<double>(input);
        EXPECT_EQ(k.element.width(), 96) << static_cast<double>(input);
    }
    k.Step(4.0L);  // the run goes on
    EXPECT_TRUE(k.Shown());
    // 400 / 200 x 96 = 192: the width follows again as soon as a picture can be read.
    EXPECT_EQ(k.element.width(), 192);
    k.h.Stop();
    EXPECT_TRUE(ReadPictureFile(x).isNull());
    EXPECT_TRUE(ReadPictureFile(PathFromQ(dir.path())).isNull());  // a folder
    EXPECT_EQ(ReadPictureFile(c).size(), QSize(5, 2));
}

TEST_F(ProjectorTest, RecordKeepsTheNamesAndResolvesThemAgain) {
    TProjektor source;
    source.Bilderliste = {a, b};
    source.resize(150, 80);
    const QByteArray stored = RecordBytes(source);
    TProjektor element;
    ASSERT_TRUE(ReadRecord(element, stored, 45));
    EXPECT_EQ(element.Bilderliste, source.Bilderliste);
    EXPECT_EQ(element.size(), QSize(150, 80));
    // Writing the element again must give the same bytes, which also covers stored fields that are
    // not compared one by one here.
    EXPECT_EQ(RecordBytes(element), stored);

    // The tail field by field: the size (b shown at the height 80 makes the element 80 wide), the
    // names; the number shown is not stored.
    source.SetPictureIndex(2);
    // Applies the number directly, without a circuit or a display refresh. The width goes from 150
    // to 80, and that is the width stored below.
    source.ApplyPicture();
    {
        QBuffer buffer;
        buffer.setData(RecordBytes(source));
        buffer.open(QIODevice::ReadOnly);
        TReader reader(&buffer);
        TFP_Element base;
        // The qualified call reads just the base class's part and leaves the reader at the first
        // field of the projector's own tail.
        base.TFP_Element::ReadFromStream(&buffer, reader, 45);
        EXPECT_EQ(reader.ReadInteger(), 80);
        EXPECT_EQ(reader.ReadInteger(), 80);
        // Stored is the index of the last name, not the count: two names give 1.
        EXPECT_EQ(reader.ReadInteger(), 1);
        EXPECT_EQ(reader.ReadString(), a);
        EXPECT_EQ(reader.ReadString(), b);
        // Nothing may follow the names; a stored picture number would show up here as bytes left
        // over.
        EXPECT_EQ(reader.BytesLeft(), 0);
    }

    // An empty list stores -1.
    TProjektor empty;
    QBuffer buffer;
    buffer.setData(RecordBytes(empty));
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    TFP_Element base;
    base.TFP_Element::ReadFromStream(&buffer, reader, 45);
    // Width and height are read only to get past them.
    reader.ReadInteger();
    reader.ReadInteger();
    EXPECT_EQ(reader.ReadInteger(), -1);
    EXPECT_EQ(reader.BytesLeft(), 0);
}

// The record of an element with a tail written by hand.
QByteArray TailRecord(int32_t width, int32_t height, int32_t last, const std::vector<std::string>& names) {
    // Joins a genuine base part to a tail with free values. Nothing compares the last index with
    // the names given, so a test can make the two disagree. The inner block ends the writer's life
    // before the bytes are taken from the buffer.
    TFP_Element base;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TWriter writer(&buffer);
        base.TFP_Element::WriteToStream(&buffer, writer);
        writer.WriteInteger(width);
        writer.WriteInteger(height);
        writer.WriteInteger(last);
        for (const std::string& name : names) writer.WriteString(name);
    }
    return buffer.data();
}

TEST_F(ProjectorTest, RecordsFromOutside) {
    // A name found only in the program's "Data" folder reads back with that folder.
    const QString inData = dir.filePath(QStringLiteral("Data/d.gif"));
    QImage(3, 3, QImage::Format_RGB32).save(inData, "GIF");
    TProjektor element;
    // The path stored for d.gif names another folder, so the file is looked for by its name under
    // the program folder set in SetUp. The second name exists as stored and comes back unchanged.
    ASSERT_TRUE(ReadRecord(element, TailRecord(100, 50, 1, {"C:\\Bilder\\d.gif", a}), 45));
    EXPECT_EQ(element.Bilderliste, (std::vector<std::string>{ToCp1252(inData), a}));

    // A count beyond the names: the stream's read error, the list unchanged.
    element.Bilderliste = {b};
    // A last index of 4 announces five names but only two follow. A try block is used because the
    // message is compared as well, and ADD_FAILURE catches the case that nothing is thrown.
    try {
        ReadRecord(element, TailRecord(100, 50, 4, {a, b}), 45);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(std::string(e.what()), StreamReadError().what());
    }
    EXPECT_EQ(element.Bilderliste, (std::vector<std::string>{b}));

    // A negative count is an empty list; a negative width is 0 (the element's least width).
    ASSERT_TRUE(ReadRecord(element, TailRecord(-5, 50, -7, {}), 45));
    EXPECT_TRUE(element.Bilderliste.empty());
    EXPECT_EQ(element.size(), QSize(16, 50));
}

// ---- the dialog

// Runs the element's dialog with the action, which returns the dialog's result.
int RunDialog(TProjektor& element, const std::function<int(TProjektor_Dlg&)>& action) {
    // The hook takes the place of the modal loop, so the action works on the finished dialog and
    // its return value becomes the dialog's result: 1 for OK, 2 for Cancel. It is shared by all
    // dialogs of the class and is therefore cleared afterwards.
    TProjektor_Dlg::ExecHook() = action;
    const int result = element.EditProperties();
    TProjektor_Dlg::ExecHook() = nullptr;
    return result;
}

// Gives the grid as text, the two columns joined by a bar. The heading is an ordinary row 0, so
// slide n stands in row n. A cell without an item counts as empty.
std::vector<std::string> Rows(const TProjektor_Dlg& d) {
    std::vector<std::string> rows;
    for (int r = 0; r < d.Grid->rowCount(); ++r) {
        std::string row;
        for (int c = 0; c < 2; ++c) {
            const QTableWidgetItem* item = d.Grid->item(r, c);
            row += (c == 0 ? "" : "|") + (item != nullptr ? ToCp1252(item->text()) : std::string());
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(ProjectorTest, TrayRowsInThreeLanguages) {
    // The texts are in code page 1252, where \xFC and \xE9 are single accented letters. The
    // literal is split after \xE9 because the following e is a hexadecimal digit and would be
    // taken into the escape.
    const struct {
        int language;
        const char* header;
        const char* empty;
        const char* add;
        const char* editable;
    } cases[] = {
        {0, "Bild|Datei", "|keine Bilder geladen", "Bild hin&zuf\xFCgen", "Eigenschaften zur Laufzeit einstellbar"},
        {1, "Slide|File", "|No slides loaded", "&Add slide", "&Editable at run-time"},
        {2, "Image|Fichier", "|Aucune image charg\xE9" "e", "&Ajouter image", "&Modifiable en mode-RUN"},
    };
    for (const auto& c : cases) {
        test::ScopedLanguage scoped(c.language);
        TProjektor element;
        // These files do not exist: the rows are made from the names alone, without the folder and
        // in lower case.
        element.Bilderliste = {"/p/A.JPG", "/p/B.PNG", "/p/C.GIF"};
        RunDialog(element, [&](TProjektor_Dlg& d) {
            EXPECT_EQ(Rows(d), (std::vector<std::string>{c.header, "1|a.jpg", "2|b.png", "3|c.gif"}));
            EXPECT_EQ(ToCp1252(d.AddBtn->text()), c.add);
            EXPECT_EQ(ToCp1252(d.cb_Editierbar->text()), c.editable);
            EXPECT_EQ(d.SelectedRow(), 1);
            EXPECT_EQ(d.size(), QSize(445, 296));
            return 2;
        });
        element.Bilderliste.clear();
        RunDialog(element, [&](TProjektor_Dlg& d) {
            // The notice for an empty tray takes one row of its own with an empty number column,
            // although there is nothing to select, move or delete.
            EXPECT_EQ(Rows(d), (std::vector<std::string>{c.header, c.empty}));
            EXPECT_FALSE(d.DelBtn->isEnabled());
            EXPECT_FALSE(d.UpBtn->isEnabled());
            EXPECT_FALSE(d.DownBtn->isEnabled());
            EXPECT_TRUE(d.Image1->isHidden());
            return 2;
        });
    }
}

TEST_F(ProjectorTest, TrayButtonsMoveDeleteAndAdd) {
    test::ScopedLanguage german(0);
    TProjektor element;
    element.Bilderliste = {a, b, c};
    // Sums up the order of the list by the first letter of each file name, so a, b, c reads "abc".
    const auto names = [](const TProjektor_Dlg& d) {
        std::string out;
        for (const std::string& n : d.List) out += FileNamePart(n).substr(0, 1);
        return out;
    };
    RunDialog(element, [&](TProjektor_Dlg& d) {
        // Shown: row 1 selected and previewed; up off on the first row.
        EXPECT_EQ(d.PreviewPicture().size(), QSize(400, 200));
        EXPECT_FALSE(d.UpBtn->isEnabled());
        EXPECT_TRUE(d.DownBtn->isEnabled());
        // Swaps a with b, and the selection goes along with the moved slide.
        d.DownBtn->click();
        EXPECT_EQ(names(d), "bac");
        EXPECT_EQ(d.SelectedRow(), 2);
        // The numbers belong to the places, not to the slides: a was 1 and is now 2.
        EXPECT_EQ(Rows(d)[2], "2|a.png");
        d.SelectRow(3);
        EXPECT_FALSE(d.DownBtn->isEnabled());
        EXPECT_TRUE(d.UpBtn->isEnabled());
        EXPECT_EQ(d.PreviewPicture().size(), QSize(5, 2));
        // Moves c from row 3 to row 2, turning "bac" into "bca", and c stays selected.
        d.UpBtn->click();
        EXPECT_EQ(names(d), "bca");
        EXPECT_EQ(d.SelectedRow(), 2);
        // Deleting the last row selects and previews the one above.
        d.SelectRow(3);
        // Row 3 holds a. Once it is gone, the selection falls back to row 2 with c, hence the 5 x
        // 2 preview.
        d.DelBtn->click();
        EXPECT_EQ(names(d), "bc");
        EXPECT_EQ(d.SelectedRow(), 2);
        EXPECT_EQ(d.PreviewPicture().size(), QSize(5, 2));
        // Adding appends, selects and previews; a cancelled file choice adds nothing.
        TProjektor_Dlg::OpenFileHook() = [&] { return PathToQ(a); };
        d.AddBtn->click();
        // An empty file name stands for a cancelled choice.
        TProjektor_Dlg::OpenFileHook() = [] { return QString(); };
        d.AddBtn->click();
        TProjektor_Dlg::OpenFileHook() = nullptr;
        EXPECT_EQ(names(d), "bca");
        EXPECT_EQ(d.SelectedRow(), 3);
        EXPECT_EQ(d.PreviewPicture().size(), QSize(400, 200));
        // Deleting everything empties the tray.
        for (int i = 0; i < 3; ++i) d.DelBtn->click();
        // Three clicks were enough for three slides without selecting anything in between, since
        // each deletion leaves a remaining slide selected.
        EXPECT_TRUE(d.List.empty());
        EXPECT_TRUE(d.PreviewPicture().isNull());
        EXPECT_FALSE(d.DelBtn->isEnabled());
        return 2;
    });
}

TEST_F(ProjectorTest, CancelKeepsOkTakesAndThePictureIsReadAgain) {
    test::ScopedLanguage german(0);
    TProjektor element;
    element.Bilderliste = {a, b, c};
    element.Hint = "Dias";
    element.RuntimeEditable = false;
    // In this look the dialog offers the run-time flag, which the edit below needs.
    element.userEdit = true;
    element.SetPictureIndex(3);
    element.ApplyPicture();
    // Both runs make the same changes, so whatever differs afterwards comes from the dialog's
    // result alone.
    const auto edit = [](TProjektor_Dlg& d) {
        EXPECT_EQ(d.HintEdit->text(), QStringLiteral("Dias"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Dias"));
        EXPECT_FALSE(d.cb_Editierbar->isHidden());
        d.SelectRow(3);
        d.DelBtn->click();
        d.HintEdit->setText(QStringLiteral("Urlaub"));
        d.cb_Editierbar->setChecked(true);
    };
    EXPECT_EQ(RunDialog(element, [&](TProjektor_Dlg& d) {
                  edit(d);
                  return 2;
              }),
              2);
    EXPECT_EQ(element.Bilderliste, (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(element.Hint, "Dias");
    EXPECT_FALSE(element.RuntimeEditable);
    EXPECT_EQ(element.PictureIndex(), 3);
    EXPECT_EQ(element.ShownPicture().size(), QSize(5, 2));

    // Taken after the cancelled run, so that only the read caused by OK is counted.
    const int reads = element.PictureReads();
    EXPECT_EQ(RunDialog(element, [&](TProjektor_Dlg& d) {
                  edit(d);
                  return 1;
              }),
              1);
    EXPECT_EQ(element.Bilderliste, (std::vector<std::string>{a, b}));
    EXPECT_EQ(element.Hint, "Urlaub");
    EXPECT_TRUE(element.RuntimeEditable);
    // The element showed c, which is gone: it shows b now.
    EXPECT_EQ(element.PictureIndex(), 2);
    EXPECT_EQ(element.ShownPicture().size(), QSize(100, 100));
    EXPECT_EQ(element.PictureReads(), reads + 1);

    // In the run look the flag is not offered.
    element.userEdit = false;
    RunDialog(element, [](TProjektor_Dlg& d) {
        EXPECT_TRUE(d.cb_Editierbar->isHidden());
        return 2;
    });
}

// ---- look

TEST_F(ProjectorTest, DottedFrameByLook) {
    // The image starts out in this colour, so pixels that Paint leaves alone are not mistaken for
    // black, yellow or the panel's colour.
    const QColor marker(0x12, 0x34, 0x56);
    // Paints the element and counts the colours along the top edge of its frame. The inset serves
    // both as the row and as the margin on the left and right.
    const auto topEdge = [&](TProjektor& element) {
        QImage image(element.size(), QImage::Format_RGB32);
        image.fill(marker);
        QPainter p(&image);
        element.Paint(p);
        p.end();
        const int y = element.FrameInset();
        std::map<QRgb, int> counts;
        for (int px = y; px < element.width() - y; ++px) ++counts[image.pixel(px, y)];
        return counts;
    };
    TProjektor element;
    element.BackgroundFollowsPanel = false;
    // The value has blue in the high byte and red in the low one, so 0x00FFFF is full green and
    // red: yellow.
    element.HintergrundFarbe = 0x00FFFF;  // yellow
    const QRgb panel = ColorFromBGR(static_cast<uint32_t>(PanelColor())).rgb();
    const QRgb yellow = QColor(Qt::yellow).rgb();

    element.userEdit = true;
    auto edge = topEdge(element);
    EXPECT_GT(edge[QColor(Qt::black).rgb()], 10);  // dotted: black and background alternate
    EXPECT_GT(edge[yellow], 10);

    // In the run look the dots take the panel's colour instead of black, and the background still
    // shows between them.
    element.userEdit = false;
    edge = topEdge(element);
    // Looking up a colour that was never counted enters it with 0, so the check also holds when
    // the colour is absent.
    EXPECT_EQ(edge[QColor(Qt::black).rgb()], 0);
    EXPECT_GT(edge[panel], 10);
    EXPECT_GT(edge[yellow], 10);

    // A transparent element has no dots in either colour.
    element.SetBisteTransparent(true);
    edge = topEdge(element);
    EXPECT_EQ(edge[panel], 0);
    EXPECT_EQ(edge[QColor(Qt::black).rgb()], 0);
}

TEST_F(ProjectorTest, BoardSymbolIsAStackOfSlides) {
    test::CircuitHarness h;
    TBTProjektor& pj = h.Add<TBTProjektor>();
    // The black ground makes sure that the white and grey found below were painted by the symbol.
    QImage image(1200, 1200, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    pj.Paint(&p);
    p.end();
    // The probe points are measured from 14 pixels above the middle of the body. They are exact
    // pixels, so moving the symbol or changing its size means adjusting them.
    const int cx = BodyCenterX(pj), cy = BodyCenterY(pj) - 14;
    // Inside the front slide white; its left and bottom edges grey.
    EXPECT_EQ(image.pixelColor(cx - 8, cy + 12), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(cx - 23, cy + 10), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(image.pixelColor(cx - 10, cy + 19), QColor(0x80, 0x80, 0x80));
}

}  // namespace
}  // namespace nemrix
