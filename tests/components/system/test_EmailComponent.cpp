// The e-mail component against a local SMTP server (Debian's aiosmtpd, started by the test on a
// free loopback port): when it sends, to whom, what the mail holds, how it logs in (encrypted
// only), what it refuses to send; its record, the password store and its dialog.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "common/ChildProcess.h"
#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/system/BT_Email_Senden.h"
#include "components/system/DataFolderFixture.h"
#include "components/system/MailCredentials.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "platform/MailTransport.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

constexpr long double kHigh = 5.0L;
constexpr long double kLow = 0.0L;

// An SMTP server that logs, one JSON object per line: every STARTTLS and AUTH command, every
// login's outcome, and every mail it accepted (envelope, decoded headers, body, attachments).
// Arguments: log file, "plain" or "tls", certificate, key (for "tls"), login name, password.
const char kServerScript[] = R"PY(
import asyncio, base64, email, email.policy, json, ssl, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

log_path, mode = sys.argv[1], sys.argv[2]
cert, key, user, password = sys.argv[3:7]

def log(entry):
    with open(log_path, "a") as f:
        f.write(json.dumps(entry) + "\n")

class Handler:
    async def handle_DATA(self, server, session, envelope):
        raw = envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_body(("plain",))
        log({"cmd": "MAIL", "from": envelope.mail_from, "to": envelope.rcpt_tos,
             "From": str(msg["From"]), "Subject": str(msg["Subject"]),
             "subject_lines": [k for k, v in msg.raw_items() if k.lower() == "subject"],
             "bcc": msg.get_all("Bcc") or [],
             "body": body.get_content() if body is not None else None,
             "attachments": [[p.get_filename(), base64.b64encode(p.get_payload(decode=True)).decode()]
                             for p in msg.iter_attachments()]})
        return "250 OK"

class LoggingSMTP(SMTP):
    async def smtp_STARTTLS(self, arg):
        log({"cmd": "STARTTLS"})
        return await super().smtp_STARTTLS(arg)
    async def smtp_AUTH(self, arg):
        log({"cmd": "AUTH", "arg": arg.split(" ")[0].upper()})
        return await super().smtp_AUTH(arg)

def authenticator(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == user.encode() and data.password == password.encode()
    log({"cmd": "LOGIN", "mechanism": mechanism, "ok": ok})
    return AuthResult(success=ok, handled=False)

context = None
if mode == "tls":
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)
def factory():
    return LoggingSMTP(Handler(), hostname="127.0.0.1", tls_context=context, authenticator=authenticator,
                       auth_require_tls=(mode == "tls"), loop=loop)
server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
print(server.sockets[0].getsockname()[1], flush=True)
loop.run_forever()
)PY";

// Runs the script as a child process and lets a test see what reached the server through the log
// file. Nothing is cached: Log() reads the file anew on each call, and the other queries filter
// its result.
class SmtpServer {
public:
    // Returns once the script has printed its port. The script binds port 0, so the system picks a
    // free one, and prints it after the socket is listening. The "-" defaults keep the argument
    // positions, because the script unpacks exactly four values after the mode.
    SmtpServer(const std::string& mode, const QString& cert = "-", const QString& key = "-") {
        const QString script = dir_.filePath("server.py");
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kServerScript);
        file.close();
        log_ = dir_.filePath("log.jsonl");
        // The fatal ASSERT macros cannot be used in a constructor, so a failed start is recorded
        // here and the test body still runs. The last two arguments are the one login the server
        // accepts.
        EXPECT_TRUE(process_.Start("/usr/bin/python3", {script.toStdString(), log_.toStdString(), mode,
                                                          cert.toStdString(), key.toStdString(), "meter", "s3cret"}))
            << std::strerror(process_.error());
        // An empty or non-numeric first line becomes 0 here, which the next check reports together
        // with the script's error output.
        port_ = std::atoi(process_.FirstLine(20000).c_str());
        EXPECT_GT(port_, 0) << process_.Errors();
    }
    int Port() const { return port_; }
    // Every logged entry so far.
    std::vector<QJsonObject> Log() const {
        std::vector<QJsonObject> entries;
        QFile file(log_);
        // The script creates the log with its first entry, so a file that is not there means that
        // nothing was logged yet.
        if (!file.open(QIODevice::ReadOnly)) return entries;
        for (const QByteArray& line : file.readAll().split('\n')) {
            // Each entry ends in a line break, so the split leaves an empty last piece, which is
            // skipped.
            if (!line.trimmed().isEmpty()) entries.push_back(QJsonDocument::fromJson(line).object());
        }
        return entries;
    }
    // The script logs a mail before it answers "250 OK", so a mail whose acceptance the client has
    // seen is already in the file. The tests therefore count mails right after a step.
    std::vector<QJsonObject> Mails() const { return Entries("MAIL"); }
    std::vector<QJsonObject> Entries(const QString& command) const {
        std::vector<QJsonObject> out;
        for (const QJsonObject& e : Log()) {
            if (e["cmd"].toString() == command) out.push_back(e);
        }
        return out;
    }
    // The logged commands in their order.
    QStringList Commands() const {
        QStringList commands;
        for (const QJsonObject& e : Log()) commands << e["cmd"].toString();
        return commands;
    }

