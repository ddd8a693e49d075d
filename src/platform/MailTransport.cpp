/*
 * Sends a message through libcurl's SMTP client in one blocking call, or hands it to whichever
 * transport is installed instead. Send checks server, port and addresses before it makes a curl
 * handle, then builds the envelope, the header lines and the MIME parts and attaches them to that
 * handle. The header helpers blank control characters first and only then choose between plain,
 * quoted and encoded form. Any refusal, failed allocation or transfer error comes back as plain
 * false.
 */
#include "platform/MailTransport.h"

#include <QByteArray>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <curl/curl.h>
#include <memory>
#include <mutex>

#include "platform/Clock.h"

namespace nemrix::platform {

namespace {

// Not owned: the object must live until another pointer or nullptr replaces it. While null,
// GetMailTransport answers with the built-in transport.
MailTransport* installedTransport = nullptr;

// Swaps unit for unit, so the length stays and CR LF becomes two blanks. The line and paragraph
// separators are not in the control category and need their own test.
QString BlankControls(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return out;
}

bool PrintableAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    }
    return true;
}

// Encoded words of at most 45 bytes of UTF-8 each (60 characters of base64), never cutting a
// character in two, joined by a folding line break.
QByteArray EncodedWords(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    int start = 0;
    while (start < utf8.size()) {
        // With 50 two-byte characters (100 bytes) the first end of 45 falls inside a character and
        // backs off to 44, the next goes from 89 to 88, and the last word takes the remaining 12
        // bytes.
        int end = std::min<int>(start + 45, static_cast<int>(utf8.size()));
        // Back off continuation bytes so that the word ends on a character boundary.
        while (end < utf8.size() && end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
        // The blank after the line break marks a continuation of the same header; readers drop it
        // between two encoded words.
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return out;
}

// A host name or address that can stand in the server address: letters, digits, ".", "-", "_"
// and, for IPv6 addresses, ":".
bool IsHostName(const QString& host) {
    if (host.isEmpty()) return false;
    for (const QChar c : host) {
        // The host is pasted into a URL, where "/", "@", "?" or "%" would change what the rest of
        // it means.
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                        c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(':');
        if (!ok) return false;
    }
    return true;
}

// Uses the C locale because day and month names in a mail date must be English. An offset of
// -12600 seconds becomes -210 minutes and is written "-0330".
QByteArray DateHeader() {
    const QDateTime now = GetClock().Now();
    const QLocale c = QLocale::c();
    const int offset = now.offsetFromUtc() / 60;
    // The sign is written separately because the hours alone would lose it: -30 minutes divides to
    // 0 hours, yet must read "-0030".
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return "Date: " + (c.toString(now, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

struct CurlDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
    void operator()(curl_mime* m) const { curl_mime_free(m); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Takes over the list and returns its new head; a null list starts a new one. When curl cannot
// append it leaves the old list alone, so that is freed here and the caller has nothing left to
// release.
curl_slist* Append(curl_slist* list, const QByteArray& line) {
    curl_slist* grown = curl_slist_append(list, line.constData());
    if (grown == nullptr) curl_slist_free_all(list);
    return grown;
}

}  // namespace

MailTransport& GetMailTransport() {
    static CurlMailTransport curl;
    return installedTransport != nullptr ? *installedTransport : curl;
}

void SetMailTransport(MailTransport* transport) { installedTransport = transport; }

// Commas and angle brackets are refused because Send joins recipients with commas and wraps
// addresses in brackets. What passes is ASCII, so the later toLatin1 loses nothing.
bool IsSendableMailAddress(const QString& address) {
    if (address.isEmpty()) return false;
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() > 0x7E) return false;
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(',')) return false;
    }
    return true;
}

// Blanking comes before the ASCII test, so "A\r\nB" becomes "A", two blanks and "B", and goes out
// as plain text on one line.
QByteArray EncodeHeaderText(const QString& text) {
    const QString clean = BlankControls(text);
    if (PrintableAscii(clean)) return clean.toLatin1();
    return EncodedWords(clean);
}

QByteArray EncodeMailbox(const QString& name, const QString& address) {
    // Trimmed after the blanking, so a name made only of line breaks counts as no name.
    const QString clean = BlankControls(name).trimmed();
    const QByteArray angle = "<" + address.toLatin1() + ">";
    if (clean.isEmpty()) return angle;
    // Encoded words must stand outside quotes, since readers do not decode them within a quoted
    // string.
    if (!PrintableAscii(clean)) return EncodedWords(clean) + " " + angle;
    QByteArray quoted = "\"";
    for (const QChar c : clean) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) quoted += '\\';
        quoted += static_cast<char>(c.unicode());
    }
    return quoted + "\" " + angle;
}

