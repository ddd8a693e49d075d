#include "CompanionServer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "platform/SocketOwner.h"

namespace tessoweb {

namespace {

constexpr int kMaxRequestHead = 16 * 1024;        // an HTTP request's line and headers
constexpr qint64 kMaxDropped = 64 * 1024;         // bytes after a request head before the close
constexpr int kMaxLinkLine = 1024 * 1024;         // one line of a program's answer
constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;  // one page of a program
constexpr int kMaxPageLines = 200000;
constexpr int kMaxCaption = 1000;
constexpr qint64 kFileChunk = 64 * 1024;          // a served file goes out in pieces of this size
constexpr int kResumeAfterMs = 200;               // a listener that could not accept tries again
constexpr rlim_t kWantedDescriptors = 4096;
// Descriptors kept for the program links, the listeners, served files and the runtime's own.
constexpr int kDescriptorReserve = 64;

QByteArray HtmlEscape(const QByteArray& text) {
    QByteArray out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// A strict decimal number (optional sign, digits only, within int).
bool ParseInt(const QByteArray& text, int& value) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || text.isEmpty() || text.trimmed() != text) return false;
    value = v;
    return true;
}

// The items of a query text: names and values percent-decoded ("+" a blank).
std::multimap<QByteArray, QByteArray> QueryItems(const QByteArray& query) {
    std::multimap<QByteArray, QByteArray> items;
    for (const QByteArray& item : query.split('&')) {
        if (item.isEmpty()) continue;
        const int eq = item.indexOf('=');
        const QByteArray name = eq < 0 ? item : item.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
        items.emplace(PercentDecode(name, true), PercentDecode(value, true));
    }
    return items;
}

QByteArray Item(const std::multimap<QByteArray, QByteArray>& items, const char* name) {
    const auto it = items.find(name);
    return it == items.end() ? QByteArray() : it->second;
}

// A text that may travel as one line of the link: no control characters.
bool IsLineSafe(const QByteArray& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

bool Digits(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 5) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Host and port compared as the browser's origin: "host" and "host:80" are one.
bool SameAuthority(const QByteArray& a, const QByteArray& b) {
    const auto norm = [](QByteArray s) {
        s = s.trimmed().toLower();
        if (s.endsWith(":80")) s.chop(3);
        return s;
    };
    return !a.isEmpty() && norm(a) == norm(b);
}

// Equal texts, compared in a time that does not depend on where they differ.
bool SameSecret(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size() || a.isEmpty()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

QByteArray RandomToken() {
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return bytes.toHex();
}

QByteArray StatusText(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 502: return "Bad Gateway";
        default: return "Error";
    }
}

QByteArray ReplyHead(int status, const QByteArray& type, qint64 length) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " " + StatusText(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    // The pages operate the panels: no other site may frame them, and the tokens in their links go
    // to no other site.
    out += "Cache-Control: no-cache\r\nX-Frame-Options: SAMEORIGIN\r\nReferrer-Policy: same-origin\r\n";
    out += "Connection: close\r\n\r\n";
    return out;
}

}  // namespace

QString DefaultDataFolder() {
    QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (shared.isEmpty()) shared = QDir::homePath();
    if (!shared.endsWith(QLatin1Char('/'))) shared += QLatin1Char('/');
    return shared + QStringLiteral("TessoWebServer10/");
}

void ReadSettingsFile(TSettings& settings) {
    const QString name = settings.DataFolder + QStringLiteral("TessoWebServer.ini");
    if (!QFileInfo(name).isFile()) return;
    QSettings ini(name, QSettings::IniFormat);
    const QHostAddress address(ini.value(QStringLiteral("Http/Address"), settings.HttpAddress.toString()).toString());
    if (!address.isNull()) settings.HttpAddress = address;
    bool ok = false;
    const uint httpPort = ini.value(QStringLiteral("Http/Port"), settings.HttpPort).toUInt(&ok);
    if (ok && httpPort <= 65535) settings.HttpPort = static_cast<quint16>(httpPort);
    const uint linkPort = ini.value(QStringLiteral("Link/Port"), settings.LinkPort).toUInt(&ok);
    if (ok && linkPort <= 65535) settings.LinkPort = static_cast<quint16>(linkPort);
    const auto number = [&](const char* key, int& value, int low, int high) {
        const int v = ini.value(QLatin1String(key), value).toInt(&ok);
        if (ok && v >= low && v <= high) value = v;
    };
    number("Http/HeadTimeout", settings.HeadTimeoutMs, 50, 600000);
    number("Http/MaxConnections", settings.MaxConnections, 1, 100000);
    number("Http/MaxPerPeer", settings.MaxPerPeer, 1, 100000);
    // A list value: QSettings splits it at the commas itself.
    for (const QString& host : ini.value(QStringLiteral("Http/Hosts")).toStringList()) {
        if (!host.trimmed().isEmpty()) settings.HostNames << host.trimmed().toLower();
    }
}

QByteArray PercentDecode(const QByteArray& text, bool plusIsBlank) {
    QByteArray in = text;
    if (plusIsBlank) in.replace('+', ' ');
    return QByteArray::fromPercentEncoding(in);
}

QString FindTempFile(const QString& tempFolder, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        return {};
    }
    const QDir folder(tempFolder);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (entry.fileName().compare(name, Qt::CaseInsensitive) != 0) continue;
        if (entry.isSymLink() || !entry.isFile()) continue;
        return entry.fileName();
    }
    return {};
}

