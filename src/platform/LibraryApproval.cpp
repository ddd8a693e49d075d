#include "platform/LibraryApproval.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/SafeSave.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nemrix::platform {

namespace {

constexpr qint64 kMaxStoreSize = 4 * 1024 * 1024;  // far above any real list; a larger file is ignored
constexpr std::size_t kHashLength = 64;
// A read this long reports its progress, every step of this size.
constexpr int64_t kReportedReadBytes = int64_t{16} * 1024 * 1024;
constexpr int64_t kReportStep = int64_t{1} * 1024 * 1024;

LibraryReadProgress& ReadProgress() {
    static LibraryReadProgress progress;
    return progress;
}

// Reports a read's progress; false when it is to stop. A read that ends early (stopped, failed)
// is reported as ended all the same, so that its progress goes.
class ReadReport {
public:
    ReadReport(const std::string& file, int64_t total) : file_(file), total_(total) {}
    ~ReadReport() {
        if (reported_ && !ended_ && ReadProgress()) ReadProgress()(file_, total_, total_);
    }
    ReadReport(const ReadReport&) = delete;
    ReadReport& operator=(const ReadReport&) = delete;
    bool At(int64_t done) {
        if (total_ < kReportedReadBytes || !ReadProgress()) return true;
        if (done < next_ && done < total_) return true;
        next_ = done + kReportStep;
        reported_ = true;
        ended_ = done >= total_;
        return ReadProgress()(file_, done, total_);
    }

private:
    const std::string& file_;
    int64_t total_;
    int64_t next_ = 0;
    bool reported_ = false;
    bool ended_ = false;
};

// What tells a file as it was hashed from the same file changed since: its inode, size and times.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0;
    int64_t changed = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& info) {
    const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    return {info.st_dev, info.st_ino, info.st_size, ns(info.st_mtim), ns(info.st_ctim)};
}

// The hashes of the long files read in this run (the file's real path -> its identity and hash): a
// project's libraries are shown, checked and approved without being read again and again. A short
// file is read again each time (its read is quick; a rewrite within the file system's time grain
// keeps its times).
std::map<std::string, std::pair<FileIdentity, std::string>>& KnownHashes() {
    static std::map<std::string, std::pair<FileIdentity, std::string>> hashes;
    return hashes;
}

std::string KnownHash(const std::string& realPath, const FileIdentity& identity) {
    if (identity.size < kReportedReadBytes) return {};
    const auto it = KnownHashes().find(realPath);
    return it != KnownHashes().end() && it->second.first == identity ? it->second.second : std::string();
}

void RememberHash(const std::string& realPath, const FileIdentity& identity, const std::string& hash) {
    if (!realPath.empty() && !hash.empty() && identity.size >= kReportedReadBytes) KnownHashes()[realPath] = {identity, hash};
}

QString Local(const std::string& path) { return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())); }
std::string FromLocal(const QString& path) { return path.toLocal8Bit().toStdString(); }

bool IsHexHash(const std::string& text) {
    if (text.size() != kHashLength) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

LibraryApproval& Current() {
    static LibraryApproval approval{std::string()};
    return approval;
}

}  // namespace

LibraryApproval::LibraryApproval(std::string storeFile, Question question)
    : storeFile_(std::move(storeFile)), question_(std::move(question)) {}

std::string LibraryApproval::CanonicalPath(const std::string& file) {
    if (file.empty()) return {};
    const QFileInfo info(Local(file));
    if (!info.isFile()) return {};
    return FromLocal(info.canonicalFilePath());
}

