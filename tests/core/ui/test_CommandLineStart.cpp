// The program started as a process with the parameters a shell hands it: which project it opens
// (the history's first entry) and whether it starts the run (the run's safety copy "Backup.prj"
// in the program folder).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <string>
#include <vector>

#include "common/ChildProcess.h"
#include "common/TestSupport.h"
#include "core/files/ProjectFile.h"
#include "core/stream/IniFile.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using test::SpinUntil;

#ifdef NEMRIX_EXECUTABLE

std::string HistoryEntry(const QString& programFolder, const char* key) {
    TIniFile ini(PathFromQ(programFolder + QStringLiteral("/Settings/NEMRIX.INI")), false);
    return PathFromStored(ini.ReadString("History", key, ""));
}

TEST(CommandLineStart, OpensTheNameGivenAndRunsOnlyForAParameterOfItsOwn) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString root = work.path();
    // A folder whose name ends in a blank, and the folder that cutting " /RUN" out of it would name.
    const QString wanted = root + QStringLiteral("/a /runner/p.prj");
    const QString other = root + QStringLiteral("/aner/p.prj");
    const QString dashed = root + QStringLiteral("/-h x.prj");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a /runner")));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/aner")));
    for (const QString& project : {wanted, other, dashed}) {
        TProjectFiles files;
        ASSERT_TRUE(files.SaveProject(PathFromQ(project)).Ok) << project.toStdString();
    }
    const std::string wantedName = PathFromQ(wanted);

    struct TCase {
        const char* what;
        std::vector<std::string> parameters;
        std::string opened;
        bool runs;
    };
    const std::vector<TCase> cases = {
        {"the name as one parameter", {wantedName}, wantedName, false},
        {"the name in pieces, then /RUN", {PathFromQ(root) + "/a", "/runner/p.prj", "/RUN"}, wantedName, true},
        {"/run first, in lower case", {"/run", wantedName}, wantedName, true},
        {"-h first, a name in the working folder", {"-h", "x.prj"}, "-h x.prj", false},
        {"-h first, then /Run", {"-h", "x.prj", "/Run"}, "-h x.prj", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir program;
        ASSERT_TRUE(program.isValid());
        const QString executable = program.path() + QStringLiteral("/nemrix");
        ASSERT_TRUE(QFile::copy(QStringLiteral(NEMRIX_EXECUTABLE), executable));
        const QString backup = program.path() + QStringLiteral("/Backup.prj");
        test::ChildProcess child;
        ASSERT_TRUE(child.Start(executable.toStdString(), c.parameters,
                                {"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"}, root.toStdString()));
        // The project opened goes into the history.
        ASSERT_TRUE(SpinUntil([&] { return QFile::exists(program.path() + QStringLiteral("/Settings/NEMRIX.INI")) &&
                                           HistoryEntry(program.path(), "D1").size() > 0; },
                              30000))
            << child.Errors();
        const std::string opened = HistoryEntry(program.path(), "D1");
        EXPECT_TRUE(opened.size() >= c.opened.size() && opened.compare(opened.size() - c.opened.size(), c.opened.size(),
                                                                        c.opened) == 0)
            << opened;
        if (c.runs) {
            EXPECT_TRUE(SpinUntil([&] { return QFile::exists(backup); }, 30000)) << child.Errors();
        }
        child.Signal(SIGTERM);
        ASSERT_TRUE(child.WaitForExit(30000));
        // The run was asked for by "/RUN" alone; the other project was never opened.
        EXPECT_EQ(QFile::exists(backup), c.runs);
        for (const char* key : {"D1", "D2", "D3", "D4"}) {
            EXPECT_EQ(HistoryEntry(program.path(), key).find("aner"), std::string::npos) << key;
        }
    }
}

#endif

}  // namespace
}  // namespace nemrix
