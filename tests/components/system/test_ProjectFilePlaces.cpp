// The files a project names, judged where they really lie: a symbolic link in the project's folder
// that leads out of it reads as an outside place (listed for the question, refused while the
// project is refused), whatever kind of link it is; a device, FIFO or socket is never read, and
// its open never waits.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <fcntl.h>

#include "common/CircuitHarness.h"
#include "components/digital/Bt_ram.h"
#include "components/system/BT_FileRead.h"
#include "components/system/BT_FileReadLine.h"
#include "components/system/BT_Sampler.h"
#include "components/system/DataFolderFixture.h"
#include "core/model/FilePlaces.h"
#include "core/model/OutsideActions.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

constexpr long double kHigh = 5.0L;
constexpr long double kLow = 0.0L;

// What a reader made of its file: whether it read the file's content, and its error.
struct TReadResult {
    bool read = false;
    std::string error;
};

// A reader a project can point at a file: the content it reads in the test, how it is run with a
// file name, and what it lists for the trust question.
struct Reader {
    const char* name;
    QByteArray content;
    std::function<TReadResult(const std::string& fileName, platform::FakeClock& clock)> run;
    std::function<void(const std::string& fileName, TOutsideActions& actions)> list;
    bool hasError = true;  // the component tells why it refused
};

QByteArray Frame(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint32_t stored = qToLittleEndian(bits);
    return QByteArray(reinterpret_cast<const char*>(&stored), 4);
}

std::vector<Reader> Readers() {
    return {
        {"byte reader", "41\r\n",
         [](const std::string& fileName, platform::FakeClock&) {
             CircuitHarness h;
             auto& source = h.Add<TTestSource>(2);
             auto& reader = h.Add<TBTFileRead>();
             h.Connect(source, 0, reader, TBTFileRead::kInClock);
             h.Connect(source, 1, reader, TBTFileRead::kInReset);
             reader.FileName = fileName;
             source.Set(1, kHigh);
             h.Start();
             source.Set(0, kHigh);
             h.Step();
             source.Set(0, kLow);
             h.Step();
             int value = 0;
             for (int bit = 0; bit < 8; ++bit) {
                 if (CircuitHarness::Out(reader, TBTFileRead::DataOutput(bit)) > 2.5L) value |= 1 << bit;
             }
             h.Stop();
             return TReadResult{value == '4', reader.FileError};
         },
         [](const std::string& fileName, TOutsideActions& actions) {
             TBTFileRead reader;
             reader.FileName = fileName;
             reader.ListOutsideActions(actions);
         }},
        {"line reader", "41\r\n",
         [](const std::string& fileName, platform::FakeClock&) {
             CircuitHarness h;
             auto& source = h.Add<TTestSource>(2);
             auto& reader = h.Add<TBTFileReadLine>();
             h.Connect(source, 0, reader, TBTFileReadLine::kInIndex);
             h.Connect(source, 1, reader, TBTFileReadLine::kInReset);
             reader.FileName = fileName;
             source.Set(1, kHigh);
             h.Start();
             source.Set(0, 0);
             h.Step();
             const bool read = CircuitHarness::OutText(reader, TBTFileReadLine::kOutLine) == "41";
             h.Stop();
             return TReadResult{read, reader.FileError};
         },
         [](const std::string& fileName, TOutsideActions& actions) {
             TBTFileReadLine reader;
             reader.FileName = fileName;
             reader.ListOutsideActions(actions);
         }},
        {"memory auto-load", "41\r\n",
         [](const std::string& fileName, platform::FakeClock&) {
             CircuitHarness h;
             auto& ram = h.Add<TBTRAM>();
             ram.AutoLoad = true;
             ram.FileName = fileName;
             h.Start();
             const bool read = ram.Content[0] == 0x41;
             h.Stop();
             return TReadResult{read, ram.FileError};
         },
         [](const std::string& fileName, TOutsideActions& actions) {
             TBTRAM ram;
             ram.AutoLoad = true;
             ram.FileName = fileName;
             ram.ListOutsideActions(actions);
         }},
        {"sampler playback", Frame(4),
         [](const std::string& fileName, platform::FakeClock& clock) {
             CircuitHarness h;
             auto& source = h.Add<TTestSource>(3);
             auto& sampler = h.Add<TBTSampler>();
             sampler.SetChannelCount(1);
             for (int i = 0; i < 3; ++i) h.Connect(source, i, sampler, i);
             sampler.RecordToFile = true;
             sampler.LoopPlayback = false;
             sampler.SampleFileName = fileName;
             h.Start();
             source.Set(2, 6);
             source.Set(1, kLow);  // play
             source.Set(0, kHigh);  // run
             clock.AdvanceMs(100);
             h.Step();
             const bool read = CircuitHarness::Out(sampler, sampler.ChannelOutput(1)) == 4.0L;
             h.Stop();
             return TReadResult{read, {}};
         },
         [](const std::string& fileName, TOutsideActions& actions) {
             TBTSampler sampler;
             sampler.RecordToFile = true;
             sampler.SampleFileName = fileName;
             sampler.ListOutsideActions(actions);
         },
         false},
    };
}

