/*
 * Runs an FTP session over one libcurl handle: logging in, changing folder and listing block the
 * caller in Perform, while a download runs on a worker thread. The current folder is kept only as
 * folders_, and FolderUrl turns it into the URL of each request. The worker and the callbacks it
 * posts share a Shared block that can outlive the client; its alive flag silences callbacks that
 * come too late. The handle belongs to the worker while that runs, so Disconnect stops and joins
 * it before giving the handle up.
 */
#include "platform/FtpClient.h"

#include <QByteArray>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/HandOver.h"
#include "platform/SafeSave.h"

namespace nemrix::platform {

namespace {

CURL* Handle(void* h) { return static_cast<CURL*>(h); }

// curl_global_init must be done before handles are used on several threads; call_once keeps two
// clients made at the same time from both running it.
void GlobalInit() {
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Plain ASCII ranges, not QChar::isLetter, which would admit letters of other scripts. FolderUrl
// puts the host into the URL without encoding, so "/", "@" or "%" here would change what the URL
// means.
bool IsHostCharacter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
           c == QLatin1Char('_');
}

// Letters, digits, ".", "-", "_" and, for IPv6 addresses, ":".
bool IsHostName(const QString& host) {
    if (host.isEmpty()) return false;
    for (const QChar c : host) {
        if (!IsHostCharacter(c) && c != QLatin1Char(':')) return false;
    }
    return true;
}

// What a listing gathers: the text, bounded in size and in the length of each line.
struct ListingState {
    std::string* body = nullptr;
    int64_t limit = 0;
    const std::atomic<bool>* cancel = nullptr;
    size_t lineLength = 0;  // of the line not yet ended
    QString error;
};

// Write callback of a listing. Returning fewer bytes than were handed in makes libcurl end the
// transfer with an error; the reason is left in state->error, or that stays empty on a cancel, and
// Perform picks its message from there.
size_t AppendText(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<ListingState*>(user);
    const size_t n = size * count;
    if (state->cancel->load()) return 0;
    // Tested before the append, so the body never grows past the limit.
    if (static_cast<int64_t>(state->body->size() + n) > state->limit) {
        state->error = QStringLiteral("The listing is too long.");
        return 0;
    }
    for (size_t i = 0; i < n; ++i) {
        // The count lives in the state because libcurl may cut a line anywhere: 300 characters at
        // the end of one block and 200 at the start of the next count as a line of 500.
        state->lineLength = data[i] == '\n' ? 0 : state->lineLength + 1;
        if (state->lineLength > kMaxReplyLine) {
            state->error = QStringLiteral("Reply line too long.");
            return 0;
        }
    }
    state->body->append(data, n);
    return n;
}

// Called by libcurl also while no data comes in, so a cancel takes effect on a silent server too;
// any result but 0 ends the transfer.
int ListingProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<ListingState*>(user)->cancel->load() ? 1 : 0;
}

// Ends a connection on a thread of its own: libcurl sends QUIT and waits for the server's answer
// (at most the answer time-out), which no caller's thread waits for. The handle's callbacks are
// cleared first, as the buffers they point at belong to the caller.
void CloseInBackground(CURL* h) {
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, nullptr);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
    try {
        // The handle passes to the thread here, so the caller must not use it again. Nothing joins
        // the thread.
        std::thread([h] { curl_easy_cleanup(h); }).detach();
    } catch (const std::system_error&) {
        curl_easy_cleanup(h);  // no thread to be had: closed here after all
    }
}

// libcurl does not fill the buffer for every error, so an empty one falls back to the general text
// for the code. The caller must hand in a buffer that starts with a zero byte.
QString CurlError(CURLcode code, const char* buffer) {
    return QString::fromLocal8Bit(buffer[0] != '\0' ? buffer : curl_easy_strerror(code)).trimmed();
}

}  // namespace

