/*
 * Publishes a front panel window on the web by way of a separate companion program. The window
 * connects to the companion's loopback port, starting the program when nobody answers, and keeps
 * the link once the process at the other end proves to run under the same user. From then on the
 * companion asks: its text lines go through a reader that steps through a small state machine, and
 * the answers return on the same socket. Page requests end in the window's page builder, actions
 * in its root page. The client number and web root folder in FrontPanelState() are shared by both
 * sides, and the folder has to be accepted before picture and help files are written.
 */
#include "frontpanel/ui/Frontpl_Web.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <charconv>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/Frontpl.h"
#include "platform/ProgramLauncher.h"
#include "platform/SafeSave.h"
#include "platform/ShellOpen.h"
#include "platform/SocketOwner.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// Replaces the configured refresh period for one page after an action: with RefreshSeconds at 60,
// the next page with a head reloads after 5 seconds and the one after it after 60 again.
constexpr int kActionRefreshSeconds = 5;
constexpr int kRetryAfterLaunchMs = 1000;

// A whole decimal number (blanks around it allowed).
bool ParseNumber(std::string text, int& value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    // Nothing but blanks is no number. In this and each other failure value stays untouched, so
    // the caller keeps what it had.
    if (first == last) return false;
    int v = 0;
    const auto [end, error] = std::from_chars(first, last, v);
    // The number has to reach the end of the text and fit an int: "12a" stops early and
    // "99999999999" overflows, so both are refused. "-3" passes, so callers have to cope with
    // negative numbers.
    if (error != std::errc() || end != last) return false;
    value = v;
    return true;
}

// A folder's canonical form (empty when it does not exist).
QString CanonicalFolder(const QString& folder) { return QFileInfo(folder).canonicalFilePath(); }

// Expects canonicalFile to be resolved already; only the folder is resolved here. The slash added
// before comparing keeps "/data/proj" from matching "/data/project2/a.pdf". A folder that does not
// exist contains nothing.
bool InsideFolder(const QString& canonicalFile, const QString& folder) {
    const QString canonical = CanonicalFolder(folder);
    if (canonical.isEmpty()) return false;
    return canonicalFile.startsWith(canonical.endsWith(QLatin1Char('/')) ? canonical : canonical + QLatin1Char('/'));
}

// A file of the companion's folder for served files: a regular file there only, never written
// through a link, renamed into place whole.
bool WriteServedFile(const QString& folder, const QString& name, const QByteArray& data) {
    // An empty result from the save counts as success.
    return platform::SaveIntoFolder(folder, name, data, false).isEmpty();
}

// Both separators count, so "docs\help.pdf" gives "help.pdf". A path ending in a separator gives
// an empty name.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// =============================================================================== local settings

TWebLinkSettings& WebLinkSettings() {
    // Created at the first call and handed out by reference, so a value read from the settings
    // file is seen by every later caller.
    static TWebLinkSettings settings;
    return settings;
}

// Each current value is also the default for its key, so a missing key leaves the setting as it
// was.
void ReadWebLinkSettings(TIniFile& ini) {
    TWebLinkSettings& s = WebLinkSettings();
    // File names in the settings file: the code page's characters, or UTF-8 beyond them.
    s.CompanionPath = PathFromRecordField(ini.ReadString("WEBSERVER", "Path", PathToRecordField(s.CompanionPath)));
    s.DataFolder = PathFromRecordField(ini.ReadString("WEBSERVER", "DataFolder", PathToRecordField(s.DataFolder)));
    const int32_t port = ini.ReadInteger("WEBSERVER", "Port", s.Port);
    // The range is tested on the 32-bit value, before narrowing: 65616 would otherwise turn into
    // port 80. A port out of range keeps the previous one.
    if (port >= 1 && port <= 65535) s.Port = static_cast<uint16_t>(port);
}

std::string CompanionProgramPath() {
    const std::string& path = WebLinkSettings().CompanionPath;
    // ProgramFolder is joined without a separator and so has to end with one.
    return path.empty() ? ProgramFolder + "TessoWebServer/TessoWebServer10" : path;
}

