#pragma once
// Handing addresses and documents to the desktop: web pages, mail addresses and documents open
// in the programs the user has chosen for them. Only what is safe to open is handed over: web
// addresses (http, https; "www." counts as http), mail addresses, and existing documents that
// cannot run themselves. Nothing here ever starts a program.
//
// The desktop itself sits behind ShellOpener, so tests install a FakeShellOpener and see what
// would have been opened.
#include <QString>
#include <QUrl>
#include <vector>

namespace nemrix::platform {

class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // Hands the address to the desktop; true when the desktop took it. Callers check it first.
    virtual bool Open(const QUrl& url) = 0;
};

// The opener in force (the desktop's unless a test installed another).
ShellOpener& GetShellOpener();
// Installs an opener; nullptr restores the desktop's. The caller keeps ownership.
void SetShellOpener(ShellOpener* opener);

class SystemShellOpener final : public ShellOpener {
public:
    bool Open(const QUrl& url) override;  // QDesktopServices
};

// Records every address and answers with a preset result.
class FakeShellOpener final : public ShellOpener {
public:
    bool Open(const QUrl& url) override {
        opened.push_back(url);
        return result;
    }
    std::vector<QUrl> opened;
    bool result = true;
};

class ScopedShellOpener {
public:
    explicit ScopedShellOpener(ShellOpener& opener) { SetShellOpener(&opener); }
    ~ScopedShellOpener() { SetShellOpener(nullptr); }
    ScopedShellOpener(const ScopedShellOpener&) = delete;
    ScopedShellOpener& operator=(const ScopedShellOpener&) = delete;
};

// The address a web-address text stands for: "http://..." or "https://..." with a host, or
// "www...." taken as "http://www....". Anything else (other schemes, blanks inside, no host)
// gives an empty, invalid URL.
QUrl WebAddressUrl(const QString& text);
// Whether a browser given the address would run script in the page it shows instead of loading
// a page: the scheme "javascript" in any case, after the blanks and control characters before it
// and the tabs and line breaks inside it, which browsers drop.
bool IsScriptAddress(const QString& address);
// "mailto:" with the address as the recipient only (characters that would add header fields are
// escaped); an empty, invalid URL for an empty address or one with blanks or control characters.
QUrl MailAddressUrl(const QString& address);
// True for a file that could run by itself when opened: executable permission, a program or
// script file type, or a name ending in a program, script, shortcut or installer extension.
bool IsRunnableFile(const QString& path);

// Each returns true when the desktop took the address; false when it was refused or failed.
bool OpenWebAddress(const QString& text);
bool OpenMailAddress(const QString& address);
// An existing regular file that is not runnable, opened with its associated program.
bool OpenDocument(const QString& path);

}  // namespace nemrix::platform
