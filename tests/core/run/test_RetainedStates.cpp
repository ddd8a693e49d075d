// Retained states and the hardware settings file: file names, sections, the board walks, the
// renumbering rule and the other languages' type tags.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/IniFile.h"
#include "core/run/RetainedStates.h"
#include "core/run/RunServices.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"

namespace nemrix {
namespace {

using test::CircuitHarness;

// A counter whose type tag depends on the language, as some of the program's classes do.
class TTagCounter : public TGrundBT {
    NEMRIX_CLASS(TTagCounter, TGrundBT)

public:
    // The tag is fixed at construction from the language active then: 1 gives CNT, 2 gives CPT,
    // any other index gives Z. A test must therefore set the language before it adds the
    // component.
    TTagCounter() {
        TypeTag = LanguageIndex() == 1 ? "CNT" : LanguageIndex() == 2 ? "CPT" : "Z";
        SetOutputCount(1);
    }
    // The section is board, dot, tag and number, for example MAIN.Z1. The key Z is the same in
    // every language, so only the section name moves with the tag.
    void SaveState(TIniFile& ini, const std::string& board) override {
        ini.WriteInteger(board + "." + TypeTag + std::to_string(Number), "Z", Count);
    }
    // Reads under whatever TypeTag holds at the time of the call, which lets the loader look for
    // another language's section by changing the tag first. The default of -1 tells a missing
    // section from a saved count of 0.
    bool LoadState(TIniFile& ini, const std::string& board, bool flag) override {
        EXPECT_FALSE(flag);
        Count = ini.ReadInteger(board + "." + TypeTag + std::to_string(Number), "Z", -1);
        SetOutputValue(0, static_cast<long double>(Count));
        return true;
    }
    int Count = 0;
};

// Gives each test its own temporary folder and points the global ProgramFolder at it, so that
// state files never land in a real program folder.
class RetainedStatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The slash is needed because file names are appended to this string directly.
        folder_ = dir_.path().toStdString() + "/";
        savedProgramFolder_ = ProgramFolder;
        ProgramFolder = folder_;
    }
    void TearDown() override { ProgramFolder = savedProgramFolder_; }

    // Only the name matters: the state file name is derived from it, here MIXER_Default.set in the
    // same folder. No test creates the project file itself.
    std::string Project() const { return folder_ + "Mixer.prj"; }

    QTemporaryDir dir_;
    std::string folder_;
    std::string savedProgramFolder_;
};

// Runs without the fixture, so it saves and restores ProgramFolder itself. The checks are EXPECT,
// not ASSERT, so that a failed one still reaches the restoring line.
TEST(RetainedStateFiles, StateFileNames) {
    const std::string saved = ProgramFolder;
    ProgramFolder = "/opt/nemrix/";
    EXPECT_EQ(StateFileName("C:/Work/Mixer.prj"), "C:/Work/MIXER_Default.set");
    // Only the last extension is dropped, so the inner dot survives: plant.v2.prj becomes
    // PLANT.V2.
    EXPECT_EQ(StateFileName("/home/u/plant.v2.prj"), "/home/u/PLANT.V2_Default.set");
    EXPECT_EQ(StateFileName("/home/u/noext"), "/home/u/NOEXT_Default.set");
    // The two bytes C3 BC must become C3 9C, which shows that upper-casing works on characters and
    // not on single bytes.
    EXPECT_EQ(StateFileName("/home/u/m\xC3\xBC" "ller.prj"), "/home/u/M\xC3\x9C" "LLER_Default.set");  // UTF-8 names
    EXPECT_EQ(StateFileName(""), "/opt/nemrix/UNSAVED_Default.set");
    EXPECT_EQ(HardwareIniName("/opt/nemrix/"), "/opt/nemrix/Settings/HARDWARE.INI");
    ProgramFolder = saved;
}

// The macro is added between a and b, and its section is expected between theirs, so the walk
// enters a macro at its place in the object order. Numbers count per board: inner is Z1 on
// MAIN_MCR1 while b is Z2 on MAIN.
TEST_F(RetainedStatesTest, SectionsFollowBoardNamesThroughMacros) {
    CircuitHarness h;
    auto& a = h.Add<TTagCounter>();
    TMakro& m = h.AddMacro();
    auto& inner = h.AddOn<TTagCounter>(*m.InnerBoard());
    auto& b = h.Add<TTagCounter>();
    a.Count = 3;
    inner.Count = 4;
    b.Count = 5;
    ASSERT_TRUE(SaveComponentStates(h.Main(), Project()));

    TIniFile ini(folder_ + "MIXER_Default.set");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"MAIN.Z1", "MAIN_MCR1.Z1", "MAIN.Z2"}));
    EXPECT_EQ(ini.ReadInteger("MAIN_MCR1.Z1", "Z", 0), 4);

    // Clearing all three first makes sure that the values checked below come from the file.
    a.Count = b.Count = inner.Count = 0;
    LoadComponentStates(h.Main(), Project());
    EXPECT_EQ(a.Count, 3);
    EXPECT_EQ(inner.Count, 4);
    EXPECT_EQ(b.Count, 5);
    EXPECT_EQ(CircuitHarness::Out(b, 0), 5.0L) << "LoadState drives the outputs";
    // Nothing but the state file was left in the folder (written through a temporary file).
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"MIXER_Default.set"});
}

