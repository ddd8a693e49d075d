#include "CompanionServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tessoweb {

namespace {

constexpr int kMaxRequestHead = 16 * 1024;        // an HTTP request's line and headers
constexpr int kMaxLinkLine = 4 * 1024 * 1024;     // one line of a program's answer
constexpr int kMaxPageLines = 1000000;
constexpr int kMaxCaption = 1000;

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
        return entry.absoluteFilePath();
    }
    return {};
}

// =============================================================================== server

TCompanionServer::TCompanionServer(TSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    if (settings_.DataFolder.isEmpty()) settings_.DataFolder = DefaultDataFolder();
    if (!settings_.DataFolder.endsWith(QLatin1Char('/'))) settings_.DataFolder += QLatin1Char('/');
}

TCompanionServer::~TCompanionServer() {
    for (auto& [socket, program] : programs_) {
        if (program->Socket) QObject::disconnect(program->Socket, nullptr, this, nullptr);
    }
}

bool TCompanionServer::Start(QString* error) {
    if (!QDir().mkpath(settings_.DataFolder + QStringLiteral("TempFiles"))) {
        if (error) *error = QStringLiteral("cannot create ") + settings_.DataFolder + QStringLiteral("TempFiles");
        return false;
    }
    link_ = new QTcpServer(this);
    http_ = new QTcpServer(this);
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
    return true;
}

quint16 TCompanionServer::LinkPort() const { return link_ ? link_->serverPort() : 0; }
quint16 TCompanionServer::HttpPort() const { return http_ ? http_->serverPort() : 0; }

// =============================================================================== programs

void TCompanionServer::NewProgram() {
    while (QTcpSocket* socket = link_->nextPendingConnection()) {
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
    for (TJob& job : program->Jobs) {
        if (job.Done) job.Done(false, {});
    }
}

void TCompanionServer::ProgramData(TProgram& program) {
    QTcpSocket* socket = program.Socket;
    if (socket == nullptr) return;
    program.Buffer += socket->readAll();
    for (;;) {
        const int lf = program.Buffer.indexOf('\n');
        if (lf < 0) {
            if (program.Buffer.size() > kMaxLinkLine) socket->abort();
            return;
        }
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
        // The program's current number: kept when free, else the lowest free number.
        int wanted = 0;
        if (!ParseInt(line, wanted) || wanted < 1 || ProgramByNumber(wanted) != nullptr) {
            wanted = 1;
            while (ProgramByNumber(wanted) != nullptr) ++wanted;
        }
        program.Number = wanted;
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
        if (!ParseInt(line, count) || count < 0 || count > kMaxPageLines) {
            socket->abort();
            return;
        }
        program.PageCount = count;
        program.Page.clear();
    } else {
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
    if (done.Done) done.Done(true, page);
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
        if (done.Done) done.Done(true, {});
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
        if (job.Done) job.Done(false, {});
        return;
    }
    program->Jobs.push_back(std::move(job));
    SendNext(*program);
}

// =============================================================================== HTTP

void TCompanionServer::NewHttpClient() {
    while (QTcpSocket* socket = http_->nextPendingConnection()) {
        requests_[socket] = {};
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { HttpData(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            requests_.erase(socket);
            socket->deleteLater();
        });
    }
}

void TCompanionServer::HttpData(QTcpSocket* socket) {
    const auto it = requests_.find(socket);
    if (it == requests_.end()) return;
    QByteArray& head = it->second;
    if (head.isNull()) head = QByteArray("");
    head += socket->readAll();
    int end = head.indexOf("\r\n\r\n");
    if (end < 0) end = head.indexOf("\n\n");
    if (end < 0) {
        if (head.size() > kMaxRequestHead) Reply(socket, 400, "text/plain", "request too large\n");
        return;
    }
    const int lineEnd = head.indexOf('\n');
    QByteArray requestLine = head.left(lineEnd);
    if (requestLine.endsWith('\r')) requestLine.chop(1);
    // One request per connection: further data is not read.
    QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    requests_.erase(it);
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/")) {
        Reply(socket, 400, "text/plain", "bad request\n");
        return;
    }
    Serve(socket, parts[0], parts[1]);
}

void TCompanionServer::Serve(QTcpSocket* socket, const QByteArray& method, const QByteArray& target) {
    if (method != "GET") {
        Reply(socket, 405, "text/plain", "only GET\n");
        return;
    }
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
    const auto pageDone = [this, client](bool ok, const QList<QByteArray>& page) {
        if (client) ReplyPage(client, ok, page);
    };

    if (path == "/" || path.compare("/index.html", Qt::CaseInsensitive) == 0) {
        Reply(socket, 200, "text/html; charset=windows-1252", ProgramList());
        return;
    }
    if (path.toLower().startsWith("/tempfiles/")) {
        const QString name = QString::fromUtf8(path.mid(int(sizeof("/tempfiles/")) - 1));
        const QString file = FindTempFile(settings_.DataFolder + QStringLiteral("TempFiles"), name);
        if (file.isEmpty()) {
            const bool refused = name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") ||
                                 name == QLatin1String(".");
            Reply(socket, refused ? 403 : 404, "text/plain", refused ? "refused\n" : "not found\n");
            return;
        }
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            Reply(socket, 404, "text/plain", "not found\n");
            return;
        }
        const QByteArray type = file.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ? "image/jpeg"
                                : file.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
                                        file.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
                                    ? "text/html"
                                    : "application/octet-stream";
        Reply(socket, 200, type, f.readAll());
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
    if (path == "/Details") {
        int action = 0;
        const QByteArray control = Item(items, "Control");
        if (!ParseInt(Item(items, "ClientNo"), client_no) || !ParseInt(Item(items, "FPLNo"), panel) ||
            !ParseInt(Item(items, "Action"), action) || !IsLineSafe(control)) {
            Reply(socket, 400, "text/plain", "ClientNo, FPLNo, Control and Action expected\n");
            return;
        }
        Submit(client_no, {{"Action!", query, QByteArray::number(action)}, false, {}});
        Submit(client_no, {{"FPL=" + QByteArray::number(panel), control}, true, pageDone});
        return;
    }
    if (path == "/Submit") {
        // The form's fields are named "Client<number>.FPL<panel>.<element>".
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
        Submit(client_no, {{"Action!", query, "12"}, false, {}});
        Submit(client_no, {{"FPL=" + QByteArray::number(panel), ""}, true, pageDone});
        return;
    }
    Reply(socket, 404, "text/plain", "not found\n");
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

void TCompanionServer::ReplyPage(QTcpSocket* socket, bool ok, const QList<QByteArray>& page) {
    if (!ok) {
        Reply(socket, 502, "text/plain", "the program did not answer\n");
        return;
    }
    QByteArray body = "<html>\r\n";
    for (const QByteArray& line : page) body += line + "\r\n";
    body += "</body></html>\r\n";
    Reply(socket, 200, "text/html; charset=windows-1252", body);
}

void TCompanionServer::Reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " " + StatusText(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-cache\r\nConnection: close\r\n\r\n";
    out += body;
    socket->write(out);
    socket->disconnectFromHost();
}

}  // namespace tessoweb