std::string CompanionDataFolder() {
    std::string folder = WebLinkSettings().DataFolder;
    if (folder.empty()) return WebServerDataFolder();
    // Callers append file names directly, as CompanionBrowserAddress does, so the configured
    // folder gets its closing slash here.
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string DecodeWebFormText(const std::string& text) {
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // Plus signs have to become blanks before the percent codes are decoded: "a%2Bb+c" gives "a+b
    // c". The other way round, the encoded plus would be lost as well.
    bytes.replace('+', ' ');
    return QByteArray::fromPercentEncoding(bytes).toStdString();
}

// =============================================================================== the reader

TWebThread::TWebThread(TFrontplatte& window, QIODevice& client) : QObject(&window), window_(window), client_(client) {
    // The reader has no thread of its own: it runs in the event loop whenever the device has data.
    // With this as the context object, the connection ends with the reader.
    QObject::connect(&client_, &QIODevice::readyRead, this, [this] { Received(); });
}

TWebThread::~TWebThread() = default;

// May be called while Execute is still on the stack, for instance when a request shuts the link
// down. It therefore only marks the reader as ended and drops waiting input; Execute sees the flag
// before it takes another line.
void TWebThread::Terminate() {
    terminated_ = true;
    QObject::disconnect(&client_, nullptr, this, nullptr);
    buffer_.clear();
}

void TWebThread::Received() {
    if (terminated_) return;
    // A read can end in the middle of a line, so the bytes are appended and the rest is awaited:
    // "Na" followed by "me?" and a line feed is one request.
    buffer_ += client_.readAll();
    Execute();
}

// Takes one line out of the buffer without its line ending, or returns false when no line feed has
// come yet. An overlong line is still delivered, as an empty one marked overlong, so the state
// machine counts it and stays in step with the companion.
bool TWebThread::ReadLine(std::string& line, bool& overlong) {
    const qsizetype lf = buffer_.indexOf('\n');
    if (lf < 0) {
        // What has come of an overlong line goes; the line ends with its line feed.
        if (skipping_ || buffer_.size() > kMaxLineLength) {
            skipping_ = true;
            buffer_.clear();
        }
        return false;
    }
    QByteArray text = buffer_.left(lf);
    buffer_.remove(0, lf + 1);
    if (text.endsWith('\r')) text.chop(1);
    // After skipping, only the tail of the line is left in the buffer. Even a short tail is marked
    // overlong, because its beginning is gone.
    overlong = skipping_ || text.size() > kMaxLineLength;
    skipping_ = false;
    line = overlong ? std::string() : text.toStdString();
    return true;
}

void TWebThread::Execute() {
    // A request's own work may let events run: lines arriving meanwhile wait in the buffer.
    if (executing_) return;
    executing_ = true;
    std::string line;
    bool overlong = false;
    // The flag is tested before every line because handling the previous one may have ended the
    // link.
    while (!terminated_ && ReadLine(line, overlong)) {
        // Has to be noted before Handle moves wait_ on. The refusal is kept until the code line
        // arrives, so the action is dropped as a whole rather than applied with an empty text.
        if (overlong && wait_ == TWait::ActionText) actionRefused_ = true;
        Handle(line);
    }
    executing_ = false;
}

// Each request is a fixed sequence of lines, and wait_ says what the next line means. "Name?" is
// followed by a folder and a client number, "Action!" by the form text and a code, "FPL=2" by the
// element wanted, after which the page is sent and an acknowledgement awaited. Unknown lines
// between requests are ignored.
void TWebThread::Handle(const std::string& line) {
    switch (wait_) {
        case TWait::Request:
            if (line == "Name?") {
                wait_ = TWait::Folder;
            } else if (line == "Action!") {
                wait_ = TWait::ActionText;
            } else if (line.rfind("FPL=", 0) == 0) {
                // At most 20 characters are kept. A bare "FPL=" leaves an empty text, which is no
                // number, and AnswerPage then replies with a count of 0.
                panelText_ = line.substr(4, 20);
                wait_ = TWait::PageText;
            } else if (line == "ShutDown!") {
                window_.StopWebPublishing();
            }
            return;
        case TWait::Folder:
            wait_ = TWait::Number;
            NameFolder(line);
            return;
        case TWait::Number:
            wait_ = TWait::Request;
            NewClientNo(line);
            return;
        case TWait::ActionText:
            actionText_ = line;
            wait_ = TWait::ActionCode;
            return;
        case TWait::ActionCode:
            wait_ = TWait::Request;
            // The code line of a refused action is still consumed here; otherwise it would be read
            // as the next request.
            if (actionRefused_) {
                actionRefused_ = false;
                actionText_.clear();
                return;
            }
            ApplyAction(line);
            return;
        case TWait::PageText:
            wait_ = TWait::Acknowledgement;
            AnswerPage(line);
            return;
        case TWait::Acknowledgement:
            // Its text is not used; empty lines are no acknowledgement.
            if (!line.empty()) wait_ = TWait::Request;
            return;
    }
}

void TWebThread::Send(const TWebPage& lines) {
    QByteArray out;
    // Works on a copy of each line, so the caller's page keeps its text.
    for (std::string line : lines) {
        // A line break inside a line would shift the companion's count.
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        out.append(line.data(), static_cast<qsizetype>(line.size()));
        out.append("\r\n");
    }
    client_.write(out);
}

// The companion has to serve the very folder configured here, since files are written into it
// later. Both names are compared in canonical form, so links, ".." parts or a closing slash make
// no difference.
void TWebThread::NameFolder(const std::string& folder) {
    const QString offered = CanonicalFolder(QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size())));
    const QString configured = CanonicalFolder(PathToQ(CompanionDataFolder()));
    if (offered.isEmpty() || configured.isEmpty() || offered != configured) {
        // The folder as the companion named it (UTF-8 on the link).
        window_.ReportWebError(FromCp1252(ByLanguage("Die Webserver-Verbindung wurde beendet: unerwarteter Datenordner ",
                                                     "The web server link was closed: unexpected data folder ",
                                                     "La liaison au serveur web a \xE9t\xE9 ferm\xE9" "e : dossier de "
                                                     "donn\xE9" "es inattendu ")) +
                               QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size())));
        window_.StopWebPublishing();
        return;
    }
    // An accepted folder lets a later error be reported again.
    window_.webErrorReported_ = false;
    // The canonical form has no closing slash, and NewClientNo appends "TempFiles/" directly.
    FrontPanelState().WebRootFolder = PathFromQ(configured) + "/";
    Send({window_.Title, std::to_string(FrontPanelState().WebClientNo)});
}

