// Start-up decisions without a window: mode by executable name, the command line, where settings
// files live, and the main settings file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/files/Startup.h"

namespace nemrix {
namespace {

std::string Folder(const QTemporaryDir& dir, const char* sub = "") {
    return ToCp1252(dir.path()) + "/" + sub;
}

void WriteFile(const std::string& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(FromCp1252(path)).absolutePath());
    QFile f(FromCp1252(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const std::string& path) {
    QFile f(FromCp1252(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(StartupMode, RuntimeWhenTheExecutableBearsAnotherName) {
    EXPECT_FALSE(IsRuntimeExecutable(QStringLiteral("/opt/nemrix/nemrix")));
    EXPECT_FALSE(IsRuntimeExecutable(QStringLiteral("/opt/nemrix/NEMRIX")));  // compared in lower case
    EXPECT_TRUE(IsRuntimeExecutable(QStringLiteral("/opt/Compilation_Mixer/Mixer.EXE")));
    EXPECT_TRUE(IsRuntimeExecutable(QStringLiteral("/opt/nemrix/nemrix.bin")));
    EXPECT_EQ(FolderOf(QStringLiteral("/opt/nemrix/nemrix")), "/opt/nemrix/");
}

TEST(StartupCommandLine, ParametersJoinedAndRunTakenOnlyAsAParameterOfItsOwn) {
    struct Case {
        std::vector<std::string> parameters;
        bool hasFile;
        std::string fileName;
        bool run;
    };
    const Case cases[] = {
        {{}, false, "", false},
        {{"/home/a/Mixer.prj"}, true, "/home/a/Mixer.prj", false},
        // A path with a blank arrives as two parameters; "/run" in lower case starts the run.
        {{"/home/a/My", "Mixer.prj", "/run"}, true, "/home/a/My Mixer.prj", true},
        // Empty parameters add nothing.
        {{"/a/b.prj", "", "/RUN"}, true, "/a/b.prj", true},
        {{"/a/b.prj", "/Run"}, true, "/a/b.prj", true},
        // "/RUN" first, or between the pieces of a name.
        {{"/RUN", "/a/b.prj"}, true, "/a/b.prj", true},
        {{"/home/a", "/rUn", "b.prj"}, true, "/home/a b.prj", true},
        // Inside a parameter it is part of the name: a folder whose name ends in a blank.
        {{"/home/u/a /runner/p.prj"}, true, "/home/u/a /runner/p.prj", false},
        {{"/home/u/a /RUN/p.prj"}, true, "/home/u/a /RUN/p.prj", false},
        {{"/home/u/a", "/runner/p.prj", "/RUN"}, true, "/home/u/a /runner/p.prj", true},
        {{"/a/x", "/RUNNER"}, true, "/a/x /RUNNER", false},
        // A name given as one parameter is taken as it is, blanks and all.
        {{" /a b  c.prj "}, true, " /a b  c.prj ", false},
        {{"-h"}, true, "-h", false},
        // "/RUN" alone opens nothing and starts nothing.
        {{"/RUN"}, false, "", false},
    };
    for (const Case& c : cases) {
        const TCommandLine line = ParseCommandLine(c.parameters);
        EXPECT_EQ(line.HasFile, c.hasFile) << c.fileName;
        EXPECT_EQ(line.FileName, c.fileName);
        EXPECT_EQ(line.StartAfterLoad, c.run) << c.fileName;
    }
}

TEST(StartupSettingsLocation, WritableProgramFolderHoldsEverything) {
    QTemporaryDir program;
    QTemporaryDir user;
    const TSettingsLocation location(Folder(program), Folder(user), true);
    EXPECT_EQ(location.WritePath(kMainSettingsName), Folder(program, kMainSettingsName));
    WriteFile(Folder(user, kSpeedSettingsName), "[Speed]\r\nFast=0\r\n");
    // The user folder is not looked at while the program folder is writable.
    EXPECT_EQ(location.ReadPath(kSpeedSettingsName), Folder(program, kSpeedSettingsName));
    EXPECT_EQ(location.PrepareWritable(kMainSettingsName), Folder(program, kMainSettingsName));
    EXPECT_TRUE(QDir(FromCp1252(Folder(program, "Settings"))).exists());
    EXPECT_FALSE(QFile::exists(FromCp1252(Folder(user, kMainSettingsName))));
}

TEST(StartupSettingsLocation, ReadOnlyProgramFolderWritesToTheUserFolder) {
    QTemporaryDir program;
    QTemporaryDir user;
    const TSettingsLocation location(Folder(program), Folder(user), false);
    WriteFile(Folder(program, kMainSettingsName), "[OPTIONS]\r\nRASTER=1\r\n");
    WriteFile(Folder(program, kSpeedSettingsName), "[Speed]\r\nFast=1\r\n");

    // Without a user copy the shipped file is read.
    EXPECT_EQ(location.ReadPath(kSpeedSettingsName), Folder(program, kSpeedSettingsName));
    // Writes go to the user folder; a shipped file is copied there first.
    const std::string main = location.PrepareWritable(kMainSettingsName);
    EXPECT_EQ(main, Folder(user, kMainSettingsName));
    {
        TIniFile ini(main);
        EXPECT_TRUE(ini.ReadBool("OPTIONS", "RASTER", false));
        ini.WriteBool("OPTIONS", "TextOnly", true);
    }
    EXPECT_EQ(ReadFile(Folder(program, kMainSettingsName)), QByteArray("[OPTIONS]\r\nRASTER=1\r\n"));
    EXPECT_TRUE(ReadFile(main).contains("TextOnly=1"));
    // Once the user copy exists it is read in preference.
    WriteFile(Folder(user, kSpeedSettingsName), "[Speed]\r\nFast=0\r\n");
    EXPECT_EQ(location.ReadPath(kSpeedSettingsName), Folder(user, kSpeedSettingsName));
    EXPECT_EQ(location.ReadBase(kSpeedSettingsName), Folder(user));
    // Shipped files are always read from the program folder.
    EXPECT_EQ(location.ShippedPath("comp.mod"), Folder(program, "comp.mod"));
    // No shipped file: nothing is copied, the path is still the user's.
    EXPECT_EQ(location.PrepareWritable(kHardwareLinksName), Folder(user, kHardwareLinksName));
    EXPECT_FALSE(QFile::exists(FromCp1252(Folder(user, kHardwareLinksName))));
}

TEST(StartupSettingsLocation, FolderWritableProbe) {
    QTemporaryDir program;
    EXPECT_TRUE(FolderWritable(Folder(program)));
    EXPECT_FALSE(FolderWritable(Folder(program, "missing/")));
}

TEST(StartupMainSettings, MacroFolderDefault) {
    QTemporaryDir program;
    EXPECT_EQ(DefaultMacroFolder(Folder(program)), Folder(program));
    QDir(program.path()).mkpath(QStringLiteral("MAKROS/ttl"));
    EXPECT_EQ(DefaultMacroFolder(Folder(program)), Folder(program, "MAKROS/ttl/"));
}

TEST(StartupMainSettings, DefaultsAndRoundTrip) {
    QTemporaryDir program;
    const std::string path = TSettingsLocation(Folder(program), "", true).PrepareWritable(kMainSettingsName);
    {
        TIniFile ini(path);
        TMainSettings s;
        s.Main = {10, 20, 300, 400};
        s.Projects = "/projects/";
        ReadMainOptions(ini, s);
        ReadMainDirectories(ini, Folder(program), s);
        EXPECT_FALSE(s.Raster);
        EXPECT_EQ(s.FPGridColor, 12632256);
        EXPECT_EQ(s.FPGrid, 16);
        EXPECT_TRUE(s.ComponentHint);
        EXPECT_TRUE(s.Hint);
        EXPECT_TRUE(s.Max);
        EXPECT_EQ(s.Main, (TWindowBounds{10, 20, 300, 400}));
        EXPECT_EQ(s.Macros, Folder(program));
        EXPECT_EQ(s.Projects, "/projects/");

        s.Raster = true;
        s.TextOnly = true;
        s.Hint = false;
        s.Max = false;
        s.Main = {1, 2, 3, 4};
        s.FP = {5, 6, 7, 8};
        s.Macros = "/macros/";
        WriteMainSettings(ini, s);
    }
    TIniFile ini(path);
    TMainSettings s;
    ReadMainOptions(ini, s);
    ReadMainDirectories(ini, Folder(program), s);
    EXPECT_TRUE(s.Raster);
    EXPECT_TRUE(s.TextOnly);
    EXPECT_FALSE(s.Hint);
    EXPECT_FALSE(s.Max);
    EXPECT_EQ(s.Main, (TWindowBounds{1, 2, 3, 4}));  // read only when MAX is false
    EXPECT_EQ(s.Macros, "/macros/");
    EXPECT_EQ(ini.ReadInteger("OPTIONS", "FPW", 0), 7);
}

}  // namespace
}  // namespace nemrix
