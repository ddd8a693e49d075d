/*
 * Exercises TIniFile against real files in a temporary directory. The tests put raw bytes on disk
 * or write through the class, then compare either the values read back or the exact bytes of the
 * file. They cover lookup without regard to case, number texts, preserved layout, several objects
 * on one file, replacement of the file, and input that is oversized or not a regular file. An
 * object opened with false as second argument keeps its changes in memory until UpdateFile; by
 * default each write goes to disk at once.
 */
#include <gtest/gtest.h>

#include "core/stream/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nemrix;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Each test gets a fresh directory, removed with its contents at the end, so file names may
    // repeat between tests.
    QTemporaryDir dir;
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static void Put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray Get(const QString& path) {
        QFile f(path);
        // The marker tells a file that cannot be opened from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

}  // namespace

TEST_F(IniFileTest, NamesCompareWithoutCaseAndValuesKeepTheirBytes) {
    // The lines mix CR LF with bare LF and have blanks around a key and its value. Both line ends
    // are taken, and the blanks are dropped: "  Left = 10 " reads as Left with the value 10.
    Put(Path("a.ini"),
        "; comment\r\n[Tessoran]\r\n  Left = 10 \r\nName=Ger\xE4t X\r\n[MAIN.RS1]\nQ=1\n[\xC4nderung]\r\nk=v\r\n");
    TIniFile ini(Path("a.ini"));
    EXPECT_EQ(ini.ReadInteger("TESSORAN", "left", 0), 10);
    EXPECT_EQ(ini.ReadString("tessoran", "NAME", ""), "Ger\xE4t X");
    EXPECT_TRUE(ini.ReadBool("main.rs1", "q", false));
    EXPECT_TRUE(ini.SectionExists("\xE4nderung"));  // ä matches Ä
    EXPECT_TRUE(ini.ValueExists("Tessoran", "LEFT"));
    EXPECT_FALSE(ini.ValueExists("Tessoran", "Top"));
    EXPECT_EQ(ini.ReadString("Tessoran", "Top", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Tessoran", "MAIN.RS1", "\xC4nderung"}));
    EXPECT_EQ(ini.ReadSection("TESSORAN"), (std::vector<std::string>{"Left", "Name"}));
    EXPECT_EQ(ini.ReadSectionValues("Tessoran"),
              (std::vector<std::string>{"Left=10", "Name=Ger\xE4t X"}));
}

TEST_F(IniFileTest, NumbersParseLikeThePlatformAndFallBackToTheDefault) {
    struct Case { const char* text; int32_t expected; };
    // Hex texts may use all 32 bits and are taken as a bit pattern, so $FFFFFFFF is -1, while a
    // decimal text must fit the signed range: 2147483648 gives the default. $100000000 needs a
    // 33rd bit and is refused as well.
    const Case cases[] = {
        {"42", 42}, {"-17", -17}, {"+5", 5}, {"$1F", 31}, {"0x1f", 31}, {"-$10", -16},
        {"$FFFFFFFF", -1}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", -99}, {"$100000000", -99}, {"12abc", -99}, {"", -99}, {"$", -99},
        {"1.5", -99}, {"- 1", -99},
    };
    TIniFile ini(Path("n.ini"), false);
    for (const Case& c : cases) {
        ini.WriteString("S", "k", c.text);
        EXPECT_EQ(ini.ReadInteger("S", "k", -99), c.expected) << c.text;
    }
    ini.WriteString("S", "b", "abc");
    EXPECT_TRUE(ini.ReadBool("S", "b", true));   // not a number: default
    ini.WriteString("S", "b", "7");
    EXPECT_TRUE(ini.ReadBool("S", "b", false));  // not 0: true
    ini.WriteString("S", "f", "1,5");
    // A decimal comma is accepted on reading, although WriteFloat writes a point.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "f", 0), 1.5);
    ini.WriteString("S", "f", "x");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "f", 2.5), 2.5);

    struct FloatCase { double value; const char* text; };
    // The exponent form starts at 1E15; 1e14 is still written out in full. Zero has no decimals.
    const FloatCase floats[] = {{1.5, "1.5"}, {0.1, "0.1"}, {1e-5, "1E-5"}, {1e15, "1E15"},
                                {1e14, "100000000000000"}, {-2.25, "-2.25"}, {0, "0"}};
    for (const FloatCase& f : floats) {
        ini.WriteFloat("F", "v", f.value);
        EXPECT_EQ(ini.ReadString("F", "v", ""), f.text);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "v", 99), f.value);
    }
}