private:
    // Declared before the process, so it is destroyed after it: the folder with script and log
    // outlives the server that uses them.
    QTemporaryDir dir_;
    QString log_;
    test::ChildProcess process_;
    int port_ = 0;
};

// The mail's text with its line breaks as "\n".
QString Body(const QJsonObject& mail) { return mail["body"].toString().replace("\r\n", "\n"); }

// A value that is no array, such as a missing key, gives an empty list.
QStringList Strings(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& v : value.toArray()) out << v.toString();
    return out;
}

// Points the shared password store at a file in the test's own folder, so that accounts stored by
// one test do not reach the next. The certificate is made once per set because it needs an openssl
// run.
class EmailComponent : public test::DataFolderTest {
protected:
    EmailComponent() { TMailCredentials::Instance().SetFilePath(Path("config/MailAccounts.dat")); }
    // The store is a single instance that outlives the fixture, so its path must not stay on this
    // test's folder.
    ~EmailComponent() override { TMailCredentials::Instance().SetFilePath(""); }

    // A certificate for 127.0.0.1, made once for all tests of the set.
    static void SetUpTestSuite() {
        certDir_ = new QTemporaryDir;
        test::ChildProcess openssl;
        ASSERT_TRUE(openssl.Start("/usr/bin/openssl",
                                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                   certDir_->filePath("key.pem").toStdString(), "-out",
                                   certDir_->filePath("cert.pem").toStdString()}));
        ASSERT_TRUE(openssl.WaitForExit(60000));
        ASSERT_TRUE(QFile::exists(certDir_->filePath("cert.pem"))) << openssl.Errors();
    }
    static void TearDownTestSuite() {
        delete certDir_;
        // Cleared so that no dangling pointer remains if the set is set up again in the same
        // process, as with a repeated gtest run.
        certDir_ = nullptr;
    }
    static QString Cert() { return certDir_->filePath("cert.pem"); }
    static QString Key() { return certDir_->filePath("key.pem"); }

    static QTemporaryDir* certDir_;
};
QTemporaryDir* EmailComponent::certDir_ = nullptr;

// The component with its inputs driven: 0 "|SND", 1 "$TO", 2 "$SUB", then the parameters.
struct MailRig {
    // Must stay the first member: the two references below are bound to components added to this
    // harness, and members are initialised in the order of their declaration.
    CircuitHarness h;
    TTestSource& source;
    TBTEmailSenden& mail;
    // Parameter n sits on input n + 2, so a rig with 12 parameters has 15 inputs and "$P12" on
    // input 14. With `connectSend` false the source still has output 0, but no wire leads from it
    // to "|SND".
    explicit MailRig(int parameters = 1, bool connectSend = true)
        : source(h.Add<TTestSource>(parameters + 3)), mail(h.Add<TBTEmailSenden>()) {
        // Before the wiring: a new component has just four inputs, with "$P1" as the last, so the
        // higher pins must exist before they are connected.
        mail.SetInputCount(parameters + 3);
        for (int i = 0; i < parameters + 3; ++i) {
            if (i > 0) source.SetText(i, "");
            if (i > 0 || connectSend) h.Connect(source, i, mail, i);
        }
        mail.Server = "127.0.0.1";
        mail.SenderAddress = "station@x.test";
        mail.SetCaption("Mess Station");
        // High before the run starts, so that the first step holds no falling edge.
        source.Set(0, kHigh);
    }
    // More than one step holds the level, which shows that the edge counts and not the low level
    // itself.
    void Send(long double level, int steps = 1) {
        source.Set(0, level);
        h.Step(steps);
    }
    // A falling edge (after a rising one).
    void Pulse() {
        // The high step comes first because a fall is judged against the level of the step before.
        // Two low steps in a row would send nothing.
        Send(kHigh);
        Send(kLow);
    }
};

