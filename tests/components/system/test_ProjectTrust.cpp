// Projects from elsewhere: what the program start, mail, file and sampler components reach outside
// the program happens only once the user allowed the project (one question after it was read);
// refused, those components stay inert; a project saved here is trusted; a change of what it
// reaches asks again; file components write only inside their folder; a user library goes with the
// same decision and keeps its own approval.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "common/CircuitHarness.h"
#include "core/board/BoardTestSupport.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_EXE.h"
#include "components/system/BT_EXE_PARAM.h"
#include "components/system/BT_Email_Senden.h"
#include "components/system/BT_FileWrite.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/BT_Sampler.h"
#include "components/system/DataFolderFixture.h"
#include "components/system/RegisterSystem.h"
#include "core/board/Schaltung.h"
#include "core/files/ProjectFile.h"
#include "core/model/OutsideActions.h"
#include "core/run/Netze.h"
#include "platform/LibraryApproval.h"
#include "platform/MailTransport.h"
#include "platform/ProgramLauncher.h"
#include "platform/ProjectTrust.h"
#include "platform/ShellOpen.h"

namespace nemrix {
namespace {

using test::TTestSource;

constexpr long double kTrustHigh = 5.0L;
constexpr long double kTrustLow = 0.0L;

// A plain SMTP server on a loopback port, in a thread of its own (the mail transport waits in the
// test's thread): it counts the connections it accepts and the mails it takes.
class CountingSmtpServer {
public:
    CountingSmtpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~CountingSmtpServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    int Port() const { return port_; }
    int Connections() const { return connections_; }
    int Mails() const { return mails_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd wait{listener_, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            ++connections_;
            Talk(client);
            ::close(client);
        }
    }
    static void Say(int client, const char* line) { (void)!::write(client, line, std::strlen(line)); }
    void Talk(int client) {
        Say(client, "220 test\r\n");
        std::string buffer;
        bool data = false;
        char chunk[4096];
        while (!stop_) {
            pollfd wait{client, POLLIN, 0};
            if (::poll(&wait, 1, 20) <= 0) continue;
            const ssize_t n = ::read(client, chunk, sizeof chunk);
            if (n <= 0) return;
            buffer.append(chunk, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = buffer.find("\r\n")) != std::string::npos) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                if (data) {
                    if (line == ".") {
                        data = false;
                        ++mails_;
                        Say(client, "250 queued\r\n");
                    }
                    continue;
                }
                const std::string verb = line.substr(0, 4);
                if (verb == "DATA") {
                    data = true;
                    Say(client, "354 go on\r\n");
                } else if (verb == "QUIT") {
                    Say(client, "221 bye\r\n");
                    return;
                } else {
                    Say(client, "250 ok\r\n");
                }
            }
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> mails_{0};
};

// Project hooks that answer the trust question from a script and keep what was asked.
class TrustHooks : public TProjectHooks {
public:
    bool AllowOutsideActions(const std::string& file, const QStringList& actions) override {
        std::vector<std::string> lines;  // as UTF-8, file names as the system has them
        for (const QString& line : actions) lines.push_back(line.toStdString());
        asked.push_back(std::move(lines));
        files.push_back(file);
        return allow;
    }
    // Work of the run is not saved before the next open.
    TAnswer AskYesNoCancel(const std::string&, const std::string&) override { return TAnswer::No; }
    bool allow = false;
    std::vector<std::vector<std::string>> asked;
    std::vector<std::string> files;
};

class ProjectTrust : public test::DataFolderTest {
protected:
    ProjectTrust() {
        test::RegisterBoardTestClasses();
        RegisterSystemComponents();
        RegisterClass<TTestSource>();
        platform::SetProjectTrusts(platform::ProjectTrust());
        platform::SetLibraryApprovals(platform::LibraryApproval(std::string()));
        SetOutsideActionsAllowed(true);
        QDir().mkpath(QString::fromStdString(Path("home")));
        QDir().mkpath(QString::fromStdString(Path("out")));
    }
    ~ProjectTrust() override {
        SetOutsideActionsAllowed(true);
        platform::SetProjectTrusts(platform::ProjectTrust());
        platform::SetLibraryApprovals(platform::LibraryApproval(std::string()));
    }

