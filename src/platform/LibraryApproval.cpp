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
constexpr off_t kMaxLibraryBytes = off_t{1} << 30;  // far above any user library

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
    QFile file(Local(canonicalPath));
    if (canonicalPath.empty() || !file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return hash.result().toHex().toStdString();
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

int LibraryApproval::PrivateCopy(int fd, std::string& hash) {
    hash.clear();
    const int copy = ::memfd_create("nemrix-library", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copy < 0) return -1;
    QCryptographicHash sha(QCryptographicHash::Sha256);
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || at + n > kMaxLibraryBytes) {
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

int LibraryApproval::OpenForLoad(const std::string& file) {
    const std::string path = CanonicalPath(file);
    if (path.empty()) return -1;
    const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (source < 0) return -1;
    struct stat info {};
    std::string hash;
    // The library loads from a sealed private copy made from the very bytes hashed: a rewrite of the
    // file while it loads changes nothing of what runs.
    const int fd = ::fstat(source, &info) == 0 && S_ISREG(info.st_mode) ? PrivateCopy(source, hash) : -1;
    ::close(source);
    if (fd < 0) return -1;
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

LibraryQuestionsDeferred::LibraryQuestionsDeferred() : previous_(Current().Deferring()) {
    if (!previous_) Current().SetDeferring(true);
}

LibraryQuestionsDeferred::~LibraryQuestionsDeferred() {
    if (!previous_) Current().SetDeferring(false);
}

void SetLibraryApprovals(LibraryApproval approval) { Current() = std::move(approval); }

}  // namespace nemrix::platform