// State belongs to the number, not to the component. The file holds Z1 = 11 and Z2 = 22; after the
// removal the second counter is number 1 and so loads 11, not its own 22.
TEST_F(RetainedStatesTest, DeletingTheFirstRenumbersTheSecondWhichReadsSectionOne) {
    CircuitHarness h;
    auto& first = h.Add<TTagCounter>();
    auto& second = h.Add<TTagCounter>();
    first.Count = 11;
    second.Count = 22;
    ASSERT_TRUE(SaveComponentStates(h.Main(), Project()));
    h.Main().RemoveObject(&first);
    EXPECT_EQ(second.Number, 1);
    LoadComponentStates(h.Main(), Project());
    EXPECT_EQ(second.Count, 11);
}

TEST_F(RetainedStatesTest, MissingSectionGivesTheDefaultAndOtherKeysStay) {
    {
        // The block destroys this object before the state functions open the same file.
        TIniFile panel(folder_ + "MIXER_Default.set");
        panel.WriteString("Frontplatte", "Left", "10");  // the front panel keeps keys in the same file
    }
    CircuitHarness h;
    auto& a = h.Add<TTagCounter>();
    // The file exists but has no MAIN.Z1. LoadState is still called and leaves its default of -1.
    LoadComponentStates(h.Main(), Project());
    EXPECT_EQ(a.Count, -1);
    a.Count = 8;
    ASSERT_TRUE(SaveComponentStates(h.Main(), Project()));
    TIniFile ini(folder_ + "MIXER_Default.set");
    // Saving must merge into the existing file; rewriting it from the components alone would lose
    // this key.
    EXPECT_EQ(ini.ReadString("Frontplatte", "Left", ""), "10");
    EXPECT_EQ(ini.ReadInteger("MAIN.Z1", "Z", 0), 8);
}

TEST_F(RetainedStatesTest, UnsavedProjectUsesTheProgramFolder) {
    CircuitHarness h;
    h.Add<TTagCounter>().Count = 6;
    ASSERT_TRUE(SaveComponentStates(h.Main(), ""));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder_ + "UNSAVED_Default.set")));
}

TEST_F(RetainedStatesTest, AFailedWriteReportsAndLeavesNothing) {
    CircuitHarness h;
    h.Add<TTagCounter>().Count = 6;
    QString error;
    // The folder missing was not created, and saving does not create it, so the write fails,
    // returns false and fills in the error text.
    EXPECT_FALSE(SaveComponentStates(h.Main(), folder_ + "missing/Mixer.prj", &error));
    EXPECT_FALSE(error.isEmpty());
}

// The three blocks build on one state file, so their order matters: German writes MAIN.Z1 = 5,
// English adds MAIN.CNT1 = 7, and French, with no section of its own, has both to choose from.
TEST_F(RetainedStatesTest, OtherLanguagesTagsAreTriedWhenTheSectionIsMissing) {
    {
        test::ScopedLanguage german(0);
        CircuitHarness h;
        h.Add<TTagCounter>().Count = 5;
        ASSERT_TRUE(SaveComponentStates(h.Main(), Project()));
    }
    {
        test::ScopedLanguage english(1);
        CircuitHarness h;
        auto& c = h.Add<TTagCounter>();
        ASSERT_EQ(c.TypeTag, "CNT");
        // MAIN.CNT1 does not exist yet, so the load falls back to the tag Z and finds 5. The tag
        // and the language must be back afterwards, or the next save would go to the wrong
        // section.
        LoadComponentStates(h.Main(), Project());
        EXPECT_EQ(c.Count, 5) << "the German section MAIN.Z1";
        EXPECT_EQ(c.TypeTag, "CNT") << "the tag is the component's own again";
        EXPECT_EQ(LanguageIndex(), 1);

        // Once the English section exists it wins.
        c.Count = 7;
        ASSERT_TRUE(SaveComponentStates(h.Main(), Project()));
        c.Count = 0;
        LoadComponentStates(h.Main(), Project());
        EXPECT_EQ(c.Count, 7);
    }
    {
        test::ScopedLanguage french(2);
        CircuitHarness h;
        auto& c = h.Add<TTagCounter>();
        LoadComponentStates(h.Main(), Project());
        EXPECT_EQ(c.Count, 5) << "German is tried before English";
    }
}

