// The Internet update dialog against a real FTP server on the loopback interface (pyftpdlib,
// started beside the test): what the search finds in a DOS-style listing and shows, passive and
// active data connections, failures, the login from the settings, the download with its progress,
// cancel and the saved file, and the quiet check at the program's start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "MainFormFixture.h"
#include "common/ChildProcess.h"
#include "common/TestSupport.h"
#include "core/files/ProjectFile.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/ui/IUpdater.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "uikit/KitStartup.h"

namespace nemrix {
namespace {

// An FTP server with one user, the folder "UPDATE", a LIST answer read from a file (whatever the
// pattern) and every command it receives written to a log, "<closed>" when a session ends.
constexpr char kServerScript[] = R"PY(
import logging, os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

log_path, root, listing, user, password, rate = sys.argv[1:7]
logging.basicConfig(level=logging.ERROR)
log = open(log_path, 'a', buffering=1)

class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        log.write(line + '\n')
        return FTPHandler.pre_process_command(self, line, cmd, arg)

    def on_disconnect(self):
        log.write('<closed>\n')

    def ftp_LIST(self, path):
        with open(listing, 'rb') as f:
            data = f.read()
        self.push_dtp_data(data, isproducer=False, cmd='LIST')
        return path

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elr')
Handler.authorizer = authorizer
if int(rate) > 0:
    ThrottledDTPHandler.read_limit = int(rate)
    ThrottledDTPHandler.write_limit = int(rate)
    Handler.dtp_handler = ThrottledDTPHandler
server = FTPServer(('127.0.0.1', 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)PY";

// A hostile FTP server: it logs anybody in and answers LIST with a listing that never ends
// ("endless": lines without end; "longline": one line without end; "drip": a byte every 0.9 s), or
// ("mutequit") with a short listing and never answers QUIT. With a second argument it writes
// "QUIT" to that file when QUIT comes and "closed" when the client's connection ends.
constexpr char kHostileScript[] = R"PY(
import socket, sys, threading, time
mode = sys.argv[1]
log = open(sys.argv[2], 'a', buffering=1) if len(sys.argv) > 2 else None
def note(text):
    if log:
        log.write(text + '\n')
server = socket.socket()
server.bind(('127.0.0.1', 0))
server.listen(16)
print(server.getsockname()[1], flush=True)

def session(c):
    f = c.makefile('rb')
    def send(text):
        c.sendall((text + '\r\n').encode())
    send('220 ready')
    passive = None
    while True:
        line = f.readline()
        if not line:
            note('closed')
            return
        verb = line.decode('latin-1').strip().split(' ')[0].upper()
        if verb == 'USER':
            send('331 password')
        elif verb == 'PASS':
            send('230 in')
        elif verb == 'PWD':
            send('257 "/"')
        elif verb in ('CWD', 'TYPE'):
            send('250 ok' if verb == 'CWD' else '200 ok')
        elif verb in ('EPSV', 'PASV'):
            passive = socket.socket()
            passive.bind(('127.0.0.1', 0))
            passive.listen(1)
            port = passive.getsockname()[1]
            if verb == 'EPSV':
                send('229 Entering Extended Passive Mode (|||%d|)' % port)
            else:
                send('227 Entering Passive Mode (127,0,0,1,%d,%d)' % (port >> 8, port & 255))
        elif verb == 'LIST':
            send('150 here it comes')
            data, _ = passive.accept()
            if mode == 'mutequit':
                data.sendall(b'01-01-26  10:00AM                    1 other.txt\r\n')
                data.close()
                send('226 done')
                continue
            try:
                while True:
                    if mode == 'endless':
                        data.sendall(b'01-01-26  10:00AM                    1 other.txt\r\n' * 1000)
                    elif mode == 'longline':
                        data.sendall(b'x' * 65536)
                    else:
                        data.sendall(b'x')
                        time.sleep(0.9)
            except OSError:
                pass
            data.close()
        elif verb == 'QUIT':
            note('QUIT')
            if mode == 'mutequit':
                continue
            send('221 bye')
            return
        else:
            send('502 not here')

while True:
    conn, _ = server.accept()
    threading.Thread(target=session, args=(conn,), daemon=True).start()
)PY";

// A click as the mouse makes it (press and release over the button's middle).
void Click(QWidget* w, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Qt wants the point twice, in the widget's own coordinates and on the screen; an 80 by 20
    // button gets (40, 10) as its own.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    // The event is sent, not posted, so a slot that hangs on the click has run by the time this
    // function returns.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(w, &press);
    // The last button argument is the state after the event: the left button is still named as the
    // cause, but no button is held any more.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(w, &release);
}

// Sends one half of a key stroke, so a test can leave Ctrl down across a click and let another key
// go later.
void Key(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(w, &event);
}

// Turns the event loop for at least the given time without waiting for a condition, for cases
// where the point is that nothing happens. A sleep would leave queued events and timers
// undelivered.
void Wait(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The mixed case matters: kLine lists the same name in lower case, so the searches also show that
// the comparison ignores case.
constexpr char kName[] = "Tessoran-Vardex40(Update).exe";

// Runs kServerScript as a child process in a temporary folder that holds the script, its log, the
// listing file and the served root. Listing and update can be changed while the server runs,
// because the script opens the listing anew at each LIST and serves downloads from the root. Once
// the constructor has returned without a failed expectation, the port is known and connections are
// accepted.
class FtpPeer {
public:
    // A rate of 0 leaves the transfer unthrottled, as the script sets its limits for rates above
    // 0. The default account is the one the dialog logs in with when a test sets nothing but the
    // host; another password here makes that login fail.
    explicit FtpPeer(int bytesPerSecond = 0, const std::string& user = "Remote-Delivery",
                     const std::string& password = "MORVAN52") {
        // The folders have to exist before the server starts: the authorizer refuses a user whose
        // home folder is not there.
        QDir(dir_.path()).mkpath(QStringLiteral("root/UPDATE"));
        WriteFile(Path("server.py"), kServerScript);
        // LIST opens this file without a fallback, so an empty one is laid down for tests that
        // search before they set a listing.
        SetListing({});
        // The order must match the script's unpacking of sys.argv[1:7]: log, root, listing, user,
        // password, rate. The leading script path is argv[0] and is not part of that slice.
        EXPECT_TRUE(process_.Start("/usr/bin/python3",
                                   {Path("server.py").toStdString(), Path("log").toStdString(),
                                    Path("root").toStdString(), Path("listing").toStdString(), user, password,
                                    std::to_string(bytesPerSecond)}));
        // The script binds port 0, lets the system choose a free port and prints it after the
        // bind, so reading the first line also waits until the server listens. No output gives 0
        // from atoi, and the next line then fails with what the process reported.
        port_ = std::atoi(process_.FirstLine(20000).c_str());
        EXPECT_GT(port_, 0) << process_.Errors();
    }

    int Port() const { return port_; }
    // Host and port in the one string that the settings' Host entry takes.
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    // Replaces the whole listing; the next LIST answers with it, no restart needed. Lines end in
    // CR LF as on an FTP data connection, and an empty vector gives an empty listing.
    void SetListing(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        WriteFile(Path("listing"), QByteArray::fromStdString(text));
    }
    // Stores the file that a download fetches. The listing is independent of it, so a test has to
    // name the same size in both, as with 300000 bytes in the download test.
    void PutUpdate(const QByteArray& bytes) { WriteFile(Path("root/UPDATE/") + QLatin1String(kName), bytes); }
    // Reads the log afresh at each call. The script writes a command down before it handles it,
    // and line by line, so a command whose answer the client already has is found here. A log that
    // cannot be opened counts as empty.
    QStringList Log() const {
        QFile f(Path("log"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A prefix is enough because the logged lines carry arguments: "LIST" also finds a LIST
    // followed by a pattern.
    bool Saw(const QString& prefix) const {
        for (const QString& line : Log()) {
            if (line.startsWith(prefix)) return true;
        }
        return false;
    }
    // Truncates the log under the running server. The script opened it for appending, so its next
    // line lands at the new start of the file and not behind a gap.
    void ClearLog() { WriteFile(Path("log"), QByteArray()); }

private:
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Returns void because ASSERT_TRUE leaves the function with a plain return; the failure is
    // recorded, but the caller goes on. The file is closed on return, so the server reads complete
    // contents.
    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Declared before the process, so it is made first and removed last: the process object is
    // gone before the folder with its script and log is deleted.
    QTemporaryDir dir_;
    test::ChildProcess process_;
    int port_ = 0;
};

// The counterpart of FtpPeer for servers that misbehave. Its behaviour is fixed by the mode at
// construction, so a test that needs another one starts another peer.
class HostileFtpPeer {
public:
    // The script compares the mode with "mutequit", "endless" and "longline" and drips for
    // anything else, so a misspelt mode would quietly test the dripping listing.
    explicit HostileFtpPeer(const std::string& mode) {
        QFile script(dir_.filePath(QStringLiteral("hostile.py")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(kHostileScript);
        // Closed before the start, since bytes still in QFile's buffer would be missing from the
        // script that Python reads.
        script.close();
        EXPECT_TRUE(process_.Start("/usr/bin/python3", {script.fileName().toStdString(), mode, LogPath()}));
        // As in FtpPeer, the printed port doubles as the sign that the server listens.
        port_ = std::atoi(process_.FirstLine(20000).c_str());
        EXPECT_GT(port_, 0) << process_.Errors();
    }
    int Port() const { return port_; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    // What the server noted ("QUIT", "closed"), one line each.
    QStringList Log() const {
        // No file yet reads as no notes, which lets a test poll for a line from the start.
        QFile f(QString::fromStdString(LogPath()));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // One place for the path, because the script's second argument and Log() must name the same
    // file.
    std::string LogPath() const { return dir_.filePath(QStringLiteral("log")).toStdString(); }

    QTemporaryDir dir_;
    test::ChildProcess process_;
    int port_ = 0;
};

// A listing that never ends, in lines, in one line or dripping, ends with the client's error once a
// bound is reached: its size, its line length or the request's overall time-out. Nothing is kept.
TEST(FtpClientBounds, EndlessAndDrippingListingsEndWithTheClientsError) {
    // Each mode is paired with the exact error text, which tells which of the three bounds ended
    // the listing; a listing stopped by another bound than its own fails the row.
    const struct {
        const char* mode;
        const char* error;
    } rows[] = {{"endless", "The listing is too long."},
                {"longline", "Reply line too long."},
                {"drip", "The server took too long."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        HostileFtpPeer server(row.mode);
        platform::FtpClient ftp;
        // Short enough for the test, yet well above the 900 ms between two dripped bytes. A
        // time-out that began again with each byte would never run out here; the bytes at about 0,
        // 900, 1800 and 2700 ms run into a limit of 2500 ms on the whole request.
        ftp.RequestTimeoutMs = 2500;
        platform::FtpLogin login;
        login.Host = QStringLiteral("127.0.0.1");
        login.Port = server.Port();
        login.User = QStringLiteral("anyone");
        login.Password = QStringLiteral("x");
        // Login and folder change must succeed, otherwise the False from List below would come
        // from the wrong step.
        ASSERT_TRUE(ftp.Connect(login)) << ftp.ErrorString().toStdString();
        ASSERT_TRUE(ftp.ChangeDir(QStringLiteral("UPDATE"))) << ftp.ErrorString().toStdString();
        // Starts with a stale entry, so the empty vector afterwards shows that a failed List
        // clears its result and does not merely leave it alone.
        std::vector<std::string> lines{"old"};
        EXPECT_FALSE(ftp.List(QStringLiteral("*.*"), lines));
        EXPECT_EQ(ftp.ErrorString(), QLatin1String(row.error));
        EXPECT_TRUE(lines.empty());
    }
}

// A copy of what the box showed, since the box itself is closed right after it is recorded.
struct SeenBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers the message boxes (OK) and records them; collects the general error messages and every
// log message of the program.
class UpdaterTest : public ::testing::Test {
protected:
    // The update settings are global to the program and the tests overwrite them, so they are
    // saved here and put back in TearDown.
    void SetUp() override {
        saved_ = UpdateSettings();
        // The exception arrives as a pointer, and throwing it again is the way to reach its text.
        // The text is read as UTF-8 here; a test that checks accented messages sets a handler of
        // its own.
        SetApplicationExceptionHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                errors.push_back(QString::fromStdString(x.what()));
            }
        });
        // A message box blocks the line that opened it but runs its own event loop, and that loop
        // keeps delivering this timer. So a box is answered within about 20 ms while the test
        // waits inside the click.
        watcher_.setInterval(20);
        QObject::connect(&watcher_, &QTimer::timeout, [this] {
            // Only message boxes are taken; another modal window stays open for the test to deal
            // with.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back({box->windowTitle(), box->text(), box->icon()});
                box->done(QMessageBox::Ok);
            }
        });
        watcher_.start();
    }
    // The handler holds a pointer to this fixture, so it is removed before the fixture goes.
    void TearDown() override {
        SetApplicationExceptionHandler({});
        UpdateSettings() = saved_;
    }

    // Points the settings at the given server and hands back a dialog that is shown but not modal,
    // so the test keeps control. The program time is what the search compares the listed date
    // with: an earlier one makes the update in kLine count as newer.
    std::unique_ptr<TIUpdater> Dialog(const FtpPeer& server, const QDateTime& programTime) {
        UpdateSettings().Host = server.Host();
        auto dialog = std::make_unique<TIUpdater>();
        dialog->SetUpdateFileName(kName);
        dialog->SetProgramFileTime(programTime);
        dialog->show();
        return dialog;
    }

    // Both lists grow over a whole test and are not emptied between its steps, so later checks
    // count the earlier boxes too.
    std::vector<SeenBox> boxes;
    QStringList errors;
    // Fixes the date format for every language row: the English and French searches also expect
    // "15.03.2026".
    platform::ScopedLocale locale_{platform::LocaleSettings::German()};

private:
    TUpdateSettings saved_;
    QTimer watcher_;
};

// Later than the 10:30 of kLine on the same day, so the program counts as up to date; a comparison
// that rounded the wrong way would show up here. The next constant lies a day before and makes the
// update newer.
const QDateTime kMarch15Afternoon(QDate(2026, 3, 15), QTime(14, 0));
const QDateTime kMarch14(QDate(2026, 3, 14), QTime(9, 0));
// The DOS layout: month, day and two-digit year, a 12-hour time, the size and the name. The
// 1536000 bytes divided by 1024 give the "1500 kB" that the tests expect.
constexpr char kLine[] = "03-15-26  10:30AM            1536000 tessoran-vardex40(update).exe";

// QColor gives its name in lower case; the tables write the digits in upper case.
QString Colour(QLabel* label) { return label->palette().color(QPalette::WindowText).name().toUpper(); }

// Crosses the three languages with three cases: listed and newer, listed but not newer, and not
// listed. Date and size appear for a listed file whichever is newer, while the recommendation
// needs the newer one.
TEST_F(UpdaterTest, SearchShowsWhatTheListingHoldsInEachLanguage) {
    FtpPeer server;
    // Two separate results are derived from a row: "listed" decides date, size and the download
    // button, "available" whether the listed file is newer than the program.
    struct Row {
        int language;
        bool listed;
        QDateTime program;
        const char* status;
        const char* colour;
        bool available;
    };
    // The status texts hold Latin-1 bytes and are decoded as such below. French has no text of its
    // own for the case without an update, so the English one is expected there.
    const Row rows[] = {
        {0, true, kMarch15Afternoon, "+++ aktuell +++", "#B3FFB3", false},
        {0, true, kMarch14, "Aktualisierung empfohlen!", "#FF8080", true},
        {0, false, kMarch14, "- kein Update verf\xFCgbar-", "#B3FFB3", false},
        {1, true, kMarch14, "Update recommended!", "#FF8080", true},
        {1, true, kMarch15Afternoon, "+++ up-to-date +++", "#B3FFB3", false},
        {1, false, kMarch14, "- no update available -", "#B3FFB3", false},
        {2, true, kMarch14, "Mise \xE0 jour recommand\xE9!", "#FF8080", true},
        {2, true, kMarch15Afternoon, "+++ \xE0 jour +++", "#B3FFB3", false},
        {2, false, kMarch14, "- no update available -", "#B3FFB3", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.status));
        test::ScopedLanguage language(row.language);
        // The entries around kLine are traps: a folder, and a file dated a day later. Taking the
        // last or the newest entry instead of the matching one would show 16.03.2026.
        server.SetListing(row.listed ? std::vector<std::string>{"03-14-26  09:00AM       <DIR>          old",
                                                                kLine, "03-16-26  10:30AM   2 other.exe"}
                                     : std::vector<std::string>{"03-16-26  10:30AM   2 other.exe"});
        auto dialog = Dialog(server, row.program);
        EXPECT_EQ(dialog->L_PrgDatum->text().toStdString(), row.program.date().toString("dd.MM.yyyy").toStdString());
        dialog->B_SucheUpdatesClick();
        EXPECT_EQ(dialog->L_Status->text(), QString::fromLatin1(row.status));
        EXPECT_EQ(Colour(dialog->L_Status), QLatin1String(row.colour));
        EXPECT_EQ(dialog->L_UpdateDatum->text(), row.listed ? QStringLiteral("15.03.2026") : QStringLiteral("???"));
        EXPECT_EQ(dialog->L_UpdateSize->text(), row.listed ? QStringLiteral("1500 kB") : QStringLiteral("???"));
        // Follows the listing and not the comparison: in the first row the program is up to date
        // and the download is offered all the same.
        EXPECT_EQ(dialog->B_Download->isEnabled(), row.listed);
        EXPECT_TRUE(dialog->B_SucheUpdates->isEnabled());
        EXPECT_EQ(dialog->IsUpdateAvailable(), row.available);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}

// Reads the kind of data connection from the server's log, since the dialog shows the same result
// for both. Three searches run in one dialog, passive, active and passive again, so a mode that
// stuck after the Ctrl click would be noticed.
TEST_F(UpdaterTest, CtrlAtTheClickChoosesActiveDataConnectionsAndShowsTheRedFrame) {
    FtpPeer server;
    server.SetListing({kLine});
    auto dialog = Dialog(server, kMarch14);
    // Gathers the commands that set up data connections and then clears the log, so that each
    // search is judged by its own commands.
    auto dataCommands = [&] {
        QStringList seen;
        for (const QString& line : server.Log()) {
            for (const char* c : {"PASV", "EPSV", "PORT", "EPRT"}) {
                if (line.startsWith(QLatin1String(c))) seen << QLatin1String(c);
            }
        }
        server.ClearLog();
        return seen;
    };

    Click(dialog->B_SucheUpdates);
    QStringList seen = dataCommands();
    // Checked first because the loop below would pass over an empty list without testing anything.
    ASSERT_FALSE(seen.isEmpty());
    // Either form is passive; which of the two the client sends is left open.
    for (const QString& c : seen) EXPECT_TRUE(c == "PASV" || c == "EPSV") << c.toStdString();

    // The key press brings up the frame, and the click then carries the modifier in its own mouse
    // event; the test gives both, as a hand on the keyboard would.
    Key(dialog->B_SucheUpdates, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(dialog->SH_Control->isVisible());
    Click(dialog->B_SucheUpdates, Qt::ControlModifier);
    seen = dataCommands();
    ASSERT_FALSE(seen.isEmpty());
    for (const QString& c : seen) EXPECT_TRUE(c == "PORT" || c == "EPRT") << c.toStdString();
    // The size shows that the listing really came over the active connection and that the command
    // was not merely sent.
    EXPECT_EQ(dialog->L_UpdateSize->text(), QStringLiteral("1500 kB"));

    // A key released without Ctrl hides the frame; the next search is passive again.
    Key(dialog->B_SucheUpdates, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(dialog->SH_Control->isVisible());
    Click(dialog->B_SucheUpdates);
    seen = dataCommands();
    ASSERT_FALSE(seen.isEmpty());
    for (const QString& c : seen) EXPECT_TRUE(c == "PASV" || c == "EPSV") << c.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}

TEST_F(UpdaterTest, FailuresReportOnceAndFindNothing) {
    // No connection: a wrong password, and a port where nothing listens.
    {
        // The server expects another password than the settings send, so it refuses the login; the
        // user gets the same box as for no connection.
        FtpPeer server(0, "Remote-Delivery", "other");
        auto dialog = Dialog(server, kMarch14);
        dialog->B_SucheUpdatesClick();
        // An assertion, as the lines below index the list.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Es kann keine Verbindung zum Server aufgebaut werden."));
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Update"));
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(dialog->L_UpdateDatum->text(), QStringLiteral("???"));
        // Nothing was checked: the status says so, not that there is no update.
        EXPECT_EQ(dialog->L_Status->text(), QString::fromLatin1("- nicht gepr\xFC" "ft: keine Verbindung -"));
    }
    {
        // Listens briefly to get a free port from the system and closes it again, so that a
        // connection to this port is refused at once.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const int port = closed.serverPort();
        closed.close();
        UpdateSettings().Host = "127.0.0.1:" + std::to_string(port);
        TIUpdater dialog;
        dialog.SetUpdateFileName(kName);
        // The language changes after the dialog was built, so the English texts below show that
        // box and status are worded at the search.
        test::ScopedLanguage english(1);
        dialog.B_SucheUpdatesClick();
        // The box of the first block is still in the list, so the new one has index 1.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, QString::fromLatin1("Can\xB4t connect to the server."));
        EXPECT_EQ(dialog.L_UpdateSize->text(), QStringLiteral("???"));
        EXPECT_EQ(dialog.L_Status->text(), QStringLiteral("- not checked: no connection -"));
    }
    EXPECT_TRUE(errors.isEmpty());

    // A matching line that is not in the layout: one general error message, nothing found.
    FtpPeer server;
    struct Row {
        const char* name;
        const char* line;
    };
    // Each row spoils one thing: letters for the month, month 13, 30 February, a letter in the
    // size, and no time or size at all. The last two use a very short file name, so that the
    // matching line ends before a full date could stand in it.
    for (const Row& row : {Row{kName, "xx-15-26  10:30AM            1536000 Tessoran-Vardex40(Update).exe"},
                           Row{kName, "13-15-26  10:30AM            1536000 Tessoran-Vardex40(Update).exe"},
                           Row{kName, "02-30-26  10:30AM            1536000 Tessoran-Vardex40(Update).exe"},
                           Row{kName, "03-15-26  10:30AM            15x6000 Tessoran-Vardex40(Update).exe"},
                           Row{kName, "03-15-26 Tessoran-Vardex40(Update).exe"},
                           Row{"u.exe", "03-1u.exe"}, Row{"u.exe", "u.exe"}}) {
        SCOPED_TRACE(row.line);
        errors.clear();
        // The readable kLine comes second. For the rows with the full name it would match too, but
        // nothing may be found: the search ends at the first matching entry and does not pass on
        // to a better one.
        server.SetListing({row.line, kLine});
        // Set again for each row, because the block above left the settings at the closed port.
        UpdateSettings().Host = server.Host();
        TIUpdater dialog;
        dialog.SetUpdateFileName(row.name);
        dialog.B_SucheUpdatesClick();
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(dialog.L_UpdateDatum->text(), QStringLiteral("???"));
        EXPECT_FALSE(dialog.B_Download->isEnabled());
    }
    // Still the two boxes from the connection failures: none of the unreadable lines opened one.
    EXPECT_EQ(boxes.size(), 2u);
}

// A server that lists its files the Unix way gives the update's size and date as a DOS listing
// does; an entry in neither layout is said in the user's language, naming the server's line.
TEST_F(UpdaterTest, UnixAndDosListingsAreReadAndAnUnreadableEntryIsSaidInTheUsersLanguage) {
    FtpPeer server;
    // "hh:mm" for the year: the date lies within the last twelve months of the clock's day.
    platform::FakeClock clock(QDateTime(QDate(2026, 2, 10), QTime(12, 0)));
    // With the clock held at 10 February 2026, "Feb 09 08:15" belongs to 2026, while "Dec 24
    // 23:59" would lie ahead in that year and so means 2025. With the real clock these two rows
    // would change their answer over time.
    platform::ScopedClock scoped(clock);
    struct Row {
        const char* line;
        const char* date;
        const char* size;
    };
    // Sizes are shown in units of 1024 bytes: 300000000 gives 292968.75 and appears as 292969. The
    // last row has no group column, so the size cannot be found by counting columns from the left.
    const Row rows[] = {
        {"03-15-26  10:30AM            1536000 Tessoran-Vardex40(Update).exe", "15.03.2026", "1500 kB"},
        {"-rw-r--r-- 1 ftp ftp 300000000 Jan 01 2030 Tessoran-Vardex40(Update).exe", "01.01.2030", "292969 kB"},
        {"-rw-r--r--    1 1000     1000      1536000 Mar 15  2026 tessoran-vardex40(update).exe", "15.03.2026",
         "1500 kB"},
        {"-rw-r--r-- 1 ftp ftp 2048 Feb 09 08:15 Tessoran-Vardex40(Update).exe", "09.02.2026", "2 kB"},
        {"-rw-r--r-- 1 ftp ftp 2048 Dec 24 23:59 Tessoran-Vardex40(Update).exe", "24.12.2025", "2 kB"},
        {"-rw-r--r-- 1 ftp 2048 Jul 04 2025 Tessoran-Vardex40(Update).exe", "04.07.2025", "2 kB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The folder entry in front has the same layout, with another name and date, and must be
        // passed over.
        server.SetListing({"drwxr-xr-x 2 ftp ftp 4096 Jan 01 2030 old", row.line});
        auto dialog = Dialog(server, kMarch14);
        Click(dialog->B_SucheUpdates);
        EXPECT_EQ(dialog->L_UpdateDatum->text(), QLatin1String(row.date));
        EXPECT_EQ(dialog->L_UpdateSize->text(), QLatin1String(row.size));
        EXPECT_TRUE(dialog->B_Download->isEnabled());
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();

    // The expected beginning of the message is held in Windows-1252 bytes and decoded at the
    // comparison.
    struct Unreadable {
        int language;
        const char* line;
        const char* said;
    };
    // The spoilt parts are the mode column, the size, the month name and the day, 30 February. The
    // French literal is split after \xE9 because the "e" that follows is a hexadecimal digit and
    // would be drawn into the escape.
    const Unreadable unreadable[] = {
        {0, "-r 1 ftp ftp 300000000 Jan 01 2030 Tessoran-Vardex40(Update).exe",
         "Der Eintrag des Updates in der Dateiliste des Servers kann nicht gelesen werden:"},
        {1, "-rw-r--r-- 1 ftp ftp 30x Jan 01 2030 Tessoran-Vardex40(Update).exe",
         "The update's entry in the server's file list cannot be read:"},
        {2, "-rw-r--r-- 1 ftp ftp 300 Foo 01 2030 Tessoran-Vardex40(Update).exe",
         "L'entr\xE9" "e de la mise \xE0 jour dans la liste des fichiers du serveur est illisible :"},
        {0, "-rw-r--r-- 1 ftp ftp 300 Feb 30 2030 Tessoran-Vardex40(Update).exe",
         "Der Eintrag des Updates in der Dateiliste des Servers kann nicht gelesen werden:"},
    };
    QStringList shown;
    // Takes the place of the fixture's handler for the rest of the test, because these messages
    // are Windows-1252 bytes and would lose their accents if read as UTF-8. TearDown removes it.
    SetApplicationExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& x) {
            shown.push_back(FromCp1252(x.what()));
        }
    });
    for (const Unreadable& row : unreadable) {
        SCOPED_TRACE(row.line);
        shown.clear();
        test::ScopedLanguage language(row.language);
        server.SetListing({row.line});
        auto dialog = Dialog(server, kMarch14);
        Click(dialog->B_SucheUpdates);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(FromCp1252(row.said))) << shown[0].toStdString();
        // The server's line has to appear whole, so that the user can pass on what the server
        // sent.
        EXPECT_TRUE(shown[0].contains(QLatin1String(row.line))) << shown[0].toStdString();
        // The text of the failed number conversion must not come through in place of the
        // translated message, which the size "30x" would otherwise provoke.
        EXPECT_FALSE(shown[0].contains(QLatin1String("valid integer"))) << shown[0].toStdString();
        EXPECT_EQ(dialog->L_UpdateDatum->text(), QStringLiteral("???"));
        EXPECT_FALSE(dialog->B_Download->isEnabled());
    }
    EXPECT_TRUE(boxes.empty());
}

// Gathers everything the program says on three ways, log messages, boxes and errors, over
// successful and failed logins, and searches it for the passwords. That the server received them
// is checked as well, so their absence does not simply mean that they were not used.
TEST_F(UpdaterTest, TheLoginComesFromTheSettingsAndThePasswordIsNeverShown) {
    QStringList messages;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture the list and
    // reaches it through this static pointer.
    static QStringList* sink = nullptr;
    sink = &messages;
    // The previous handler is kept and put back further down, while the list that the lambda
    // writes to still exists.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { sink->push_back(text); });
    {
        // No user or password is set here, so this login uses the values that the settings hold
        // without a file.
        FtpPeer server;
        server.SetListing({kLine});
        auto dialog = Dialog(server, kMarch14);
        dialog->B_SucheUpdatesClick();
        EXPECT_TRUE(server.Saw(QStringLiteral("USER Remote-Delivery")));
        EXPECT_TRUE(server.Saw(QStringLiteral("PASS MORVAN52")));
    }
    {
        FtpPeer server(0, "meter", "s3cret-42");
        server.SetListing({kLine});
        QTemporaryDir dir;
        TIniFile ini(dir.filePath(QStringLiteral("NEMRIX.INI")));
        // The spaces around the host are deliberate: the search below connects all the same, so
        // they have to be dropped on the way from the file to the connection.
        ini.WriteString("UPDATE", "Host", " " + server.Host() + " ");
        ini.WriteString("UPDATE", "User", "meter");
        ini.WriteString("UPDATE", "Password", "s3cret-42");
        ReadUpdateSettings(ini);
        EXPECT_TRUE(UpdateServerConfigured());
        TIUpdater dialog;
        dialog.SetUpdateFileName(kName);
        dialog.B_SucheUpdatesClick();
        EXPECT_TRUE(server.Saw(QStringLiteral("USER meter")));
        EXPECT_EQ(dialog.L_UpdateSize->text(), QStringLiteral("1500 kB"));

        // A wrong password: the box and nothing else tells of it.
        UpdateSettings().Password = "wrong-secret";
        TIUpdater again;
        again.SetUpdateFileName(kName);
        again.B_SucheUpdatesClick();
        // Counts over the whole test: the two logins before this one succeeded and opened no box.
        EXPECT_EQ(boxes.size(), 1u);
    }
    qInstallMessageHandler(previous);
    // Boxes and errors join the logged messages, so that one loop covers all three.
    for (const SeenBox& box : boxes) messages << box.caption << box.text;
    messages << errors;
    for (const QString& m : messages) {
        // Of the second password just the beginning is searched for, which also finds a shortened
        // form of it.
        EXPECT_FALSE(m.contains(QStringLiteral("MORVAN52")) || m.contains(QStringLiteral("s3cr")) ||
                     m.contains(QStringLiteral("wrong-secret")))
            << m.toStdString();
    }
    // No host, or one that is no server address: no update server.
    for (const char* host : {"", "  ", "example.org/evil", "host:0", "host:70000", "a b"}) {
        // Blanks alone count as no host; a path, a blank inside, port 0 and port 70000, above the
        // highest port 65535, make the entry no server address.
        UpdateSettings().Host = host;
        EXPECT_FALSE(UpdateServerConfigured()) << host;
    }
    // A bare name is enough, without a port. An IPv6 address stands in brackets, which keep its
    // own colons apart from the one before the port.
    for (const char* host : {"updates.example.org", "10.0.0.1:2121", "[::1]:21"}) {
        UpdateSettings().Host = host;
        EXPECT_TRUE(UpdateServerConfigured()) << host;
    }
}

// Bytes whose order can be checked: i * 7 alone would repeat every 256 bytes, but i / 251 shifts
// it as it goes. Byte 0 is 0, and byte 256 is (1792 + 1) & 0xFF = 1, so a lost or swapped block
// changes the result.
QByteArray Pattern(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Follows one download from the click to the saved file: the buttons while it runs, the progress,
// the bytes, the permissions of file and folder, the closing message, and the end of the session
// with the dialog.
TEST_F(UpdaterTest, DownloadSavesTheUpdateWithoutStartingIt) {
    const QByteArray update = Pattern(300000);
    FtpPeer server;
    server.PutUpdate(update);
    server.SetListing({"03-15-26  10:30AM             300000 Tessoran-Vardex40(Update).exe"});
    auto dialog = Dialog(server, kMarch14);
    dialog->B_SucheUpdatesClick();
    ASSERT_TRUE(dialog->B_Download->isEnabled());
    int highest = 0;
    // Keeps the highest value seen, so the check does not depend on what the bar shows once the
    // download is over.
    QObject::connect(dialog->ProgressBar, &QProgressBar::valueChanged, [&](int v) { highest = std::max(highest, v); });
    // Returns while the transfer is still running; the event loop carries it on. That is why the
    // next two lines can look at the buttons in between, and why the enabled B_Beenden serves as
    // the sign of the end.
    dialog->B_DownloadClick();
    EXPECT_FALSE(dialog->B_Beenden->isEnabled());
    EXPECT_TRUE(dialog->B_DownloadAbbruch->isEnabled());
    ASSERT_TRUE(test::SpinUntil([&] { return dialog->B_Beenden->isEnabled(); }, 30000));
    EXPECT_EQ(dialog->ProgressBar->maximum(), 300000);
    EXPECT_EQ(highest, 300000);

    const QString target = dialog->DownloadTarget();
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << target.toStdString();
    EXPECT_EQ(saved.readAll(), update);
    const QFileInfo file(target);
    EXPECT_EQ(file.fileName(), QLatin1String(kName));
    // Without any execute bit the saved file cannot be run directly; starting it stays the user's
    // decision.
    EXPECT_FALSE(file.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    const QFileInfo folder(file.absolutePath());
    // Nobody but the owner may read, write or enter the folder, so other users of a shared
    // temporary folder cannot swap the file before it is started.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    // The folder lies directly in the temporary folder, which also makes the recursive removal
    // below touch nothing but this download.
    EXPECT_EQ(folder.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_TRUE(boxes[0].text.contains(target)) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("nicht automatisch gestartet")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->B_SucheUpdates->isEnabled() && dialog->B_Download->isEnabled());
    EXPECT_FALSE(dialog->B_DownloadAbbruch->isEnabled());
    // A finished download stays on the disk for the user, so the test has to remove it.
    QDir(file.absolutePath()).removeRecursively();

    // Closing the dialog ends the session.
    dialog->B_Beenden->click();
    // A code of its own: QDialog's rejected and accepted are 0 and 1.
    EXPECT_EQ(dialog->result(), 2);
    EXPECT_TRUE(test::SpinUntil([&] { return server.Saw(QStringLiteral("<closed>")); }, 10000));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}

// At 20000 bytes a second the 2000000 bytes would take about 100 seconds, so both the cancel and
// the close meet a transfer that is well under way.
TEST_F(UpdaterTest, CancelAndCloseDuringASlowTransferLeaveNothing) {
    FtpPeer server(20000);
    server.PutUpdate(Pattern(2000000));
    server.SetListing({"03-15-26  10:30AM            2000000 Tessoran-Vardex40(Update).exe"});
    auto dialog = Dialog(server, kMarch14);
    dialog->B_SucheUpdatesClick();
    dialog->B_DownloadClick();
    // Waits for the first progress, so that the cancel has received data to discard and is not
    // just stopping a request.
    ASSERT_TRUE(test::SpinUntil([&] { return dialog->ProgressBar->value() > 0; }, 20000));
    const QString target = dialog->DownloadTarget();
    Click(dialog->B_DownloadAbbruch);
    // Checked at once after the click and again after the transfer has ended: progress that
    // arrives late must not move the bar any more.
    EXPECT_EQ(dialog->ProgressBar->value(), 0);
    ASSERT_TRUE(test::SpinUntil([&] { return dialog->B_Beenden->isEnabled(); }, 20000));
    EXPECT_EQ(dialog->ProgressBar->value(), 0);
    EXPECT_TRUE(dialog->B_SucheUpdates->isEnabled() && dialog->B_Download->isEnabled());
    EXPECT_FALSE(dialog->B_DownloadAbbruch->isEnabled());
    EXPECT_FALSE(QFile::exists(target));
    // The folder made for the download has to go as well, not just the partial file in it.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(target).absolutePath()));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    // Leaves no litter when one of the two checks above has failed.
    QDir(QFileInfo(target).absolutePath()).removeRecursively();

    // A second download, then the window closed while it runs: the transfer ends, no file.
    dialog->B_DownloadClick();
    ASSERT_TRUE(test::SpinUntil([&] { return dialog->ProgressBar->value() > 0; }, 20000));
    const QString second = dialog->DownloadTarget();
    dialog->close();
    // No events are turned between the close and this check: the transfer must have ended when
    // close() returns.
    EXPECT_FALSE(dialog->FTP().Downloading());
    EXPECT_FALSE(QFile::exists(second));
    QDir(QFileInfo(second).absolutePath()).removeRecursively();
    EXPECT_TRUE(test::SpinUntil([&] { return server.Saw(QStringLiteral("<closed>")); }, 10000));
    // Destroyed on purpose before the wait below, so that a late event or signal would meet a
    // dialog that no longer exists.
    dialog.reset();
    Wait(50);  // anything still queued for the dialog finds it gone
    EXPECT_TRUE(boxes.empty());
}

// A server that never answers QUIT: closing the window (by its close button, and by its end)
// after a search leaves the application's events going while the connection waits for the answer;
// the connection ends on its own once its wait is over.
TEST_F(UpdaterTest, AServerThatNeverAnswersQuitHoldsUpNoWindow) {
    // The window ends in two ways, by its button with the object living on and by its destruction,
    // and each gets a server of its own so that the notes do not mix.
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "window destroyed" : "window closed");
        HostileFtpPeer server("mutequit");
        UpdateSettings().Host = server.Host();
        auto dialog = std::make_unique<TIUpdater>();
        dialog->SetUpdateFileName(kName);
        dialog->SetProgramFileTime(kMarch14);
        dialog->show();
        dialog->B_SucheUpdatesClick();
        // The search leaves its connection open. Without one no QUIT would go out and the rest
        // would test nothing.
        ASSERT_TRUE(dialog->FTP().Connected());
        // Counts turns of the event loop: a window that blocked while waiting for the server would
        // stop the count.
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start();
        if (destroyed) {
            dialog.reset();
        } else {
            Click(dialog->B_Beenden);
            // For the dialog the connection is over at once, although the server has not answered
            // QUIT.
            EXPECT_FALSE(dialog->FTP().Connected());
        }
        const auto saw = [&](const char* line) { return server.Log().contains(QLatin1String(line)); };
        // The window's events go on while QUIT goes out and its answer is awaited.
        ASSERT_TRUE(test::SpinUntil([&] { return saw("QUIT"); }, 20000));
        // Counted from the moment QUIT was seen, so that ticks from before the wait do not help.
        // Five more at 10 ms take about 50 ms.
        const int before = ticks;
        EXPECT_TRUE(test::SpinUntil([&] { return ticks >= before + 5; }, 20000));
        // The connection must still be open at this point; otherwise the ticks could have come
        // after the wait instead of during it.
        EXPECT_FALSE(saw("closed")) << "the connection ended before the window went on";
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    }
}

// The quiet check at the start and the command's enabling, through the main window.
class UpdaterStartTest : public test::MainFormTest {
protected:
    // Writes the settings file into the program folder, so it has to be called before Start(),
    // which reads it. An empty host stands for no update server.
    void WriteMainSettings(const std::string& host, bool updateInfo) {
        ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Settings")));
        TIniFile ini(program.filePath(QStringLiteral("Settings/NEMRIX.INI")));
        ini.WriteBool("OPTIONS", "UpdateInfo", updateInfo);
        ini.WriteString("UPDATE", "Host", host);
        ini.UpdateFile();
    }
    // Lays a one-byte program file with the given date into the program folder, from which the
    // check at the start takes the program's date. The byte is flushed before the date is set,
    // because a write that came later, at the closing of the file, would set it to the present
    // again.
    void ProgramDated(const QDateTime& time) {
        QFile exe(program.filePath(QStringLiteral("nemrix")));
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write("x");
        ASSERT_TRUE(exe.flush());
        ASSERT_TRUE(exe.setFileTime(time, QFileDevice::FileModificationTime));
    }
    platform::ScopedLocale locale_{platform::LocaleSettings::German()};
};

TEST_F(UpdaterStartTest, ANewerUpdateIsShownAtTheStartAndTheBoxIsKept) {
    FtpPeer server;
    server.SetListing({kLine});
    WriteMainSettings(server.Host(), true);
    ProgramDated(kMarch14);
    QString status;
    int shown = 0;
    // Set before Start(), because the dialog is modal and opens while the program starts. False
    // means that the window is not expected here, true that it has been dealt with.
    handler = [&](QWidget* modal) {
        auto* dialog = qobject_cast<TIUpdater*>(modal);
        if (dialog == nullptr) return false;
        ++shown;
        status = dialog->L_Status->text();
        EXPECT_TRUE(dialog->cb_Auto->isVisible());
        EXPECT_TRUE(dialog->cb_Auto->isChecked());
        EXPECT_EQ(dialog->L_PrgDatum->text(), QStringLiteral("14.03.2026"));
        EXPECT_EQ(dialog->L_UpdateDatum->text(), QStringLiteral("15.03.2026"));
        // Unticked just before the dialog closes; the setting checked below must have taken this
        // over.
        dialog->cb_Auto->setChecked(false);
        dialog->B_Beenden->click();
        return true;
    };
    Start();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(status, QStringLiteral("Aktualisierung empfohlen!"));
    EXPECT_FALSE(form->Settings().UpdateInfo);
    EXPECT_TRUE(form->Action(QStringLiteral("InternetUpdate1"))->isEnabled());
    form->Projects().NewProject();
}

// An update server that cannot be reached: every start with the quiet check on says so in the box
// of the search, once, and shows no update window; the check stays on.
TEST_F(UpdaterStartTest, AnUnreachableServerIsSaidOnceAtTheStart) {
    // The same way to a port that refuses connections as in the failure test above.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();
    WriteMainSettings("127.0.0.1:" + std::to_string(port), true);
    QStringList said;
    // Accepts message boxes and nothing else, so an update window would be reported as unexpected.
    handler = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        said << box->windowTitle() + QStringLiteral(": ") + box->text();
        box->done(QMessageBox::Ok);
        return true;
    };
    Start();
    // Comparing the whole list checks the wording and the number at once; a second box would make
    // it longer.
    EXPECT_EQ(said, QStringList{QStringLiteral("Update: Es kann keine Verbindung zum Server aufgebaut werden.")});
    EXPECT_TRUE(form->Settings().UpdateInfo);
    form->Projects().NewProject();
}

TEST_F(UpdaterStartTest, NoDialogWithoutANewerUpdateOrWithoutAServer) {
    FtpPeer server;
    server.SetListing({kLine});
    WriteMainSettings(server.Host(), true);
    // Later than the listed 15 March, so there is nothing to recommend.
    ProgramDated(QDateTime(QDate(2026, 3, 16), QTime(8, 0)));
    Start();  // any dialog fails the test
    // Shows that the check did run and kept quiet because of the dates, not because it was
    // skipped.
    EXPECT_TRUE(server.Saw(QStringLiteral("LIST")));
    EXPECT_TRUE(form->Settings().UpdateInfo);
    form->Projects().NewProject();
    form.reset();
    // The settings are global and outlive the main window, so the host of the first start is
    // cleared before the second one.
    UpdateSettings() = TUpdateSettings{};

    // Without a host the start asks nobody and the command is off.
    FtpPeer unused;
    WriteMainSettings("", true);
    Start();
    // Called twice on purpose: the reason is added to the command's text, and the second call must
    // not add it again.
    form->UpdateEditTools();
    form->UpdateEditTools();
    EXPECT_FALSE(form->Action(QStringLiteral("InternetUpdate1"))->isEnabled());
    // The command says why it is off, once.
    EXPECT_EQ(form->Action(QStringLiteral("InternetUpdate1"))->text(),
              QStringLiteral("Internet &Update... (kein Update-Server eingestellt)"));
    EXPECT_TRUE(unused.Log().isEmpty());
    form->Projects().NewProject();
}

}  // namespace
}  // namespace nemrix
