// The INI control on a temporary configuration folder, with the program's INI files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/stream/IniFile.h"
#include "uikit/KitIniCtrl.h"
#include "uikit/KitSysQuery.h"
#include "uikit/KitUtils.h"

using namespace nemrix;

namespace {

// Drives the INI control against a throwaway folder and compares what it stores with what it reads
// back. FolderSystem stands in for the machine: it places the configuration and program folders
// under one root and fixes the program and user names, so the expected paths and sections are
// known. The fixture installs that source and the file opener before a test body runs. Several
// tests write through the control and then open the same file with TIniFile to see the raw stored
// text, while the last test runs outside the fixture to show the behaviour with no opener at all.
class FolderSystem : public TKitSystemSource {
public:
    explicit FolderSystem(const QString& root) : root_(KitToBytes(root)) {}
    std::string ConfigFolder() const override { return root_ + "/config/"; }
    std::string ProgramFolder() const override { return root_ + "/prog/"; }
    std::string ProgramName() const override { return "nemrix"; }
    std::string UserName() const override { return "ada"; }

private:
    std::string root_;
};

class KitIniCtrlTest : public ::testing::Test {
protected:
    // Runs after the members are built, so the temporary folder and its system source are already
    // in force when the opener is registered.
    KitIniCtrlTest() { RegisterKitIniFiles(); }
    // The opener is global state; clearing it keeps one test's registration from reaching the
    // next.
    ~KitIniCtrlTest() override { SetKitIniFileOpener(nullptr); }

    std::string Path(const char* rel) const { return KitToBytes(dir.path()) + "/" + rel; }