void TWebThread::NewClientNo(const std::string& text) {
    int number = 0;
    // A text that is no number keeps the client number already in use.
    if (ParseNumber(text, number)) FrontPanelState().WebClientNo = number;
    // No folder named (a refused one ends the link): nothing to write into, and never the
    // working folder.
    if (FrontPanelState().WebRootFolder.empty()) return;
    const QString temp = PathToQ(FrontPanelState().WebRootFolder) + QStringLiteral("TempFiles/");
    QDir().mkpath(temp);

    // The window's icon (the program's when it has none) as a JPEG picture.
    QIcon icon = window_.windowIcon();
    if (icon.isNull()) icon = QApplication::windowIcon();
    // An icon may list no sizes, as scalable ones can; 32 by 32 is used then.
    QSize size = icon.availableSizes().isEmpty() ? QSize(32, 32) : icon.availableSizes().first();
    if (size.isEmpty()) size = QSize(32, 32);
    QImage bitmap(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels and this format has no transparency, so the clear parts
    // of the icon come out white.
    bitmap.fill(Qt::white);
    {
        // The inner block ends the painter before the bitmap is saved.
        QPainter painter(&bitmap);
        icon.paint(&painter, QRect(QPoint(0, 0), size));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so that the file is written in one step. Client 3 gets "3.JPG".
    if (bitmap.save(&buffer, "JPG")) {
        WriteServedFile(temp, QString::number(FrontPanelState().WebClientNo) + QStringLiteral(".JPG"), jpeg);
    }

    // The help document beside it, when the help button is on and the file is a document of the
    // project or program folder: the file the help button opens, under its own name (the page's
    // link names it so).
    if (!window_.Options.HelpBtn) return;
    const std::string name = TFrontplatte::PanelFilePath(window_.Options.HelpFile);
    if (name.empty()) return;
    const QFileInfo help(PathToQ(name));
    // Runnable files are not offered as help documents.
    if (!help.isFile() || platform::IsRunnableFile(help.filePath())) return;
    // With links resolved, a link inside the project folder that points elsewhere fails the folder
    // tests below.
    const QString canonical = help.canonicalFilePath();
    const std::string project = window_.ProjectFileName ? window_.ProjectFileName() : std::string();
    const bool inProject = !project.empty() && InsideFolder(canonical, QFileInfo(PathToQ(project)).absolutePath());
    if (!inProject && !InsideFolder(canonical, PathToQ(ProgramFolder))) return;
    const QString target = temp + help.fileName();
    // A document already there under this name is kept and not copied again.
    if (QFileInfo::exists(target)) return;
    QFile source(canonical);
    if (!source.open(QIODevice::ReadOnly)) return;
    WriteServedFile(temp, help.fileName(), source.readAll());
}

// A code that is no number drops the whole action. Otherwise the form text is split at "&" and
// each item goes to the root page together with the code.
void TWebThread::ApplyAction(const std::string& code) {
    int number = 0;
    if (!ParseNumber(code, number)) return;
    if (TDesign* root = window_.RootPage()) {
        window_.RefreshWebNames();
        // Each item decoded on its own, so that an encoded "&" stays inside its value.
        std::size_t start = 0;
        // The text "a=1&b=2" gives "a=1" from 0 to 3 and "b=2" from 4 on. The limit includes the
        // size itself, so an empty text or one ending in "&" passes on an empty item; substr
        // allows that position.
        while (start <= actionText_.size()) {
            const std::size_t amp = actionText_.find('&', start);
            const std::string raw =
                actionText_.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
            root->ApplyWebFormItem(DecodeWebFormText(raw), number);
            // Applying an item may end the link, and the remaining items are dropped then.
            if (terminated_ || amp == std::string::npos) break;
            start = amp + 1;
        }
    }
    // Makes the next page head ask for the short refresh, so the browser soon shows the effect of
    // the action.
    ActionFlag = true;
}

// The answer begins with the number of lines that follow: a page of two lines is sent as "2" and
// then the two lines. The companion relies on this count to find the end.
void TWebThread::AnswerPage(const std::string& request) {
    TWebPage page;
    int panel = 0;
    if (ParseNumber(panelText_, panel)) {
        // Only a whole page gets a head; a request for a single element goes without one.
        if (request.empty()) AddPageHead(page);
        window_.BuildWebPage(panel, request, page);
    }
    // Building the page may have ended the link, and nothing is sent in that case.
    if (terminated_) return;
    TWebPage out;
    out.reserve(page.size() + 1);
    out.push_back(std::to_string(page.size()));
    out.insert(out.end(), page.begin(), page.end());
    Send(out);
}

void TWebThread::AddPageHead(TWebPage& page) {
    page.push_back("<head>");
    const int seconds = window_.Block.RefreshSeconds;
    if (ActionFlag) {
        page.push_back("<meta http-equiv=\"refresh\" content=\"" + std::to_string(kActionRefreshSeconds) + "\">");
        // Used up by this page, so the following ones return to the configured period.
        ActionFlag = false;
    } else if (seconds > 0) {
        page.push_back("<meta http-equiv=\"refresh\" content=\"" + std::to_string(seconds) + "\">");
    }
    page.push_back("<meta http-equiv=\"cache-control\" content=\"no-cache\">");
    // The script keeps the scroll position across the automatic reloads. It is stored in
    // window.name on leaving, which survives a reload, and read back when the page has loaded.
    page.push_back("<script type=\"text/JavaScript\">");
    page.push_back("function detectScrollbar()");
    page.push_back("{if (navigator.appName == \"Microsoft Internet Explorer\") {window.name=document.body.scrollTop;}");
    page.push_back("else {window.name=window.pageYOffset;}}");
    page.push_back("function doScroll()");
    page.push_back("{if (window.name) window.scrollTo(0, window.name);}</script></head>");
    page.push_back("<body onload=\"doScroll()\" onunload=\"detectScrollbar()\">");
}

// =============================================================================== the window's part

std::string CompanionBrowserAddress() {
    std::string host = "127.0.0.1";
    int32_t port = 8080;
    // The companion's own settings file tells where it listens for browsers; this is separate from
    // the link port. Without the file, or with a port out of range, 8080 is used.
    const std::string settings = CompanionDataFolder() + "TessoWebServer.ini";
    if (QFileInfo(PathToQ(settings)).isFile()) {
        TIniFile ini(PathToQ(settings), false);
        host = ini.ReadString("Http", "Address", host);
        const int32_t stored = ini.ReadInteger("Http", "Port", port);
        if (stored >= 1 && stored <= 65535) port = stored;
    }
    // A companion on every interface is reached from this computer at its loopback address.
    const QHostAddress address(FromCp1252(host));
    // A host that is not a numeric address, such as "localhost", is null here and also becomes the
    // loopback address.
    if (address.isNull() || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 ||
        address == QHostAddress::Any) {
        host = "127.0.0.1";
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        host = "[" + ToCp1252(address.toString()) + "]";
    } else {
        host = ToCp1252(address.toString());
    }
    return "http://" + host + ":" + std::to_string(port) + "/";
}

// Mode 0 ends the link, 1 keeps it only while a run is on and 2 keeps it regardless of runs. Other
// values are stored but leave the link as it is.
void TFrontplatte::SetWebMode(int mode) {
    Block.WebMode = mode;
    ShowWebAddress();
    switch (mode) {
        case 0: StopWebPublishing(); break;
        case 1:
            if (running_) {
                StartWebPublishing();
            } else {
                StopWebPublishing();
            }
            break;
        case 2: StartWebPublishing(); break;
        default: break;
    }
}

bool TFrontplatte::WebConnected() const {
    return WebClient != nullptr && WebClient->state() == QAbstractSocket::ConnectedState;
}

bool TFrontplatte::CompanionStillRuns() const {
    // When the CompanionRunning hook is set, it decides alone; otherwise the process started by
    // WebConnectFailed is looked up by its id.
    return CompanionRunning ? CompanionRunning() : platform::ProcessAlive(companionPid_);
}

bool TFrontplatte::WebServerRunning() const { return WebConnected() || CompanionStillRuns(); }

// An attempt still under way counts as active, so a second start does not abort it. A socket
// without a reader does not count.
bool TFrontplatte::WebLinkActive() const {
    if (WebClient == nullptr || webThread_ == nullptr) return false;
    const auto state = WebClient->state();
    return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::ConnectingState ||
           state == QAbstractSocket::HostLookupState;
}

TWebThread* TFrontplatte::WebThread() const { return webThread_.data(); }

// May be called repeatedly: an active link is left alone, anything else is cleared away and
// connected anew.
void TFrontplatte::StartWebPublishing() {
    if (WebMode() == 0) return;
    // Publishing only while a run is on: nothing to publish now.
    if (WebMode() == 1 && !running_) return;
    if (WebClient == nullptr) {
        // The socket is created once and reused for every attempt, so its signals are connected
        // only once.
        WebClient = new QTcpSocket(this);
        QObject::connect(WebClient, &QTcpSocket::connected, this, [this] { WebConnectedCheck(); });
        QObject::connect(WebClient, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::HostNotFoundError ||
                error == QAbstractSocket::SocketTimeoutError || error == QAbstractSocket::NetworkError) {
                // StopWebPublishing clears webThread_, so an error arriving after a deliberate
                // stop does not start the companion. A link closed by the other end is not among
                // the errors listed and starts nothing either.
                if (webThread_ != nullptr && WebClient->state() != QAbstractSocket::ConnectedState) WebConnectFailed();
            }
        });
    }
    if (WebLinkActive()) return;
    StopWebPublishing();
    // The reader comes before the connection attempt because WebLinkActive and the error handler
    // both require one.
    webThread_ = new TWebThread(*this, *WebClient);
    WebClient->connectToHost(QHostAddress(QHostAddress::LocalHost), WebLinkSettings().Port);
}

