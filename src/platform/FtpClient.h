#pragma once
// An FTP client (libcurl's) for the program's update check: log in, change into a folder, read a
// detailed listing, download a file with progress and abort, disconnect.
//
// One libcurl handle holds the control connection from Connect() to Disconnect(), so the login,
// the folder change, the listing and the download travel over the same session. The login goes
// only into libcurl's user and password options (never into a URL), and libcurl's verbose output
// stays off, so the password appears in no output of the program.
//
// Everything a server sends is bounded: a listing holds at most MaxListingBytes and no line longer
// than kMaxReplyLine, a download at most MaxDownloadBytes; every request ends after its overall
// time-out whatever the server sends meanwhile (a server that drips a byte now and then included).
// A request exceeding a bound fails with the reason in ErrorString().
//
// A listing runs in the calling thread (any thread; Abort() from another one ends it early) and
// answers when it is complete. A download runs on a
// thread of the client's own: its progress and its end reach the application's GUI thread through
// the hand-over queue; Abort() ends it early, Wait() joins the thread. The file is written through
// a temporary file beside the target that is renamed to the target only when the transfer is
// complete, so a cancelled or failed download leaves nothing under the target's name. Disconnect()
// waits for no answer of the server.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nemrix::platform {

struct FtpLogin {
    QString Host;  // a host name or address (IPv6 without brackets)
    int Port = 21;
    QString User;
    QString Password;
};

// "name", "name:port", "[v6 address]" or "[v6 address]:port" into host and port (21 when not
// given); false for an empty text, a port outside 1-65535 or characters a host name cannot hold.
bool ParseFtpHost(const QString& text, QString& host, int& port);

// The longest line a listing may hold.
constexpr std::size_t kMaxReplyLine = 16384;
// The lines of a listing's text: cut at LF, a CR before it dropped.
std::vector<std::string> SplitListingLines(const std::string& text);

class FtpClient {
public:
    FtpClient();
    ~FtpClient();  // aborts and joins a running download, then disconnects
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Time-outs: to connect (and, in active mode, for the server to connect back), and for every
    // answer of the server or stall of a transfer.
    int ConnectTimeoutMs = 15000;
    int ReadTimeoutMs = 10000;
    // Passive data connections (the client connects) or active ones (the server connects back).
    bool Passive = true;
    // The bounds: the time a login, folder change or listing may take as a whole, the time a
    // download may take, and the sizes of a listing and of a downloaded file.
    int RequestTimeoutMs = 60000;
    int DownloadTimeoutMs = 30 * 60 * 1000;
    int64_t MaxListingBytes = int64_t(1) << 20;
    int64_t MaxDownloadBytes = int64_t(256) << 20;

    // Opens the control connection and logs in. False with ErrorString().
    bool Connect(const FtpLogin& login);
    bool Connected() const { return connected_; }
    // Changes into folder (relative to the current one) and checks that it exists.
    bool ChangeDir(const QString& folder);
    // The detailed listing ("LIST pattern") of the current folder, as lines without their ends.
    bool List(const QString& pattern, std::vector<std::string>& lines);

    using Progress = std::function<void(int64_t bytesSoFar)>;
    using Finished = std::function<void(bool ok, const QString& error)>;
    // Starts downloading the file remoteName of the current folder to localPath (an existing file
    // there is replaced once the transfer is complete). progress and finished run in the GUI
    // thread; finished runs once, also after an abort (ok false, empty error). False (nothing
    // started) while a download runs or before Connect().
    bool BeginDownload(const QString& remoteName, const QString& localPath, Progress progress, Finished finished);
    bool Downloading() const { return worker_.joinable(); }
    // Asks a running download or listing to stop; a download ends soon after with
    // finished(false, ""), a listing fails (and so does every later one until ResetAbort() or
    // Disconnect()). Thread-safe.
    void Abort();
    void ResetAbort() { cancel_ = false; }
    // Joins the download thread (Abort() first to end it early). finished of a download that ends
    // here is not called any more.
    void Wait();
    // Aborts and joins a download, then lets the connection go: its QUIT and the wait for the
    // server's answer (at most ReadTimeoutMs) run on a thread of their own, so a server that never
    // answers holds up no caller.
    void Disconnect();

    QString ErrorString() const { return error_; }

private:
    struct Shared;
    // A request on url: with listCommand a listing into body, without one the login and folder
    // changes only.
    bool Perform(const std::string& url, const char* listCommand, std::string* body);
    std::string FolderUrl() const;

    void* curl_ = nullptr;  // CURL*
    FtpLogin login_;
    std::vector<std::string> folders_;  // below the login folder
    bool connected_ = false;
    std::atomic<bool> cancel_{false};  // a running listing is to stop
    QString error_;
    std::thread worker_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace nemrix::platform