TEST_F(EmailComponent, OneMailPerFallingEdgeToEveryRecipient) {
    SmtpServer server("plain");
    MailRig rig;
    rig.mail.Port = server.Port();
    // Entries are trimmed and blank ones dropped, so these three lines give one address. The two
    // from the "$TO" input follow it, which makes the three envelope recipients in the order
    // checked below.
    rig.mail.Recipients = {" list@x.test ", "", "   "};
    rig.source.SetText(TBTEmailSenden::kInTo, "a@x.test;b@x.test");
    // Placeholders are filled in the mail's text but not in the subject, so "$P1" must arrive here
    // as written.
    rig.source.SetText(TBTEmailSenden::kInSubject, "Report $P1");
    rig.source.SetText(3, "one");
    rig.mail.Text = {"Value: $P1"};
    rig.h.Start();
    rig.Send(kHigh, 3);
    EXPECT_TRUE(server.Mails().empty());  // rising: nothing
    rig.Send(kLow, 3);                    // falling, then held low: one mail
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(Strings(mails[0]["to"]), (QStringList{"list@x.test", "a@x.test", "b@x.test"}));
    EXPECT_EQ(mails[0]["from"].toString(), "station@x.test");
    // The header joins the caption and the address, while the envelope sender above is the bare
    // address.
    EXPECT_EQ(mails[0]["From"].toString(), "Mess Station <station@x.test>");
    EXPECT_EQ(mails[0]["Subject"].toString(), "Report $P1");
    EXPECT_EQ(Body(mails[0]), "Value: one\n");
    EXPECT_TRUE(mails[0]["attachments"].toArray().isEmpty());
    rig.Pulse();
    EXPECT_EQ(server.Mails().size(), 2u);
    // The send state is not reset by a new run: a run that starts low sends nothing.
    rig.h.Stop();
    // The pulse above ended low and that level is kept across the stop, so the low first step of
    // the new run is no fall.
    rig.h.Start();
    rig.Send(kLow, 2);
    EXPECT_EQ(server.Mails().size(), 2u);
}

TEST_F(EmailComponent, AnUnconnectedSendInputReadsHighAndSendsNothing) {
    SmtpServer server("plain");
    MailRig rig(1, false);
    rig.mail.Port = server.Port();
    rig.mail.Recipients = {"list@x.test"};
    rig.h.Start();
    rig.h.Step(5);
    EXPECT_TRUE(rig.mail.LastSend);
    // Checks the whole log and not just the mails, so a STARTTLS or login attempt would fail the
    // test too.
    EXPECT_TRUE(server.Log().empty());
}