TEST_F(IniFileTest, RoundTripKeepsCommentsAndLayout) {
    Put(Path("r.ini"), "; top\r\n[One]\r\na = 1\r\n; inside\r\n\r\n[Two]\r\nx=y\r\n");
    {
        TIniFile ini(Path("r.ini"));
        EXPECT_TRUE(ini.WriteInteger("one", "b", 2));    // new key after the last entry
        EXPECT_TRUE(ini.WriteBool("Three", "on", true));  // new section at the end
        EXPECT_TRUE(ini.WriteString("Two", "X", "z"));    // changed value
    }
    // The new key goes behind the last entry of its section and before the comment that follows
    // it. The untouched line keeps its blanks, and the changed one keeps the file's spelling x
    // although X was written. A blank line is put before the new section.
    EXPECT_EQ(Get(Path("r.ini")),
              "; top\r\n[One]\r\na = 1\r\nb=2\r\n; inside\r\n\r\n[Two]\r\nx=z\r\n\r\n[Three]\r\non=1\r\n");
    TIniFile again(Path("r.ini"));
    EXPECT_TRUE(again.EraseSection("ONE"));
    EXPECT_TRUE(again.DeleteKey("two", "x"));
    EXPECT_EQ(again.ReadSections(), (std::vector<std::string>{"Two", "Three"}));
    EXPECT_TRUE(again.ReadSection("Two").empty());
    // Erasing a section takes its comments and blank lines along, while the comment above it
    // stays. Deleting the last key leaves the empty section standing.
    EXPECT_EQ(Get(Path("r.ini")), "; top\r\n[Two]\r\n\r\n[Three]\r\non=1\r\n");
}

TEST_F(IniFileTest, AutoFlushWritesAtOnceAndSeesOtherWriters) {
    // Two objects on one path behave like two programs that share a settings file.
    TIniFile a(Path("s.ini"));
    TIniFile b(Path("s.ini"));
    EXPECT_TRUE(a.AutoFlush());
    a.WriteInteger("Speed", "Fast", 1);
    EXPECT_TRUE(Get(Path("s.ini")).contains("Fast=1"));
    EXPECT_EQ(b.ReadInteger("speed", "fast", 0), 1);  // b re-reads the changed file
    b.WriteString("Speed", "Other", "x");
    EXPECT_EQ(a.ReadString("Speed", "Other", ""), "x");
    // The value from the first write is still there, so b's write was added to the current file
    // and did not replace it with an older state.
    EXPECT_EQ(a.ReadInteger("Speed", "Fast", 0), 1);

    TIniFile mem(Path("m.ini"), false);
    mem.WriteString("S", "k", "v");
    EXPECT_FALSE(QFile::exists(Path("m.ini")));
    EXPECT_TRUE(mem.Modified());
    EXPECT_TRUE(mem.UpdateFile());
    EXPECT_FALSE(mem.Modified());
    EXPECT_EQ(Get(Path("m.ini")), "[S]\r\nk=v\r\n");
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreatedByReading) {
    TIniFile ini(Path("none.ini"));
    EXPECT_EQ(ini.ReadInteger("Sprache", "Sprache", 0), 0);
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_FALSE(QFile::exists(Path("none.ini")));

    // The directory does not exist, so the write must fail; a caller learns of it only through the
    // return value and ErrorString, because the value itself still reads back.
    TIniFile nowhere(Path("no/such/dir/x.ini"));
    EXPECT_FALSE(nowhere.WriteString("S", "k", "v"));  // reported, not hidden
    EXPECT_FALSE(nowhere.ErrorString().isEmpty());
    EXPECT_EQ(nowhere.ReadString("S", "k", ""), "v");  // kept in memory
}

TEST_F(IniFileTest, UpdateReplacesTheFileAtomically) {
    Put(Path("u.ini"), "[S]\r\nk=old\r\n");
    // The descriptor stays on the file that was opened. Had the update overwritten it in place,
    // the read below would see the new bytes; a replacement under the same name leaves the old
    // contents to whoever holds them open.
    const int fd = ::open(QFile::encodeName(Path("u.ini")).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    TIniFile ini(Path("u.ini"));
    EXPECT_TRUE(ini.WriteString("S", "k", "new"));
    char buf[64] = {};
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);  // the old file is still whole
    ::close(fd);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "[S]\r\nk=old\r\n");
    EXPECT_EQ(Get(Path("u.ini")), "[S]\r\nk=new\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"u.ini"});  // no temporary left

    // Through a symbolic link: the link stays, its target changes.
    ASSERT_TRUE(QFile::link(Path("u.ini"), Path("link.ini")));
    TIniFile viaLink(Path("link.ini"));
    EXPECT_TRUE(viaLink.WriteString("S", "k", "linked"));
    // Replacing the link itself would leave a plain file here and the old value in u.ini.
    EXPECT_TRUE(QFileInfo(Path("link.ini")).isSymLink());
    EXPECT_EQ(Get(Path("u.ini")), "[S]\r\nk=linked\r\n");
}