class ProjectFilePlaces : public test::DataFolderTest {
protected:
    ProjectFilePlaces() { SetOutsideActionsAllowed(true); }
    ~ProjectFilePlaces() override { SetOutsideActionsAllowed(true); }

    static void Link(const std::string& target, const std::string& link) {
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
    }
    // The reads listed (the sampler lists its writes besides).
    static std::vector<std::string> Listed(const TOutsideActions& actions) {
        std::vector<std::string> keys;
        for (const TOutsideAction& action : actions.Items()) {
            if (action.Key.rfind("READ\x1F", 0) == 0) keys.push_back(action.Key);
        }
        return keys;
    }
};

TEST_F(ProjectFilePlaces, ALinkCountsWhereItLeads) {
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        // Each reader its own files: a data file is looked up by its name in the project's folder.
        const std::string r = QString::fromUtf8(reader.name).replace(' ', '-').toStdString();
        const std::string away = Path("home/" + r);
        QDir().mkpath(QString::fromStdString(away + "/sub"));
        Write(away + "/far.txt", reader.content);
        Write(ProjectFolder + r + "-own.txt", reader.content);
        Link(away + "/far.txt", ProjectFolder + r + "-file.txt");
        Link(away, ProjectFolder + r + "-away");
        Link(away + "/far.txt", ProjectFolder + r + "-chain2");
        Link(ProjectFolder + r + "-chain2", ProjectFolder + r + "-chain1");
        Link(away + "/sub", ProjectFolder + r + "-inner");
        Link(ProjectFolder + r + "-own.txt", ProjectFolder + r + "-in-link");

        struct Case {
            std::string kind;
            std::string name;  // as the project holds it
            bool outside;      // the read leads out of the project's folder
        };
        const std::vector<Case> cases = {
            {"file link", "C:\\Users\\someone\\" + r + "-file.txt", true},
            {"folder link", ProjectFolder + r + "-away/far.txt", true},
            {"link chain", ProjectFolder + r + "-chain1", true},
            {"'..' through a link", ProjectFolder + r + "-inner/../far.txt", true},
            {"plain file inside", ProjectFolder + r + "-own.txt", false},
            {"link inside", ProjectFolder + r + "-in-link", false},
        };
        const std::string real = QFileInfo(QString::fromStdString(away + "/far.txt")).canonicalFilePath().toStdString();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            // Listed for the question where the reads really go.
            TOutsideActions actions;
            reader.list(c.name, actions);
            EXPECT_EQ(Listed(actions), c.outside ? std::vector<std::string>{"READ\x1F" + real} : std::vector<std::string>{});
            for (bool allowed : {false, true}) {
                SCOPED_TRACE(allowed ? "allowed" : "refused");
                SetOutsideActionsAllowed(allowed);
                const TReadResult result = reader.run(c.name, clock_);
                const bool read = allowed || !c.outside;
                EXPECT_EQ(result.read, read);
                if (reader.hasError) {
                    EXPECT_EQ(result.error.empty(), read) << result.error;
                }
            }
            SetOutsideActionsAllowed(true);
        }
    }
}

// A name in other letters than its folders and file have here: each reader reads the one file of
// its folder that differs only in letter case, the file named exactly where there is one, and
// nothing where two variants and none named exactly lie; a file outside is listed for the question
// as the file found, and read only while allowed.
TEST_F(ProjectFilePlaces, AFileIsFoundInAnyLetterCase) {
    struct Case {
        const char* what;
        std::string folder;                    // below the temporary folder
        std::map<std::string, bool> made;      // files made there: whether each holds the content
        std::string name;                      // as the project holds it, below the temporary folder
        bool read;                             // the content is read (while allowed)
        bool outside;                          // listed for the question
    };
    const Case cases[] = {
        {"folder and file in other letters", "prog/Data", {{"Bytes.txt", true}}, "prog/DATA/BYTES.TXT", true, false},
        {"the exact file wins", "prog/Data", {{"Bytes.txt", false}, {"BYTES.TXT", true}}, "prog/data/BYTES.TXT", true,
         false},
        {"two variants: the name stands", "prog/Data", {{"Bytes.txt", true}, {"BYTES.txt", true}}, "prog/Data/bytes.TXT",
         false, false},
        {"a folder outside in other letters", "home/Out", {{"Bytes.txt", true}}, "home/OUT/bytes.TXT", true, true},
    };
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Only this case's files: a data file of the name would be read in the file's place.
            for (const Case& other : cases) QDir(QString::fromStdString(Path(other.folder))).removeRecursively();
            const std::string folder = Path(c.folder) + "/";
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
            for (const auto& [file, holds] : c.made) Write(folder + file, holds ? reader.content : QByteArray("X"));
            const std::string name = Path(c.name);
            TOutsideActions actions;
            reader.list(name, actions);
            const std::string real =
                QFileInfo(QString::fromStdString(folder + "Bytes.txt")).canonicalFilePath().toStdString();
            EXPECT_EQ(Listed(actions), c.outside ? std::vector<std::string>{"READ\x1F" + real} : std::vector<std::string>{});
            for (bool allowed : {false, true}) {
                SCOPED_TRACE(allowed ? "allowed" : "refused");
                SetOutsideActionsAllowed(allowed);
                const TReadResult result = reader.run(name, clock_);
                const bool refused = c.outside && !allowed;
                EXPECT_EQ(result.read, c.read && !refused);
                if (reader.hasError) {
                    EXPECT_EQ(result.error.empty(), !refused) << result.error;
                }
            }
            SetOutsideActionsAllowed(true);
        }
    }
}

