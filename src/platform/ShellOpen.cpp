/*
 * Decides which texts and files may go to the desktop, and passes on the ones that qualify. Web
 * and mail texts are first turned into a QUrl, where an empty, invalid result means refusal;
 * documents are checked on disk and by type. The three Open functions do their check before they
 * reach the opener, so the opener itself checks nothing. That opener is a process-wide pointer
 * which can be swapped, and the functions fetch it anew on each call.
 */
#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

namespace nemrix::platform {

namespace {
SystemShellOpener g_system;
// Never null: SetShellOpener turns nullptr into &g_system, so GetShellOpener can dereference it
// unchecked. An installed opener must outlive its time here, because only the pointer is kept.
ShellOpener* g_opener = &g_system;

// Format characters are refused along with blanks and controls because they are invisible: a
// right-to-left override, for example, makes an address read differently from what it is.
bool HasBlankOrControl(const QString& text) {
    for (QChar c : text)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

// File types that run by themselves or make the desktop start a program.
const char* const kRunnableMimeTypes[] = {
    "application/x-executable",        "application/x-pie-executable",
    "application/x-sharedlib",         "application/x-object",
    "application/x-desktop",           "application/x-shellscript",
    "application/x-csh",               "application/x-perl",
    "application/x-ruby",              "text/x-python",
    "text/x-python3",                  "application/x-python-code",
    "application/x-ms-dos-executable", "application/x-msdownload",
    "application/vnd.microsoft.portable-executable",
    "application/x-msi",               "application/x-ms-shortcut",
    "application/x-bat",               "application/java-archive",
    "application/x-java-archive",      "application/x-java-jnlp-file",
    "application/x-appimage",          "application/vnd.appimage",
    "application/x-deb",               "application/vnd.debian.binary-package",
    "application/x-rpm",               "application/x-executable-script",
    "text/javascript",                 "application/javascript",
    "application/x-powershell",        "application/x-mswinurl",
};

// Compared whole with a lower-cased suffix, so entries must be lower case and have no dot.
const char* const kRunnableSuffixes[] = {
    "exe", "com", "bat", "cmd", "pif", "scr", "msi", "msp", "cpl", "lnk", "url", "vbs", "vbe", "js",
    "jse", "wsf", "wsh", "ps1", "psm1", "hta", "reg", "jar", "jnlp", "application", "gadget",
    "desktop", "sh", "bash", "csh", "ksh", "zsh", "fish", "run", "bin", "appimage", "py", "pyw",
    "pl", "rb", "deb", "rpm", "so", "dll", "out", "command", "action", "workflow",
};
}  // namespace

ShellOpener& GetShellOpener() { return *g_opener; }
void SetShellOpener(ShellOpener* opener) { g_opener = opener ? opener : &g_system; }

bool SystemShellOpener::Open(const QUrl& url) { return QDesktopServices::openUrl(url); }

QUrl WebAddressUrl(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty() || HasBlankOrControl(t)) return {};
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) t.prepend(QLatin1String("http://"));
    QUrl url(t, QUrl::StrictMode);
    if (!url.isValid()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    if (url.host().isEmpty()) return {};
    return url;
}

// Collects the characters before the first colon, dropping what browsers drop. " java\nscript:x"
// yields "javascript" and gives true; a text without a colon gives false.
bool IsScriptAddress(const QString& address) {
    QString scheme;
    bool started = false;
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (!started && u <= 0x20) continue;
        started = true;
        if (u == '\t' || u == '\n' || u == '\r') continue;
        if (u == ':') return scheme.compare(QLatin1String("javascript"), Qt::CaseInsensitive) == 0;
        scheme += c;
        // "javascript" has 10 letters, so a longer scheme cannot match and the rest of a long text
        // need not be read.
        if (scheme.size() > 10) return false;
    }
    return false;
}

QUrl MailAddressUrl(const QString& address) {
    const QString a = address.trimmed();
    if (a.isEmpty() || HasBlankOrControl(a)) return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Decoded mode escapes "?", "#" and "%", so the text can only name the recipient.
    url.setPath(a, QUrl::DecodedMode);
    if (!url.isValid()) return {};
    return url;
}

bool IsRunnableFile(const QString& path) {
    QFileInfo info(path);
    // The target is judged under its own name, since a link "notes.txt" may point to "setup.sh".
    // When the target passes, the link's own name still goes through the checks below.
    if (info.isSymLink()) {
        QFileInfo target(info.symLinkTarget());
        if (IsRunnableFile(target.absoluteFilePath())) return true;
    }
    if (info.isExecutable()) return true;
    // Only the part after the last dot counts: "report.pdf.EXE" gives "exe".
    const QString suffix = info.suffix().toLower();
    for (const char* s : kRunnableSuffixes)
        if (suffix == QLatin1String(s)) return true;
    QMimeDatabase db;
    // Name and content are asked separately, so a script saved as "notes.txt" is still caught by
    // its content, and inherits() also covers types derived from a listed one.
    const QMimeType byName = db.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    const QMimeType byContent = db.mimeTypeForFile(info, QMimeDatabase::MatchContent);
    for (const char* m : kRunnableMimeTypes) {
        const QString name = QLatin1String(m);
        if (byName.inherits(name) || byContent.inherits(name)) return true;
    }
    return false;
}

bool OpenWebAddress(const QString& text) {
    const QUrl url = WebAddressUrl(text);
    return url.isValid() && GetShellOpener().Open(url);
}

bool OpenMailAddress(const QString& address) {
    const QUrl url = MailAddressUrl(address);
    return url.isValid() && GetShellOpener().Open(url);
}

bool OpenDocument(const QString& path) {
    if (path.isEmpty()) return false;
    QFileInfo info(path);
    // exists() follows links, so a dangling link is refused here, and isFile() refuses folders
    // before any type detection runs.
    if (!info.exists() || !info.isFile() || IsRunnableFile(path)) return false;
    return GetShellOpener().Open(QUrl::fromLocalFile(info.absoluteFilePath()));
}

}  // namespace nemrix::platform