int OpenTempFile(const QString& tempFolder, const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String(".")) {
        return -1;
    }
    const int folder = ::open(QFile::encodeName(tempFolder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return -1;
    const int fd = ::openat(folder, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ::close(folder);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<QByteArray> TRequestHead::Field(const QByteArray& name) const {
    const auto [first, last] = Fields.equal_range(name);
    if (first == last) return QByteArray();
    if (std::next(first) != last) return std::nullopt;
    return first->second;
}

bool ParseRequestHead(const QByteArray& head, TRequestHead& out) {
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) line.chop(1);
    }
    if (lines.isEmpty()) return false;
    const QList<QByteArray> words = lines[0].split(' ');
    if (words.size() != 3 || words[0].isEmpty() || words[1].isEmpty() || !words[2].startsWith("HTTP/")) return false;
    out = {};
    out.Method = words[0];
    out.Target = words[1];
    out.Version = words[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) return false;
        out.Fields.emplace(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    return true;
}

QByteArray HostOfAuthority(const QByteArray& authority) {
    const QByteArray a = authority.trimmed().toLower();
    QByteArray host;
    QByteArray rest;
    if (a.startsWith('[')) {
        const qsizetype end = a.indexOf(']');
        if (end < 0) return {};
        host = a.mid(1, end - 1);
        rest = a.mid(end + 1);
    } else {
        const qsizetype colon = a.indexOf(':');
        if (colon >= 0 && a.lastIndexOf(':') != colon) return {};  // an IPv6 address without brackets
        host = colon < 0 ? a : a.left(colon);
        rest = colon < 0 ? QByteArray() : a.mid(colon);
    }
    if (!rest.isEmpty() && !(rest.startsWith(':') && Digits(rest.mid(1)))) return {};
    if (host.isEmpty()) return {};
    for (char c : host) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == '/' || c == '@' || c == '\\' || c == 0x7F) return {};
    }
    return host;
}

QByteArray AuthorityOfUrl(const QByteArray& url) {
    const QByteArray u = url.trimmed();
    if (!u.toLower().startsWith("http://")) return {};
    QByteArray authority = u.mid(7);
    for (char stop : {'/', '?', '#'}) {
        const qsizetype at = authority.indexOf(stop);
        if (at >= 0) authority.truncate(at);
    }
    if (authority.contains('@') || HostOfAuthority(authority).isEmpty()) return {};
    return authority.toLower();
}