TEST_F(EmailComponent, PlaceholdersTextsAndAttachments) {
    SmtpServer server("plain");
    // Twelve parameters, so that "$P12" has to be told apart from "$P1" followed by a 2.
    MailRig rig(12);
    rig.mail.Port = server.Port();
    rig.mail.Recipients = {"list@x.test"};
    rig.mail.Text = {"$P12 and $P1", "$P13 stays", "Gru\xDF: $P2"};
    // The length is given because the zero byte at the start would end a C string: 5 control and
    // high bytes plus the 6 letters make 11. The CR LF inside would show up any line-break
    // conversion of attachments.
    const QByteArray first("\x00\x01\xFF\r\nbinary", 11);
    const QByteArray second(3000, 'z');
    Write(Path("proj/first.bin"), first);
    Write(DataPath("second file.txt"), second);
    // The missing file and the empty name are left out and the mail still goes, so four entries
    // give two attachments.
    rig.mail.Attachments = {Path("proj/first.bin"), Path("proj/missing.bin"), DataPath("second file.txt"), ""};
    rig.source.SetText(3, "one");
    rig.source.SetText(4, "Gr\xFC\xDF" "e");
    // Input 14 is parameter 12, because the parameters start at input 3.
    rig.source.SetText(14, "twelve");
    rig.source.SetText(TBTEmailSenden::kInSubject, "Gr\xFC\xDF" "e $P1");
    rig.mail.SetCaption("B\xFCro");
    rig.h.Start();
    rig.Pulse();
    const auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    // The component's texts are Latin-1 bytes and the server reads them back as the same letters.
    // "$P13" has no input among the twelve and stays in the text.
    EXPECT_EQ(Body(mails[0]), QString::fromUtf8("twelve and one\n$P13 stays\nGruß: Grüße\n"));
    EXPECT_EQ(mails[0]["Subject"].toString(), QString::fromUtf8("Grüße $P1"));
    EXPECT_EQ(mails[0]["From"].toString(), QString::fromUtf8("Büro <station@x.test>"));
    const QJsonArray attachments = mails[0]["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 2);
    // The attachment carries the bare file name without its folder.
    EXPECT_EQ(attachments[0].toArray()[0].toString(), "first.bin");
    EXPECT_EQ(QByteArray::fromBase64(attachments[0].toArray()[1].toString().toLatin1()), first);
    EXPECT_EQ(attachments[1].toArray()[0].toString(), "second file.txt");
    EXPECT_EQ(QByteArray::fromBase64(attachments[1].toArray()[1].toString().toLatin1()), second);
}

TEST_F(EmailComponent, NoTextAddsHeaderLinesOrRecipients) {
    SmtpServer server("plain");
    MailRig rig;
    rig.mail.Port = server.Port();
    rig.mail.Recipients = {"list@x.test"};
    rig.mail.SetCaption("Name");
    // CR and LF each become a blank, which gives the two blanks expected below. The rest stays
    // part of the one Subject line and adds no Bcc header.
    rig.source.SetText(TBTEmailSenden::kInSubject, "Hi\r\nBcc: evil@x.test");
    rig.h.Start();
    rig.Pulse();
    auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["Subject"].toString(), "Hi  Bcc: evil@x.test");
    EXPECT_EQ(Strings(mails[0]["subject_lines"]).size(), 1);
    EXPECT_TRUE(mails[0]["bcc"].toArray().isEmpty());
    EXPECT_EQ(Strings(mails[0]["to"]), QStringList{"list@x.test"});
    // An address that would add a command or a recipient: that mail is not sent at all.
    const char* refused[] = {"a@x.test\r\nRCPT TO:<z@x.test>", "a@x.test>,<z@x.test", "a b@x.test", "a@x.test;;b@x.test"};
    for (const char* to : refused) {
        rig.source.SetText(TBTEmailSenden::kInTo, to);
        rig.Pulse();
        EXPECT_EQ(server.Mails().size(), 1u) << to;
    }
    rig.source.SetText(TBTEmailSenden::kInTo, "a@x.test");
    // The sender is checked like the recipients, since it too goes into an SMTP command.
    rig.mail.SenderAddress = "x@x.test>\r\nRCPT TO:<z@x.test";
    rig.Pulse();
    EXPECT_EQ(server.Mails().size(), 1u);
    rig.mail.SenderAddress = "station@x.test";
    // The same rig sends again once the sender is valid, so a refused mail leaves no lasting state
    // behind.
    rig.Pulse();
    mails = server.Mails();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(Strings(mails[1]["to"]), (QStringList{"list@x.test", "a@x.test"}));
}