void TFrontplatte::StopWebPublishing() {
    if (webThread_ != nullptr) {
        webThread_->Terminate();
        // Deletion waits for the event loop because this call can come from the reader's own
        // Handle, which still has to return.
        webThread_->deleteLater();
        webThread_ = nullptr;
    }
    // Runs after webThread_ is cleared, so the socket's signals find no reader. Unsent data is
    // discarded.
    if (WebClient != nullptr) WebClient->abort();
}

// The first failure starts the companion and plans one retry after 1000 ms. If that fails too, the
// sequence ends here, and it takes another StartWebPublishing to begin again.
void TFrontplatte::WebConnectFailed() {
    // The attempt right after starting the companion failed too: the next attempt starts it again.
    if (webRetrying_) {
        webRetrying_ = false;
        return;
    }
    // No companion answers: ours is started unless it still runs, and asked once more shortly.
    if (CompanionStillRuns() || webRetryPending_) return;
    const std::string program = CompanionProgramPath();
    const QFileInfo file(PathToQ(program));
    if (program.empty() || !file.isFile()) return;
    // The companion's own pages (its errors) speak the program's language.
    const std::vector<std::string> arguments = {"--data-folder", CompanionDataFolder(), "--link-port",
                                                std::to_string(WebLinkSettings().Port), "--language",
                                                ByLanguage("de", "en", "fr")};
    bool started = false;
    // The hook takes the place of the real launch when it is set; companionPid_ is not filled
    // then.
    if (LaunchCompanion) {
        started = LaunchCompanion(program, arguments);
    } else {
        QStringList args;
        for (const std::string& a : arguments) args << PathToQ(a);  // a folder's name, a number
        started = platform::StartDetachedProgram(file.absoluteFilePath(), args, &companionPid_);
    }
    if (!started) return;
    // Blocks a second launch while the new program is still coming up.
    webRetryPending_ = true;
    QTimer::singleShot(kRetryAfterLaunchMs, this, [this] {
        webRetryPending_ = false;
        // Something else may have connected during the wait, and that link is left alone.
        if (WebLinkActive()) return;
        // Set before the attempt, so that its failure is recognised as the second one.
        webRetrying_ = true;
        StartWebPublishing();
    });
}