QByteArray WithPageToken(const QByteArray& body, const QByteArray& token) {
    static const QByteArray kForm = "<form";
    static const QByteArray kDetails = "/Details?";
    const QByteArray lower = body.toLower();
    const QByteArray field = "<input type=\"hidden\" name=\"Token\" value=\"" + token + "\">";
    QByteArray out;
    out.reserve(body.size() + 256);
    qsizetype pos = 0;
    for (;;) {
        qsizetype form = lower.indexOf(kForm, pos);
        // Only the tag itself: "<form" followed by a blank, "/" or ">".
        while (form >= 0 && form + kForm.size() < lower.size()) {
            const char next = lower[form + kForm.size()];
            if (next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '>' || next == '/') break;
            form = lower.indexOf(kForm, form + 1);
        }
        if (form >= 0 && form + kForm.size() >= lower.size()) form = -1;
        const qsizetype details = body.indexOf(kDetails, pos);
        if (form < 0 && details < 0) break;
        if (form >= 0 && (details < 0 || form < details)) {
            const qsizetype close = body.indexOf('>', form);
            if (close < 0) break;
            out += body.mid(pos, close + 1 - pos);
            out += field;
            pos = close + 1;
        } else {
            out += body.mid(pos, details + kDetails.size() - pos);
            out += "Token=" + token + "&";
            pos = details + kDetails.size();
        }
    }
    out += body.mid(pos);
    return out;
}

QByteArray WithoutToken(const QByteArray& query) {
    QList<QByteArray> kept;
    for (const QByteArray& item : query.split('&')) {
        const qsizetype eq = item.indexOf('=');
        if (PercentDecode(eq < 0 ? item : item.left(eq), true) == "Token") continue;
        kept << item;
    }
    return kept.join('&');
}

// =============================================================================== server

TCompanionServer::TCompanionServer(TSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    if (settings_.DataFolder.isEmpty()) settings_.DataFolder = DefaultDataFolder();
    if (!settings_.DataFolder.endsWith(QLatin1Char('/'))) settings_.DataFolder += QLatin1Char('/');
    if (!settings_.LinkOwner) {
        settings_.LinkOwner = [](const QTcpSocket& socket) { return nemrix::platform::PeerSocketOwner(socket); };
    }
    if (!settings_.NewToken) settings_.NewToken = RandomToken;
}

TCompanionServer::~TCompanionServer() {
    for (auto& [socket, program] : programs_) {
        if (program->Socket) QObject::disconnect(program->Socket, nullptr, this, nullptr);
    }
    for (auto& [socket, client] : clients_) QObject::disconnect(socket, nullptr, this, nullptr);
}

bool TCompanionServer::Start(QString* error) {
    if (!QDir().mkpath(settings_.DataFolder + QStringLiteral("TempFiles"))) {
        if (error) *error = QStringLiteral("cannot create ") + settings_.DataFolder + QStringLiteral("TempFiles");
        return false;
    }
    // Browser connections stay below what the process may open, with room for the program links.
    struct rlimit limit {};
    long descriptors = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        if (limit.rlim_cur < kWantedDescriptors && limit.rlim_cur < limit.rlim_max) {
            struct rlimit raised = limit;
            raised.rlim_cur = std::min(limit.rlim_max, kWantedDescriptors);
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
        }
        descriptors = limit.rlim_cur == RLIM_INFINITY ? 1L << 20 : static_cast<long>(limit.rlim_cur);
    }
    const long room = descriptors - settings_.MaxPrograms - kDescriptorReserve;
    connectionLimit_ = static_cast<int>(std::clamp<long>(std::min<long>(settings_.MaxConnections, room), 1, 1L << 20));

    link_ = new QTcpServer(this);
    http_ = new QTcpServer(this);
    resume_ = new QTimer(this);
    resume_->setSingleShot(true);
    resume_->setInterval(kResumeAfterMs);
    QObject::connect(resume_, &QTimer::timeout, this, [this] { ResumeAccepting(); });
    if (!link_->listen(settings_.LinkAddress, settings_.LinkPort)) {
        if (error) *error = QStringLiteral("link port: ") + link_->errorString();
        return false;
    }
    if (!http_->listen(settings_.HttpAddress, settings_.HttpPort)) {
        if (error) *error = QStringLiteral("HTTP port: ") + http_->errorString();
        return false;
    }
    QObject::connect(link_, &QTcpServer::newConnection, this, [this] { NewProgram(); });
    QObject::connect(http_, &QTcpServer::newConnection, this, [this] { NewHttpClient(); });
    // A failed accept (no descriptor left, say) makes the listener pause: it resumes shortly.
    for (QTcpServer* server : {link_, http_}) {
        QObject::connect(server, &QTcpServer::acceptError, this, [this] { resume_->start(); });
    }
    return true;
}

