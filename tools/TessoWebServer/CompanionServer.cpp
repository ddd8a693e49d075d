/*
 * Passes the front panel pages of linked programs on to web browsers, with one listener for the
 * programs and one for HTTP. A request runs from HttpData through ParseRequestHead to Serve, which
 * checks it and either answers at once or submits a job to a program. The job waits in a queue
 * until SendNext writes its lines; ProgramData and ProgramLine gather the answer, and the job's
 * Done callback replies to the browser. The maps programs_ and clients_, keyed by socket, hold the
 * shared state. A callback or an abort can remove an entry from them, so code that goes on
 * afterwards looks its socket up again.
 */
#include "CompanionServer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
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
#include <cctype>
#include <cstdio>
#include <memory>

#include "platform/SocketOwner.h"

namespace tessoweb {

namespace {

// Also the read buffer size of a browser's socket, so a large request waits in the system until
// HttpData takes more.
constexpr int kMaxRequestHead = 16 * 1024;        // an HTTP request's line and headers
constexpr qint64 kMaxDropped = 64 * 1024;         // bytes after a request head before the close
// Also the read buffer size of a program's socket. ProgramData closes a link whose line grows
// beyond it.
constexpr int kMaxLinkLine = 1024 * 1024;         // one line of a program's answer
constexpr qint64 kMaxPageBytes = 16 * 1024 * 1024;  // one page of a program
// Checked against the line count a program announces, before the page itself is read; the byte
// limit above is checked as the lines arrive.
constexpr int kMaxPageLines = 200000;
// In bytes. A longer caption is cut, not refused.
constexpr int kMaxCaption = 1000;
constexpr qint64 kFileChunk = 64 * 1024;          // a served file goes out in pieces of this size
constexpr int kResumeAfterMs = 200;               // a listener that could not accept tries again
constexpr int kLingerMs = 2000;                   // a closing connection's wait for the browser's end
// When this many are held, DropProgram empties the whole map before it adds the next one.
constexpr std::size_t kMaxGone = 256;             // captions kept of programs that have gone
constexpr int kRenameWaitMs = 1000;               // the list of programs waits this long for their captions
constexpr int kMessageRefreshSeconds = 5;         // a message page that waiting can mend reloads after this
const QByteArray kPanelColour = "#ECE9D8";        // the panel's colour when no page told another
// Start raises the process's soft descriptor limit towards this value, as far as the hard limit
// lets it.
constexpr rlim_t kWantedDescriptors = 4096;
// Descriptors kept for the program links, the listeners, served files and the runtime's own.
constexpr int kDescriptorReserve = 64;

// Works byte by byte, so text in a one-byte character set passes through unchanged. Both kinds of
// quotes are replaced too, which lets the result stand inside a quoted attribute as well as in
// running text.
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
    // On failure the caller's value stays as it was.
    bool ok = false;
    const int v = text.toInt(&ok);
    // toInt skips blanks around the number, so the comparison with the trimmed text is what
    // refuses them: "-3" gives -3, while " 3" and the empty text fail.
    if (!ok || text.isEmpty() || text.trimmed() != text) return false;
    value = v;
    return true;
}

// The items of a query text: names and values percent-decoded ("+" a blank).
std::multimap<QByteArray, QByteArray> QueryItems(const QByteArray& query) {
    // A multimap keeps a name that is given twice, which TokenMatches needs in order to refuse a
    // doubled token.
    std::multimap<QByteArray, QByteArray> items;
    for (const QByteArray& item : query.split('&')) {
        if (item.isEmpty()) continue;
        const int eq = item.indexOf('=');
        const QByteArray name = eq < 0 ? item : item.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
        // Decoding comes after the split, so an encoded "&" or "=" stays part of its value:
        // "a=1%262&b" gives a the value "1&2" and b an empty one.
        items.emplace(PercentDecode(name, true), PercentDecode(value, true));
    }
    return items;
}

// A missing name and an empty value look the same here. Where the difference matters the caller
// asks the map itself, as Serve does for "Action".
QByteArray Item(const std::multimap<QByteArray, QByteArray>& items, const char* name) {
    const auto it = items.find(name);
    return it == items.end() ? QByteArray() : it->second;
}

// A text that may travel as one line of the link: no control characters.
bool IsLineSafe(const QByteArray& text) {
    // A line break in such a text would add a line to the request and shift what the program reads
    // next. The cast keeps bytes from 0x80 up from counting as negative, so accented letters pass.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// One to five digits, the form of a port; the value itself is not compared with a range.
bool Digits(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 5) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Host and port compared as the browser's origin: "host" and "host:80" are one.
bool SameAuthority(const QByteArray& a, const QByteArray& b) {
    // Brings both sides to one form: "LocalHost:80" and "localhost" become equal, while
    // "localhost:8080" keeps its port.
    const auto norm = [](QByteArray s) {
        s = s.trimmed().toLower();
        if (s.endsWith(":80")) s.chop(3);
        return s;
    };
    // An empty first text matches nothing. AuthorityOfUrl returns one for an address it cannot
    // use, so such an address is refused here.
    return !a.isEmpty() && norm(a) == norm(b);
}

// Equal texts, compared in a time that does not depend on where they differ.
bool SameSecret(const QByteArray& a, const QByteArray& b) {
    // Two empty texts do not count as equal, so an unset token matches no request.
    if (a.size() != b.size() || a.isEmpty()) return false;
    unsigned char difference = 0;
    // Differing bits are gathered over the full length and judged only after the loop.
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Four 32-bit numbers from the system's generator fill the 16 bytes. The result is 32 hex digits,
// which can stand in an address or an attribute without escaping; WithPageToken inserts it as it
// is.
QByteArray RandomToken() {
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return bytes.toHex();
}

QByteArray StatusText(int status) {
    switch (status) {
        case 200: return "OK";
        case 303: return "See Other";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

// The extra fields must be complete lines, each with its own line end, because they are put
// between the status line and the other fields unchanged. The length counts the bytes of the body
// alone.
QByteArray ReplyHead(int status, const QByteArray& type, qint64 length, const QByteArray& extraFields = {}) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " " + StatusText(status) + "\r\n";
    out += extraFields;
    out += "Content-Type: " + type + "\r\n";
    out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    // The pages operate the panels: no other site may frame them, and the tokens in their links go
    // to no other site.
    out += "Cache-Control: no-cache\r\nX-Frame-Options: SAMEORIGIN\r\nReferrer-Policy: same-origin\r\n";
    out += "Connection: close\r\n\r\n";
    return out;
}

}  // namespace

// The result ends with "/", because file and folder names are appended to it directly.
QString DefaultDataFolder() {
    QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (shared.isEmpty()) shared = QDir::homePath();
    if (!shared.endsWith(QLatin1Char('/'))) shared += QLatin1Char('/');
    return shared + QStringLiteral("TessoWebServer10/");
}

// Takes the short name or the number as text, whatever the case and the blanks around it. -1
// stands for an unknown or empty name, upon which ReadSettingsFile keeps the language it had.
int LanguageByName(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("de") || n == QLatin1String("0")) return 0;
    if (n == QLatin1String("en") || n == QLatin1String("1")) return 1;
    if (n == QLatin1String("fr") || n == QLatin1String("2")) return 2;
    return -1;
}

// The texts hold accented letters as single bytes, to match the windows-1252 character set the
// replies announce. Some literals are split after such a byte because a hex escape would otherwise
// take in a following letter such as "e" as one more digit. A language other than 1 or 2 gives the
// German text.
QByteArray MessageText(TMessage message, int language) {
    const auto by = [language](const char* de, const char* en, const char* fr) {
        return QByteArray(language == 1 ? en : language == 2 ? fr : de);
    };
    switch (message) {
        case TMessage::NoAnswer:
            return by("Das Programm hat nicht geantwortet. Die Seite wird in wenigen Sekunden neu geladen.",
                      "The program did not answer. The page will be reloaded in a few seconds.",
                      "Le programme n'a pas r\xE9pondu. La page sera recharg\xE9" "e dans quelques secondes.");
        case TMessage::PageTooLarge:
            return by("Die Seite des Programms ist gr\xF6\xDF" "er, als dieser Server annimmt.",
                      "The program's page is larger than this server takes.",
                      "La page du programme est plus grande que ce serveur n'accepte.");
        case TMessage::TokenOutdated:
            return by("Diese Seite ist nicht mehr aktuell. Bitte laden Sie die Seite neu.",
                      "This page is out of date. Please load the page again.",
                      "Cette page n'est plus \xE0 jour. Veuillez recharger la page.");
        case TMessage::NotOwnPage:
            return by("Die Anfrage kam nicht von einer Seite dieses Servers.",
                      "The request did not come from a page of this server.",
                      "La requ\xEAte ne vient pas d'une page de ce serveur.");
        case TMessage::NotFound:
            return by("Nicht gefunden.", "Not found.", "Introuvable.");
        case TMessage::Refused:
            return by("Abgelehnt.", "Refused.", "Refus\xE9.");
        case TMessage::UnknownHost:
            return by("Unbekannter Rechnername.", "Unknown host name.", "Nom d'h\xF4te inconnu.");
        case TMessage::BadRequest:
            return by("Ung\xFCltige Anfrage.", "Bad request.", "Requ\xEAte invalide.");
        case TMessage::RequestTooLarge:
            return by("Die Anfrage ist zu gro\xDF.", "The request is too large.", "La requ\xEAte est trop grande.");
        case TMessage::OnlyGet:
            return by("Nur Anfragen mit GET werden beantwortet.", "Only GET requests are answered.",
                      "Seules les requ\xEAtes GET sont servies.");
        case TMessage::Busy:
            return by("Zu viele Anfragen. Die Seite wird in wenigen Sekunden neu geladen.",
                      "Too many requests. The page will be reloaded in a few seconds.",
                      "Trop de requ\xEAtes. La page sera recharg\xE9" "e dans quelques secondes.");
        case TMessage::UnknownProgram:
            return by("Unter dieser Nummer ist kein Programm mit diesem Server verbunden. Die Liste aller "
                      "Programme zeigt, welche ihre Frontplatten ver\xF6" "ffentlichen.",
                      "No program is linked to this server under this number. The list of all programs shows "
                      "which ones publish their front panels.",
                      "Aucun programme n'est reli\xE9 \xE0 ce serveur sous ce num\xE9ro. La liste de tous les "
                      "programmes montre ceux qui publient leurs panneaux.");
        case TMessage::NoPrograms:
            return by("Zurzeit ver\xF6" "ffentlicht kein Programm seine Frontplatten \xFC" "ber diesen Server.",
                      "At present no program publishes its front panels through this server.",
                      "Actuellement aucun programme ne publie ses panneaux par ce serveur.");
    }
    return {};
}

// The refresh address has three states: without a value the page stays, with an empty one the
// browser reloads the address it is on, and otherwise it goes to the address given. pageUrl only
// adds a link for the user to follow.
QByteArray MessagePage(TMessage message, int language, const QByteArray& caption, const QByteArray& colour,
                       const std::optional<QByteArray>& refreshUrl, const QByteArray& pageUrl) {
    const auto by = [language](const char* de, const char* en, const char* fr) {
        return QByteArray(language == 1 ? en : language == 2 ? fr : de);
    };
    const QByteArray title = caption.isEmpty() ? QByteArray("TessoWebServer") : HtmlEscape(caption);
    QByteArray page = "<html><head><meta http-equiv=\"cache-control\" content=\"no-cache\">\r\n";
    if (refreshUrl) {
        page += "<meta http-equiv=\"refresh\" content=\"" + QByteArray::number(kMessageRefreshSeconds);
        if (!refreshUrl->isEmpty()) page += "; url=" + HtmlEscape(*refreshUrl);
        page += "\">\r\n";
    }
    page += "<TITLE>" + title + "</TITLE></head>\r\n";
    // The colour goes into the tag without escaping. Colours that come from programs have passed
    // BodyColour, which lets through nothing but "#" and six hex digits.
    page += "<BASEFONT SIZE=\"2\">\r\n<BODY BGCOLOR=" + (colour.isEmpty() ? kPanelColour : colour) + ">\r\n";
    page += "<FONT Size=\"5\">" + title + "</FONT></BR></BR>\r\n";
    page += "<p>" + MessageText(message, language) + "</p>\r\n<p>";
    if (!pageUrl.isEmpty()) {
        page += "<a href=\"" + HtmlEscape(pageUrl) + "\">" + by("Zur Seite", "To the page", "Vers la page") + "</a> | ";
    }
    page += "<a href=\"/\">" + by("Alle Programme", "All programs", "Tous les programmes") + "</a></p>\r\n";
    page += "</body></html>\r\n";
    return page;
}

// Each entry falls back to the value already in the settings, so a missing file, a missing entry
// or an unusable one changes nothing. The data folder must already end with "/" here.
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
    // A number outside its range is ignored rather than moved to the nearest limit: a HeadTimeout
    // of 49 leaves the previous value, and 50 is taken.
    const auto number = [&](const char* key, int& value, int low, int high) {
        const int v = ini.value(QLatin1String(key), value).toInt(&ok);
        if (ok && v >= low && v <= high) value = v;
    };
    number("Http/HeadTimeout", settings.HeadTimeoutMs, 50, 600000);
    number("Http/MaxConnections", settings.MaxConnections, 1, 100000);
    number("Http/MaxPerPeer", settings.MaxPerPeer, 1, 100000);
    const int language = LanguageByName(ini.value(QStringLiteral("Http/Language")).toString());
    if (language >= 0) settings.Language = language;
    // A list value: QSettings splits it at the commas itself.
    for (const QString& host : ini.value(QStringLiteral("Http/Hosts")).toStringList()) {
        // Names are added to those already in the list, in lower case like the host that
        // HostOfAuthority returns.
        if (!host.trimmed().isEmpty()) settings.HostNames << host.trimmed().toLower();
    }
}

QByteArray PercentDecode(const QByteArray& text, bool plusIsBlank) {
    QByteArray in = text;
    // Done before decoding, so that an encoded plus survives: "a+b%2Bc" becomes "a b+c". Paths are
    // decoded without this step, since a plus in a path is just a plus.
    if (plusIsBlank) in.replace('+', ' ');
    return QByteArray::fromPercentEncoding(in);
}

// Looks the name up among the folder's own entries, regardless of case, and returns it as it is
// spelled on disk, since opening it needs the exact spelling. An empty result means that the name
// was refused or that no regular file has it.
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

// Returns a descriptor that the caller must close or hand on, or -1. The name has to be one
// FindTempFile returned, as case counts here.
int OpenTempFile(const QString& tempFolder, const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String(".")) {
        return -1;
    }
    // The folder is opened first and the file then relative to it, so both steps concern the same
    // folder even if its path is changed in between.
    const int folder = ::open(QFile::encodeName(tempFolder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return -1;
    // A symbolic link as the last part makes the open fail, and O_NONBLOCK keeps it from hanging
    // on a pipe that has no writer.
    const int fd = ::openat(folder, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    ::close(folder);
    if (fd < 0) return -1;
    struct stat st {};
    // The checks use the open descriptor and not the name, so they hold for the very file that
    // will be sent, even if the name now leads to another. Folders, devices, pipes and files with
    // a second hard link are turned away.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Tells three cases apart: an empty text when the field is absent, no value when it was given more
// than once, and otherwise its content. The name must be passed in lower case, as ParseRequestHead
// stores it.
std::optional<QByteArray> TRequestHead::Field(const QByteArray& name) const {
    const auto [first, last] = Fields.equal_range(name);
    if (first == last) return QByteArray();
    if (std::next(first) != last) return std::nullopt;
    return first->second;
}

// Expects the head without the blank line that ends it. On false the output is not to be used; it
// may be half filled when a later field line turned out to be bad.
bool ParseRequestHead(const QByteArray& head, TRequestHead& out) {
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) line.chop(1);
    }
    if (lines.isEmpty()) return false;
    const QList<QByteArray> words = lines[0].split(' ');
    // Exactly three words: a doubled blank yields an empty fourth piece and is refused as well.
    if (words.size() != 3 || words[0].isEmpty() || words[1].isEmpty() || !words[2].startsWith("HTTP/")) return false;
    out = {};
    out.Method = words[0];
    out.Target = words[1];
    out.Version = words[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        const qsizetype colon = lines[i].indexOf(':');
        // A line without a colon, or with nothing before it, spoils the whole request, which is
        // then answered with 400.
        if (colon <= 0) return false;
        // Names go to lower case so that lookups need no case rule; values keep their case. "Host:
        // LocalHost" is stored as "host" with "LocalHost".
        out.Fields.emplace(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    return true;
}

// Returns the host in lower case without port and brackets, or an empty text for anything
// malformed. "LocalHost:8080" gives "localhost", and "localhost:" gives nothing because a colon
// must be followed by digits.
QByteArray HostOfAuthority(const QByteArray& authority) {
    const QByteArray a = authority.trimmed().toLower();
    QByteArray host;
    QByteArray rest;
    if (a.startsWith('[')) {
        const qsizetype end = a.indexOf(']');
        if (end < 0) return {};
        // Between the brackets stands an IPv6 address, whose own colons must not be taken for the
        // start of a port.
        host = a.mid(1, end - 1);
        rest = a.mid(end + 1);
    } else {
        const qsizetype colon = a.indexOf(':');
        if (colon >= 0 && a.lastIndexOf(':') != colon) return {};  // an IPv6 address without brackets
        host = colon < 0 ? a : a.left(colon);
        rest = colon < 0 ? QByteArray() : a.mid(colon);
    }
    // After the host there may be nothing at all or a colon with a port; other text behind a
    // closing bracket is refused here.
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
    // The authority ends at the first of these three, so cutting at each in turn leaves the
    // shortest piece whatever their order.
    for (char stop : {'/', '?', '#'}) {
        const qsizetype at = authority.indexOf(stop);
        if (at >= 0) authority.truncate(at);
    }
    // With an "@" the real host stands behind it and the text before it could look like one, so
    // such an address is refused.
    if (authority.contains('@') || HostOfAuthority(authority).isEmpty()) return {};
    return authority.toLower();
}

// Puts the program's current token where the page will send it back: as a hidden field right after
// an opening form tag, and as the first item of a "/Details?" link. "/Details?ClientNo=1" becomes
// "/Details?Token=ab&ClientNo=1" for the token "ab". TokenMatches checks it when the request
// arrives.
QByteArray WithPageToken(const QByteArray& body, const QByteArray& token) {
    static const QByteArray kForm = "<form";
    static const QByteArray kDetails = "/Details?";
    // A copy in lower case finds form tags in either spelling. It has the same length as the body,
    // so positions found in it hold for the body too.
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
        // A tag name that ends the text has no closing bracket to insert after, so it counts as
        // not found.
        if (form >= 0 && form + kForm.size() >= lower.size()) form = -1;
        const qsizetype details = body.indexOf(kDetails, pos);
        if (form < 0 && details < 0) break;
        // The nearer of the two places is handled first, since the output is built from left to
        // right and pos only moves forward.
        if (form >= 0 && (details < 0 || form < details)) {
            const qsizetype close = body.indexOf('>', form);
            // A form tag that is not closed ends the search; the rest is copied unchanged below.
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

// The remaining items keep their encoding and their order, because the program is given the query
// as the browser sent it. Names are compared decoded, so "%54oken=ab" is dropped as well:
// "Token=ab&Control=x" becomes "Control=x".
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
    // Only settles the settings; no port is opened before Start. The folder gets its closing "/"
    // here because later code appends names directly. LinkOwner and NewToken keep a function the
    // caller has set.
    if (settings_.DataFolder.isEmpty()) settings_.DataFolder = DefaultDataFolder();
    if (!settings_.DataFolder.endsWith(QLatin1Char('/'))) settings_.DataFolder += QLatin1Char('/');
    if (!settings_.LinkOwner) {
        settings_.LinkOwner = [](const QTcpSocket& socket) { return nemrix::platform::PeerSocketOwner(socket); };
    }
    if (!settings_.NewToken) settings_.NewToken = RandomToken;
}

// The maps are destroyed before the listeners and their child sockets, so a socket's signal must
// no longer reach a handler that uses them. Jobs still open are dropped without a call of their
// Done.
TCompanionServer::~TCompanionServer() {
    for (auto& [socket, program] : programs_) {
        if (program->Socket) QObject::disconnect(program->Socket, nullptr, this, nullptr);
    }
    for (auto& [socket, client] : clients_) QObject::disconnect(socket, nullptr, this, nullptr);
}

// Creates the folder for served files, works out how many browsers may connect, then opens both
// ports. On false the text says which step failed; the error pointer may be null.
bool TCompanionServer::Start(QString* error) {
    if (!QDir().mkpath(settings_.DataFolder + QStringLiteral("TempFiles"))) {
        if (error) *error = QStringLiteral("cannot create ") + settings_.DataFolder + QStringLiteral("TempFiles");
        return false;
    }
    // Browser connections stay below what the process may open, with room for the program links.
    struct rlimit limit {};
    long descriptors = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        // With a soft limit of 1024 and a hard limit of 8192 the soft one becomes 4096; with a
        // hard limit of 2048 it becomes 2048. If raising fails, the old limit is used in the sum
        // below.
        if (limit.rlim_cur < kWantedDescriptors && limit.rlim_cur < limit.rlim_max) {
            struct rlimit raised = limit;
            raised.rlim_cur = std::min(limit.rlim_max, kWantedDescriptors);
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
        }
        descriptors = limit.rlim_cur == RLIM_INFINITY ? 1L << 20 : static_cast<long>(limit.rlim_cur);
    }
    const long room = descriptors - settings_.MaxPrograms - kDescriptorReserve;
    // With 4096 descriptors and, say, MaxPrograms at 100, room is 4096 - 100 - 64 = 3932, and a
    // MaxConnections of 5000 is cut to that. The lower bound of 1 still lets one browser in when
    // room is zero or negative.
    connectionLimit_ = static_cast<int>(std::clamp<long>(std::min<long>(settings_.MaxConnections, room), 1, 1L << 20));

    link_ = new QTcpServer(this);
    http_ = new QTcpServer(this);
    // One timer serves both listeners. A further failure starts it again, so accepting resumes
    // after a quiet interval and not once per failure.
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

// With port 0 in the settings the system picks a free port, which can be read here after Start;
// before Start both functions return 0.
quint16 TCompanionServer::LinkPort() const { return link_ ? link_->serverPort() : 0; }
quint16 TCompanionServer::HttpPort() const { return http_ ? http_->serverPort() : 0; }

// Called by the timer and whenever a program or a browser is dropped, as a closed connection gives
// back a descriptor that a paused listener may lack.
void TCompanionServer::ResumeAccepting() {
    if (link_ != nullptr) link_->resumeAccepting();
    if (http_ != nullptr) http_->resumeAccepting();
}

// Accepts "localhost", the configured names and addresses of this machine written as numbers.
// Another name is refused even if it resolves to this machine, because no name lookup is done
// here.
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
    // Listening on all interfaces, the server can be reached under each of their addresses. They
    // are read at the time of the request, so an address gained after the start counts too.
    if (listening == QHostAddress::Any || listening == QHostAddress::AnyIPv4 || listening == QHostAddress::AnyIPv6) {
        if (address.isLoopback()) return true;
        const QList<QHostAddress> own = QNetworkInterface::allAddresses();
        return std::any_of(own.begin(), own.end(), [&](const QHostAddress& a) {
            return a.isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
        });
    }
    // Bound to one address, the server answers to that one; the conversion makes an IPv4 address
    // equal to its form mapped into IPv6.
    return listening.isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
}

// =============================================================================== programs

void TCompanionServer::NewProgram() {
    // One signal can stand for several waiting connections, hence the loop.
    while (QTcpSocket* socket = link_->nextPendingConnection()) {
        // Only a program of this user publishes under the companion's pages.
        const std::optional<uint32_t> owner = settings_.LinkOwner(*socket);
        // An owner that cannot be determined is refused like a foreign one. A full server refuses
        // the newcomer and leaves the existing links alone.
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
        // Runs while the program owes an answer, first for its name and later for each job. On
        // timeout the socket is aborted, and the disconnected signal leads to DropProgram, which
        // answers the open jobs.
        program->Timeout = new QTimer(socket);
        program->Timeout->setSingleShot(true);
        program->Timeout->setInterval(settings_.AnswerTimeoutMs);
        QObject::connect(program->Timeout, &QTimer::timeout, socket, [socket] { socket->abort(); });
        // The map owns the program through a pointer, so this reference stays valid while other
        // links come and go. DropProgram disconnects the handlers before the object is destroyed.
        TProgram& p = *program;
        programs_[socket] = std::move(program);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, &p] { ProgramData(p); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { DropProgram(socket); });
        QObject::connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { DropProgram(socket); });
        // The greeting asks for the name and tells the program the data folder. The answer is two
        // lines, the caption and then the number the program would like, which ProgramLine reads.
        socket->write("Name?\r\n" + QDir::toNativeSeparators(settings_.DataFolder).toUtf8() + "\r\n");
        p.Timeout->start();
    }
}

void TCompanionServer::DropProgram(QTcpSocket* socket) {
    // Safe to call repeatedly for one socket: an abort can raise its signals, and with them this
    // method, before the caller's own call. The first call removes the entry and later ones find
    // nothing.
    const auto it = programs_.find(socket);
    if (it == programs_.end()) return;
    // The program leaves the map before a callback runs, so a Done that looks for it by number or
    // socket no longer finds it.
    std::unique_ptr<TProgram> program = std::move(it->second);
    programs_.erase(it);
    // Its caption and colour stay for the pages that tell its browsers it has gone.
    if (program->Named) {
        if (gone_.size() >= kMaxGone) gone_.clear();
        // Stored before the jobs are answered below, because their message pages already look the
        // caption and colour up here.
        gone_[program->Number] = {program->Caption, program->Colour};
    }
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
    // The job being answered learns whether the page was too large or the link failed. Those still
    // waiting were not sent, so for them it is a plain failure.
    if (program->Current) {
        TJob job = std::move(*program->Current);
        program->Current.reset();
        if (job.Done) job.Done(program->TooLarge ? TPageResult::TooLarge : TPageResult::Failed, {}, {});
    }
    for (auto& [browser, queue] : program->Waiting) {
        for (TJob& job : queue) {
            if (job.Done) job.Done(TPageResult::Failed, {}, {});
        }
    }
    ResumeAccepting();
}

void TCompanionServer::ProgramData(TProgram& program) {
    QTcpSocket* socket = program.Socket;
    if (socket == nullptr) return;
    // Data arrives in arbitrary pieces; an unfinished line stays in the buffer until the rest of
    // it comes.
    program.Buffer += socket->readAll();
    for (;;) {
        const qsizetype lf = program.Buffer.indexOf('\n');
        // Covers both a finished line that is too long and one whose end has not come yet although
        // the limit is passed.
        if (lf > kMaxLinkLine || (lf < 0 && program.Buffer.size() > kMaxLinkLine)) {
            // A line beyond the limit: the link is closed, the page asked for is refused.
            program.TooLarge = true;
            program.Buffer.clear();
            // The abort can already have run DropProgram through its signal and destroyed the
            // program, so nothing after this line may touch it.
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

namespace {

// The caption of a page's frame line ("<FONT Size="5">caption</FONT></BR></BR>"), unescaped.
std::optional<QByteArray> FrameCaption(const QByteArray& line) {
    static const QByteArray kStart = "<FONT Size=\"5\">";
    static const QByteArray kEnd = "</FONT></BR></BR>";
    if (!line.startsWith(kStart) || !line.endsWith(kEnd)) return std::nullopt;
    QByteArray text = line.mid(kStart.size(), line.size() - kStart.size() - kEnd.size());
    // The ampersand is turned back last. Done first, it could form a new entity out of text that
    // was escaped twice, and the other replacements would then decode that as well.
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'").replace("&amp;", "&");
    return text;
}

// The colour of a page's body line ("<BODY BGCOLOR=#RRGGBB>").
std::optional<QByteArray> BodyColour(const QByteArray& line) {
    static const QByteArray kStart = "<BODY BGCOLOR=#";
    // The fixed length leaves room for exactly six digits and the closing bracket after the "#".
    if (!line.startsWith(kStart) || line.size() != kStart.size() + 7 || !line.endsWith('>')) return std::nullopt;
    const QByteArray hex = line.mid(kStart.size(), 6);
    const bool ok = std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) return std::nullopt;
    return "#" + hex;
}

}  // namespace

// Interprets a line by the state of the link. Before the program is named, it is the caption or
// the wanted number; with a name job open, again one of these two; with a page job open, the line
// count and then the page. PageCount is -1 while the first line of an answer is still to come and
// afterwards counts the page lines left.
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
        // With live links holding 1 and 3, a program that sends 3 gets 2, and one that sends 7
        // keeps 7. The program itself is not found by this search, as it is not named yet.
        if (!ParseInt(line, wanted) || wanted < 1 || ProgramByNumber(wanted) != nullptr) {
            wanted = 1;
            while (ProgramByNumber(wanted) != nullptr) ++wanted;
        }
        program.Number = wanted;
        // Made anew for each link, so pages sent out during an earlier link carry a token that no
        // longer matches, even if the number is the same.
        program.Token = settings_.NewToken();
        program.Named = true;
        // A named program may stay silent for as long as nothing is asked of it; SendNext starts
        // the timer again with a job.
        program.Timeout->stop();
        socket->write(QByteArray::number(wanted) + "\r\n");
        SendNext(program);
        return;
    }
    if (!program.Current) return;  // nothing was asked: ignored
    if (program.Current->Kind == TJobKind::Name) {
        // Asked again: the caption, then the program's number, which it keeps.
        if (program.PageCount < 0) {
            program.Caption = line.left(kMaxCaption);
            // Marks the caption as read, so that the next line is taken as the number that
            // completes the answer.
            program.PageCount = 0;
            return;
        }
        socket->write(QByteArray::number(program.Number) + "\r\n");
        FinishJob(program, {});
        return;
    }
    if (program.PageCount < 0) {
        int count = 0;
        // Without a usable count there is no telling where this answer ends and the next begins,
        // so the link is given up.
        if (!ParseInt(line, count) || count < 0) {
            socket->abort();
            DropProgram(socket);
            return;
        }
        if (count > kMaxPageLines) {
            // Set before the abort, because DropProgram reads it to choose the result of the job.
            program.TooLarge = true;
            socket->abort();
            DropProgram(socket);
            return;
        }
        // A count of 0 passes the check below at once and completes an empty page.
        program.PageCount = count;
        program.PageBytes = 0;
        program.Page.clear();
    } else {
        // The two extra bytes stand for the line end that ReplyPage puts back.
        program.PageBytes += line.size() + 2;
        if (program.PageBytes > kMaxPageBytes) {
            program.TooLarge = true;
            program.Page.clear();
            socket->abort();
            DropProgram(socket);
            return;
        }
        // A page's frame tells the program's caption and colour as they are now.
        if (const auto caption = FrameCaption(line)) program.Caption = caption->left(kMaxCaption);
        if (const auto colour = BodyColour(line)) program.Colour = *colour;
        program.Page.append(line);
        --program.PageCount;
    }
    if (program.PageCount > 0) return;
    // The whole page is there: acknowledged, handed on, the next job sent.
    socket->write("OK\r\n");
    // Taken out of the program first, since FinishJob may start the next job or find the program
    // gone while the page is still in use.
    const QList<QByteArray> page = std::move(program.Page);
    program.Page.clear();
    FinishJob(program, page);
}

void TCompanionServer::FinishJob(TProgram& program, const QList<QByteArray>& page) {
    QTcpSocket* socket = program.Socket;
    TJob done = std::move(*program.Current);
    // The job is closed before its Done runs, so a callback that submits another job finds the
    // program free.
    program.Current.reset();
    program.PageCount = -1;
    program.Timeout->stop();
    // A copy, as the callback may cause the program to be dropped.
    const QByteArray token = program.Token;
    if (done.Done) done.Done(TPageResult::Ok, page, token);
    // Looked up again by socket because the reference may no longer be valid after the callback.
    const auto it = programs_.find(socket);
    if (it != programs_.end()) SendNext(*it->second);
}

bool TCompanionServer::TakeNext(TProgram& program, TJob& job) {
    if (program.Waiting.empty()) return false;
    // The queue after the one served last, in turn.
    auto it = program.Waiting.upper_bound(program.LastServed);
    if (it == program.Waiting.end()) it = program.Waiting.begin();
    program.LastServed = it->first;
    job = std::move(it->second.front());
    it->second.pop_front();
    // An emptied queue is erased, here as in DropJobsOf, because the code above takes the front of
    // a queue without asking whether it has one.
    if (it->second.empty()) program.Waiting.erase(it);
    return true;
}

void TCompanionServer::SendNext(TProgram& program) {
    QTcpSocket* socket = program.Socket;
    // Writes jobs until one is open that needs an answer. A program holds a single open question,
    // so answer lines need no mark of the job they belong to.
    while (program.Named && !program.Current) {
        TJob job;
        if (!TakeNext(program, job)) return;
        QByteArray out;
        for (const QByteArray& line : job.Lines) out += line + "\r\n";
        program.Socket->write(out);
        // An action gets no answer from the program: it counts as done once its lines are written,
        // and the loop goes on to the next job. Other jobs stay open until ProgramLine has the
        // whole answer or the timer ends the link.
        if (job.Kind != TJobKind::Action) {
            program.Current = std::move(job);
            program.PageCount = -1;
            program.Timeout->start();
            return;
        }
        const QByteArray token = program.Token;
        if (job.Done) job.Done(TPageResult::Ok, {}, token);
        // The callback writes to a browser and may have side effects, so the program is looked up
        // before the loop touches it again.
        if (programs_.find(socket) == programs_.end()) return;
    }
}

// A program that has not sent its name yet is not found, so no job can reach it before it has a
// number.
TCompanionServer::TProgram* TCompanionServer::ProgramByNumber(int number) {
    for (auto& [socket, program] : programs_) {
        if (program->Named && program->Number == number) return program.get();
    }
    return nullptr;
}

// Done may run before this method returns, as when no program has the number, when the queue is
// full or when an action is written at once.
void TCompanionServer::Submit(int number, const QString& browser, TJob job) {
    TProgram* program = ProgramByNumber(number);
    if (program == nullptr) {
        if (job.Done) job.Done(TPageResult::Failed, {}, {});
        return;
    }
    QTcpSocket* socket = program->Socket;
    program->Waiting[browser].push_back(std::move(job));
    // A browser's queue is short: the oldest of a full one is answered that it may try again.
    for (;;) {
        // The new job is already in the queue: with a limit of 4, the fifth job pushes out the
        // first, which is answered as busy. The queue is searched for again in each round because
        // the callback may have changed it.
        const auto queue = program->Waiting.find(browser);
        if (queue == program->Waiting.end() || static_cast<int>(queue->second.size()) <= settings_.MaxWaitingPerBrowser) {
            break;
        }
        TJob oldest = std::move(queue->second.front());
        queue->second.pop_front();
        if (oldest.Done) oldest.Done(TPageResult::Busy, {}, {});
        if (programs_.find(socket) == programs_.end()) return;
    }
    SendNext(*program);
}

// Waiting jobs of a closed connection vanish without a call of Done, as there is no one left to
// answer. A job already sent stays open, since its answer must still be read from the link; its
// callback then finds the browser gone.
void TCompanionServer::DropJobsOf(QTcpSocket* client) {
    for (auto& [socket, program] : programs_) {
        for (auto it = program->Waiting.begin(); it != program->Waiting.end();) {
            std::deque<TJob>& queue = it->second;
            queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const TJob& job) { return job.Client == client; }),
                        queue.end());
            it = queue.empty() ? program->Waiting.erase(it) : std::next(it);
        }
    }
}