    // Another machine: the project made there and saved as `file` (its decision stays there).
    template <class Build>
    void MadeElsewhere(const std::string& file, Build build) {
        TProjectFiles elsewhere;
        TPlatine& board = elsewhere.MainBoard();
        auto source = NewObject<TTestSource>(6);
        TTestSource& s = *source;
        Place(board, std::move(source), 0);
        build(board, s);
        ASSERT_TRUE(elsewhere.SaveProject(file).Ok);
        platform::SetProjectTrusts(platform::ProjectTrust());  // this machine knows nothing of it
        SetOutsideActionsAllowed(true);
    }

    // Places a component at a slot of its own, with its pins' stubs.
    template <class T>
    static T& Place(TPlatine& board, std::unique_ptr<T> component, int slot) {
        T& c = *component;
        c.X = 0;
        c.Y = 0;
        c.MoveBy(200 + slot * 400, 200);
        board.AppendObject(std::move(component));
        board.AddPinStubs(c);
        board.RenumberClass(c.ClassType());
        return c;
    }
    // A wire from output `out` of `from` to input `in` of `to`.
    static void Connect(TPlatine& board, TIOBauteil& from, int out, TIOBauteil& to, int in) {
        const TBauteilPin& a = *from.Outputs.at(static_cast<std::size_t>(out));
        const TBauteilPin& b = *to.Inputs.at(static_cast<std::size_t>(in));
        board.CreateSegment(QPoint(a.StubX, a.StubY), QPoint(b.StubX, b.StubY));
    }
    template <class T>
    static T* Find(TPlatine& board) {
        for (const auto& object : board.Objects) {
            if (auto* found = dynamic_cast<T*>(object.get())) return found;
        }
        return nullptr;
    }

    // Runs the opened project: every source output high for a step, then low for a step (a
    // falling edge at every trigger), with `prepare` setting the source's texts first.
    static void RunOnce(TProjectFiles& files, const std::function<void(TTestSource&)>& prepare = {}) {
        TPlatine& board = files.MainBoard();
        TTestSource* source = Find<TTestSource>(board);
        ASSERT_NE(source, nullptr);
        if (prepare) prepare(*source);
        PrepareSimulation(board);
        for (long double level : {kTrustHigh, kTrustHigh, kTrustLow, kTrustLow}) {
            for (int i = 0; i < static_cast<int>(source->Outputs.size()); ++i) {
                if (!source->Outputs[static_cast<std::size_t>(i)]->IsTextPin()) source->Set(i, level);
            }
            Step(board);
        }
        SimStopAll(board);
    }