quint16 TCompanionServer::LinkPort() const { return link_ ? link_->serverPort() : 0; }
quint16 TCompanionServer::HttpPort() const { return http_ ? http_->serverPort() : 0; }

void TCompanionServer::ResumeAccepting() {
    if (link_ != nullptr) link_->resumeAccepting();
    if (http_ != nullptr) http_->resumeAccepting();
}

bool TCompanionServer::HostAllowed(const QByteArray& hostField) const {
    const QByteArray host = HostOfAuthority(hostField);
    if (host.isEmpty()) return false;
    if (host == "localhost") return true;
    for (const QString& name : settings_.HostNames) {
        if (QString::fromLatin1(host).compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    QHostAddress address;
    if (!address.setAddress(QString::fromLatin1(host))) return false;
    const QHostAddress& listening = settings_.HttpAddress;
    if (listening == QHostAddress::Any || listening == QHostAddress::AnyIPv4 || listening == QHostAddress::AnyIPv6) {
        if (address.isLoopback()) return true;
        const QList<QHostAddress> own = QNetworkInterface::allAddresses();
        return std::any_of(own.begin(), own.end(), [&](const QHostAddress& a) {
            return a.isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
        });
    }
    return listening.isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
}

// =============================================================================== programs

void TCompanionServer::NewProgram() {
    while (QTcpSocket* socket = link_->nextPendingConnection()) {
        // Only a program of this user publishes under the companion's pages.
        const std::optional<uint32_t> owner = settings_.LinkOwner(*socket);
        if (static_cast<int>(programs_.size()) >= settings_.MaxPrograms || !owner ||
            *owner != static_cast<uint32_t>(::getuid())) {
            if (owner && *owner != static_cast<uint32_t>(::getuid())) {
                std::fprintf(stderr, "TessoWebServer10: link of user %u refused\n", unsigned(*owner));
            }
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setReadBufferSize(kMaxLinkLine);
        auto program = std::make_unique<TProgram>();
        program->Socket = socket;
        program->Timeout = new QTimer(socket);
        program->Timeout->setSingleShot(true);
        program->Timeout->setInterval(settings_.AnswerTimeoutMs);
        QObject::connect(program->Timeout, &QTimer::timeout, socket, [socket] { socket->abort(); });
        TProgram& p = *program;
        programs_[socket] = std::move(program);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, &p] { ProgramData(p); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { DropProgram(socket); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { DropProgram(socket); });
        socket->write("Name?\r\n" + QDir::toNativeSeparators(settings_.DataFolder).toUtf8() + "\r\n");
        p.Timeout->start();
    }
}

void TCompanionServer::DropProgram(QTcpSocket* socket) {
    const auto it = programs_.find(socket);
    if (it == programs_.end()) return;
    std::unique_ptr<TProgram> program = std::move(it->second);
    programs_.erase(it);
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
    bool first = true;
    for (TJob& job : program->Jobs) {
        const TPageResult result = first && program->Busy && program->TooLarge ? TPageResult::TooLarge : TPageResult::Failed;
        first = false;
        if (job.Done) job.Done(result, {}, {});
    }
    ResumeAccepting();
}

void TCompanionServer::ProgramData(TProgram& program) {
    QTcpSocket* socket = program.Socket;
    if (socket == nullptr) return;
    program.Buffer += socket->readAll();
    for (;;) {
        const qsizetype lf = program.Buffer.indexOf('\n');
        if (lf > kMaxLinkLine || (lf < 0 && program.Buffer.size() > kMaxLinkLine)) {
            // A line beyond the limit: the link is closed, the page asked for is refused.
            program.TooLarge = true;
            program.Buffer.clear();
            socket->abort();
            DropProgram(socket);
            return;
        }
        if (lf < 0) return;
        QByteArray line = program.Buffer.left(lf);
        program.Buffer.remove(0, lf + 1);
        if (line.endsWith('\r')) line.chop(1);
        ProgramLine(program, line);
        // The line may have ended the link.
        if (programs_.find(socket) == programs_.end()) return;
    }
}

void TCompanionServer::ProgramLine(TProgram& program, const QByteArray& line) {
    QTcpSocket* socket = program.Socket;
    if (!program.Named) {
        if (program.NameLines == 0) {
            program.Caption = line.left(kMaxCaption);
            program.NameLines = 1;
            return;
        }
        // The program's current number: kept when no live link holds it, else the lowest free one.
        int wanted = 0;
        if (!ParseInt(line, wanted) || wanted < 1 || ProgramByNumber(wanted) != nullptr) {
            wanted = 1;
            while (ProgramByNumber(wanted) != nullptr) ++wanted;
        }
        program.Number = wanted;
        program.Token = settings_.NewToken();
        program.Named = true;
        program.Timeout->stop();
        socket->write(QByteArray::number(wanted) + "\r\n");
        SendNext(program);
        return;
    }
    if (!program.Busy || program.Jobs.empty()) return;  // nothing was asked: ignored
    TJob& job = program.Jobs.front();
    if (program.PageCount < 0) {
        int count = 0;
        if (!ParseInt(line, count) || count < 0) {
            socket->abort();
            DropProgram(socket);
            return;
        }
        if (count > kMaxPageLines) {
            program.TooLarge = true;
            socket->abort();
            DropProgram(socket);
            return;
        }
        program.PageCount = count;
        program.PageBytes = 0;
        program.Page.clear();
    } else {
        program.PageBytes += line.size() + 2;
        if (program.PageBytes > kMaxPageBytes) {
            program.TooLarge = true;
            program.Page.clear();
            socket->abort();
            DropProgram(socket);
            return;
        }
        program.Page.append(line);
        --program.PageCount;
    }
    if (program.PageCount > 0) return;
    // The whole page is there: acknowledged, handed on, the next job sent.
    socket->write("OK\r\n");
    TJob done = std::move(job);
    program.Jobs.pop_front();
    program.Busy = false;
    program.PageCount = -1;
    program.Timeout->stop();
    const QList<QByteArray> page = std::move(program.Page);
    program.Page.clear();
    const QByteArray token = program.Token;
    if (done.Done) done.Done(TPageResult::Ok, page, token);
    if (programs_.find(socket) != programs_.end()) SendNext(program);
}

void TCompanionServer::SendNext(TProgram& program) {
    while (program.Named && !program.Busy && !program.Jobs.empty()) {
        TJob& job = program.Jobs.front();
        QByteArray out;
        for (const QByteArray& line : job.Lines) out += line + "\r\n";
        program.Socket->write(out);
        if (job.ExpectsPage) {
            program.Busy = true;
            program.PageCount = -1;
            program.Timeout->start();
            return;
        }
        TJob done = std::move(job);
        program.Jobs.pop_front();
        if (done.Done) done.Done(TPageResult::Ok, {}, program.Token);
    }
}

TCompanionServer::TProgram* TCompanionServer::ProgramByNumber(int number) {
    for (auto& [socket, program] : programs_) {
        if (program->Named && program->Number == number) return program.get();
    }
    return nullptr;
}

void TCompanionServer::Submit(int number, TJob job) {
    TProgram* program = ProgramByNumber(number);
    if (program == nullptr) {
        if (job.Done) job.Done(TPageResult::Failed, {}, {});
        return;
    }
    program->Jobs.push_back(std::move(job));
    SendNext(*program);
}

// =============================================================================== HTTP

void TCompanionServer::NewHttpClient() {
    while (QTcpSocket* socket = http_->nextPendingConnection()) {
        const QHostAddress address = socket->peerAddress();
        const QString peer = address.toString();
        const bool perPeer = !address.isLoopback();
        const auto count = perPeer_.find(peer);
        const bool peerFull = perPeer && count != perPeer_.end() && count->second >= settings_.MaxPerPeer;
        const bool full = static_cast<int>(clients_.size()) >= connectionLimit_;
        if (peerFull || full) {
            // The oldest idle connection makes room; when every one is busy the new one goes.
            QTcpSocket* oldest = OldestWaiting(peerFull ? &peer : nullptr);
            if (oldest == nullptr) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            oldest->abort();
            DropHttpClient(oldest);
        }
        if (perPeer) ++perPeer_[peer];
        // Nothing beyond a request head is buffered.
        socket->setReadBufferSize(kMaxRequestHead);
        THttpClient& client = clients_[socket];
        client.Peer = peer;
        client.PerPeer = perPeer;
        client.Order = ++accepted_;
        client.Deadline = new QTimer(socket);
        client.Deadline->setSingleShot(true);
        client.Deadline->setInterval(settings_.HeadTimeoutMs);
        QObject::connect(client.Deadline, &QTimer::timeout, this, [this, socket] {
            socket->abort();
            DropHttpClient(socket);
        });
        client.Deadline->start();
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { HttpData(socket); });
        QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            const auto it = clients_.find(socket);
            if (it == clients_.end()) return;
            // An answer on its way: the deadline counts from the last progress.
            if (it->second.Phase == TPhase::Answering) it->second.Deadline->start(settings_.WriteTimeoutMs);
            if (it->second.File) SendFileChunk(socket);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { DropHttpClient(socket); });
    }
}

void TCompanionServer::DropHttpClient(QTcpSocket* socket) {
    const auto it = clients_.find(socket);
    if (it == clients_.end()) return;
    const QString peer = it->second.Peer;
    const bool perPeer = it->second.PerPeer;
    clients_.erase(it);
    if (perPeer && --perPeer_[peer] <= 0) perPeer_.erase(peer);
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
    ResumeAccepting();
}

QTcpSocket* TCompanionServer::OldestWaiting(const QString* peer) const {
    QTcpSocket* oldest = nullptr;
    quint64 order = 0;
    for (const auto& [socket, client] : clients_) {
        if (client.Phase != TPhase::Head || (peer != nullptr && client.Peer != *peer)) continue;
        if (oldest == nullptr || client.Order < order) {
            oldest = socket;
            order = client.Order;
        }
    }
    return oldest;
}

void TCompanionServer::HttpData(QTcpSocket* socket) {
    const auto it = clients_.find(socket);
    if (it == clients_.end()) {
        socket->readAll();
        return;
    }
    THttpClient& client = it->second;
    if (client.Phase != TPhase::Head) {
        // A GET has no body: what follows the head is dropped, and a client that keeps sending is
        // cut off.
        client.Dropped += socket->readAll().size();
        if (client.Dropped > kMaxDropped) {
            socket->abort();
            DropHttpClient(socket);
        }
        return;
    }
    client.Head += socket->readAll();
    qsizetype end = client.Head.indexOf("\r\n\r\n");
    qsizetype endLength = 4;
    const qsizetype bare = client.Head.indexOf("\n\n");
    if (bare >= 0 && (end < 0 || bare < end)) {
        end = bare;
        endLength = 2;
    }
    if (end < 0) {
        if (client.Head.size() > kMaxRequestHead) {
            client.Phase = TPhase::Answering;
            client.Head.clear();
            Reply(socket, 400, "text/plain", "request too large\n");
        }
        return;
    }
    client.Dropped = client.Head.size() - end - endLength;
    const QByteArray head = client.Head.left(end);
    client.Head.clear();
    client.Phase = TPhase::Answering;
    // The program's answer and the browser's taking it: the page wait, then the write deadline.
    client.Deadline->start(settings_.AnswerTimeoutMs + settings_.WriteTimeoutMs);
    TRequestHead request;
    if (!ParseRequestHead(head, request)) {
        Reply(socket, 400, "text/plain", "bad request\n");
        return;
    }
    Serve(socket, request);
}

bool TCompanionServer::FromOwnPage(const TRequestHead& head) const {
    const QByteArray host = head.Field("host").value_or(QByteArray());
    for (const char* name : {"origin", "referer"}) {
        const std::optional<QByteArray> value = head.Field(name);
        if (!value) return false;  // given twice
        if (value->isEmpty()) continue;
        if (!SameAuthority(AuthorityOfUrl(*value), host)) return false;
    }
    return true;
}

bool TCompanionServer::TokenMatches(int number, const std::multimap<QByteArray, QByteArray>& items) {
    const TProgram* program = ProgramByNumber(number);
    if (program == nullptr) return false;
    const auto [first, last] = items.equal_range("Token");
    if (first == last || std::next(first) != last) return false;
    return SameSecret(first->second, program->Token);
}

void TCompanionServer::Serve(QTcpSocket* socket, const TRequestHead& head) {
    if (head.Method != "GET") {
        Reply(socket, 405, "text/plain", "only GET\n");
        return;
    }
    // The names the companion answers to: a page that another name leads to (a name of some other
    // site that now resolves to this machine) is not served.
    const std::optional<QByteArray> host = head.Field("host");
    if (!host || host->isEmpty()) {
        Reply(socket, 400, "text/plain", "one Host field expected\n");
        return;
    }
    if (!HostAllowed(*host)) {
        Reply(socket, 403, "text/plain", "unknown host name\n");
        return;
    }
    const QByteArray& target = head.Target;
    for (char c : target) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            Reply(socket, 400, "text/plain", "bad request\n");
            return;
        }
    }
    const int q = target.indexOf('?');
    const QByteArray rawPath = q < 0 ? target : target.left(q);
    const QByteArray query = q < 0 ? QByteArray() : target.mid(q + 1);
    // Windows names: "\" is a "/".
    QByteArray path = PercentDecode(rawPath, false);
    path.replace('\\', '/');
    const auto items = QueryItems(query);
    const QPointer<QTcpSocket> client(socket);
    const auto pageDone = [this, client](TPageResult result, const QList<QByteArray>& page, const QByteArray& token) {
        if (client) ReplyPage(client, result, page, token);
    };

    if (path == "/" || path.compare("/index.html", Qt::CaseInsensitive) == 0) {
        Reply(socket, 200, "text/html; charset=windows-1252", ProgramList());
        return;
    }
    if (path.toLower().startsWith("/tempfiles/")) {
        ServeFile(socket, QString::fromUtf8(path.mid(int(sizeof("/tempfiles/")) - 1)));
        return;
    }

    int client_no = 0, panel = 0;
    if (path == "/Front") {
        if (!ParseInt(Item(items, "ClientNo"), client_no) || !ParseInt(Item(items, "FPLNo"), panel)) {
            Reply(socket, 400, "text/plain", "ClientNo and FPLNo expected\n");
            return;
        }
        Submit(client_no, {{"FPL=" + QByteArray::number(panel), ""}, true, pageDone});
        return;
    }
    const bool details = path == "/Details";
    if (!details && path != "/Submit") {
        Reply(socket, 404, "text/plain", "not found\n");
        return;
    }
    // What operates the panel comes only from the companion's own pages.
    if (!FromOwnPage(head)) {
        Reply(socket, 403, "text/plain", "not from a page of this server\n");
        return;
    }
    if (details) {
        int action = 0;
        const QByteArray control = Item(items, "Control");
        if (!ParseInt(Item(items, "ClientNo"), client_no) || !ParseInt(Item(items, "FPLNo"), panel) ||
            !ParseInt(Item(items, "Action"), action) || !IsLineSafe(control)) {
            Reply(socket, 400, "text/plain", "ClientNo, FPLNo, Control and Action expected\n");
            return;
        }
        if (!TokenMatches(client_no, items)) {
            Reply(socket, 403, "text/plain", "the page's token is missing or outdated\n");
            return;
        }
        Submit(client_no, {{"Action!", WithoutToken(query), QByteArray::number(action)}, false, {}});
        Submit(client_no, {{"FPL=" + QByteArray::number(panel), control}, true, pageDone});
        return;
    }
    // A form: its fields are named "Client<number>.FPL<panel>.<element>".
    bool found = false;
    for (const auto& [name, value] : items) {
        if (!name.startsWith("Client")) continue;
        const int dot = name.indexOf('.');
        const int dot2 = dot < 0 ? -1 : name.indexOf('.', dot + 1);
        if (dot < 0 || dot2 < 0 || !name.mid(dot + 1).startsWith("FPL")) continue;
        if (!ParseInt(name.mid(6, dot - 6), client_no) || !ParseInt(name.mid(dot + 4, dot2 - dot - 4), panel)) continue;
        found = true;
        break;
    }
    if (!found) {
        Reply(socket, 400, "text/plain", "no form field\n");
        return;
    }
    if (!TokenMatches(client_no, items)) {
        Reply(socket, 403, "text/plain", "the page's token is missing or outdated\n");
        return;
    }
    Submit(client_no, {{"Action!", WithoutToken(query), "12"}, false, {}});
    Submit(client_no, {{"FPL=" + QByteArray::number(panel), ""}, true, pageDone});
}