TEST_F(EmailComponent, LoginOnlyOverAnEncryptedLink) {
    SmtpServer server("tls", Cert(), Key());
    platform::CurlMailTransport transport;
    // The server's certificate is self-signed, so it has to be named as trusted here for the
    // encrypted link to be accepted.
    transport.TrustFile = Cert();
    // Declared after the transport it refers to, so the guard ends first and the transport is
    // still alive at that point.
    platform::ScopedMailTransport guard(transport);
    MailRig rig;
    rig.mail.Port = server.Port();
    rig.mail.Login = "meter";
    rig.mail.Recipients = {"list@x.test"};
    // The password is found by server, port and login name, so these three must equal the rig's
    // values. The port changes with each server, hence the store call after the server's start.
    ASSERT_TRUE(TMailCredentials::Instance().Store("127.0.0.1", server.Port(), "meter", "wrong"));
    rig.h.Start();
    rig.Pulse();
    EXPECT_TRUE(server.Mails().empty());  // refused login: nothing sent
    // One login for one edge: a refused login is not repeated until the next falling edge.
    EXPECT_EQ(server.Entries("LOGIN").size(), 1u);
    ASSERT_TRUE(TMailCredentials::Instance().Store("127.0.0.1", server.Port(), "meter", "s3cret"));
    rig.Pulse();  // the next edge tries again
    ASSERT_EQ(server.Mails().size(), 1u);
    const QStringList commands = server.Commands();
    // Two sessions in a row: the refused one ends after LOGIN, the second goes on to MAIL. Both
    // have STARTTLS before AUTH, so the password travels encrypted.
    EXPECT_EQ(commands, (QStringList{"STARTTLS", "AUTH", "LOGIN", "STARTTLS", "AUTH", "LOGIN", "MAIL"}));
    for (const QJsonObject& e : server.Entries("AUTH")) EXPECT_EQ(e["arg"].toString(), "LOGIN");
    EXPECT_TRUE(server.Entries("LOGIN").back()["ok"].toBool());
}

TEST_F(EmailComponent, NoLoginWithoutTrustedEncryption) {
    // A server that offers no STARTTLS (but would take the login in the clear).
    {
        SmtpServer server("plain");
        // The right password is stored, so a mail that is not sent cannot be explained by a
        // missing or wrong one.
        ASSERT_TRUE(TMailCredentials::Instance().Store("127.0.0.1", server.Port(), "meter", "s3cret"));
        MailRig rig;
        rig.mail.Port = server.Port();
        rig.mail.Login = "meter";
        rig.mail.Recipients = {"list@x.test"};
        rig.h.Start();
        rig.Pulse();
        // In "plain" mode the script would accept a login without encryption, and it logs each
        // AUTH as it arrives. An empty log therefore shows that the component gave up before
        // sending the login name or password.
        EXPECT_TRUE(server.Log().empty());
    }
    // A server whose certificate the transport does not trust (the system's trust only).
    {
        SmtpServer server("tls", Cert(), Key());
        ASSERT_TRUE(TMailCredentials::Instance().Store("127.0.0.1", server.Port(), "meter", "s3cret"));
        // No transport is installed in this block, so the default one is used, which does not know
        // the self-signed certificate.
        MailRig rig;
        rig.mail.Port = server.Port();
        rig.mail.Login = "meter";
        rig.mail.Recipients = {"list@x.test"};
        rig.h.Start();
        rig.Pulse();
        // STARTTLS goes out before the certificate can be seen, so it is logged. The session must
        // end there, without AUTH or MAIL.
        EXPECT_EQ(server.Commands(), QStringList{"STARTTLS"});
    }
}