// A local port can be held by any user's program, so the link is kept only when the owner of the
// other end is the current user. An owner that cannot be determined is refused as well.
void TFrontplatte::WebConnectedCheck() {
    webRetrying_ = false;
    const std::optional<uint32_t> owner = platform::PeerSocketOwner(*WebClient);
    if (owner && *owner == platform::CurrentUserId()) return;
    // The French text is split after \xE9 because the following "e" is a hexadecimal digit and
    // would become part of the escape.
    ReportWebError(FromCp1252(ByLanguage("Die Webserver-Verbindung wurde beendet: das Programm am Port geh\xF6rt einem "
                                         "anderen Benutzer.",
                                         "The web server link was closed: the program on the port belongs to another user.",
                                         "La liaison au serveur web a \xE9t\xE9 ferm\xE9" "e : le programme sur le port "
                                         "appartient \xE0 un autre utilisateur.")));
    StopWebPublishing();
}

// Reports once and then stays silent until NameFolder accepts a folder, so repeated attempts do
// not repeat the message. OnRunError is used only when OnWebError is not set.
void TFrontplatte::ReportWebError(const QString& text) {
    if (webErrorReported_) return;
    webErrorReported_ = true;
    if (OnWebError) {
        OnWebError(text);
    } else if (OnRunError) {
        OnRunError(text);
    }
}

