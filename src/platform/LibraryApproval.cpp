#include "platform/LibraryApproval.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/SafeSave.h"

namespace nemrix::platform {

namespace {

constexpr qint64 kMaxStoreSize = 4 * 1024 * 1024;  // far above any real list; a larger file is ignored
constexpr std::size_t kHashLength = 64;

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
    const QString target = Local(storeFile_);
    QDir().mkpath(QFileInfo(target).absolutePath());
    SafeSaveFile save(target);
    if (!save.Open()) {
        lastError_ = save.ErrorString().toStdString();
        return false;
    }
    // Readable by the user only, also when the file is new.
    save.Device().setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!save.Write(bytes) || !save.Commit()) {
        lastError_ = save.ErrorString().toStdString();
        return false;
    }
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    const std::string path = CanonicalPath(file);
    if (path.empty()) return false;
    const std::string hash = FileHash(path);
    if (hash.empty()) return false;
    if (Known(path, hash)) return true;
    if (!question_ || refused_.count(path) != 0) return false;
    if (!question_(path, hash)) {
        refused_.insert(path);
        return false;
    }
    Approve(path);
    return true;
}

LibraryApproval& LibraryApprovals() { return Current(); }

void SetLibraryApprovals(LibraryApproval approval) { Current() = std::move(approval); }

}  // namespace nemrix::platform