std::string LibraryApproval::FileHash(const std::string& canonicalPath) {
    if (canonicalPath.empty()) return {};
    // Only a regular file of a library's size is read: a device or FIFO is never waited on, and a
    // huge file is refused before its first byte.
    const RegularFile opened = OpenRegularFile(canonicalPath, kMaxUserLibraryBytes);
    if (opened.fd < 0) return {};
    struct stat info {};
    if (::fstat(opened.fd, &info) != 0) {
        ::close(opened.fd);
        return {};
    }
    const FileIdentity identity = IdentityOf(info);
    std::string result = KnownHash(opened.realPath, identity);
    if (result.empty()) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        ReadReport report(canonicalPath, info.st_size);
        char buffer[65536];
        off_t at = 0;
        bool complete = true;
        for (;;) {
            if (!report.At(at)) {
                complete = false;
                break;
            }
            const ssize_t n = ::pread(opened.fd, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || at + n > kMaxUserLibraryBytes) {
                complete = false;
                break;
            }
            if (n == 0) break;
            hash.addData(QByteArrayView(buffer, n));
            at += n;
        }
        if (complete) {
            result = hash.result().toHex().toStdString();
            RememberHash(opened.realPath, identity, result);
        }
    }
    ::close(opened.fd);
    return result;
}

std::string LibraryApproval::DescriptorHash(int fd) {
    if (fd < 0) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        if (n == 0) break;
        hash.addData(QByteArrayView(buffer, n));
        at += n;
    }
    return hash.result().toHex().toStdString();
}

std::set<LibraryApproval::Entry> LibraryApproval::Read() const {
    if (storeFile_.empty()) return memory_;
    std::set<Entry> entries;
    QFile file(Local(storeFile_));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxStoreSize) return entries;
    const QByteArray bytes = file.readAll();
    for (const QByteArray& line : bytes.split('\n')) {
        // "<hash> <path>"; anything else is skipped.
        if (line.size() < static_cast<qsizetype>(kHashLength) + 2 || line.at(kHashLength) != ' ') continue;
        std::string hash = line.left(kHashLength).toStdString();
        if (!IsHexHash(hash)) continue;
        entries.insert({std::move(hash), line.mid(kHashLength + 1).toStdString()});
    }
    return entries;
}

bool LibraryApproval::Write(const std::set<Entry>& entries) {
    lastError_.clear();
    if (storeFile_.empty()) {
        memory_ = entries;
        return true;
    }
    QByteArray bytes;
    for (const Entry& entry : entries) {
        bytes += QByteArray::fromStdString(entry.hash) + ' ' + QByteArray::fromStdString(entry.path) + '\n';
    }
    if (!SaveOwnerOnlyFile(Local(storeFile_), bytes, lastError_)) return false;
    return true;
}

bool LibraryApproval::IsApproved(const std::string& file) const {
    const std::string path = CanonicalPath(file);
    if (path.empty()) return false;
    const std::string hash = FileHash(path);
    return !hash.empty() && Known(path, hash);
}

bool LibraryApproval::Known(const std::string& path, const std::string& hash) const {
    return memory_.count({hash, path}) != 0 || Read().count({hash, path}) != 0;
}

bool LibraryApproval::Approve(const std::string& file) {
    const std::string path = CanonicalPath(file);
    const std::string hash = FileHash(path);
    if (path.empty() || hash.empty()) return false;
    refused_.erase(path);
    std::set<Entry> entries = Read();
    // One approval per path: the one of the file as it is now.
    for (auto it = entries.begin(); it != entries.end();) {
        it = it->path == path ? entries.erase(it) : std::next(it);
    }
    if (path.find_first_of("\r\n") != std::string::npos) {
        // A line-break in the path cannot be stored: the approval holds for this run only.
        memory_.insert({hash, path});
        return true;
    }
    entries.insert({hash, path});
    if (Write(entries)) return true;
    // The store cannot be written: the approval still holds for this run.
    memory_.insert({hash, path});
    return true;
}

bool LibraryApproval::MayLoad(const std::string& file) {
    const int fd = OpenForLoad(file);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

int LibraryApproval::PrivateCopy(int fd, const std::string& file, std::string& hash) {
    hash.clear();
    struct stat info {};
    if (::fstat(fd, &info) != 0) return -1;
    const int copy = ::memfd_create("nemrix-library", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copy < 0) return -1;
    QCryptographicHash sha(QCryptographicHash::Sha256);
    ReadReport report(file, info.st_size);
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        if (!report.At(at)) {
            ::close(copy);
            return -1;
        }
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || at + n > kMaxUserLibraryBytes) {
            ::close(copy);
            return -1;
        }
        if (n == 0) break;
        // What is hashed is what the copy holds: the copy is written from the same buffer.
        for (ssize_t done = 0; done < n;) {
            const ssize_t written = ::write(copy, buffer + done, static_cast<std::size_t>(n - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                ::close(copy);
                return -1;
            }
            done += written;
        }
        sha.addData(QByteArrayView(buffer, n));
        at += n;
    }
    // Sealed: nobody, this program included, can change the copy any more.
    if (::fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(copy);
        return -1;
    }
    hash = sha.result().toHex().toStdString();
    return copy;
}