bool CurlMailTransport::Send(const MailMessage& message) {
    // curl's global set-up must run once before any handle is made; call_once makes simultaneous
    // first senders wait for it.
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    const QString host = message.server.trimmed();
    if (!IsHostName(host) || message.port < 1 || message.port > 65535) return false;
    // An empty sender is accepted and gives the null return path "<>" in the envelope.
    const QString sender = message.senderAddress.trimmed();
    if (!sender.isEmpty() && !IsSendableMailAddress(sender)) return false;
    QStringList recipients;
    for (const QString& r : message.recipients) {
        const QString address = r.trimmed();
        if (!IsSendableMailAddress(address)) return false;  // as a recipient the server refuses
        recipients << address;
    }
    if (recipients.isEmpty()) return false;

    // Declared before the lists and the MIME tree, so it is destroyed after them. The handle keeps
    // pointers to these, not copies, and they must last until the transfer ends.
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return false;
    CURL* h = curl.get();
    const bool secure = !message.login.isEmpty();
    const QString hostPart = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    const bool implicitTls = secure && message.port == 465;
    const QByteArray url =
        (QLatin1String(implicitTls ? "smtps://" : "smtp://") + hostPart + QLatin1Char(':') + QString::number(message.port))
            .toLatin1();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(TotalTimeoutMs));

    const QByteArray login = message.login.toUtf8();
    const QByteArray password = message.password.toUtf8();
    const QByteArray trust = QFileInfo(TrustFile).absoluteFilePath().toLocal8Bit();
    if (secure) {
        // Makes the transfer fail when STARTTLS is not possible, instead of going on unencrypted
        // with the login.
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!TrustFile.isEmpty()) {
            curl_easy_setopt(h, CURLOPT_CAINFO, trust.constData());
            // Clears the certificate directory as well, so that the trust file replaces the
            // system's certificates rather than adding to them.
            curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<char*>(nullptr));
        }
        curl_easy_setopt(h, CURLOPT_USERNAME, login.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    } else {
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
    }

    const QByteArray from = "<" + sender.toLatin1() + ">";
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    std::unique_ptr<curl_slist, CurlDeleter> envelope;
    for (const QString& r : recipients) {
        // Ownership is released before the call because Append frees the list on failure; keeping
        // it here would free it twice.
        curl_slist* grown = Append(envelope.release(), "<" + r.toLatin1() + ">");
        if (grown == nullptr) return false;
        envelope.reset(grown);
    }
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, envelope.get());

    std::unique_ptr<curl_slist, CurlDeleter> headers;
    QByteArray to = "To: ";
    for (int i = 0; i < recipients.size(); ++i) to += (i > 0 ? ", " : "") + recipients[i].toLatin1();
    for (const QByteArray& line : {DateHeader(), "From: " + EncodeMailbox(message.senderName, sender), to,
                                   "Subject: " + EncodeHeaderText(message.subject), QByteArray("MIME-Version: 1.0")}) {
        curl_slist* grown = Append(headers.release(), line);
        if (grown == nullptr) return false;
        headers.reset(grown);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(h));
    if (!mime) return false;
    QByteArray body = message.body.toUtf8();
    // Existing CR LF pairs are reduced first, otherwise the second replacement would turn them
    // into CR CR LF.
    body.replace("\r\n", "\n");
    body.replace('\n', "\r\n");
    curl_mimepart* text = curl_mime_addpart(mime.get());
    curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const QString& attachment : message.attachments) {
        const QByteArray path = attachment.toLocal8Bit();
        const QByteArray name = QFileInfo(attachment).fileName().toUtf8();
        curl_mimepart* part = curl_mime_addpart(mime.get());
        // One attachment that cannot be read stops the whole message before anything is sent.
        if (curl_mime_filedata(part, path.constData()) != CURLE_OK) return false;
        // Must follow curl_mime_filedata, which sets a name of its own from the path. The path is
        // in the local encoding for opening the file, the shown name in UTF-8.
        curl_mime_filename(part, name.constData());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    return curl_easy_perform(h) == CURLE_OK;
}

}  // namespace nemrix::platform