// Opens the FIFO for writing should a reader still wait in its open after a generous time (a
// reader that never waits is done long before), so that a fault shows as a failure, not a hang.
class FifoRescue {
public:
    explicit FifoRescue(std::string fifo) : fifo_(std::move(fifo)), thread_([this] { Watch(); }) {}
    ~FifoRescue() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    bool Rescued() const { return rescued_; }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) return;
        lock.unlock();
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            rescued_ = true;
            ::close(fd);  // the reader sees the end of the file
        }
    }

    std::string fifo_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> rescued_{false};
    std::thread thread_;
};

TEST_F(ProjectFilePlaces, DevicesFifosAndSocketsAreRefusedAtOnce) {
    // A socket bound in the project's folder (its path is short enough below the temporary folder).
    const std::string socketPath = ProjectFolder + "s";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);

    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        const std::string r = QString::fromUtf8(reader.name).replace(' ', '-').toStdString();
        Link("/dev/zero", ProjectFolder + r + "-zero");
        const std::string fifo = ProjectFolder + r + "-fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        Link(socketPath, ProjectFolder + r + "-sock");
        for (const std::string& name : {ProjectFolder + r + "-zero", fifo, ProjectFolder + r + "-sock"}) {
            SCOPED_TRACE(name);
            FifoRescue rescue(fifo);
            const TReadResult result = reader.run(name, clock_);
            EXPECT_FALSE(result.read);
            if (reader.hasError) {
                EXPECT_FALSE(result.error.empty());
            }
            EXPECT_FALSE(rescue.Rescued()) << "the reader waited in its open";
        }
    }
    ::close(listener);
}

// The warnings the program gives while a scope is open.
class TWarnings {
public:
    TWarnings() { previous_ = qInstallMessageHandler(&TWarnings::Note); }
    ~TWarnings() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& Said() {
        static std::vector<std::string> said;
        return said;
    }

private:
    static void Note(QtMsgType, const QMessageLogContext&, const QString& text) { Said().push_back(text.toStdString()); }
    QtMessageHandler previous_ = nullptr;
};

// A project names its file as the machine that wrote it had it; the reader reads the copy in the
// project's folder. A refusal names that copy, the file refused, and is said once in a run.
TEST_F(ProjectFilePlaces, ARefusalNamesTheRefusedFileOnceARun) {
    for (const Reader& reader : Readers()) {
        if (!reader.hasError) continue;
        SCOPED_TRACE(reader.name);
        const std::string r = QString::fromUtf8(reader.name).replace(' ', '-').toStdString();
        const std::string fifo = ProjectFolder + r + "-pipe.txt";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string stored = "C:\\Users\\someone\\" + r + "-pipe.txt";
        TWarnings warnings;
        TWarnings::Said().clear();
        FifoRescue rescue(fifo);
        const TReadResult result = reader.run(stored, clock_);
        EXPECT_FALSE(result.read);
        EXPECT_FALSE(result.error.empty());
        int naming = 0;
        for (const std::string& line : TWarnings::Said()) {
            EXPECT_EQ(line.find("C:\\Users"), std::string::npos) << line;
            naming += line.find(fifo) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(naming, 1) << ::testing::PrintToString(TWarnings::Said());
    }
}

TEST_F(ProjectFilePlaces, TheSharedOpenJudgesTheFileItOpened) {
    const std::string outside = Path("home/far.txt");
    QDir().mkpath(QString::fromStdString(Path("home")));
    Write(outside, "far");
    Write(ProjectFolder + "near.txt", "near");
    const std::string link = ProjectFolder + "turn.txt";
    Link(ProjectFolder + "near.txt", link);
    SetOutsideActionsAllowed(false);
    QByteArray bytes;
    std::string error;
    EXPECT_TRUE(ReadProjectFile(link, kMaxReadFileBytes, bytes, &error)) << error;
    EXPECT_EQ(bytes, QByteArray("near"));
    // Turned outside after the question was shown: the open itself refuses it.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    Link(outside, link);
    EXPECT_FALSE(ReadProjectFile(link, kMaxReadFileBytes, bytes, &error));
    EXPECT_EQ(bytes, QByteArray());
    EXPECT_FALSE(error.empty());
    // A file larger than the reader's bound is refused without being read.
    EXPECT_FALSE(ReadProjectFile(ProjectFolder + "near.txt", 3, bytes, &error));
    EXPECT_FALSE(error.empty());
    // A missing file is no refusal.
    EXPECT_FALSE(ReadProjectFile(ProjectFolder + "missing.txt", kMaxReadFileBytes, bytes, &error));
    EXPECT_TRUE(error.empty());
}

}  // namespace
}  // namespace nemrix