void LibraryApproval::NoteRefusedLibrary(const std::string& file, const RegularFile& opened) {
    for (const RefusedLibrary& known : refusedLibraries_) {
        if (known.file == file) return;
    }
    RefusedLibrary refused{file, opened};
    refused.refusal.fd = -1;
    refusedLibraries_.push_back(std::move(refused));
}

int LibraryApproval::OpenForLoad(const std::string& file) {
    if (file.empty()) return -1;
    // What stands at the name is opened once and judged on that descriptor: no regular file (a
    // folder, device, FIFO or socket) and a file larger than any library are refused at once, and
    // said (a missing or unreadable one is not: it simply does not load).
    const RegularFile source = OpenRegularFile(file, kMaxUserLibraryBytes);
    if (source.fd < 0) {
        if (source.error == RegularFileError::NotRegular || source.error == RegularFileError::TooLarge) {
            NoteRefusedLibrary(file, source);
        }
        return -1;
    }
    const std::string path = source.realPath;
    struct stat info {};
    std::string hash;
    // The library loads from a sealed private copy made from the very bytes hashed: a rewrite of the
    // file while it loads changes nothing of what runs.
    const int fd = ::fstat(source.fd, &info) == 0 ? PrivateCopy(source.fd, file, hash) : -1;
    ::close(source.fd);
    if (fd < 0) return -1;
    // The hash of the bytes as they were copied stands for the file as it was then.
    RememberHash(path, IdentityOf(info), hash);
    bool allowed = !hash.empty() && Known(path, hash);
    if (!allowed && !hash.empty()) {
        if (deferring_) {
            deferred_.insert(path);
        } else if (question_ && refused_.count(path) == 0) {
            if (question_(path, hash)) {
                ApproveHash(path, hash);
                allowed = true;
            } else {
                refused_.insert(path);
            }
        }
    }
    if (!allowed) {
        ::close(fd);
        return -1;
    }
    // One copy per content: a library loaded twice is the same library (the loader shares it).
    const auto kept = copies_.find(hash);
    if (kept != copies_.end()) {
        ::close(fd);
        return ::fcntl(kept->second, F_DUPFD_CLOEXEC, 0);
    }
    copies_[hash] = fd;
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

bool LibraryApproval::ApproveHash(const std::string& canonicalPath, const std::string& sha256) {
    if (canonicalPath.empty() || sha256.size() != kHashLength || !IsHexHash(sha256)) return false;
    refused_.erase(canonicalPath);
    std::set<Entry> entries = Read();
    for (auto it = entries.begin(); it != entries.end();) {
        it = it->path == canonicalPath ? entries.erase(it) : std::next(it);
    }
    if (canonicalPath.find_first_of("\r\n") != std::string::npos) {
        memory_.insert({sha256, canonicalPath});
        return true;
    }
    entries.insert({sha256, canonicalPath});
    if (!Write(entries)) memory_.insert({sha256, canonicalPath});
    return true;
}

LibraryApproval& LibraryApprovals() { return Current(); }

void SetLibraryReadProgress(LibraryReadProgress progress) { ReadProgress() = std::move(progress); }

LibraryQuestionsDeferred::LibraryQuestionsDeferred() : previous_(Current().Deferring()) {
    if (!previous_) Current().SetDeferring(true);
}

LibraryQuestionsDeferred::~LibraryQuestionsDeferred() {
    if (!previous_) Current().SetDeferring(false);
}

void SetLibraryApprovals(LibraryApproval approval) { Current() = std::move(approval); }

}  // namespace nemrix::platform
