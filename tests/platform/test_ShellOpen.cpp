/*
 * Checks which web addresses, mail addresses and local files may be handed to the desktop, and
 * which must be refused. The first three tests call the functions that turn text into a QUrl or a
 * verdict, where an invalid QUrl stands for a refusal. The last two write small files to a
 * temporary folder and put a FakeShellOpener in place through ScopedShellOpener, so nothing really
 * opens. The list kept by the fake shows what got past the checks.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/ShellOpen.h"

using namespace nemrix::platform;

namespace {
// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a file that cannot
// be opened is reported and the path still comes back.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data,
                  bool executable = false) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    // The owner's execute bit is added to the permissions the file already has; setting it alone
    // would take away reading and writing.
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}
}  // namespace

TEST(ShellOpen, WebAddressesAreOnlyHttpAndHttps) {
    struct Case { const char* text; const char* url; };
    const Case cases[] = {
        {"http://example.org/a?b=1", "http://example.org/a?b=1"},
        {"HTTPS://Example.org", "https://example.org"},
        {"www.example.org/x", "http://www.example.org/x"},
        {"  WWW.example.org  ", "http://WWW.example.org"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.org", ""},
        {"http:///nohost", ""},
        {"see www.example.org", ""},
        {"http://exa mple.org", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QUrl url = WebAddressUrl(QString::fromUtf8(c.text));
        // An empty expected address means the text must be refused.
        if (*c.url) {
            ASSERT_TRUE(url.isValid()) << c.text;
            EXPECT_EQ(url, QUrl(QString::fromUtf8(c.url))) << c.text;
        } else {
            EXPECT_FALSE(url.isValid()) << c.text;
        }
    }
}

TEST(ShellOpen, ScriptAddressesAreFoundAsBrowsersReadThem) {
    struct Case { const char* text; bool script; };
    const Case cases[] = {
        {"javascript:alert(1)", true},
        {"JavaScript:void(0)", true},
        {"  \x01javascript:x", true},     // blanks and controls before the scheme
        {"java\tscr\nipt:x", true},       // tabs and line breaks inside it
        {"javascript", false},            // no scheme: a relative address
        {"http://a/javascript:x", false},
        {"xjavascript:x", false},
        {"java script:x", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsScriptAddress(QString::fromUtf8(c.text)), c.script) << c.text;
}

TEST(ShellOpen, MailAddressNamesOnlyTheRecipient) {
    QUrl url = MailAddressUrl(QStringLiteral("info@example.org"));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("info@example.org"));
    url = MailAddressUrl(QStringLiteral("a@b.de?attach=/etc/passwd"));
    ASSERT_TRUE(url.isValid());
    // The question mark must stay part of the recipient; read as the start of a query, it would
    // let the address text add an attachment.
    EXPECT_FALSE(url.hasQuery());
    EXPECT_EQ(url.path(), QStringLiteral("a@b.de?attach=/etc/passwd"));
    EXPECT_FALSE(MailAddressUrl(QStringLiteral("a@b.de\nBcc: x@y.z")).isValid());
    EXPECT_FALSE(MailAddressUrl(QString()).isValid());
}

TEST(ShellOpen, DocumentsOpenButProgramsNever) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString doc = WriteFile(dir, "notes.txt", "hello\n");
    const QString pdf = WriteFile(dir, "sheet.pdf", "%PDF-1.4\n");
    const QString exec = WriteFile(dir, "tool.txt", "hello\n", true);
    const QString script = WriteFile(dir, "run.dat", "#!/bin/sh\necho hi\n");
    const QString desktop = WriteFile(dir, "app.desktop", "[Desktop Entry]\nExec=xterm\n");
    // The conversion to QByteArray stops at the zero, so the file holds three bytes.
    const QString exe = WriteFile(dir, "setup.EXE", "MZ\x90\0", false);
    const QString bat = WriteFile(dir, "go.bat", "echo\n");

    FakeShellOpener fake;
    // Declared after the fake, so it is destroyed first and the opener is never left pointing at a
    // dead object.
    ScopedShellOpener guard(fake);
    EXPECT_TRUE(OpenDocument(doc));
    EXPECT_TRUE(OpenDocument(pdf));
    for (const QString& p : {exec, script, desktop, exe, bat}) EXPECT_FALSE(OpenDocument(p)) << p.toStdString();
    EXPECT_FALSE(OpenDocument(dir.filePath("missing.txt")));
    EXPECT_FALSE(OpenDocument(dir.path()));  // a folder is not a document
    // Two entries for nine attempts: the refused ones never reached the opener.
    ASSERT_EQ(fake.opened.size(), 2u);
    EXPECT_EQ(fake.opened[0], QUrl::fromLocalFile(doc));
    EXPECT_EQ(fake.opened[1], QUrl::fromLocalFile(pdf));

    fake.opened.clear();
    EXPECT_TRUE(OpenWebAddress(QStringLiteral("www.example.org")));
    EXPECT_FALSE(OpenWebAddress(QStringLiteral("smb://server/share")));
    EXPECT_TRUE(OpenMailAddress(QStringLiteral("a@b.de")));
    ASSERT_EQ(fake.opened.size(), 2u);
    fake.result = false;  // the desktop refuses: reported as not opened
    EXPECT_FALSE(OpenWebAddress(QStringLiteral("http://example.org")));
}

TEST(ShellOpen, LinkToAProgramIsRunnable) {
    QTemporaryDir dir;
    const QString exec = WriteFile(dir, "tool", "x", true);
    const QString link = dir.filePath("harmless.txt");
    ASSERT_TRUE(QFile::link(exec, link));
    // The link has a harmless suffix and its target an execute bit, so the verdict has to come
    // from the target.
    EXPECT_TRUE(IsRunnableFile(link));
    FakeShellOpener fake;
    ScopedShellOpener guard(fake);
    EXPECT_FALSE(OpenDocument(link));
    EXPECT_TRUE(fake.opened.empty());
}