// ---- hardware settings

class TFakeDriverHost : public TGrundBT {
    NEMRIX_CLASS(TFakeDriverHost, TGrundBT)

public:
    // These tags must agree with the TypeTagInLanguage hook installed by the fixture below.
    TFakeDriverHost() { TypeTag = LanguageIndex() == 0 ? "HW" : "IO"; }
    // Differs from the "default" that the read hook falls back to, so a component that was never
    // read can be told from one whose section was missing.
    std::string Name = "none";
};

// Adds hardware hooks to the temporary folder, with TFakeDriverHost standing for a hardware
// component.
class HardwareIni : public RetainedStatesTest {
protected:
    void SetUp() override {
        RetainedStatesTest::SetUp();
        THardwareRunHooks hooks;
        // This test of the type is what makes the unchecked static_casts in the next two hooks
        // valid.
        hooks.IsHardwareComponent = [](const TBauteil& o) { return dynamic_cast<const TFakeDriverHost*>(&o) != nullptr; };
        hooks.WriteSettings = [](TBauteil& c, TIniFile& ini, const std::string& section) {
            ini.WriteString(section, "Name", static_cast<TFakeDriverHost&>(c).Name);
            ini.WriteString(section, "Basisadresse", "0378");
        };
        hooks.ReadSettings = [](TBauteil& c, TIniFile& ini, const std::string& section) {
            static_cast<TFakeDriverHost&>(c).Name = ini.ReadString(section, "Name", "default");
        };
        hooks.TypeTagInLanguage = [](TBauteil&, int language) { return std::string(language == 0 ? "HW" : "IO"); };
        SetHardwareRunHooks(hooks);
    }
    void TearDown() override {
        // The hooks are global and would otherwise stay installed for later tests.
        SetHardwareRunHooks({});
        RetainedStatesTest::TearDown();
    }
};

// The section starts with a running board number, not a board name: main 1, m1 2, deep 3, m2 4.
// The count goes on after returning from a nested macro; numbering by depth would give m1 and m2
// the same section.
TEST_F(HardwareIni, BoardCounterIsSharedByTheWholeWalk) {
    CircuitHarness h;
    auto& main = h.Add<TFakeDriverHost>();
    TMakro& m1 = h.AddMacro();
    auto& inM1 = h.AddOn<TFakeDriverHost>(*m1.InnerBoard());
    TMakro& deep = h.AddMacro(*m1.InnerBoard());
    auto& inDeep = h.AddOn<TFakeDriverHost>(*deep.InnerBoard());
    TMakro& m2 = h.AddMacro();
    auto& inM2 = h.AddOn<TFakeDriverHost>(*m2.InnerBoard());
    main.Name = "a";
    inM1.Name = "b";
    inDeep.Name = "c";
    inM2.Name = "d";
    const std::string file = HardwareIniName(folder_);
    ASSERT_TRUE(QDir(dir_.path()).mkpath("Settings"));
    ASSERT_TRUE(WriteHardwareSettings(h.Main(), file));
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"1.HW1", "2.HW1", "3.HW1", "4.HW1"}));
    EXPECT_EQ(ini.ReadString("3.HW1", "Name", ""), "c");
    EXPECT_EQ(ini.ReadString("4.HW1", "Basisadresse", ""), "0378");

    for (auto* host : {&main, &inM1, &inDeep, &inM2}) host->Name.clear();
    ReadHardwareSettings(h.Main(), file);
    // The joined names show that each host got its own section back, in the order 1 to 4.
    EXPECT_EQ(main.Name + inM1.Name + inDeep.Name + inM2.Name, "abcd");
}

// The first host finds no 1.IO1 and falls back to 1.HW1. The second has a section under neither
// tag, and the read hook still runs and gives its default.
TEST_F(HardwareIni, OtherLanguageTagAndMissingSection) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("Settings"));
    const std::string file = HardwareIniName(folder_);
    {
        TIniFile ini(file);
        ini.WriteString("1.HW1", "Name", "german");
    }
    test::ScopedLanguage english(1);
    CircuitHarness h;
    auto& host = h.Add<TFakeDriverHost>();
    auto& second = h.Add<TFakeDriverHost>();
    ASSERT_EQ(host.TypeTag, "IO");
    ReadHardwareSettings(h.Main(), file);
    EXPECT_EQ(host.Name, "german");
    EXPECT_EQ(second.Name, "default");
}

}  // namespace
}  // namespace nemrix