void TCompanionServer::ServeFile(QTcpSocket* socket, const QString& name) {
    const QString folder = settings_.DataFolder + QStringLiteral("TempFiles");
    const QString found = FindTempFile(folder, name);
    if (found.isEmpty()) {
        const bool refused = name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") ||
                             name == QLatin1String(".");
        Reply(socket, refused ? 403 : 404, "text/plain", refused ? "refused\n" : "not found\n");
        return;
    }
    const int fd = OpenTempFile(folder, found);
    auto file = std::make_unique<QFile>();
    if (fd < 0 || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) ::close(fd);
        Reply(socket, 404, "text/plain", "not found\n");
        return;
    }
    const QByteArray type = found.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ? "image/jpeg"
                            : found.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
                                    found.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
                                ? "text/html"
                                : "application/octet-stream";
    socket->write(ReplyHead(200, type, file->size()));
    clients_[socket].File = std::move(file);
    SendFileChunk(socket);
}

void TCompanionServer::SendFileChunk(QTcpSocket* socket) {
    const auto it = clients_.find(socket);
    if (it == clients_.end() || !it->second.File) return;
    QFile& file = *it->second.File;
    while (socket->bytesToWrite() < kFileChunk) {
        const QByteArray chunk = file.read(kFileChunk);
        if (chunk.isEmpty()) {
            it->second.File.reset();
            socket->disconnectFromHost();
            return;
        }
        socket->write(chunk);
    }
}