void TCompanionServer::RenamePrograms(const std::function<void()>& done) {
    // Every program asked once (one question at a time per program), done after the last answer.
    auto left = std::make_shared<int>(1);
    auto finished = [left, done] {
        if (--*left == 0) done();
    };
    for (auto& [socket, program] : programs_) {
        if (!program->Named) continue;
        ++*left;
        TJob job;
        job.Kind = TJobKind::Name;
        job.Lines = {"Name?", QDir::toNativeSeparators(settings_.DataFolder).toUtf8()};
        TProgram* p = program.get();
        job.Done = [p, finished, this, s = socket](TPageResult, const QList<QByteArray>&, const QByteArray&) {
            // The pointer may be used only if the same program still stands under this socket. The
            // count goes down in either case, so a program that drops its link does not hold up
            // the list.
            const auto it = programs_.find(s);
            if (it != programs_.end() && it->second.get() == p) p->NamePending = false;
            finished();
        };
        if (program->NamePending) {
            // A question on its way already: its answer will do.
            --*left;
            continue;
        }
        program->NamePending = true;
        // The questions for names have a queue of their own under the empty name and so take their
        // turn among the browsers. NamePending keeps a second one from being added while the first
        // is open.
        std::deque<TJob>& queue = program->Waiting[QString()];
        queue.push_back(std::move(job));
        SendNext(*program);
    }
    finished();
}