// Gives the root page the window's current title as its name. It runs before each action and page,
// so a changed title takes effect without reconnecting.
void TFrontplatte::RefreshWebNames() {
    FrontPanelState().RootPageName = Title;
    if (root_ == nullptr) return;
    root_->ElementName = Title;
    root_->MatchesSection("MainModul", "");
}

void TFrontplatte::BuildWebPage(int panel, const std::string& request, TWebPage& page) {
    if (WebMode() == 0) return;
    RefreshWebNames();
    WriteWebPageFrame(panel, page);
    // The size after the frame is the mark for the tests below: if it has not grown, no element
    // has written anything.
    const std::size_t framed = page.size();
    if (root_ != nullptr) root_->WritePageElements(panel, request, page);
    // A panel the window does not have (and no element of it): the page says so.
    const int tabs = TabControl1->count();
    // A window without tabs still has panel 0, hence the minimum of 1: with 0 tabs, panel 0 stays
    // blank and panel 1 gets the message. An existing panel without elements is no error.
    if (request.empty() && page.size() == framed && (panel < 0 || panel >= std::max(1, tabs))) {
        page.push_back(std::string("<p>") +
                       ByLanguage("Diese Frontplatte gibt es nicht.", "There is no such front panel.",
                                  "Ce panneau avant n'existe pas.") +
                       "</p>");
    }
    // An element the panel does not publish (gone, renamed, or never there): the page says so and
    // leads back to the panel.
    if (!request.empty() && page.size() == framed) {
        page.push_back(std::string("<p>") +
                       ByLanguage("Auf dieser Frontplatte gibt es kein ver\xF6" "ffentlichtes Element \"",
                                  "This front panel has no published element \"",
                                  "Ce panneau de contr\xF4le n'a aucun \xE9l\xE9ment publi\xE9 \"") +
                       HtmlEscape(request) + "\".</p>");
        page.push_back("<p><A HREF=\"/Front?ClientNo=" + std::to_string(FrontPanelState().WebClientNo) +
                       "&FPLNo=" + std::to_string(panel) + "\">" +
                       ByLanguage("Zur Frontplatte", "To the front panel", "Vers le panneau de contr\xF4le") + "</A></p>");
    }
}