// Ends lines at "\n" and drops one "\r" before it. "a\r\n\r\nb" gives "a", "" and "b": empty lines
// inside stay, but a final line end adds no empty entry, and an empty body gives no lines.
std::vector<std::string> SplitListingLines(const std::string& body) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Takes "host", "host:port" or an IPv6 address in brackets with an optional port. host and port
// are written only on success. An IPv6 address without brackets fails, as its first colon is taken
// for the one before the port.
bool ParseFtpHost(const QString& text, QString& host, int& port) {
    const QString t = text.trimmed();
    QString name;
    QString portText;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0) return false;
        name = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) return false;
            portText = rest.mid(1);
        }
        if (name.isEmpty()) return false;
        for (const QChar c : name) {
            if (!IsHostCharacter(c) && c != QLatin1Char(':')) return false;
        }
    } else {
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        name = colon < 0 ? t : t.left(colon);
        if (colon >= 0) portText = t.mid(colon + 1);
        if (name.isEmpty()) return false;
        for (const QChar c : name) {
            if (!IsHostCharacter(c)) return false;
        }
    }
    int value = 21;
    // A null portText means that no colon was found, and the FTP default of 21 stays.
    if (!portText.isNull()) {
        bool ok = false;
        value = portText.toInt(&ok);
        // toInt accepts a leading "+", so that form is refused separately.
        if (!ok || value < 1 || value > 65535 || portText.startsWith(QLatin1Char('+'))) return false;
    }
    host = name;
    port = value;
    return true;
}

// What a download shares between the client, the worker and the functions posted to the
// application. Each holds it by shared_ptr, so a posted function that runs after the client is
// gone still finds valid memory and can read alive there.
struct FtpClient::Shared {
    // Set by the GUI thread, read by the transfer.
    std::atomic<bool> abort{false};
    // Bytes written so far, and whether a progress report waits in the hand-over queue.
    std::atomic<int64_t> bytes{0};
    std::atomic<bool> progressQueued{false};
    // GUI thread only: whether the callbacks may still run.
    bool alive = true;
    // Set before the worker starts and called only from posted functions, not from the worker
    // itself.
    Progress progress;
    Finished finished;
};

FtpClient::FtpClient() { GlobalInit(); }

FtpClient::~FtpClient() { Disconnect(); }

// The closing "/" makes libcurl treat the path as a folder and not as a file to fetch. The folders
// are already percent-encoded, so with "my%20files" and "b" the path is "/my%20files/b/", counted
// from the login folder.
std::string FtpClient::FolderUrl() const {
    const std::string host = login_.Host.toStdString();
    const bool v6 = host.find(':') != std::string::npos;
    std::string url = "ftp://";
    if (v6) url += '[';
    url += host;
    if (v6) url += ']';
    url += ':';
    url += std::to_string(login_.Port);
    url += '/';
    for (const std::string& folder : folders_) {
        url += folder;
        url += '/';
    }
    return url;
}

// Runs one request on the caller's thread and returns when it ends, fails or is cancelled. Without
// listCommand nothing is transferred: libcurl only logs in where needed and enters the folders of
// the URL, which is how Connect and ChangeDir test them. On failure error_ holds the reason.
bool FtpClient::Perform(const std::string& url, const char* listCommand, std::string* body) {
    CURL* h = Handle(curl_);
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    std::string ignored;
    ListingState state;
    state.body = body != nullptr ? body : &ignored;
    state.limit = MaxListingBytes;
    state.cancel = &cancel_;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // "-" asks for active mode with the machine's own default address; null goes back to passive
    // mode. It is set per request, so a change of Passive counts from the next one.
    curl_easy_setopt(h, CURLOPT_FTPPORT, Passive ? nullptr : "-");
    curl_easy_setopt(h, CURLOPT_NOBODY, listCommand != nullptr ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, listCommand);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(RequestTimeoutMs));
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &ListingProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendText);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    const CURLcode code = curl_easy_perform(h);
    // The handle outlives this call, while errorBuffer and state do not, so the pointers to them
    // are taken back. The custom command is cleared too, or it would replace the command of a
    // later request.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, nullptr);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
    if (code != CURLE_OK) {
        // The callback's own reason comes first, since libcurl would report only a failed write. A
        // cancel comes before the code, which in that case just says that a callback stopped the
        // transfer.
        error_ = !state.error.isEmpty()   ? state.error
                 : cancel_.load()         ? QStringLiteral("Cancelled.")
                 : code == CURLE_OPERATION_TIMEDOUT ? QStringLiteral("The server took too long.")
                                          : CurlError(code, errorBuffer);
        return false;
    }
    return true;
}

