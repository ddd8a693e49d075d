/*
 * Keeps allow and refuse decisions keyed by canonical path, with no cache of the store: lookups
 * and changes alike start from Read(), which parses the file anew and lays memory_ over it.
 * Record() and Withdraw() edit that merged list and pass the whole of it to Write(), which
 * replaces the file. memory_ is the entire store when storeFile_ is empty; otherwise it holds what
 * the file could not take, so a decision whose save failed goes into the file with the next save
 * that works.
 */
#include "platform/ProjectTrust.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "platform/SafeSave.h"

namespace nemrix::platform {

namespace {

constexpr qint64 kMaxTrustStoreSize = 4 * 1024 * 1024;  // far above any real list; a larger file is ignored
constexpr qsizetype kTrustHashLength = 64;

QString TrustLocalPath(const std::string& path) { return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())); }
std::string TrustFromLocalPath(const QString& path) { return path.toLocal8Bit().toStdString(); }

// Upper-case digits fail here and Read() skips the line, so a hash must be lower case to be read
// back.
bool IsTrustHash(const QByteArray& text) {
    if (text.size() != kTrustHashLength) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

ProjectTrust& CurrentTrust() {
    static ProjectTrust trust;
    return trust;
}

}  // namespace

ProjectTrust::ProjectTrust(std::string storeFile) : storeFile_(std::move(storeFile)) {}

std::string ProjectTrust::CanonicalPath(const std::string& file) {
    if (file.empty()) return {};
    const QFileInfo info(TrustLocalPath(file));
    const QString canonical = info.canonicalFilePath();
    return TrustFromLocalPath(canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical);
}

std::vector<ProjectTrust::Entry> ProjectTrust::Read() const {
    if (storeFile_.empty()) return memory_;
    std::vector<Entry> entries;
    QFile file(TrustLocalPath(storeFile_));
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxTrustStoreSize) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            // "<hash> <A|R> <path>"; anything else is skipped.
            if (line.size() < kTrustHashLength + 4 || line.at(kTrustHashLength) != ' ' || line.at(kTrustHashLength + 2) != ' ') continue;
            const QByteArray hash = line.left(kTrustHashLength);
            const char mark = line.at(kTrustHashLength + 1);
            if (!IsTrustHash(hash) || (mark != 'A' && mark != 'R')) continue;
            // The path is the rest of the line, spaces included, and is never empty: digits, mark
            // and two spaces take 67 characters, and the shortest line accepted has 68.
            const std::string path = line.mid(kTrustHashLength + 3).toStdString();
            // One decision per file: a later line replaces an earlier one.
            std::erase_if(entries, [&](const Entry& e) { return e.path == path; });
            entries.push_back({hash.toStdString(), mark == 'A' ? Decision::Allowed : Decision::Refused, path});
        }
    }
    // Decisions that could not be stored hold for this run.
    for (const Entry& kept : memory_) {
        // Without this a path could appear twice and Find() would stop at the line from the file.
        std::erase_if(entries, [&](const Entry& e) { return e.path == kept.path; });
        entries.push_back(kept);
    }
    return entries;
}

bool ProjectTrust::Write(const std::vector<Entry>& entries) {
    lastError_.clear();
    if (storeFile_.empty()) {
        memory_ = entries;
        return true;
    }
    QByteArray bytes;
    for (const Entry& entry : entries) {
        // A line break in a path cannot be stored: that decision holds for this run only.
        if (entry.path.find_first_of("\r\n") != std::string::npos) continue;
        bytes += QByteArray::fromStdString(entry.hash) + ' ' + (entry.decision == Decision::Allowed ? 'A' : 'R') + ' ' +
                 QByteArray::fromStdString(entry.path) + '\n';
    }
    // On failure memory_ stays as it is; it may be cleared only once the file holds its entries.
    if (!SaveOwnerOnlyFile(TrustLocalPath(storeFile_), bytes, lastError_)) return false;
    memory_.clear();
    for (const Entry& entry : entries) {
        if (entry.path.find_first_of("\r\n") != std::string::npos) memory_.push_back(entry);
    }
    return true;
}

ProjectTrust::Decision ProjectTrust::Find(const std::string& projectFile, const std::string& hash) const {
    const std::string path = CanonicalPath(projectFile);
    if (path.empty()) return Decision::None;
    for (const Entry& entry : Read()) {
        // Read() leaves one entry per path, so the first match settles it; a changed hash drops a
        // refusal as well as an approval.
        if (entry.path == path) return entry.hash == hash ? entry.decision : Decision::None;
    }
    return Decision::None;
}

bool ProjectTrust::Record(const std::string& projectFile, const std::string& hash, Decision decision) {
    const std::string path = CanonicalPath(projectFile);
    // Write() marks whatever is not Allowed with R, so None would be stored as a refusal.
    // Returning here leaves LastError() untouched.
    if (path.empty() || decision == Decision::None) return false;
    std::vector<Entry> entries = Read();
    std::erase_if(entries, [&](const Entry& e) { return e.path == path; });
    entries.push_back({hash, decision, path});
    if (Write(entries)) return true;
    std::erase_if(memory_, [&](const Entry& e) { return e.path == path; });
    memory_.push_back({hash, decision, path});
    return false;
}

bool ProjectTrust::Withdraw(const std::string& projectFile) {
    const std::string path = CanonicalPath(projectFile);
    std::vector<Entry> entries = Read();
    // Also matches the name as given: a stored path may now resolve elsewhere, for example once a
    // link stands in its place, and must still be removable.
    std::erase_if(entries, [&](const Entry& e) { return e.path == path || e.path == projectFile; });
    // Must come before Write(), which leaves memory_ alone when it fails.
    std::erase_if(memory_, [&](const Entry& e) { return e.path == path || e.path == projectFile; });
    return Write(entries);
}

std::vector<ProjectTrust::Entry> ProjectTrust::Entries() const {
    std::vector<Entry> entries = Read();
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
    return entries;
}

ProjectTrust& ProjectTrusts() { return CurrentTrust(); }

// Assigns into the one static object, so references handed out by ProjectTrusts() stay valid and
// see the new store.
void SetProjectTrusts(ProjectTrust trust) { CurrentTrust() = std::move(trust); }

}  // namespace nemrix::platform