// =============================================================================== HTTP

void TCompanionServer::NewHttpClient() {
    while (QTcpSocket* socket = http_->nextPendingConnection()) {
        const QHostAddress address = socket->peerAddress();
        const QString peer = address.toString();
        // Connections from this machine are not counted per peer; for them only the total limit
        // holds.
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
            // What an answered browser still sent is read first, so that its close does not
            // become a reset that could throw away an answer it has not read yet.
            if (const qintptr fd = oldest->socketDescriptor(); fd >= 0 && clients_[oldest].Phase == TPhase::Closing) {
                char sink[4096];
                // Reads without waiting, and at most 16 pieces of 4096 bytes, so a peer that keeps
                // sending cannot hold the loop here.
                for (int i = 0; i < 16 && ::recv(static_cast<int>(fd), sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
                }
            }
            oldest->abort();
            DropHttpClient(oldest);
        }
        // Looked up afresh, because DropHttpClient may have removed the entry found above. It
        // takes this count back when the connection ends.
        if (perPeer) ++perPeer_[peer];
        // Nothing beyond a request head is buffered.
        socket->setReadBufferSize(kMaxRequestHead);
        THttpClient& client = clients_[socket];
        client.Peer = peer;
        client.PerPeer = perPeer;
        // Rises with each connection, so OldestWaiting finds the oldest as the one with the lowest
        // value.
        client.Order = ++accepted_;
        // One timer covers the whole life of the connection: receiving the head, then the answer,
        // then the wait for the browser's end. Each phase starts it again with its own time, and
        // its timeout cuts the connection.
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
            // Finish may run only when the written bytes have left Qt's buffer, as it shuts the
            // sending side directly at the system's socket.
            if (it->second.Finishing && socket->bytesToWrite() == 0) Finish(socket);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { DropHttpClient(socket); });
    }
}