void TFrontplatte::WriteWebPageFrame(int panel, TWebPage& page) {
    if (WebMode() == 0) return;
    // The root page's own colour is used only when it does not follow the panel; without a root
    // page the common panel colour applies.
    const int32_t colour =
        root_ != nullptr && !root_->BackgroundFollowsPanel ? root_->HintergrundFarbe : FrontPanelState().PanelColor;
    const int tabs = TabControl1->count();
    std::string title = HtmlEscape(Title);
    if (tabs > 1) {
        // A panel out of range gets an empty caption, as the frame is written before BuildWebPage
        // tests the number.
        const std::string caption = panel >= 0 && panel < tabs ? ToCp1252(TabControl1->tabText(panel)) : std::string();
        title += " - " + HtmlEscape(caption);
    }
    page.push_back("<BASEFONT SIZE=\"2\">");
    page.push_back("<BODY BGCOLOR=" + ColorToHtml(colour) + ">");
    page.push_back("<TITLE>" + title + "</TITLE>");
    page.push_back("<FONT Size=\"5\">" + HtmlEscape(Title) + "</FONT></BR></BR>");
    // Links to the panels appear only when there is more than one, with the current one in bold.
    if (tabs > 1) {
        page.push_back(" | ");
        for (int i = 0; i < tabs; ++i) {
            page.push_back(i == panel ? "<span style=\"font-weight:bold\">" : "<span style=\"font-weight:normal\">");
            page.push_back("<A HREF=\"/Front?ClientNo=" + std::to_string(FrontPanelState().WebClientNo) +
                           "&FPLNo=" + std::to_string(i) + "\">" + HtmlEscape(ToCp1252(TabControl1->tabText(i))) +
                           "</A>");
            page.push_back("</span> | ");
        }
    }
    if (Options.HelpBtn) {
        // The name the help document is served under: the file the help button opens.
        const std::string help = FileNameOf(PanelFilePath(Options.HelpFile));
        // Encoded for the address first and then escaped for the attribute. The name has to equal
        // the one NewClientNo copies the document under.
        page.push_back("<a href=\"/TempFiles/" + HtmlEscape(UrlEncode(help)) + "\">Help</a>");
    }
    page.push_back("</BR>");
}

}  // namespace nemrix