TEST_F(EmailComponent, NoServerListeningSendsNothingAndTheRunGoesOn) {
    int port = 0;
    {
        // Takes a free port from the system and gives it up at the end of the block, so that the
        // connection below finds no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    MailRig rig;
    rig.mail.Port = port;
    rig.mail.Recipients = {"list@x.test"};
    rig.h.Start();
    rig.Pulse();
    // The remembered level follows the input although the sending failed. Otherwise the same fall
    // would count again in the next step.
    EXPECT_FALSE(rig.mail.LastSend);
    rig.Send(kHigh);
    EXPECT_TRUE(rig.mail.LastSend);
}

TEST(EmailRecipients, ToTextSplitsAtSemicolons) {
    struct Case {
        const char* text;
        std::vector<std::string> recipients;
    };
    // The text is trimmed as a whole, not entry by entry: "a; b" keeps the blank before b. A
    // semicolon at the end closes the last entry without opening another, so "a;b;" gives two
    // entries and ";" one empty entry, while "a;;b" keeps the empty one in the middle.
    const Case cases[] = {
        {"a;b", {"a", "b"}},   {"a;b;", {"a", "b"}}, {"a;;b", {"a", "", "b"}}, {" a ", {"a"}},
        {"", {}},              {";", {""}},          {"a; b", {"a", " b"}},    {"\t a;b \r\n", {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TBTEmailSenden::SplitRecipientText(c.text), c.recipients) << c.text;
    std::vector<std::string> parameters(12, "v");
    parameters[0] = "one $P2";  // a parameter text is not read for placeholders again
    parameters[11] = "twelve";
    // A placeholder is "$P" with a number from 1 to the count of parameters and no leading zero.
    // The longest run of digits counts: "$P123" is not "$P12" followed by a 3 and stays as it is.
    // A letter ends the number, so "x$P2y" becomes "xvy".
    EXPECT_EQ(TBTEmailSenden::FillPlaceholders({"$P12 and $P1", "$P13", "$P1$P1", "$P0 $P $P01 $P123 $P", "x$P2y"},
                                               parameters),
              (std::vector<std::string>{"twelve and one $P2", "$P13", "one $P2one $P2", "$P0 $P $P01 $P123 $P", "xvy"}));
}

TEST(EmailHeaders, TextsAndMailboxes) {
    EXPECT_EQ(platform::EncodeHeaderText("Hi\r\nBcc: x"), QByteArray("Hi  Bcc: x"));
    // ASCII text stays readable, other text becomes a base64 encoded word of its UTF-8 bytes: here
    // 7 bytes, which give 12 base64 characters.
    EXPECT_EQ(platform::EncodeHeaderText(QString::fromUtf8("Grüße")), QByteArray("=?UTF-8?B?R3LDvMOfZQ==?="));
    // Long texts are folded between encoded words, never inside a character.
    const QByteArray folded = platform::EncodeHeaderText(QString(40, QChar(0xFC)));
    // 40 letters of two UTF-8 bytes are 80 bytes or 108 base64 characters, more than the 75 that
    // an encoded word may have in total, so two words are needed.
    EXPECT_EQ(folded.count("=?UTF-8?B?"), 2);
    EXPECT_TRUE(folded.contains("?=\r\n =?UTF-8?B?"));
    // The name is put in quotes, and a quote inside it gets a backslash. Without a name just the
    // address in angle brackets remains.
    EXPECT_EQ(platform::EncodeMailbox("Mess \"A\"", "a@x.test"), QByteArray("\"Mess \\\"A\\\"\" <a@x.test>"));
    EXPECT_EQ(platform::EncodeMailbox("", "a@x.test"), QByteArray("<a@x.test>"));
    EXPECT_EQ(platform::EncodeMailbox("A\r\nBcc: b", "a@x.test"), QByteArray("\"A  Bcc: b\" <a@x.test>"));
    // Besides blanks and line breaks, the characters that delimit addresses in a header or command
    // are refused, and so are letters outside ASCII, such as the last entry.
    const std::pair<const char*, bool> addresses[] = {
        {"a@x.test", true}, {"", false}, {"a b@x", false}, {"a<b", false}, {"a>b", false}, {"a,b", false},
        {"a\r\nb", false},  {"\xC3\xA4@x", false},
    };
    for (const auto& [address, ok] : addresses) EXPECT_EQ(platform::IsSendableMailAddress(QString::fromUtf8(address)), ok) << address;
}

// The record of a component: the base record, then the fields as the writer gives them.
QByteArray MailRecord(TBTEmailSenden& mail, const std::string& password, bool withRecipients) {
    // The flag limits the record to the base part, which the component's own fields then follow.
    QByteArray bytes = test::RecordOf(mail, true);
    QBuffer buffer(&bytes);
    // Append, because writing from the start would overwrite the base record.
    buffer.open(QIODevice::Append);
    TWriter w(&buffer);
    w.WriteString(mail.Server);
    w.WriteInteger(mail.Port);
    w.WriteString(mail.Login);
    // The password is passed in and not taken from the component, so a test can build a record
    // with a filled slot as well as the empty one that saving produces.
    w.WriteString(password);
    w.WriteString(mail.SenderAddress);
    for (const auto* lines : {&mail.Text, &mail.Attachments, &mail.Recipients}) {
        // The recipients are the last list, so stopping here gives the layout of the files from
        // before that list existed.
        if (lines == &mail.Recipients && !withRecipients) break;
        w.WriteInteger(static_cast<int32_t>(lines->size()));
        for (const std::string& line : *lines) w.WriteString(line);
    }
    return bytes;
}

TEST_F(EmailComponent, RecordsKeepNoPassword) {
    auto mail = NewObject<TBTEmailSenden>();
    mail->SetInputCount(7);
    mail->Server = "smtp.x.test";
    mail->Port = 587;
    mail->Login = "meter";
    mail->SenderAddress = "station@x.test";
    // The empty last line must survive the round trip, since the lists are stored as a count
    // followed by that many strings.
    mail->Text = {"line $P1", ""};
    mail->Attachments = {"C:\\a.txt"};
    mail->Recipients = {"r@x.test", "s@x.test"};
    const QByteArray record = test::RecordOf(*mail);
    EXPECT_EQ(record, MailRecord(*mail, "", true));
    auto reread = NewObject<TBTEmailSenden>();
    test::ReadRecord(*reread, record, 45);
    EXPECT_EQ(reread->Inputs.size(), 7u);
    EXPECT_EQ(reread->Inputs.back()->PinLabel, "$P4");
    EXPECT_EQ(reread->Server, "smtp.x.test");
    EXPECT_EQ(reread->Port, 587);
    EXPECT_EQ(reread->Login, "meter");
    EXPECT_EQ(reread->SenderAddress, "station@x.test");
    EXPECT_EQ(reread->Text, mail->Text);
    EXPECT_EQ(reread->Attachments, mail->Attachments);
    EXPECT_EQ(reread->Recipients, mail->Recipients);
    // Before file version 42 there are no recipient lines.
    auto old = NewObject<TBTEmailSenden>();
    // Preset, so that the test can tell a list emptied by reading from one that was merely left
    // alone.
    old->Recipients = {"stale"};
    test::ReadRecord(*old, MailRecord(*mail, "", false), 41);
    EXPECT_TRUE(old->Recipients.empty());
    EXPECT_EQ(old->Attachments, mail->Attachments);
    // A short or lying list count is a read error, not a huge allocation.
    QByteArray lying = MailRecord(*mail, "", false);
    // Without recipients the attachment name is the last thing in the record, so one byte less
    // makes the reader run out of data inside it.
    lying.chop(1);
    auto broken = NewObject<TBTEmailSenden>();
    EXPECT_ANY_THROW(test::ReadRecord(*broken, lying, 41));
}

TEST_F(EmailComponent, AStoredPasswordMovesIntoTheUserStore) {
    auto mail = NewObject<TBTEmailSenden>();
    mail->Server = "smtp.x.test";
    mail->Port = 587;
    mail->Login = "meter";
    auto loaded = NewObject<TBTEmailSenden>();
    // Reading has a side effect: a filled password slot is put into the store under the server,
    // port and login name of the same record.
    test::ReadRecord(*loaded, MailRecord(*mail, "secret", true), 45);
    std::string password;
    ASSERT_TRUE(TMailCredentials::Instance().Find("smtp.x.test", 587, "meter", password));
    EXPECT_EQ(password, "secret");
    EXPECT_EQ(loaded->StoredPassword(), "secret");
    const QFileInfo file(QString::fromStdString(Path("config/MailAccounts.dat")));
    struct stat status {};
    ASSERT_EQ(::stat(file.filePath().toLocal8Bit().constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);  // the user's own
    EXPECT_FALSE(Read(file.filePath().toStdString()).contains("secret"));  // not readable at a glance
    // Saving writes an empty slot.
    EXPECT_EQ(test::RecordOf(*loaded), MailRecord(*loaded, "", true));
    // A store that knows the account keeps its own password.
    test::ReadRecord(*loaded, MailRecord(*mail, "older", true), 45);
    // The record's "older" does not replace "secret", so opening an old file cannot undo a
    // password changed since.
    EXPECT_EQ(loaded->StoredPassword(), "secret");
    // Accounts are told apart by server, port and login name; the server's case does not count.
    ASSERT_TRUE(TMailCredentials::Instance().Store("smtp.x.test", 25, "meter", "other"));
    EXPECT_EQ(loaded->StoredPassword(), "secret");
    // Blanks around the server name and its letter case are ignored in the lookup, so this still
    // finds the account stored as "smtp.x.test".
    loaded->Server = " SMTP.X.TEST ";
    EXPECT_EQ(loaded->StoredPassword(), "secret");
    // A damaged store file counts as empty.
    Write(file.filePath().toStdString(), "garbage\n\xFF\xFE");
    // The damage is noticed at the next lookup and gives an empty password instead of an error.
    EXPECT_EQ(loaded->StoredPassword(), "");
}

TEST_F(EmailComponent, DialogRowsAndTheirEffects) {
    // Stored for port 25 while the component below is given no port: the password row shows "pw"
    // because 25 is the port a new component starts with.
    ASSERT_TRUE(TMailCredentials::Instance().Store("smtp.x.test", 25, "meter", "pw"));
    auto mail = NewObject<TBTEmailSenden>();
    mail->Server = "smtp.x.test";
    mail->Login = "meter";
    EXPECT_EQ(mail->TypeTag, "@mail");
    EXPECT_EQ(mail->HelpContext, 18567);
    for (int lang = 0; lang < 3; ++lang) {
        test::ScopedLanguage language(lang);
        EXPECT_EQ(mail->GetTypeName(), "@mail");
    }
    std::vector<std::string> labels;
    for (const auto& pin : mail->Inputs) labels.push_back(pin->PinLabel);
    EXPECT_EQ(labels, (std::vector<std::string>{"|SND", "$TO", "$SUB", "$P1"}));

    test::TScriptedPresenter presenter;
    test::ScopedErrorReports errors;
    presenter.Edit = [](TPropDialog& dialog) {
        auto* password = test::TScriptedPresenter::Row<TEditProp>(dialog, "Password");
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->EditEditor().PasswordChar(), QChar(0xA4));
        EXPECT_EQ(password->EditEditor().Text(), "pw");
        password->EditEditor().SetText("a@b.test");
        EXPECT_FALSE(password->EditEditor().LinkVisible());  // a masked text is never a link
        // The row counts the parameters and not the pins: 12 here gives the 15 inputs checked
        // below.
        test::TScriptedPresenter::Row<TSpinProp>(dialog, "Eing\xE4nge")->SpinEditor().SetValue(12);
        test::TScriptedPresenter::Row<TEditProp>(dialog, "Port")->EditEditor().SetText("587");
        test::TScriptedPresenter::Row<TMemoProp>(dialog, "Empf\xE4nger")->MemoEditor().SetLines({"r@x.test"});
    };
    ASSERT_EQ(mail->EditProperties(), 1);
    EXPECT_EQ(presenter.HelpContext, 18567);
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Eing\xE4nge", "SMTP", "Server", "Login name", "Password", "Port", "Email address",
                                        "Message", "Empf\xE4nger", "Text", "Attachments", "Optionen", "Name",
                                        "Zur Laufzeit einstellbar"}));
    EXPECT_EQ(mail->Inputs.size(), 15u);
    EXPECT_EQ(mail->Port, 587);
    EXPECT_EQ(mail->Recipients, std::vector<std::string>{"r@x.test"});
    // Looked up under port 587, the one entered in this same dialog, so the new port has to be
    // applied before the password is stored.
    EXPECT_EQ(mail->StoredPassword(), "a@b.test");  // stored for the account as it is now
    EXPECT_TRUE(errors.Texts.empty());

    // A port that is no number: the conversion error shows, the port stays, the rest applies.
    presenter.Edit = [](TPropDialog& dialog) {
        test::TScriptedPresenter::Row<TSpinProp>(dialog, "Eing\xE4nge")->SpinEditor().SetValue(2);
        test::TScriptedPresenter::Row<TEditProp>(dialog, "Port")->EditEditor().SetText("25x");
        test::TScriptedPresenter::Row<TEditProp>(dialog, "Server")->EditEditor().SetText("mail.x.test");
    };
    mail->EditProperties();
    ASSERT_EQ(errors.Texts.size(), 1u);
    EXPECT_NE(errors.Texts[0].find("'25x'"), std::string::npos);
    EXPECT_EQ(mail->Port, 587);
    EXPECT_EQ(mail->Inputs.size(), 5u);
    // The server row is applied although the port row failed, so one bad entry does not discard
    // the others.
    EXPECT_EQ(mail->Server, "mail.x.test");
}

}  // namespace
}  // namespace nemrix