// Any earlier session is closed first, even if the new address then proves invalid. On failure no
// handle is left, so curl_ is null and connected_ false.
bool FtpClient::Connect(const FtpLogin& login) {
    if (Downloading()) {
        error_ = QStringLiteral("A download is running.");
        return false;
    }
    Disconnect();
    if (!IsHostName(login.Host) || login.Port < 1 || login.Port > 65535) {
        error_ = QStringLiteral("Invalid server address.");
        return false;
    }
    login_ = login;
    folders_.clear();
    CURL* h = curl_easy_init();
    if (h == nullptr) {
        error_ = QStringLiteral("The FTP client could not be made.");
        return false;
    }
    curl_ = h;
    const QByteArray user = login.User.toUtf8();
    const QByteArray password = login.Password.toUtf8();
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    // Keeps the handle to plain FTP, whatever other protocols libcurl was built with.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    // Keeps libcurl from using signals for its time-outs, which is needed as handles run on
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(ConnectTimeoutMs));
    // These options count in whole seconds, so the time is rounded up: 1500 ms gives 2499 / 1000 =
    // 2. The least value is 1, because a low-speed time of 0 would switch that check off.
    const long readSeconds = std::max(1L, static_cast<long>((ReadTimeoutMs + 999) / 1000));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, readSeconds);
    // Less than 1 byte per second for readSeconds counts as a stalled transfer and ends it, long
    // before the limit for the whole request if that is larger.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, readSeconds);
    // One CWD for each folder of the URL, so the server never has to understand a path with
    // slashes.
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
    // Logging in and nothing more: a request without a body on the login folder.
    if (!Perform(FolderUrl(), nullptr, nullptr)) {
        curl_easy_cleanup(h);
        curl_ = nullptr;
        return false;
    }
    connected_ = true;
    return true;
}

// The folder is taken from the current one, not from the login folder: after "a", a call with
// "b/c" leads to "a/b/c". Leading and doubled slashes are skipped.
bool FtpClient::ChangeDir(const QString& folder) {
    if (!connected_ || Downloading()) {
        error_ = QStringLiteral("Not connected.");
        return false;
    }
    const std::vector<std::string> before = folders_;
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Encoded part by part, so that a space, "#" or "?" in a name does not break the URL;
        // libcurl decodes it again for the CWD.
        folders_.push_back(QUrl::toPercentEncoding(part).toStdString());
    }
    if (!Perform(FolderUrl(), nullptr, nullptr)) {
        // The server refused one of the folders, so the next request must start from the last one
        // that worked.
        folders_ = before;
        return false;
    }
    return true;
}

// lines is emptied first, so after a failure it holds nothing of an earlier listing. An empty
// pattern sends a bare LIST; "*.zip" sends "LIST *.zip".
bool FtpClient::List(const QString& pattern, std::vector<std::string>& lines) {
    lines.clear();
    if (!connected_ || Downloading()) {
        error_ = QStringLiteral("Not connected.");
        return false;
    }
    // The pattern goes into the command line: nothing that would end it.
    QByteArray command = "LIST";
    if (!pattern.isEmpty()) {
        const QByteArray p = pattern.toUtf8();
        // A line end would start a second FTP command, and a zero byte would cut the command
        // short, as it is passed on as a C string.
        if (p.contains('\r') || p.contains('\n') || p.contains('\0')) {
            error_ = QStringLiteral("Invalid listing pattern.");
            return false;
        }
        command += " " + p;
    }
    std::string body;
    if (!Perform(FolderUrl(), command.constData(), &body)) return false;
    lines = SplitListingLines(body);
    return true;
}

namespace {

struct DownloadState {
    SafeSaveFile* file = nullptr;
    int64_t limit = 0;
    std::atomic<bool>* abort = nullptr;
    std::atomic<int64_t>* bytes = nullptr;
    std::function<void()> report;
    QString writeError;
};

// Write callback on the worker thread. The size is tested against the bytes already written plus
// this block, which also covers a server that does not announce the size. Any 0 returned here ends
// the transfer, with the reason in writeError unless it was an abort.
size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<DownloadState*>(user);
    const size_t n = size * count;
    if (state->abort->load()) return 0;
    if (state->bytes->load() + static_cast<int64_t>(n) > state->limit) {
        state->writeError = QStringLiteral("The file is larger than an update can be.");
        return 0;
    }
    if (!state->file->Write(data, static_cast<qint64>(n))) {
        state->writeError = state->file->ErrorString();
        return 0;
    }
    state->bytes->fetch_add(static_cast<int64_t>(n));
    state->report();
    return n;
}

int TransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<DownloadState*>(user)->abort->load() ? 1 : 0;
}

}  // namespace