QByteArray TCompanionServer::ProgramList() const {
    std::map<int, QByteArray> named;
    for (const auto& [socket, program] : programs_) {
        if (program->Named) named[program->Number] = program->Caption;
    }
    QByteArray body = "<html><head><title>TessoWebServer</title></head><body>\r\n";
    if (named.empty()) body += "<p>-</p>\r\n";
    for (const auto& [number, caption] : named) {
        body += "<a href=\"/Front?ClientNo=" + QByteArray::number(number) + "&amp;FPLNo=0\">" + HtmlEscape(caption) +
                "</a><br>\r\n";
    }
    body += "</body></html>\r\n";
    return body;
}

void TCompanionServer::ReplyPage(QTcpSocket* socket, TPageResult result, const QList<QByteArray>& page,
                                 const QByteArray& token) {
    if (clients_.find(socket) == clients_.end()) return;  // the browser is gone
    if (result == TPageResult::TooLarge) {
        Reply(socket, 502, "text/plain", "the program's page is larger than this server takes\n");
        return;
    }
    if (result != TPageResult::Ok) {
        Reply(socket, 502, "text/plain", "the program did not answer\n");
        return;
    }
    QByteArray body = "<html>\r\n";
    for (const QByteArray& line : page) body += line + "\r\n";
    body += "</body></html>\r\n";
    Reply(socket, 200, "text/html; charset=windows-1252", WithPageToken(body, token));
}

void TCompanionServer::Reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body) {
    socket->write(ReplyHead(status, type, body.size()) + body);
    socket->disconnectFromHost();
}

}  // namespace tessoweb