void TCompanionServer::DropHttpClient(QTcpSocket* socket) {
    // Like DropProgram, this may be called again for a socket that is already gone.
    const auto it = clients_.find(socket);
    if (it == clients_.end()) return;
    // Copied out, because erasing the entry destroys it, together with an open file it may hold.
    const QString peer = it->second.Peer;
    const bool perPeer = it->second.PerPeer;
    clients_.erase(it);
    if (perPeer && --perPeer_[peer] <= 0) perPeer_.erase(peer);
    // What it asked for and is still waiting is asked no more.
    DropJobsOf(socket);
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
    ResumeAccepting();
}

// Returns null when each connection considered is being answered, since those are not cut off for
// a newcomer. Without a peer the search covers all of them.
QTcpSocket* TCompanionServer::OldestWaiting(const QString* peer) const {
    // A connection that has its answer gives way first, then one still waiting for its head.
    for (const TPhase phase : {TPhase::Closing, TPhase::Head}) {
        QTcpSocket* oldest = nullptr;
        quint64 order = 0;
        for (const auto& [socket, client] : clients_) {
            if (client.Phase != phase || (peer != nullptr && client.Peer != *peer)) continue;
            if (oldest == nullptr || client.Order < order) {
                oldest = socket;
                order = client.Order;
            }
        }
        if (oldest != nullptr) return oldest;
    }
    return nullptr;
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
    // The head may arrive in several pieces and is gathered here until its blank line is found.
    client.Head += socket->readAll();
    qsizetype end = client.Head.indexOf("\r\n\r\n");
    qsizetype endLength = 4;
    const qsizetype bare = client.Head.indexOf("\n\n");
    // Both forms of the blank line are accepted and the earlier one counts, so bytes behind the
    // head cannot move its end.
    if (bare >= 0 && (end < 0 || bare < end)) {
        end = bare;
        endLength = 2;
    }
    // The limit holds for the head with its end, however the bytes came in.
    if ((end < 0 && client.Head.size() > kMaxRequestHead) || (end >= 0 && end + endLength > kMaxRequestHead)) {
        // The phase changes before the reply, so what still arrives is counted and dropped rather
        // than read as a head.
        client.Phase = TPhase::Answering;
        client.Dropped = 0;
        client.Head.clear();
        client.Deadline->start(settings_.WriteTimeoutMs);
        ReplyMessage(socket, 400, TMessage::RequestTooLarge);
        return;
    }
    if (end < 0) return;
    // Bytes that came along with the head already count towards the limit for dropped ones.
    client.Dropped = client.Head.size() - end - endLength;
    const QByteArray head = client.Head.left(end);
    client.Head.clear();
    client.Phase = TPhase::Answering;
    // The program's answer and the browser's taking it: the page wait, then the write deadline.
    client.Deadline->start(settings_.AnswerTimeoutMs + settings_.WriteTimeoutMs);
    TRequestHead request;
    if (!ParseRequestHead(head, request)) {
        ReplyMessage(socket, 400, TMessage::BadRequest);
        return;
    }
    Serve(socket, request);
}