    platform::FakeProgramStarter starter_;
    platform::ScopedProgramStarter starterGuard_{starter_};
    platform::FakeShellOpener opener_;
    platform::ScopedShellOpener openerGuard_{opener_};
};

TEST_F(ProjectTrust, EachOutsideActionWaitsForTheUsersWord) {
    CountingSmtpServer smtp;
    const std::string program = Path("home/tool.sh");
    Write(program, "#!/bin/sh\n");
    QFile::setPermissions(QString::fromStdString(program), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const std::string secret = Path("home/secret.key");
    Write(secret, "key");
    const std::string written = Path("home/.profile");
    const std::string sample = Path("out/take.smp");

    struct Case {
        const char* name;
        std::function<void(TPlatine&, TTestSource&)> build;
        std::function<void(TTestSource&)> prepare;
        std::function<bool()> happened;
        const char* listed;  // a part of the line the question shows
    };
    const std::vector<Case> cases = {
        {"program start",
         [&](TPlatine& board, TTestSource& s) {
             auto& exe = Place(board, NewObject<TBTEXE>(), 1);
             exe.File = program;
             exe.Parameters = "-c \"id\"";
             Connect(board, s, 0, exe, 0);
         },
         {}, [&] { return !starter_.started.empty(); }, "startet "},
        {"program start from inputs",
         [&](TPlatine& board, TTestSource& s) {
             auto& exec = Place(board, NewObject<TBTEXEPARAM>(), 1);
             s.SetText(TBTEXEPARAM::kInProgram, program);
             for (int i = 1; i < TBTEXEPARAM::kInShow; ++i) s.SetText(i, "");
             for (int i = 0; i < 6; ++i) Connect(board, s, i, exec, i);
         },
         [&](TTestSource& s) {
             s.SetText(TBTEXEPARAM::kInProgram, program);
             for (int i = 1; i < TBTEXEPARAM::kInShow; ++i) s.SetText(i, "");
         },
         [&] { return !starter_.started.empty(); }, "ShellExecute"},
        {"mail with an attachment",
         [&](TPlatine& board, TTestSource& s) {
             auto& mail = Place(board, NewObject<TBTEmailSenden>(), 1);
             mail.Server = "127.0.0.1";
             mail.Port = smtp.Port();
             mail.SenderAddress = "station@x.test";
             mail.Recipients = {"someone@x.test"};
             mail.Attachments = {secret};
             Connect(board, s, 0, mail, TBTEmailSenden::kInSend);
         },
         {}, [&] { return smtp.Connections() > 0; }, "secret.key"},
        {"file writer",
         [&](TPlatine& board, TTestSource& s) {
             auto& writer = Place(board, NewObject<TBTFileWrite>(), 1);
             writer.FileName = written;
             for (int i = 0; i < 6; ++i) Connect(board, s, i, writer, i);
             Connect(board, s, 0, writer, TBTFileWrite::kInClock);
         },
         {}, [&] { return Exists(written); }, ".profile"},
        {"sampler copy-out",
         [&](TPlatine& board, TTestSource& s) {
             auto& sampler = Place(board, NewObject<TBTSampler>(), 1);
             sampler.SetChannelCount(1);
             sampler.RecordToFile = true;
             sampler.SampleFileName = sample;
             Connect(board, s, 0, sampler, TBTSampler::kInRun);
             Connect(board, s, 1, sampler, TBTSampler::kInPlayRecord);
         },
         {}, [&] { return Exists(sample); }, "take.smp"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Path(std::string("proj/") + c.name + ".prj");
        MadeElsewhere(file, c.build);
        starter_.started.clear();
        QFile::remove(QString::fromStdString(written));
        QFile::remove(QString::fromStdString(sample));

        // Refused: asked once, listed in plain words; the run does nothing outside.
        TrustHooks hooks;
        TProjectFiles files(&hooks);
        const TFileResult opened = files.OpenProject(file);
        ASSERT_TRUE(opened.Ok) << opened.Error;
        ASSERT_EQ(hooks.asked.size(), 1u);
        const std::vector<std::string>& lines = hooks.asked[0];
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(c.listed) != std::string::npos; }))
            << (lines.empty() ? std::string() : lines[0]);
        EXPECT_FALSE(OutsideActionsAllowed());
        RunOnce(files, c.prepare);
        EXPECT_FALSE(c.happened());
        EXPECT_FALSE(files.CheckOutsideActionsBeforeRun().empty());  // the status line says so

        // The refusal is kept: opened again, nothing is asked and nothing happens.
        ASSERT_TRUE(files.OpenProject(file).Ok);
        EXPECT_EQ(hooks.asked.size(), 1u);
        RunOnce(files, c.prepare);
        EXPECT_FALSE(c.happened());

        // Withdrawn and allowed: asked again, and the action happens.
        platform::ProjectTrusts().Withdraw(platform::ProjectTrust::CanonicalPath(file));
        hooks.allow = true;
        ASSERT_TRUE(files.OpenProject(file).Ok);
        EXPECT_EQ(hooks.asked.size(), 2u);
        EXPECT_TRUE(OutsideActionsAllowed());
        EXPECT_TRUE(files.CheckOutsideActionsBeforeRun().empty());
        RunOnce(files, c.prepare);
        EXPECT_TRUE(c.happened());
    }
    EXPECT_EQ(smtp.Mails(), 1);
}

TEST_F(ProjectTrust, SavedHereIsTrustedAndAChangedActionAsksAgain) {
    const std::string file = Path("proj/start.prj");
    const auto build = [](const std::string& parameters) {
        return [parameters](TPlatine& board, TTestSource& s) {
            auto& exe = Place(board, NewObject<TBTEXE>(), 1);
            exe.File = "/bin/true";
            exe.Parameters = parameters;
            Connect(board, s, 0, exe, 0);
        };
    };
    MadeElsewhere(file, build("-a"));
    TrustHooks hooks;
    hooks.allow = true;
    {
        TProjectFiles files(&hooks);
        ASSERT_TRUE(files.OpenProject(file).Ok);
        ASSERT_EQ(hooks.asked.size(), 1u);
        EXPECT_NE(hooks.asked[0][0].find("startet /bin/true -a"), std::string::npos) << hooks.asked[0][0];
        // Opened again as it was: allowed without a question.
        ASSERT_TRUE(files.OpenProject(file).Ok);
        EXPECT_EQ(hooks.asked.size(), 1u);
    }
    // The same file arrives again with another parameter: asked again.
    const platform::ProjectTrust kept = platform::ProjectTrusts();
    MadeElsewhere(file, build("-b"));
    platform::SetProjectTrusts(kept);
    {
        TProjectFiles files(&hooks);
        hooks.allow = false;
        ASSERT_TRUE(files.OpenProject(file).Ok);
        ASSERT_EQ(hooks.asked.size(), 2u);
        EXPECT_NE(hooks.asked[1][0].find("-b"), std::string::npos);
        EXPECT_FALSE(OutsideActionsAllowed());
        // Saved under another name, the refusal goes with it: no way around the question.
        const std::string copy = Path("proj/copy.prj");
        ASSERT_TRUE(files.SaveProject(copy).Ok);
        ASSERT_TRUE(files.OpenProject(copy).Ok);
        EXPECT_EQ(hooks.asked.size(), 2u);
        EXPECT_FALSE(OutsideActionsAllowed());
    }
    // A project made here and saved is trusted: reopened, nothing is asked.
    {
        TProjectFiles files(&hooks);
        files.NewProject();
        // A bare name, which a stored record reads back as a data file: still the same project.
        Place(files.MainBoard(), NewObject<TBTEXE>(), 0).File = "tool-that-is-nowhere";
        auto& writer = Place(files.MainBoard(), NewObject<TBTFileWrite>(), 1);
        writer.FileName = Path("home/log.bin");
        const std::string own = Path("other/own.prj");
        QDir().mkpath(QString::fromStdString(Path("other")));
        ASSERT_TRUE(files.SaveProject(own).Ok);
        ASSERT_TRUE(files.OpenProject(own).Ok);
        EXPECT_EQ(hooks.asked.size(), 2u);
        EXPECT_TRUE(OutsideActionsAllowed());
    }
    // A project that reaches nothing outside asks nothing.
    MadeElsewhere(Path("proj/plain.prj"), [](TPlatine&, TTestSource&) {});
    TProjectFiles files(&hooks);
    ASSERT_TRUE(files.OpenProject(Path("proj/plain.prj")).Ok);
    EXPECT_EQ(hooks.asked.size(), 2u);
    EXPECT_TRUE(OutsideActionsAllowed());
}

TEST_F(ProjectTrust, WritesStayInsideTheirFolder) {
    const std::string outside = Path("home/target.txt");
    Write(outside, "mine");
    ASSERT_TRUE(QFile::link(QString::fromStdString(outside), QString::fromStdString(DataPath("link.txt"))));
    ASSERT_TRUE(QFile::link(QString::fromStdString(Path("home")), QString::fromStdString(DataPath("away"))));
    ASSERT_TRUE(QFile::link(QString::fromStdString(outside), QString::fromStdString(DataPath("chain2"))));
    ASSERT_TRUE(QFile::link(QString::fromStdString(DataPath("chain2")), QString::fromStdString(DataPath("chain1"))));
    QDir().mkpath(QString::fromStdString(DataPath("sub")));
    ASSERT_TRUE(QFile::link(QString::fromStdString(DataPath("sub")), QString::fromStdString(DataPath("inside"))));
    struct Case {
        std::string name;  // as stored
        bool written;      // where it lands, when written
    };
    const std::vector<Case> cases = {
        {"DATA\\BYTES.TXT", true},
        {DataPath("plain.txt"), true},
        {"Data/../../home/target.txt", false},
        {"Data\\..\\..\\home\\target.txt", false},
        {DataPath("sub/../../../home/target.txt"), false},
        {DataPath("link.txt"), false},       // the file is a link out
        {DataPath("away/target.txt"), false},  // a folder link out of the data folder
        {DataPath("chain1"), false},           // a chain of links out
        {DataPath("inside/plain.txt"), true},  // a folder link that stays in the data folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CircuitHarness h;
        auto& source = h.Add<TTestSource>(1);
        auto& writer = h.Add<TBTFileWrite>();
        writer.FileName = c.name;
        h.Connect(source, 0, writer, TBTFileWrite::kInClock);
        h.Start();
        source.Set(0, kTrustLow);
        h.Step();
        source.Set(0, kTrustHigh);
        h.Step();
        h.Stop();
        EXPECT_EQ(writer.FileError.empty(), c.written) << writer.FileError;
        EXPECT_EQ(Read(outside), QByteArray("mine"));
        if (c.written) {
            EXPECT_EQ(Read(ConfinedWritePath(writer.FileName)).size(), 1);
        }
    }
    // The sampler's copy-out likewise.
    test::CircuitHarness h;
    auto& source = h.Add<TTestSource>(2);
    auto& sampler = h.Add<TBTSampler>();
    sampler.SetChannelCount(1);
    sampler.RecordToFile = true;
    sampler.SampleFileName = DataPath("away/target.txt");
    h.Connect(source, 0, sampler, TBTSampler::kInRun);
    h.Connect(source, 1, sampler, TBTSampler::kInPlayRecord);
    h.Start();
    source.Set(1, kTrustHigh);
    for (long double run : {kTrustHigh, kTrustLow}) {
        source.Set(0, run);
        clock_.AdvanceMs(1000);
        h.Step();
    }
    h.Stop();
    EXPECT_FALSE(sampler.CopyOutError.empty());
    EXPECT_EQ(Read(outside), QByteArray("mine"));
}

// What the question lists, what a refusal holds for and what the run writes are one file, found
// as the writer finds it: a name whose folder does not exist here ("DATA" where the program folder
// holds "Data") writes the data file of its name, so the question does not ask about the name as
// written; a link leads the question where it leads the write. Every component that writes a file
// a project names: the byte writer, the sampler (its recording copied out to the stored name, and
// after a playback to the data file that playback took), and the measurement recorder.
TEST_F(ProjectTrust, TheQuestionTheRefusalAndTheWriteResolveOneFile) {
    const std::string data = DataPath("BYTES.TXT");
    const std::string out = QFileInfo(QString::fromStdString(Path("out"))).canonicalFilePath().toStdString() + "/BYTES.TXT";
    const std::string own = QFileInfo(QString::fromStdString(ProjectFolder)).canonicalFilePath().toStdString() + "/BYTES.TXT";
    ASSERT_TRUE(QFile::link(QString::fromStdString(Path("out")), QString::fromStdString(Path("lnk"))));

    // The source's outputs 0 and 1 over the steps of a run (the other outputs follow output 0).
    using TSteps = std::vector<std::pair<long double, long double>>;
    const TSteps byteSteps = {{kTrustLow, kTrustLow}, {kTrustHigh, kTrustHigh}};
    const TSteps recordSteps = {{kTrustHigh, kTrustHigh}, {kTrustLow, kTrustHigh}};
    const TSteps playThenRecord = {{kTrustHigh, kTrustLow}, {kTrustLow, kTrustLow}, {kTrustHigh, kTrustHigh},
                                   {kTrustLow, kTrustHigh}};
    struct TWriter {
        const char* name;
        std::function<void(TPlatine&, TTestSource&, const std::string&)> build;
        TSteps steps;
    };
    const TWriter writers[] = {
        {"byte writer",
         [](TPlatine& board, TTestSource& s, const std::string& name) {
             auto& writer = Place(board, NewObject<TBTFileWrite>(), 1);
             writer.FileName = name;
             for (int i = 0; i < 6; ++i) Connect(board, s, i, writer, i);
             Connect(board, s, 0, writer, TBTFileWrite::kInClock);
         },
         byteSteps},
        {"sampler recording",
         [](TPlatine& board, TTestSource& s, const std::string& name) {
             auto& sampler = Place(board, NewObject<TBTSampler>(), 1);
             sampler.SetChannelCount(1);
             sampler.RecordToFile = true;
             sampler.SampleFileName = name;
             Connect(board, s, 0, sampler, TBTSampler::kInRun);
             Connect(board, s, 1, sampler, TBTSampler::kInPlayRecord);
         },
         recordSteps},
    };
    struct TCell {
        std::string target;               // the file the run writes ("" none)
        std::vector<std::string> listed;  // the writes the question lists
    };
    struct TCase {
        const char* what;
        std::string name;  // as the project holds it
        bool ownCopy;      // the project's folder holds a file of the name
        TCell cells[3];    // byte writer, sampler recording, sampler after a playback
    };
    const TCase cases[] = {
        {"a folder spelled otherwise", "DATA\\BYTES.TXT", false, {{data, {}}, {data, {}}, {data, {}}}},
        {"a folder elsewhere", Path("out/BYTES.TXT"), false, {{out, {out}}, {out, {out}}, {data, {out}}}},
        {"a folder elsewhere spelled otherwise", Path("OUT/BYTES.TXT"), false, {{out, {out}}, {out, {out}}, {data, {out}}}},
        {"a missing folder, the file in the project's", Path("gone/BYTES.TXT"), true,
         {{own, {own}}, {"", {own}}, {own, {own}}}},
        {"a folder link", Path("lnk/BYTES.TXT"), false, {{out, {out}}, {out, {out}}, {data, {out}}}},
    };
    auto before = [](const std::string& path) { return std::make_pair(Exists(path), Read(path)); };
    for (const TCase& c : cases) {
        for (int w = 0; w < 3; ++w) {
            const TWriter& writer = writers[w == 0 ? 0 : 1];
            const TSteps& steps = w == 2 ? playThenRecord : writer.steps;
            const TCell& cell = c.cells[w];
            SCOPED_TRACE(std::string(c.what) + ", " + (w == 2 ? "sampler after a playback" : writer.name));
            const std::string file = Path("proj/writes.prj");
            MadeElsewhere(file, [&](TPlatine& board, TTestSource& s) { writer.build(board, s, c.name); });
            for (const std::string& f : {data, out, own}) QFile::remove(QString::fromStdString(f));
            if (c.ownCopy) Write(own, "the project's own");

            auto run = [&](TProjectFiles& files) {
                TPlatine& board = files.MainBoard();
                TTestSource* source = Find<TTestSource>(board);
                ASSERT_NE(source, nullptr);
                PrepareSimulation(board);
                for (const auto& [first, second] : steps) {
                    for (int i = 0; i < static_cast<int>(source->Outputs.size()); ++i) {
                        source->Set(i, i == 1 ? second : first);
                    }
                    clock_.AdvanceMs(500);
                    Step(board);
                }
                SimStopAll(board);
            };
            auto written = [&](const std::string& path, const std::pair<bool, QByteArray>& was) {
                return before(path) != was;
            };

            // Refused: the question lists where the writes would go, and nothing is written there.
            TrustHooks hooks;
            TProjectFiles files(&hooks);
            const auto wasData = before(data);
            const auto wasOut = before(out);
            const auto wasOwn = before(own);
            ASSERT_TRUE(files.OpenProject(file).Ok);
            std::vector<std::string> listed;
            for (const auto& lines : hooks.asked) {
                for (const std::string& line : lines) {
                    if (line.rfind("schreibt in ", 0) == 0) listed.push_back(line.substr(12));
                }
            }
            EXPECT_EQ(listed, cell.listed);
            EXPECT_EQ(hooks.asked.empty(), cell.listed.empty());
            run(files);
            for (const std::string& path : cell.listed) {
                EXPECT_FALSE(written(path, path == data ? wasData : path == out ? wasOut : wasOwn)) << path;
            }
            const bool inData = cell.target == data;
            EXPECT_EQ(written(data, wasData), inData);
            EXPECT_FALSE(written(out, wasOut));
            EXPECT_FALSE(written(own, wasOwn));
            EXPECT_FALSE(Exists(ProgramFolder + "DATA"));

            // Allowed: the write goes to the file the question named.
            platform::ProjectTrusts().Withdraw(platform::ProjectTrust::CanonicalPath(file));
            hooks.allow = true;
            for (const std::string& f : {data, out}) QFile::remove(QString::fromStdString(f));
            if (c.ownCopy) Write(own, "the project's own");
            const auto againData = before(data);
            const auto againOut = before(out);
            const auto againOwn = before(own);
            ASSERT_TRUE(files.OpenProject(file).Ok);
            run(files);
            EXPECT_EQ(written(data, againData), cell.target == data);
            EXPECT_EQ(written(out, againOut), cell.target == out);
            EXPECT_EQ(written(own, againOwn), cell.target == own);
            if (!cell.target.empty() && cell.target != data) {
                EXPECT_NE(std::find(cell.listed.begin(), cell.listed.end(), cell.target), cell.listed.end());
            }
        }
    }
}

// The measurement recorder writes only into the data folder: a link of one of its file names there
// (also one that leads nowhere) is never written through; the next free name is taken, and in
// overwrite mode the file is not written.
TEST_F(ProjectTrust, TheRecorderNeverWritesThroughALinkInTheDataFolder) {
    const std::string victim = Path("home/victim.txt");
    ASSERT_TRUE(QFile::link(QString::fromStdString(victim), QString::fromStdString(DataPath("Datei1.TXT"))));
    ASSERT_TRUE(QFile::link(QString::fromStdString(victim), QString::fromStdString(DataPath("Datei.TXT"))));
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "numbered");
        test::CircuitHarness h;
        auto& source = h.Add<TTestSource>(3);
        auto& recorder = h.Add<TBTMesswertRecorder>();
        recorder.Overwrite = overwrite;
        h.Connect(source, 0, recorder, 0);
        h.Connect(source, 1, recorder, 1);
        h.Connect(source, 2, recorder, 2);
        source.Set(2, kTrustHigh);  // not in reset
        h.Start();
        source.Set(1, kTrustHigh);
        h.Step();
        source.Set(1, kTrustLow);  // a falling "|Add" adds a line
        h.Step();
        h.Stop();
        EXPECT_FALSE(Exists(victim));
        EXPECT_EQ(Exists(DataPath("Datei2.TXT")), !overwrite);  // numbered: the next free name
        QFile::remove(QString::fromStdString(DataPath("Datei2.TXT")));
        TOutsideActions actions;
        ListOutsideActionsOf(recorder, actions);
        EXPECT_TRUE(actions.Empty());
    }
}

