/*
 * Help page lookup is checked on a temporary folder that fills step by step: nothing gives an
 * empty result, index.html serves context 8, which has no page of its own, and 7.html then serves
 * context 7.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Help.h"

using namespace nemrix::platform;

namespace {

// An empty file is enough, as only its existence matters to the lookup.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(Help, PageIsTheContextsOwnElseTheContentsElseNone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString chm = dir.filePath("Tessoran40.CHM");
    EXPECT_EQ(ResolveHelpPage(chm, 7), "");  // help not installed
    SystemHelpService().ShowContext(chm, 7);  // opens nothing
    Touch(dir.filePath("Tessoran40/index.html"));
    EXPECT_EQ(ResolveHelpPage(chm, 8), dir.filePath("Tessoran40/index.html"));
    Touch(dir.filePath("Tessoran40/7.html"));
    EXPECT_EQ(ResolveHelpPage(chm, 7), dir.filePath("Tessoran40/7.html"));
}