// Compares the sender's page with the Host field, which HostAllowed has accepted by then. A
// request that carries neither field passes here; for actions the token is checked afterwards in
// Serve.
bool TCompanionServer::FromOwnPage(const TRequestHead& head) const {
    const QByteArray host = head.Field("host").value_or(QByteArray());
    for (const char* name : {"origin", "referer"}) {
        const std::optional<QByteArray> value = head.Field(name);
        if (!value) return false;  // given twice
        if (value->isEmpty()) continue;
        // An address that cannot be read comes back empty from AuthorityOfUrl and so matches no
        // host.
        if (!SameAuthority(AuthorityOfUrl(*value), host)) return false;
    }
    return true;
}

// The token must be given exactly once; with two it would be unclear which one counts.
bool TCompanionServer::TokenMatches(int number, const std::multimap<QByteArray, QByteArray>& items) {
    const TProgram* program = ProgramByNumber(number);
    if (program == nullptr) return false;
    const auto [first, last] = items.equal_range("Token");
    if (first == last || std::next(first) != last) return false;
    return SameSecret(first->second, program->Token);
}

void TCompanionServer::Serve(QTcpSocket* socket, const TRequestHead& head) {
    if (head.Method != "GET") {
        ReplyMessage(socket, 405, TMessage::OnlyGet);
        return;
    }
    // The names the companion answers to: a page that another name leads to (a name of some other
    // site that now resolves to this machine) is not served.
    const std::optional<QByteArray> host = head.Field("host");
    // A Host field given twice has no value here and is refused like a missing one.
    if (!host || host->isEmpty()) {
        ReplyMessage(socket, 400, TMessage::BadRequest);
        return;
    }
    if (!HostAllowed(*host)) {
        ReplyMessage(socket, 403, TMessage::UnknownHost);
        return;
    }
    const QByteArray& target = head.Target;
    for (char c : target) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            ReplyMessage(socket, 400, TMessage::BadRequest);
            return;
        }
    }
    const int q = target.indexOf('?');
    // The query is cut off before decoding, so an encoded question mark stays part of the path.
    const QByteArray rawPath = q < 0 ? target : target.left(q);
    const QByteArray query = q < 0 ? QByteArray() : target.mid(q + 1);
    // Windows names: "\" is a "/".
    QByteArray path = PercentDecode(rawPath, false);
    path.replace('\\', '/');
    const auto items = QueryItems(query);
    // Answers may come long after this method has returned. The pointer turns null when the socket
    // is deleted, which the callbacks check before they reply.
    const QPointer<QTcpSocket> client(socket);
    // Queues go by the peer's address, so several connections from one machine share a queue and
    // its limit.
    const QString browser = clients_[socket].Peer;

    if (path == "/" || path.compare("/index.html", Qt::CaseInsensitive) == 0) {
        // The captions as the programs have them now; a program slow to answer keeps the caption
        // it had, so that the list is never late by more than a moment.
        auto replied = std::make_shared<bool>(false);
        // Called both by the timer and by RenamePrograms; the shared flag lets the first call
        // answer and turns the other into nothing.
        const auto reply = [this, client, replied] {
            if (*replied || !client || clients_.find(client.data()) == clients_.end()) return;
            *replied = true;
            Reply(client, 200, "text/html; charset=windows-1252", ProgramList());
        };
        // Bound to the socket, so the timer's call does not come once the connection is deleted.
        QTimer::singleShot(kRenameWaitMs, socket, reply);
        RenamePrograms(reply);
        return;
    }
    if (path.toLower().startsWith("/tempfiles/")) {
        // The prefix is compared without regard to case, but the name keeps its own. sizeof counts
        // the closing zero: 12 - 1 = 11 characters are skipped.
        ServeFile(socket, QString::fromUtf8(path.mid(int(sizeof("/tempfiles/")) - 1)));
        return;
    }

    // The lambdas below read these two when they are called and not when they are defined, so each
    // route must parse its numbers before it builds a job or an address.
    int client_no = 0, panel = 0;
    const auto pageJob = [&](const QByteArray& request, const QByteArray& url) {
        TJob job;
        // Two lines ask for a page: the panel, then the element. An empty second line asks for the
        // panel's front page.
        job.Lines = {"FPL=" + QByteArray::number(panel), request};
        job.Kind = TJobKind::Page;
        job.Client = socket;
        // A copy for the callback, which runs after the variables of this method may be gone.
        const int number = client_no;
        job.Done = [this, client, number, url](TPageResult result, const QList<QByteArray>& page, const QByteArray& token) {
            if (client) ReplyPage(client, number, url, result, page, token);
        };
        return job;
    };
    // An action: done once, then the browser is sent to the page without it, so that neither
    // the page's refresh nor a reload repeats it.
    const auto actionJob = [&](const QByteArray& code, const QByteArray& pageUrl) {
        TJob job;
        job.Lines = {"Action!", WithoutToken(query), code};
        job.Kind = TJobKind::Action;
        job.Client = socket;
        const int number = client_no;
        job.Done = [this, client, number, pageUrl](TPageResult result, const QList<QByteArray>&, const QByteArray&) {
            if (!client || clients_.find(client.data()) == clients_.end()) return;
            // Ok means that the action's lines were written to the link, not that the program has
            // carried them out.
            if (result == TPageResult::Ok) {
                Redirect(client, pageUrl);
            } else if (result == TPageResult::Busy) {
                // The refresh leads to the page and not back to the action's own address, which
                // would submit the action once more.
                ReplyMessage(client, 503, TMessage::Busy, number, pageUrl, pageUrl);
            } else {
                ReplyMessage(client, 502, TMessage::NoAnswer, number, pageUrl, pageUrl);
            }
        };
        return job;
    };
    const auto frontUrl = [&] {
        return "/Front?ClientNo=" + QByteArray::number(client_no) + "&FPLNo=" + QByteArray::number(panel);
    };

    if (path == "/Front") {
        if (!ParseInt(Item(items, "ClientNo"), client_no) || !ParseInt(Item(items, "FPLNo"), panel)) {
            ReplyMessage(socket, 400, TMessage::BadRequest);
            return;
        }
        // When this returns true the browser already has its answer, so the method must end here.
        if (ReplyIfUnknown(socket, client_no)) return;
        Submit(client_no, browser, pageJob("", frontUrl()));
        return;
    }
    const bool details = path == "/Details";
    if (!details && path != "/Submit") {
        ReplyMessage(socket, 404, TMessage::NotFound);
        return;
    }
    if (details) {
        int action = 0;
        const QByteArray control = Item(items, "Control");
        // The mere presence of the item makes the request an action, so an empty "Action" is
        // refused as a bad number and not taken for a page request.
        const bool hasAction = items.find("Action") != items.end();
        if (!ParseInt(Item(items, "ClientNo"), client_no) || !ParseInt(Item(items, "FPLNo"), panel) ||
            (hasAction && !ParseInt(Item(items, "Action"), action)) || !IsLineSafe(control)) {
            ReplyMessage(socket, 400, TMessage::BadRequest);
            return;
        }
        // Built anew from the parsed numbers and the encoded element name. It therefore holds no
        // token and no action and can go into a Location field as it is.
        const QByteArray pageUrl = "/Details?ClientNo=" + QByteArray::number(client_no) + "&FPLNo=" +
                                   QByteArray::number(panel) + "&Control=" + control.toPercentEncoding();
        if (ReplyIfUnknown(socket, client_no)) return;
        if (!hasAction) {
            // Only the element's page: it changes nothing.
            Submit(client_no, browser, pageJob(control, pageUrl));
            return;
        }
        // What operates the panel comes only from the companion's own pages.
        if (!FromOwnPage(head)) {
            ReplyMessage(socket, 403, TMessage::NotOwnPage, client_no);
            return;
        }
        if (!TokenMatches(client_no, items)) {
            // No refresh is given, because the user's input was not carried out and should be
            // noticed. The link leads to a fresh page that carries the current token.
            ReplyMessage(socket, 403, TMessage::TokenOutdated, client_no, std::nullopt, pageUrl);
            return;
        }
        Submit(client_no, browser, actionJob(QByteArray::number(action), pageUrl));
        return;
    }
    if (!FromOwnPage(head)) {
        ReplyMessage(socket, 403, TMessage::NotOwnPage);
        return;
    }
    // A form: its fields are named "Client<number>.FPL<panel>.<element>".
    bool found = false;
    for (const auto& [name, value] : items) {
        // The first field name of this form decides the program and the panel for the whole form;
        // other fields, the token among them, are passed over.
        if (!name.startsWith("Client")) continue;
        const int dot = name.indexOf('.');
        const int dot2 = dot < 0 ? -1 : name.indexOf('.', dot + 1);
        if (dot < 0 || dot2 < 0 || !name.mid(dot + 1).startsWith("FPL")) continue;
        // For "Client2.FPL5.Knopf" the dots are at 7 and 12: one character from 6 gives the number
        // 2, and one from 11 gives the panel 5.
        if (!ParseInt(name.mid(6, dot - 6), client_no) || !ParseInt(name.mid(dot + 4, dot2 - dot - 4), panel)) continue;
        found = true;
        break;
    }
    if (!found) {
        ReplyMessage(socket, 400, TMessage::BadRequest);
        return;
    }
    if (ReplyIfUnknown(socket, client_no)) return;
    if (!TokenMatches(client_no, items)) {
        ReplyMessage(socket, 403, TMessage::TokenOutdated, client_no, std::nullopt, frontUrl());
        return;
    }
    // The form's fields travel to the program as the query text without the token; the browser is
    // then sent to the panel's front page.
    Submit(client_no, browser, actionJob("12", frontUrl()));
}