TEST_F(ProjectTrust, AUserLibraryGoesWithTheOneDecisionAndKeepsItsApproval) {
    std::vector<std::string> libraryQuestions;
    platform::SetLibraryApprovals(platform::LibraryApproval(
        Path("config/UserLibraries.txt"), [&](const std::string& path, const std::string&) {
            libraryQuestions.push_back(path);
            return false;
        }));
    const auto copyLibrary = [&](const char* variant) {
        const QString target = QString::fromStdString(Path("proj/libUser.so"));
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(NEMRIX_USERLIB_DIR) + "lib" + variant + ".so"), target));
    };
    copyLibrary("UserFull");
    const std::string library = Path("proj/libUser.so");
    const auto withLibrary = [&](TPlatine& board, TTestSource&) {
        Place(board, NewObject<TBTDLL>(), 1).DllPath = library;
    };
    const std::string file = Path("proj/library.prj");
    MadeElsewhere(file, withLibrary);
    TrustHooks hooks;
    TProjectFiles files(&hooks);

    // Refused: nothing loaded, the library not approved.
    ASSERT_TRUE(files.OpenProject(file).Ok);
    ASSERT_EQ(hooks.asked.size(), 1u);
    ASSERT_EQ(hooks.asked[0].size(), 1u);
    EXPECT_NE(hooks.asked[0][0].find("Bibliothek " + library), std::string::npos) << hooks.asked[0][0];
    EXPECT_FALSE(Find<TBTDLL>(files.MainBoard())->Loaded());
    EXPECT_FALSE(platform::LibraryApprovals().IsApproved(library));

    // Allowed: one question (the library's own never comes), loaded, and approved as a library.
    platform::ProjectTrusts().Withdraw(platform::ProjectTrust::CanonicalPath(file));
    hooks.allow = true;
    ASSERT_TRUE(files.OpenProject(file).Ok);
    EXPECT_EQ(hooks.asked.size(), 2u);
    ASSERT_TRUE(Find<TBTDLL>(files.MainBoard())->Loaded());
    EXPECT_EQ(Find<TBTDLL>(files.MainBoard())->Inputs.size(), 5u);
    EXPECT_EQ(Find<TBTDLL>(files.MainBoard())->LoadedFile(), library);
    EXPECT_TRUE(platform::LibraryApprovals().IsApproved(library));

    // Another project with that library only: the approval holds, nothing is asked.
    const std::string other = Path("proj/other.prj");
    MadeElsewhere(other, withLibrary);
    ASSERT_TRUE(files.OpenProject(other).Ok);
    EXPECT_EQ(hooks.asked.size(), 2u);
    EXPECT_TRUE(Find<TBTDLL>(files.MainBoard())->Loaded());

    // The library changed: its approval is gone with its hash, and the project asks again.
    files.NewProject();
    copyLibrary("UserC");
    hooks.allow = false;
    ASSERT_TRUE(files.OpenProject(other).Ok);
    EXPECT_EQ(hooks.asked.size(), 3u);
    EXPECT_FALSE(Find<TBTDLL>(files.MainBoard())->Loaded());
    EXPECT_EQ(libraryQuestions, std::vector<std::string>{});
}

