#pragma once
// Sending an e-mail through an SMTP server (libcurl's SMTP client and MIME builder).
//
// The message goes as MIME: a text/plain UTF-8 body and the attachments base64-encoded with their
// file names; subject and sender name become encoded words when they are not plain ASCII, and
// their control characters become blanks, so no text can add a header line. An address that holds
// a control character, a blank or one of "<", ">", "," (or is empty) is refused before anything
// is sent.
//
// With a login name nothing is sent before the link is encrypted: implicit TLS on port 465,
// STARTTLS (which must succeed) on every other port; the server's certificate and host name are
// checked against the system's trusted certificates, or against a trust file of the caller's.
// The login then goes by AUTH LOGIN. Without a login name the exchange is plain SMTP.
//
// The transport sits behind MailTransport, so tests can install a FakeMailTransport.
#include <QString>
#include <QStringList>
#include <vector>

namespace nemrix::platform {

struct MailMessage {
    QString server;  // host name or address
    int port = 25;
    QString login;  // empty: no authentication, no encryption
    QString password;
    QString senderName;
    QString senderAddress;
    QStringList recipients;  // each trimmed before use
    QString subject;
    QString body;             // lines joined with "\n"
    QStringList attachments;  // paths of existing files
};

class MailTransport {
public:
    virtual ~MailTransport() = default;
    // Sends the message; true when the server accepted it.
    virtual bool Send(const MailMessage& message) = 0;
};

// The transport in force (libcurl's unless a test installed another).
MailTransport& GetMailTransport();
// Installs a transport; nullptr restores libcurl's. The caller keeps ownership.
void SetMailTransport(MailTransport* transport);

class CurlMailTransport final : public MailTransport {
public:
    bool Send(const MailMessage& message) override;

    // A PEM file of the certificates to trust in place of the system's (empty: the system's).
    QString TrustFile;
    // Time-outs: to connect, and for the whole exchange.
    int ConnectTimeoutMs = 10000;
    int TotalTimeoutMs = 60000;
};

class FakeMailTransport final : public MailTransport {
public:
    bool Send(const MailMessage& message) override {
        sent.push_back(message);
        return result;
    }
    std::vector<MailMessage> sent;
    bool result = true;
};

class ScopedMailTransport {
public:
    explicit ScopedMailTransport(MailTransport& transport) { SetMailTransport(&transport); }
    ~ScopedMailTransport() { SetMailTransport(nullptr); }
    ScopedMailTransport(const ScopedMailTransport&) = delete;
    ScopedMailTransport& operator=(const ScopedMailTransport&) = delete;
};

// Whether an address may go into the envelope and the headers: not empty, printable ASCII without
// blanks, "<", ">" and ",".
bool IsSendableMailAddress(const QString& address);
// A header text: control characters replaced by blanks, then as it stands when it is printable
// ASCII, else as UTF-8 encoded words (base64), folded between words.
QByteArray EncodeHeaderText(const QString& text);
// "Name <address>" for the From line: the name (control characters blanked) as a quoted string
// when it is printable ASCII, else as encoded words; just "<address>" without a name.
QByteArray EncodeMailbox(const QString& name, const QString& address);

}  // namespace nemrix::platform