void TCompanionServer::ServeFile(QTcpSocket* socket, const QString& name) {
    const QString folder = settings_.DataFolder + QStringLiteral("TempFiles");
    const QString found = FindTempFile(folder, name);
    if (found.isEmpty()) {
        // A name that could point outside the folder is answered as refused, an ordinary one
        // without a file as not found.
        const bool refused = name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") ||
                             name == QLatin1String(".");
        ReplyMessage(socket, refused ? 403 : 404, refused ? TMessage::Refused : TMessage::NotFound);
        return;
    }
    const int fd = OpenTempFile(folder, found);
    auto file = std::make_unique<QFile>();
    // After a successful open the QFile owns the descriptor and closes it; if the open failed, it
    // is still ours and is closed below.
    if (fd < 0 || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) ::close(fd);
        ReplyMessage(socket, 404, TMessage::NotFound);
        return;
    }
    const QByteArray type = found.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ? "image/jpeg"
                            : found.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
                                    found.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
                                ? "text/html"
                                : "application/octet-stream";
    socket->write(ReplyHead(200, type, file->size()));
    // Stored with the connection before the first piece goes out, as SendFileChunk looks for it
    // there. It is closed when the file has been read or the connection is dropped.
    clients_[socket].File = std::move(file);
    SendFileChunk(socket);
}