TEST_F(ProjectTrust, AProgramTheProjectBringsIsKeyedByItsBytes) {
    const std::string program = Path("proj/tool.sh");
    Write(program, "#!/bin/sh\necho one\n");
    QFile::setPermissions(QString::fromStdString(program), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const std::string file = Path("proj/tool.prj");
    MadeElsewhere(file, [&](TPlatine& board, TTestSource& s) {
        auto& exe = Place(board, NewObject<TBTEXE>(), 1);
        exe.File = program;
        Connect(board, s, 0, exe, 0);
    });
    TrustHooks hooks;
    hooks.allow = true;
    TProjectFiles files(&hooks);
    ASSERT_TRUE(files.OpenProject(file).Ok);
    ASSERT_EQ(hooks.asked.size(), 1u);
    RunOnce(files);
    EXPECT_EQ(starter_.started.size(), 1u);
    // Opened again as it was: nothing is asked.
    ASSERT_TRUE(files.OpenProject(file).Ok);
    EXPECT_EQ(hooks.asked.size(), 1u);

    // Rewritten while the project was closed: opened again, the user is asked again.
    files.NewProject();
    Write(program, "#!/bin/sh\necho two\n");
    hooks.allow = false;
    ASSERT_TRUE(files.OpenProject(file).Ok);
    EXPECT_EQ(hooks.asked.size(), 2u);
    EXPECT_FALSE(OutsideActionsAllowed());
    starter_.started.clear();
    RunOnce(files);
    EXPECT_TRUE(starter_.started.empty());

    // Allowed as it is now; rewritten while the project is open: it does not start, and the next
    // run's check asks again.
    platform::ProjectTrusts().Withdraw(platform::ProjectTrust::CanonicalPath(file));
    hooks.allow = true;
    ASSERT_TRUE(files.OpenProject(file).Ok);
    EXPECT_EQ(hooks.asked.size(), 3u);
    Write(program, "#!/bin/sh\necho three\n");
    RunOnce(files);
    EXPECT_TRUE(starter_.started.empty());
    EXPECT_TRUE(files.CheckOutsideActionsBeforeRun().empty());
    EXPECT_EQ(hooks.asked.size(), 4u);
    RunOnce(files);
    EXPECT_EQ(starter_.started.size(), 1u);
    // As the user allowed it now: no further question.
    EXPECT_TRUE(files.CheckOutsideActionsBeforeRun().empty());
    EXPECT_EQ(hooks.asked.size(), 4u);
}

TEST_F(ProjectTrust, EachProjectsNamesResolveInItsOwnFolder) {
    // Two projects in two folders, each with a program of the same name beside it.
    std::vector<std::string> programs;
    for (const char* folder : {"a", "b"}) {
        QDir().mkpath(QString::fromStdString(Path(folder)));
        const std::string program = Path(std::string(folder) + "/tool.sh");
        Write(program, QByteArray("#!/bin/sh\necho ") + folder + "\n");
        QFile::setPermissions(QString::fromStdString(program), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        programs.push_back(program);
        MadeElsewhere(Path(std::string(folder) + "/" + folder + ".prj"), [&](TPlatine& board, TTestSource& s) {
            auto& exe = Place(board, NewObject<TBTEXE>(), 1);
            exe.File = program;
            Connect(board, s, 0, exe, 0);
        });
    }
    TrustHooks hooks;
    hooks.allow = true;
    TProjectFiles files(&hooks);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(programs[i]);
        const std::string folder = i == 0 ? "a" : "b";
        ASSERT_TRUE(files.OpenProject(Path(folder + "/" + folder + ".prj")).Ok);
        ASSERT_EQ(hooks.asked.size(), i + 1);
        EXPECT_NE(hooks.asked[i][0].find("startet " + programs[i]), std::string::npos) << hooks.asked[i][0];
        EXPECT_EQ(Find<TBTEXE>(files.MainBoard())->File, programs[i]);
        starter_.started.clear();
        RunOnce(files);
        ASSERT_EQ(starter_.started.size(), 1u);
        EXPECT_EQ(starter_.started[0].program.toStdString(), programs[i]);
    }
}

TEST_F(ProjectTrust, ALibraryLoadsFromTheBytesThatWereHashed) {
    std::vector<std::string> hashes;
    platform::SetLibraryApprovals(platform::LibraryApproval(std::string(), [&](const std::string&, const std::string& hash) {
        hashes.push_back(hash);
        return true;
    }));
    const std::string library = Path("proj/libUser.so");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(NEMRIX_USERLIB_DIR) + "libUserFull.so"),
                            QString::fromStdString(library)));
    const int fd = platform::LibraryApprovals().OpenForLoad(library);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(hashes.size(), 1u);
    // Rewritten in place once it was hashed (the same file, its bytes overwritten).
    {
        QFile file(QString::fromStdString(library));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(QByteArray(64, 'X')), 64);
    }
    ASSERT_NE(platform::LibraryApproval::FileHash(library), hashes[0]);
    // What the loader gets holds the bytes that were hashed, and nobody can change them.
    EXPECT_EQ(platform::LibraryApproval::DescriptorHash(fd), hashes[0]);
    EXPECT_LT(::pwrite(fd, "X", 1, 0), 0);
    ::close(fd);
}

}  // namespace
}  // namespace nemrix