    // The order of these three members matters: sys is built from the path of dir, and scoped
    // refers to sys. Destruction runs backwards, so the source is withdrawn before the object and
    // the folder behind it go.
    QTemporaryDir dir;
    FolderSystem sys{dir.path()};
    ScopedKitSystemSource scoped{sys};
};

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a plain char from 0x80 upwards can be negative and would then index before
    // the digits. The byte 0x4A gives 4 and 10, so "4A".
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

TEST_F(KitIniCtrlTest, SectionsByTargetAndUser) {
    TKitIniCtrl ini;
    // No section has been used yet, so a blank name falls back to "Common".
    EXPECT_EQ(ini.GetSection(""), "Common");
    ini.SetTarget(TKitIniTarget::itIniFile);
    ini.SetCommon(false);
    ini.SetUser("Lab");
    EXPECT_EQ(ini.GetSection("Grid"), "Lab.Grid");
    EXPECT_EQ(ini.GetSection("  "), "Lab.Grid");  // the last section used
    ini.SetNetUser(true);
    EXPECT_EQ(ini.User(), "ada");
    // The net user's name comes from FolderSystem and takes the place of "Lab" in the prefix.
    EXPECT_EQ(ini.GetSection("Grid"), "ada.Grid");
    ini.SetCommon(true);
    EXPECT_EQ(ini.GetSection("Grid"), "Grid");
    ini.SetTarget(TKitIniTarget::itAuto);
    EXPECT_EQ(ini.GetSection("#ROOT"), "");
    EXPECT_EQ(ini.GetSection(""), "");  // remembered, even though empty
}

TEST_F(KitIniCtrlTest, DefaultSettingsWriteToTheCurrentUsersRegistryRoot) {
    TKitIniCtrl ini;
    ini.SetRegPath("Software\\Acme\\NEMRIX");
    EXPECT_EQ(ini.GetRegPath(), "Software\\Acme\\NEMRIX\\");
    ASSERT_TRUE(ini.WriteString("Grid", "Size", "  8\r\n\\x"));
    ASSERT_TRUE(ini.WriteString("#ROOT", "Top", "1"));

    TIniFile file(Path("config/Registry/HKEY_CURRENT_USER.INI"));
    // Only the first leading space is escaped; the second stands as it is. CR, LF and the
    // backslash also become \x escapes, so a literal backslash can't be mistaken for the start of
    // one.
    EXPECT_EQ(file.ReadString("Software\\Acme\\NEMRIX\\Grid", "Size", "?"), "\\x20 8\\x0D\\x0A\\x5Cx");
    // #ROOT adds no section, and the key path is used without its closing backslash.
    EXPECT_EQ(file.ReadString("Software\\Acme\\NEMRIX", "Top", "?"), "1");
    EXPECT_EQ(ini.ReadString("Grid", "Size", "d"), "  8\r\n\\x");  // every byte back
    EXPECT_EQ(ini.ReadString("Grid", "Missing", "d"), "d");
    EXPECT_TRUE(ini.DeleteKey("Grid", "Size"));
    EXPECT_EQ(ini.ReadString("Grid", "Size", "gone"), "gone");
    EXPECT_EQ(KitRootKeyHandle(ini.RegRoot()), 0x80000001u);
    EXPECT_FALSE(QFile::exists(KitFromBytes(Path("config/Registry/HKEY_LOCAL_MACHINE.INI"))));
}

TEST_F(KitIniCtrlTest, IniFileNamesAndFolders) {
    TKitIniCtrl ini;
    ini.SetTarget(TKitIniTarget::itIniFile);
    EXPECT_EQ(ini.GetIniFileName(), Path("config/nemrix.INI"));
    ini.SetIniFile("data");
    // The extension is added only when the name has none, as "set.cfg" below shows.
    EXPECT_EQ(ini.IniFile(), "data.INI");
    ini.SetIniFile("set.cfg");
    EXPECT_EQ(ini.IniFile(), "set.cfg");
    ini.SetIniFile("/elsewhere/data");
    ini.SetIniPrefix(TKitPathPrefix::ppProgram);
    // The program prefix replaces the folder part of the name, yet the control keeps that part:
    // the fixed prefix below gets it back.
    EXPECT_EQ(ini.GetIniFileName(), Path("prog/data.INI"));
    ini.SetIniPrefix(TKitPathPrefix::ppFixed);
    EXPECT_EQ(ini.GetIniFileName(), "/elsewhere/data.INI");

    ini.SetIniPrefix(TKitPathPrefix::ppWindows);
    ASSERT_TRUE(ini.WriteString("Grid", "Size", "8"));
    TIniFile file(Path("config/data.INI"));
    EXPECT_EQ(file.ReadString("Grid", "Size", "?"), "8");  // a plain INI file
}

TEST_F(KitIniCtrlTest, EncodeTextIsByteExactAndReversible) {
    EXPECT_EQ(Hex(KitEncodeText("Lab.Grid", 28461)), "23 94 24 E6 CF 38 A0 4A");
    // Every byte value once, including zero, which is appended as a character and so doesn't end
    // the string.
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    for (uint16_t key : {uint16_t(0), uint16_t(28461), uint16_t(65535)}) {
        const std::string coded = KitEncodeText(all, key);
        EXPECT_EQ(coded.size(), all.size());
        EXPECT_EQ(KitDecodeText(coded, key), all) << key;
    }
    const std::string other = KitEncodeText("Lab.Grid", 1234);
    EXPECT_EQ(other.size(), 8u);
    EXPECT_NE(other, KitEncodeText("Lab.Grid", 28461));
}

TEST_F(KitIniCtrlTest, EncodedValuesRoundTripInEveryMode) {
    TKitIniCtrl ini;
    ini.SetTarget(TKitIniTarget::itIniFile);
    ini.SetEncoded(true);
    for (TKitIniCryptMode mode : {TKitIniCryptMode::icmKey, TKitIniCryptMode::icmTextKey, TKitIniCryptMode::icmCustom}) {
        ini.SetCryptMode(mode);
        // A default is returned as given; running it through the decoder would garble it.
        EXPECT_EQ(ini.ReadString("S", "Missing", "plain default"), "plain default");
    }
    ini.SetCryptMode(TKitIniCryptMode::icmTextKey);
    ASSERT_TRUE(ini.WriteString("S", "Name", "Grid 8"));
    TIniFile file(ini.GetIniFileName());
    const std::string stored = file.ReadString("S", "Name", "?");
    // No key is set in this test, so 28461 is the one the control starts with. The coded bytes are
    // turned into six-bit text before they are stored.
    EXPECT_EQ(stored, KitToSixBitText(KitEncodeText("Grid 8", 28461)));
    EXPECT_EQ(ini.ReadString("S", "Name", ""), "Grid 8");

    ini.SetCryptMode(TKitIniCryptMode::icmCustom);
    ini.OnEncodeString = [](QObject*, std::string& text) { text = "<" + text + ">"; };
    // Undoes the encoder by dropping the first and last character: "<v>" has size 3, so substr(1,
    // 1) leaves "v".
    ini.OnDecodeString = [](QObject*, std::string& text) { text = text.substr(1, text.size() - 2); };
    ASSERT_TRUE(ini.WriteString("S", "Custom", "v"));
    // This file object was opened before the write, yet it must show the new value.
    EXPECT_EQ(file.ReadString("S", "Custom", "?"), "<v>");
    EXPECT_EQ(ini.ReadString("S", "Custom", ""), "v");
}

TEST_F(KitIniCtrlTest, MaxEntriesAndAlphaCounter) {
    TKitIniCtrl ini;
    EXPECT_EQ(ini.MaxEntries(), 16);
    ini.SetMaxEntries(30);
    EXPECT_EQ(ini.MaxEntries(), 30);
    ini.SetAlphaCounter(true);
    // Switching the alpha counter on cuts the present 30 to 26, and later settings are held to the
    // same limit.
    EXPECT_EQ(ini.MaxEntries(), 26);
    ini.SetMaxEntries(30);
    EXPECT_EQ(ini.MaxEntries(), 26);
    ini.SetMaxEntries(20);
    EXPECT_EQ(ini.MaxEntries(), 20);
}

TEST(KitIniCtrlNoFiles, WithoutAnOpenerDefaultsAreReadAndNothingIsWritten) {
    SetKitIniFileOpener(nullptr);
    TKitIniCtrl ini;
    ini.SetTarget(TKitIniTarget::itIniFile);
    // A fixed name needs no folder from a system source, so this test can do without one.
    ini.SetIniPrefix(TKitPathPrefix::ppFixed);
    QTemporaryDir dir;
    ini.SetIniFile(KitToBytes(dir.filePath(QStringLiteral("x.INI"))));
    EXPECT_FALSE(ini.WriteString("S", "K", "v"));
    EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.INI"))));
}