void TCompanionServer::SendFileChunk(QTcpSocket* socket) {
    const auto it = clients_.find(socket);
    if (it == clients_.end() || !it->second.File) return;
    QFile& file = *it->second.File;
    // Keeps less than two pieces waiting in the socket, so a large file does not fill the memory
    // for a slow browser. Each bytesWritten signal calls this method again for more.
    while (socket->bytesToWrite() < kFileChunk) {
        const QByteArray chunk = file.read(kFileChunk);
        if (chunk.isEmpty()) {
            it->second.File.reset();
            it->second.Finishing = true;
            // With nothing left to send no further bytesWritten signal would come, so the end is
            // handled right here.
            if (socket->bytesToWrite() == 0) Finish(socket);
            return;
        }
        socket->write(chunk);
    }
}

QByteArray TCompanionServer::ProgramList() const {
    // The map puts the list in the order of the numbers, whereas programs_ is ordered by socket.
    std::map<int, QByteArray> named;
    for (const auto& [socket, program] : programs_) {
        if (program->Named) named[program->Number] = program->Caption;
    }
    QByteArray body = "<html><head><title>TessoWebServer</title></head><body>\r\n";
    if (named.empty()) body += "<p>" + MessageText(TMessage::NoPrograms, settings_.Language) + "</p>\r\n";
    for (const auto& [number, caption] : named) {
        body += "<a href=\"/Front?ClientNo=" + QByteArray::number(number) + "&amp;FPLNo=0\">" + HtmlEscape(caption) +
                "</a><br>\r\n";
    }
    body += "</body></html>\r\n";
    return body;
}

