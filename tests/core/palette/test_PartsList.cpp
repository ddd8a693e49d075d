// The parts list of a board: components counted by palette entry and group (gates and converters by
// pin count, hardware by driver), macros by name with their inner boards, headings that go again
// when nothing follows them, and library files that are missing or broken.
#include <gtest/gtest.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "core/board/BT_Makro.h"
#include "core/board/BoardTestSupport.h"
#include "core/board/Schaltung.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Globals.h"
#include "core/palette/Bibo.h"
#include "core/palette/PartsList.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/Io_ports.h"

namespace nemrix {
namespace {

// A driver of the tests' own, with one port.
class TPartsTestDriver : public TIOInterface {
    NEMRIX_CLASS(TPartsTestDriver, TIOInterface)
public:
    TPartsTestDriver() { Name = "Listentreiber"; }
    std::string BiboName() const override { return "Listentreiber"; }
};

using Lines = std::vector<std::string>;

class BoardPartsList : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllClasses();
        RegisterClass<TPartsTestDriver>();
        test::RegisterBoardTestClasses();
        InstallPaletteHardwareHooks();
        SetLanguageIndex(0);
        folder = ToCp1252(dir.path()) + "/";
        // Record 0: gates and converters; 1: hardware; 2: a file that is missing; 3: the test gate.
        groups[0] = {"Logik", "logic.bib", 1};
        groups[1] = {"Ger\xE4te", "devices.bib", 4};
        groups[2] = {"Fehlt", "missing.bib", 3};
        groups[3] = {"Test", "test.bib", 3};
        WriteLibrary("logic.bib", {"TBTAnd", "TBTOr", "TBTDAC", "TBTADC"});
        WriteLibrary("devices.bib", {"TK8055", "TPartsTestDriver"});
        WriteLibrary("test.bib", {"TBoardTestGate"});
    }
    void TearDown() override {
        SetPaletteHardwareHooks({});
        SetLanguageIndex(0);
    }

