// A name a project gives, found in whatever letter case its folders and file have here: each part
// missing with its letters is the one entry of its folder that differs only in letter case; a part
// that exists as written stays; two or more such entries, or none, leave the part as given.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileName.h"

namespace nemrix {
namespace {

class PathAsItExistsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }
    std::string Root() const { return PathFromQ(root_.path()) + "/" + base_; }
    // Makes the folders and files below the root (a name ending in "/" is a folder), byte for byte
    // (a name that is no UTF-8 as well).
    void Make(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const std::string path = Root() + name;
            if (!name.empty() && name.back() == '/') {
                ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;  // parents listed first
            } else {
                const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                ASSERT_GE(fd, 0) << path;
                ::close(fd);
            }
        }
    }

    QTemporaryDir root_;
    std::string base_;  // the folder below the temporary one that Root() names
};

TEST_F(PathAsItExistsTest, EachPartFoundInItsLetterCase) {
    const struct Case {
        const char* what;
        std::vector<std::string> made;
        std::string given;
        std::string found;
    } cases[] = {
        {"exact path", {"Data/", "Data/Bytes.txt"}, "Data/Bytes.txt", "Data/Bytes.txt"},
        {"file in another case", {"Data/", "Data/Bytes.txt"}, "Data/BYTES.TXT", "Data/Bytes.txt"},
        {"folder in another case", {"Data/", "Data/Bytes.txt"}, "DATA/Bytes.txt", "Data/Bytes.txt"},
        {"every part in another case", {"Data/", "Data/Sub/", "Data/Sub/Bytes.txt"}, "dATA/sub/bytes.TXT",
         "Data/Sub/Bytes.txt"},
        {"exact file wins over its variant", {"Data/", "Data/Bytes.txt", "Data/BYTES.TXT"}, "Data/BYTES.TXT",
         "Data/BYTES.TXT"},
        {"exact folder wins over its variant", {"Data/", "DATA/", "DATA/x"}, "DATA/x", "DATA/x"},
        {"two variants: the name stands", {"Data/", "Data/Bytes.txt", "Data/BYTES.txt"}, "Data/bytes.TXT",
         "Data/bytes.TXT"},
        {"two folder variants: the rest stands", {"Data/", "DATA/", "Data/x", "DATA/x"}, "data/X", "data/X"},
        {"new file: the folder found, the name as given", {"Data/"}, "DATA/New.txt", "Data/New.txt"},
        {"missing folder: the rest as given", {"Data/"}, "Other/Sub/File.txt", "Other/Sub/File.txt"},
        {"no part differing in more than case", {"Data/", "Data/Bytes1.txt"}, "Data/bytes.txt", "Data/bytes.txt"},
        {"dots stay", {"Data/", "Data/a.txt"}, "DATA/./A.TXT", "Data/./a.txt"},
        {"a trailing slash stays", {"Data/"}, "DATA/", "Data/"},
        // One letter for one: "ß" is no "SS".
        {"letters beyond ASCII", {"Ärger/", "Ärger/Straße.txt"}, "äRGER/STRASSE.txt", "Ärger/STRASSE.txt"},
        {"Unicode letters", {"Документы/", "Документы/Ошибка.txt"}, "ДОКУМЕНТЫ/ошибка.TXT",
         "Документы/Ошибка.txt"},
        // Names that are no UTF-8 match only themselves.
        {"non-UTF-8 name exact", {"Daten\xE4/", "Daten\xE4/x"}, "Daten\xE4/x", "Daten\xE4/x"},
        {"non-UTF-8 name in another case", {"Daten\xE4/", "Daten\xE4/x"}, "DATEN\xE4/x", "DATEN\xE4/x"},
        {"non-UTF-8 entry beside a UTF-8 name", {"Daten\xE4/"}, "daten\xC3\xA4/x", "daten\xC3\xA4/x"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        base_ = "case" + std::to_string(++number) + "/";  // a fresh folder for each case
        ASSERT_TRUE(QDir().mkpath(PathToQ(Root())));
        Make(c.made);
        EXPECT_EQ(PathAsItExists(Root() + c.given), Root() + c.found);
    }
}

TEST_F(PathAsItExistsTest, RelativeAndRootPaths) {
    Make({"Data/", "Data/Bytes.txt"});
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root_.path()));
    const std::string relative = PathAsItExists("data/bytes.txt");
    const std::string dotted = PathAsItExists("./DATA/BYTES.TXT");
    QDir::setCurrent(saved);
    EXPECT_EQ(relative, "Data/Bytes.txt");
    EXPECT_EQ(dotted, "./Data/Bytes.txt");
    EXPECT_EQ(PathAsItExists(""), "");
    EXPECT_EQ(PathAsItExists("/"), "/");
}

// A symbolic link is an entry like any other: the one found is the one the folder holds, and a
// dangling link written exactly is the part itself (what may be written there is judged later).
TEST_F(PathAsItExistsTest, LinksAreEntriesOfTheirFolder) {
    Make({"Data/", "Target/", "Target/t.txt"});
    ASSERT_EQ(::symlink((Root() + "Target").c_str(), (Root() + "Data/Link").c_str()), 0);
    ASSERT_EQ(::symlink((Root() + "nowhere").c_str(), (Root() + "Data/Dangling").c_str()), 0);
    EXPECT_EQ(PathAsItExists(Root() + "data/LINK/T.TXT"), Root() + "Data/Link/t.txt");
    EXPECT_EQ(PathAsItExists(Root() + "Data/Dangling"), Root() + "Data/Dangling");
    EXPECT_EQ(PathAsItExists(Root() + "Data/dangling"), Root() + "Data/Dangling");
}

}  // namespace
}  // namespace nemrix
