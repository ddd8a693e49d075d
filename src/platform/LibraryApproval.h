#pragma once
// Which user libraries may be loaded. Loading a shared library runs its code, and a project, macro
// or clipboard from someone else can name any library; so a user library is loaded only once the
// user approved that very file. The approvals are kept per user, as the canonical path and the
// SHA-256 of the file's bytes, in a file only the user can read (one line per library:
// "<64 hex digits> <path>"); a library that changed since its approval (another hash) counts as
// not approved.
//
// For a library not approved the service asks once while the program runs (the question shows
// path and hash); Yes approves and allows, No refuses that path until the program starts again.
// Without a question installed (tests, headless runs) nothing unapproved is allowed. While a
// project is read the question waits (LibraryQuestionsDeferred): the libraries the project wants
// are noted, loaded nothing, and the project's one trust decision takes them along.
//
// What is loaded is what was hashed: OpenForLoad opens the file once, copies it from that
// descriptor into a sealed private copy in memory while hashing the same bytes, and hands the
// copy's descriptor on; the loader loads through it (/proc/self/fd/N), so a rewrite of the file in
// place cannot change what runs. Copies are kept per content for the program's life (one library
// loaded twice is shared).
//
// Used in the GUI thread.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/RegularFile.h"

namespace nemrix::platform {

// Larger than any user library: such a file is refused before a byte of it is read.
constexpr int64_t kMaxUserLibraryBytes = int64_t{128} * 1024 * 1024;

// A long read of a library (hashing it, copying it for the load) reports how far it is and goes
// on only while the answer is true: false (the user cancelled, the program is asked to end) stops
// it, and the library counts as unreadable. The window installs one that shows the progress with a
// cancel button; without one every read runs to its end.
using LibraryReadProgress = std::function<bool(const std::string& file, int64_t done, int64_t total)>;
void SetLibraryReadProgress(LibraryReadProgress progress);

// A user library the load refused for what stands at its name: no regular file (a folder, device,
// FIFO or socket), or larger than any library (kMaxUserLibraryBytes). The file as named.
struct RefusedLibrary {
    std::string file;
    RegularFile refusal;  // error and systemError as the open gave them (no descriptor)
};

class LibraryApproval {
public:
    // (canonical path, SHA-256 in hex) -> true when the user allows loading.
    using Question = std::function<bool(const std::string& path, const std::string& sha256)>;

    // storeFile: where the approvals are kept (empty: in memory only).
    explicit LibraryApproval(std::string storeFile, Question question = {});

    // True when the file may be loaded: approved with its present hash, or approved now by the
    // answer to the question. A missing or unreadable file is never allowed (and nobody is asked).
    bool MayLoad(const std::string& file);
    // As MayLoad, but returns the open file (a descriptor the caller closes) whose bytes were
    // hashed and approved, or -1.
    int OpenForLoad(const std::string& file);
    // Approves the file at canonicalPath with the given hash (taken when the user was shown it).
    bool ApproveHash(const std::string& canonicalPath, const std::string& sha256);
    // Approved with its present hash (asks nothing).
    bool IsApproved(const std::string& file) const;
    // Approves the file as it is now (the user chose it); false when it cannot be read.
    bool Approve(const std::string& file);

    // The canonical path of an existing file (empty when it does not exist).
    static std::string CanonicalPath(const std::string& file);
    // The file's SHA-256 in lower-case hex (empty when it cannot be read, is no regular file or is
    // larger than any library). A file read once is not read again while it stays as it was (its
    // inode, size and change times).
    static std::string FileHash(const std::string& canonicalPath);
    // The SHA-256 of what an open descriptor reads from its start (empty on a read error).
    static std::string DescriptorHash(int fd);

    // While a project is read: no question; the libraries not approved are noted (canonical path).
    void SetDeferring(bool on) {
        deferring_ = on;
        if (on) deferred_.clear();
    }
    bool Deferring() const { return deferring_; }
    const std::set<std::string>& Deferred() const { return deferred_; }
    // The paths refused in this run are forgotten (a new decision was taken).
    void ForgetRefusal(const std::string& canonicalPath) { refused_.erase(canonicalPath); }
    void Refuse(const std::string& canonicalPath) { refused_.insert(canonicalPath); }

    // The libraries OpenForLoad refused for what stands at their names since the last take (each
    // file once), for a window to say; the list is emptied.
    std::vector<RefusedLibrary> TakeRefusedLibraries() { return std::exchange(refusedLibraries_, {}); }

    const std::string& StoreFile() const { return storeFile_; }
    // Why the last write of the store failed (empty after a success).
    const std::string& LastError() const { return lastError_; }

private:
    struct Entry {
        std::string hash;
        std::string path;
        bool operator<(const Entry& o) const { return path != o.path ? path < o.path : hash < o.hash; }
    };
    std::set<Entry> Read() const;
    // A sealed copy of what fd holds (a descriptor the caller closes) and its SHA-256; -1 on failure.
    int PrivateCopy(int fd, const std::string& file, std::string& hash);
    void NoteRefusedLibrary(const std::string& file, const RegularFile& opened);
    bool Known(const std::string& path, const std::string& hash) const;
    bool Write(const std::set<Entry>& entries);

    std::string storeFile_;
    Question question_;
    std::set<Entry> memory_;          // the approvals while there is no store file
    std::set<std::string> refused_;   // paths the user said No to in this run
    std::string lastError_;
    bool deferring_ = false;
    std::set<std::string> deferred_;  // libraries wanted while deferring
    std::map<std::string, int> copies_;  // SHA-256 -> sealed private copy (never closed)
    std::vector<RefusedLibrary> refusedLibraries_;
};

// The question waits while the scope lives (a project is being read).
class LibraryQuestionsDeferred {
public:
    LibraryQuestionsDeferred();
    ~LibraryQuestionsDeferred();
    LibraryQuestionsDeferred(const LibraryQuestionsDeferred&) = delete;
    LibraryQuestionsDeferred& operator=(const LibraryQuestionsDeferred&) = delete;

private:
    bool previous_;
};

// The service in force. Before one is installed: a service without store and question.
LibraryApproval& LibraryApprovals();
// Installs a service (replacing the one in force).
void SetLibraryApprovals(LibraryApproval approval);

}  // namespace nemrix::platform