TEST_F(IniFileTest, ValuesCannotAddLinesOrSections) {
    TIniFile ini(Path("i.ini"));
    // Each CR and each LF in a value becomes a blank, hence the two blanks on either side of
    // [Evil] below. Names are refused instead: a line feed or "=" in a key, or "]" in a section,
    // would make the line parse as something else.
    EXPECT_TRUE(ini.WriteString("S", "k", "a\r\n[Evil]\r\nx=1"));
    EXPECT_FALSE(ini.WriteString("S", "bad\nkey", "v"));
    EXPECT_FALSE(ini.WriteString("S", "a=b", "v"));
    EXPECT_FALSE(ini.WriteString("S]x", "k", "v"));
    // Read again from disk, since the first object would answer from what it holds in memory.
    TIniFile reread(Path("i.ini"));
    EXPECT_EQ(reread.ReadSections(), std::vector<std::string>{"S"});
    EXPECT_EQ(reread.ReadString("S", "k", ""), "a  [Evil]  x=1");
}

TEST_F(IniFileTest, GarbageAndHugeFilesAreReadSafely) {
    QByteArray garbage;
    // 251 is prime and does not divide 7919, so the values 0 to 250 all appear in every 251 bytes,
    // line feeds and brackets among them.
    for (int i = 0; i < 70000; ++i) garbage += static_cast<char>((i * 7919) % 251);  // binary, NULs
    garbage += "\n[Ok]\nk=1\n";
    garbage += QByteArray(100000, 'x') + "=long\n";  // over the line limit: skipped
    garbage += "[Ok]\nk=2\n";                         // a second [Ok]: the first one wins
    Put(Path("g.ini"), garbage);
    {
        TIniFile ini(Path("g.ini"));
        EXPECT_EQ(ini.ReadInteger("Ok", "k", 0), 1);
        EXPECT_TRUE(ini.WriteInteger("New", "v", 5));
    }
    TIniFile again(Path("g.ini"));
    EXPECT_EQ(again.ReadInteger("new", "v", 0), 5);

    // Too large to hold: readable as far as it goes, never overwritten.
    QFile big(Path("big.ini"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("[A]\nk=1\n");
    // Growing the file by resize gives it the length without writing that much data.
    big.resize(TIniFile::kMaxFileSize + 100);
    big.close();
    TIniFile huge(Path("big.ini"));
    EXPECT_EQ(huge.ReadInteger("A", "k", 0), 1);
    // Only the front part was read, so writing it back would cut off the rest; the size check
    // below shows that the file is untouched.
    EXPECT_FALSE(huge.WriteInteger("A", "k", 2));
    EXPECT_FALSE(huge.UpdateFile());
    EXPECT_EQ(QFileInfo(Path("big.ini")).size(), TIniFile::kMaxFileSize + 100);
}

TEST_F(IniFileTest, AFifoOrDeviceIsNeitherWaitedForNorOverwritten) {
    const QString fifo = Path("pipe.ini");
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches
    // an end. Both would hang a reader that takes them for ordinary files.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = Path("zero.ini");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    // Should the open wait for a writer after all, one comes after a generous time: the fault then
    // shows as a failure, not a hang.
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> rescued{false};
    // The thread uses the locals above by reference and must be joined before they go.
    std::thread rescue([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
        // With O_NONBLOCK this open succeeds only if somebody has the FIFO open for reading, so a
        // valid descriptor means that the ini file is stuck there. Opening the writing end
        // releases it.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            rescued = true;
            ::close(fd);
        }
    });
    for (const QString& path : {fifo, device}) {
        SCOPED_TRACE(path.toStdString());
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadInteger("A", "k", 7), 7);
        EXPECT_FALSE(ini.WriteInteger("A", "k", 2));
    }
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check and its wait.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    wake.notify_all();
    rescue.join();
    EXPECT_FALSE(rescued) << "the settings file's open waited for a writer";
    // The refused write must not have put a regular file in the FIFO's place.
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}