// Returns as soon as the worker is started; false means that it was not, and then neither callback
// will run. The outcome comes later through finished, which is not called once Wait or Disconnect
// has run.
bool FtpClient::BeginDownload(const QString& remoteName, const QString& localPath, Progress progress,
                              Finished finished) {
    if (!connected_ || remoteName.isEmpty()) {
        error_ = QStringLiteral("Not connected.");
        return false;
    }
    // worker_ stays joinable after its transfer has ended, until Wait joins it.
    if (worker_.joinable()) {
        error_ = QStringLiteral("A download is running.");
        return false;
    }
    // A new block for each download: callbacks still queued from an earlier one keep their own
    // block, whose alive is false.
    auto shared = std::make_shared<Shared>();
    shared->progress = std::move(progress);
    shared->finished = std::move(finished);
    shared_ = shared;
    const std::string url = FolderUrl() + QUrl::toPercentEncoding(remoteName).toStdString();
    CURL* h = Handle(curl_);
    curl_easy_setopt(h, CURLOPT_FTPPORT, Passive ? nullptr : "-");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(DownloadTimeoutMs));
    // Lets libcurl refuse the file before the transfer when the server tells its size; WriteToFile
    // holds the same limit while the data comes in.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxDownloadBytes));
    const int64_t limit = MaxDownloadBytes;
    // Everything is captured by value, so the worker never touches the client object itself. The
    // handle must not be used by another thread until the join.
    worker_ = std::thread([h, url, localPath, shared, limit] {
        SafeSaveFile file(localPath);
        DownloadState state;
        state.file = &file;
        state.limit = limit;
        state.abort = &shared->abort;
        state.bytes = &shared->bytes;
        state.report = [shared] {
            // At most one report waits in the queue, however many blocks arrive, so a fast
            // transfer does not flood the application.
            if (shared->progressQueued.exchange(true)) return;
            PostToApplication([shared] {
                // Cleared before bytes is read: a block written after this queues a new report, so
                // its count is not lost.
                shared->progressQueued = false;
                if (shared->alive && shared->progress) shared->progress(shared->bytes.load());
            });
        };
        bool ok = false;
        QString error;
        if (!file.Open()) {
            error = file.ErrorString();
        } else {
            char errorBuffer[CURL_ERROR_SIZE] = {0};
            curl_easy_setopt(h, CURLOPT_URL, url.c_str());
            curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
            // The handle still carries the settings of the last Perform, which may have asked for
            // no body.
            curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
            curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToFile);
            curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
            curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TransferInfo);
            curl_easy_setopt(h, CURLOPT_XFERINFODATA, &state);
            const CURLcode code = curl_easy_perform(h);
            curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
            curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
            curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, nullptr);
            curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
            // Abort is looked at first, so a file that arrived whole is still dropped if the abort
            // came in time. error stays empty then, which lets finished tell an abort from a
            // failure.
            if (shared->abort.load()) {
                file.Cancel();
            } else if (code != CURLE_OK) {
                error = !state.writeError.isEmpty()           ? state.writeError
                        : code == CURLE_FILESIZE_EXCEEDED     ? QStringLiteral("The file is larger than an update can be.")
                        : code == CURLE_OPERATION_TIMEDOUT    ? QStringLiteral("The server took too long.")
                                                              : CurlError(code, errorBuffer);
                file.Cancel();
            } else if (!file.Commit()) {
                error = file.ErrorString();
            } else {
                ok = true;
            }
        }
        PostToApplication([shared, ok, error] {
            if (!shared->alive) return;
            // The last report first, so the bar stands at the end when the end is told.
            if (ok && shared->progress) shared->progress(shared->bytes.load());
            if (shared->finished) shared->finished(ok, error);
        });
    });
    return true;
}

// Only sets flags and does not wait: cancel_ stops a running Perform, shared_->abort the worker.
// Both are seen at the next callback from libcurl.
void FtpClient::Abort() {
    cancel_ = true;
    if (shared_) shared_->abort = true;
}

// Blocks until the worker has ended, so without Abort before it this lasts as long as the
// download. alive is cleared first, and functions already queued then return without calling back.
void FtpClient::Wait() {
    if (shared_) shared_->alive = false;
    if (worker_.joinable()) worker_.join();
}

// The order matters: the worker is told to stop and joined while the handle is still valid, and
// only then is the handle closed. cancel_ is cleared after the join, or the next Connect would end
// at once as cancelled. Calling it with no session open does no harm.
void FtpClient::Disconnect() {
    Abort();
    Wait();
    cancel_ = false;
    shared_.reset();
    if (curl_ != nullptr) CloseInBackground(Handle(curl_));
    curl_ = nullptr;
    connected_ = false;
    folders_.clear();
}

}  // namespace nemrix::platform