void TCompanionServer::ReplyPage(QTcpSocket* socket, int number, const QByteArray& url, TPageResult result,
                                 const QList<QByteArray>& page, const QByteArray& token) {
    if (clients_.find(socket) == clients_.end()) return;  // the browser is gone
    switch (result) {
        // A page that is too large gets no refresh, as waiting will not make it smaller. The two
        // cases below reload the same address, which is harmless because a page request changes
        // nothing.
        case TPageResult::TooLarge: ReplyMessage(socket, 502, TMessage::PageTooLarge, number, std::nullopt, url); return;
        case TPageResult::Busy: ReplyMessage(socket, 503, TMessage::Busy, number, QByteArray(), url); return;
        case TPageResult::Failed: ReplyMessage(socket, 502, TMessage::NoAnswer, number, QByteArray(), url); return;
        case TPageResult::Ok: break;
    }
    // The program's lines are framed by the opening and closing lines added here.
    QByteArray body = "<html>\r\n";
    for (const QByteArray& line : page) body += line + "\r\n";
    body += "</body></html>\r\n";
    Reply(socket, 200, "text/html; charset=windows-1252", WithPageToken(body, token));
}

void TCompanionServer::ReplyMessage(QTcpSocket* socket, int status, TMessage message, int number,
                                    const std::optional<QByteArray>& refreshUrl, const QByteArray& pageUrl) {
    QByteArray caption, colour;
    // Takes caption and colour from the live program, or from the record of one that has gone. A
    // number of 0 or less stands for no program and gives the plain page.
    if (const TProgram* program = number > 0 ? ProgramByNumber(number) : nullptr) {
        caption = program->Caption;
        colour = program->Colour;
    } else if (const auto gone = gone_.find(number); number > 0 && gone != gone_.end()) {
        caption = gone->second.first;
        colour = gone->second.second;
    }
    Reply(socket, status, "text/html; charset=windows-1252",
          MessagePage(message, settings_.Language, caption, colour, refreshUrl, pageUrl));
}

bool TCompanionServer::ReplyIfUnknown(QTcpSocket* socket, int number) {
    // A program that has gone may link again: its pages say that it did not answer, and come
    // again by themselves.
    if (ProgramByNumber(number) != nullptr || (number > 0 && gone_.count(number) != 0)) return false;
    ReplyMessage(socket, 502, TMessage::UnknownProgram);
    return true;
}

void TCompanionServer::Redirect(QTcpSocket* socket, const QByteArray& location) {
    // Status 303 makes the browser fetch the new address with a GET. The address goes into the
    // field unchanged, so callers must pass one without line breaks, as the addresses built in
    // Serve are.
    Reply(socket, 303, "text/html; charset=windows-1252",
          "<html><body><a href=\"" + HtmlEscape(location) + "\">" + HtmlEscape(location) + "</a></body></html>\r\n",
          "Location: " + location + "\r\n");
}

void TCompanionServer::Reply(QTcpSocket* socket, int status, const QByteArray& type, const QByteArray& body,
                             const QByteArray& extraFields) {
    socket->write(ReplyHead(status, type, body.size(), extraFields) + body);
    const auto it = clients_.find(socket);
    if (it == clients_.end()) {
        socket->disconnectFromHost();
        return;
    }
    // Usually the bytes are still on their way here, and the bytesWritten handler calls Finish
    // once they are out. The check below covers the case that nothing is left waiting.
    it->second.Finishing = true;
    if (socket->bytesToWrite() == 0) Finish(socket);
}

void TCompanionServer::Finish(QTcpSocket* socket) {
    const auto it = clients_.find(socket);
    if (it == clients_.end()) return;
    THttpClient& client = it->second;
    client.Finishing = false;
    // From now on the connection is among the first to give way to a new one, and what it still
    // sends is read and dropped by HttpData.
    client.Phase = TPhase::Closing;
    // The companion's half ends; the connection closes once the browser ends its half (or after
    // a short wait), so that bytes it still sends cannot turn the close into a reset.
    const qintptr fd = socket->socketDescriptor();
    // Only the sending side is shut, which QTcpSocket does not offer itself, hence the call on the
    // descriptor. If that fails, the connection is closed in the ordinary way.
    if (fd < 0 || ::shutdown(static_cast<int>(fd), SHUT_WR) != 0) {
        socket->disconnectFromHost();
        return;
    }
    // If the browser does not close its side in this time, the timeout aborts the connection and
    // drops its entry.
    client.Deadline->start(kLingerMs);
}

}  // namespace tessoweb
