// Executing files as the desktop does: programs start through the program starter with an argument
// list (never a shell), documents and folders go to the desktop opener, printing to "lp", and
// everything else starts nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/ProgramLauncher.h"
#include "platform/ShellExecute.h"
#include "platform/ShellOpen.h"

using namespace nemrix::platform;

namespace {

class ShellExecuteTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& data, bool executable = false) {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    QTemporaryDir dir_;
    FakeShellOpener opener_;
    ScopedShellOpener openerGuard_{opener_};
};

class FakeStarterTest : public ShellExecuteTest {
protected:
    FakeProgramStarter starter_;
    ScopedProgramStarter starterGuard_{starter_};
};

}  // namespace

TEST(SplitParameters, BlanksOutsideQuotesSeparateArguments) {
    struct Case {
        const char* text;
        QStringList arguments;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"-v x", {"-v", "x"}},
        {"a \"b c\" $HOME;rm x", {"a", "b c", "$HOME;rm", "x"}},
        {"  a\t\tb  ", {"a", "b"}},
        {"\"\" x", {"", "x"}},
        {"pre\"fix mid\"post", {"prefix midpost"}},
        {"\"open end", {"open end"}},
        {"|& > out.txt", {"|&", ">", "out.txt"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitParameters(QString::fromUtf8(c.text)), c.arguments) << c.text;
}

TEST_F(FakeStarterTest, ProgramsStartWithArgumentsAndTheirFolder) {
    const QString program = Write("bin/tool", "#!/bin/sh\n", true);
    ASSERT_TRUE(ExecuteFile("", program, "a \"b c\"", "", kShowMaximized));
    ASSERT_TRUE(ExecuteFile("open", program, "", dir_.path(), kShowNormal));
    ASSERT_EQ(starter_.started.size(), 2u);
    EXPECT_EQ(starter_.started[0].program, program);
    EXPECT_EQ(starter_.started[0].arguments, (QStringList{"a", "b c"}));
    EXPECT_EQ(starter_.started[0].workingFolder, QFileInfo(program).absolutePath());
    EXPECT_EQ(starter_.started[0].showCommand, kShowMaximized);
    EXPECT_EQ(starter_.started[1].workingFolder, dir_.path());
    EXPECT_EQ(starter_.started[1].arguments, QStringList());
    // A relative name counts from the working folder.
    ASSERT_TRUE(ExecuteFile("", "bin/tool", "", dir_.path(), kShowNormal));
    EXPECT_EQ(starter_.started.back().program, program);
    EXPECT_TRUE(opener_.opened.empty());  // a runnable file never goes to the desktop opener
}

TEST_F(FakeStarterTest, DocumentsAndFoldersGoToTheDesktop) {
    const QString document = Write("report.txt", "hello");
    ASSERT_TRUE(ExecuteFile("", document, "ignored", "", kShowNormal));
    ASSERT_TRUE(ExecuteFile("EXPLORE", dir_.path(), "", "", kShowNormal));
    ASSERT_TRUE(ExecuteFile("Open", dir_.path(), "", "", kShowNormal));
    ASSERT_EQ(opener_.opened.size(), 3u);
    EXPECT_EQ(opener_.opened[0], QUrl::fromLocalFile(document));
    EXPECT_EQ(opener_.opened[1], QUrl::fromLocalFile(dir_.path()));
    EXPECT_TRUE(starter_.started.empty());
    // Printing hands the document to the print system as its one argument.
    ExecuteFile("PRINT", document, "-x", "", kShowNormal);
    ASSERT_EQ(starter_.started.size(), 1u);
    EXPECT_EQ(starter_.started[0].program, "lp");
    EXPECT_EQ(starter_.started[0].arguments, QStringList{document});
}

TEST_F(FakeStarterTest, WhatCannotBeExecutedStartsNothing) {
    const QString program = Write("tool.sh", "#!/bin/sh\n", true);
    const QString document = Write("report.txt", "hello");
    struct Case {
        QString action, file, folder;
    };
    const Case cases[] = {
        {"PRINT", program, ""},                     // programs only run
        {"EXPLORE", program, ""},
        {"EXPLORE", document, ""},                  // documents open or print
        {"EDIT", document, ""},
        {"PRINT", dir_.path(), ""},                 // folders only open
        {"", dir_.filePath("missing.txt"), ""},     // no such file
        {"", program, dir_.filePath("nowhere")},    // no such working folder
        {"", "", ""},
        {"", "report.txt", ""},                     // relative without a working folder
        {"", "./tool.sh", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ExecuteFile(c.action, c.file, "", c.folder, kShowNormal)) << c.action.toStdString() << " " << c.file.toStdString();
    }
    EXPECT_TRUE(starter_.started.empty());
    EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(FakeStarterTest, BareProgramNamesAreLookedUpOnTheSearchPath) {
    ASSERT_TRUE(ExecuteFile("", "sh", "-c true", "", kShowNormal));
    ASSERT_EQ(starter_.started.size(), 1u);
    EXPECT_TRUE(QFileInfo(starter_.started[0].program).isAbsolute());
    EXPECT_EQ(QFileInfo(starter_.started[0].program).fileName(), "sh");
}

// The real starter: a program writes its working folder and its arguments, one per line, into a
// marker file; nothing of the parameter text reaches a shell.
TEST_F(ShellExecuteTest, TheSystemStarterPassesArgumentsLiterally) {
    const QString marker = dir_.filePath("marker.txt");
    const QString program = Write("args.sh",
                                  "#!/bin/sh\n{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$MARKER.tmp\"\n"
                                  "mv \"$MARKER.tmp\" \"$MARKER\"\n",
                                  true);
    qputenv("MARKER", marker.toLocal8Bit());
    const QString work = dir_.filePath("work");
    QDir().mkpath(work);
    ASSERT_TRUE(ExecuteFile("", program, "a \"b c\" $HOME;rm x", work, kShowNormal));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(marker) && waited.elapsed() < 10000) QThread::msleep(10);
    qunsetenv("MARKER");
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(file.readAll()),
              QFileInfo(work).canonicalFilePath() + "\na\nb c\n$HOME;rm\nx\n");
    EXPECT_TRUE(opener_.opened.empty());
}