    void WriteLibrary(const std::string& name, const std::vector<std::string>& classes) {
        std::vector<std::unique_ptr<TBauteil>> owned;
        std::vector<TBauteil*> entries;
        for (const std::string& cls : classes) {
            owned.push_back(CreateComponentByName(cls));
            entries.push_back(owned.back().get());
        }
        QSaveFile file(dir.path() + "/" + QString::fromStdString(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        WriteLibraryStream(&file, entries);
        ASSERT_TRUE(file.commit());
    }

    // A component created by class name, put on the board as a read would.
    TIOBauteil* Place(TPlatine& on, const std::string& cls, int inputs = 0, int outputs = 0) {
        std::unique_ptr<TBauteil> object = CreateComponentByName(cls);
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (inputs > 0) component->SetInputCount(inputs);
        if (outputs > 0) component->SetOutputCount(outputs);
        on.AppendObject(std::move(object));
        on.AddPinStubs(*component);
        on.RenumberClass(component->ClassType());
        return component;
    }

    Lines List(const TPlatine& of, TPartsListOptions options = {}) {
        TPartsList list(groups, folder, options);
        Lines lines;
        list.ListBoard(of, 0, lines);
        return lines;
    }

    static std::string Caption(const std::string& cls) {
        auto entry = CreateComponentByName(cls);
        return TBibo::ItemCaption(dynamic_cast<TIOBauteil&>(*entry));
    }

    QTemporaryDir dir;
    std::string folder;
    TLibraryGroupTable groups{};
    TPlatine board;
};

TEST_F(BoardPartsList, CountsByEntryGatesAndConvertersByPinCountHardwareByDriver) {
    for (int i = 0; i < 3; ++i) Place(board, "TBTAnd", 2);
    Place(board, "TBTAnd", 3);
    Place(board, "TBTOr", 16);
    Place(board, "TBTDAC", 4);
    Place(board, "TBTADC", 0, 8);
    Place(board, "TBTADC", 0, 8);
    Place(board, "TK8055");
    Place(board, "TPartsTestDriver");
    Place(board, "TPartsTestDriver");
    test::PlaceComponent<test::TBoardTestGate>(board, 500, 500);
    const std::string andCaption = Caption("TBTAnd");
    const Lines expected = {
        "3x " + andCaption + ", 2 Eing\xE4nge",
        "1x " + andCaption + ", 3 Eing\xE4nge",
        "1x " + Caption("TBTOr") + ", 16 Eing\xE4nge",
        "1x " + Caption("TBTDAC") + ", 4 Eing\xE4nge",
        "2x " + Caption("TBTADC") + ", 8 Ausg\xE4nge",
        "1x " + Caption("TK8055"),
        "2x " + Caption("TPartsTestDriver"),
        "1x Testgatter",
    };
    EXPECT_EQ(List(board), expected);
    // The two hardware entries are told apart by their drivers, not by their common class.
    EXPECT_NE(Caption("TK8055"), Caption("TPartsTestDriver"));

    // With headings each group's lines follow an empty line and its caption; the groups that count
    // nothing, the missing file and the empty macro section add nothing.
    const Lines headed = List(board, {true, false});
    const Lines expectedHeaded = {"",           "--- Logik ---", expected[0], expected[1], expected[2], expected[3],
                                  expected[4],  "",              "--- Ger\xE4te ---", expected[5], expected[6], "",
                                  "--- Test ---", expected[7]};
    EXPECT_EQ(headed, expectedHeaded);
}

TEST_F(BoardPartsList, MacrosByNameWithTheirInnerBoardsIndented) {
    Place(board, "TBTOr", 2);
    TMakro* filter = test::PlaceMacro(board, "Filter", {});
    test::PlaceMacro(board, "Mixer", {});
    TMakro* second = test::PlaceMacro(board, "Filter", {});
    Place(*filter->InnerBoard(), "TBTAnd", 2);
    Place(*second->InnerBoard(), "TBTAnd", 2);  // counted as a Filter, not listed again
    TMakro* inner = test::PlaceMacro(*filter->InnerBoard(), "Tiefpass", {});
    Place(*inner->InnerBoard(), "TBTOr", 3);

    const std::string orLine = "1x " + Caption("TBTOr") + ", 2 Eing\xE4nge";
    EXPECT_EQ(List(board), (Lines{orLine, "2x Filter", "1x Mixer"}));

    const std::string andCaption = Caption("TBTAnd"), orCaption = Caption("TBTOr");
    EXPECT_EQ(List(board, {false, true}),
              (Lines{orLine, "2x Filter", "   1x " + andCaption + ", 2 Eing\xE4nge", "   1x Tiefpass",
                     "      1x " + orCaption + ", 3 Eing\xE4nge", "", "", "1x Mixer", ""}));

    // Headings at every level; the inner board of Tiefpass has no macros, so its macro heading
    // goes again; Mixer's inner board lists nothing at all.
    EXPECT_EQ(List(board, {true, true}),
              (Lines{"", "--- Logik ---", orLine, "", "--- Makros ---", "2x Filter", "", "   --- Logik ---",
                     "   1x " + andCaption + ", 2 Eing\xE4nge", "", "   --- Makros ---", "   1x Tiefpass", "",
                     "      --- Logik ---", "      1x " + orCaption + ", 3 Eing\xE4nge", "", "", "1x Mixer", ""}));
}

TEST_F(BoardPartsList, EmptyMacroHeadingGoesAndTitlesFollowTheLanguage) {
    struct Row {
        int language;
        const char* title;
        const char* macros;
    };
    for (const Row& row : {Row{0, "St\xFC" "ckliste", "--- Makros ---"}, Row{1, "Components list", "--- Macros ---"},
                           Row{2, "Liste de composants", "--- Macros ---"}}) {
        SetLanguageIndex(row.language);
        EXPECT_EQ(TPartsList::Title(), row.title);
        TPlatine empty;
        EXPECT_EQ(List(empty, {true, true}), Lines{}) << row.language;
        TPlatine withMacro;
        test::PlaceMacro(withMacro, "M", {});
        EXPECT_EQ(List(withMacro, {true, false}), (Lines{"", row.macros, "1x M"})) << row.language;
    }
}

TEST_F(BoardPartsList, BrokenLibraryKeepsTheEntriesReadBeforeTheFault) {
    // The logic library cut inside its last entry (the AD converter): the entries before it are
    // still counted.
    QFile file(dir.path() + "/logic.bib");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() - 10));
    file.close();
    Place(board, "TBTAnd", 2);
    Place(board, "TBTADC", 0, 2);
    TPartsList list(groups, folder, {});
    ASSERT_NE(list.Library(0), nullptr);
    EXPECT_EQ(list.Library(0)->Entries().size(), 3u);
    EXPECT_EQ(list.Library(2), nullptr);  // missing
    EXPECT_EQ(list.Library(kLibraryGroupCount), nullptr);
    Lines lines;
    list.ListBoard(board, 0, lines);
    EXPECT_EQ(lines, Lines{"1x " + Caption("TBTAnd") + ", 2 Eing\xE4nge"});
}

}  // namespace
}  // namespace nemrix
