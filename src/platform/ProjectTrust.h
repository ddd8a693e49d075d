#pragma once
// The user's decisions on projects from elsewhere: one per project file, kept by the program (not
// in the project), as the file's canonical path, the SHA-256 of what the project reaches outside
// the program and whether the user allowed it. A project whose outside actions changed since the
// decision (another hash) counts as undecided. The store is a file only the user can read, one line
// per project: "<64 hex digits> <A|R> <path>" (A allowed, R refused). Decisions can be withdrawn.
//
// Used in the GUI thread.
#include <string>
#include <vector>

namespace nemrix::platform {

class ProjectTrust {
public:
    enum class Decision { None, Allowed, Refused };
    struct Entry {
        std::string hash;
        Decision decision = Decision::None;
        std::string path;
    };

    // storeFile: where the decisions are kept (empty: in memory only).
    explicit ProjectTrust(std::string storeFile = {});

    // The decision on the file with these outside actions (None when there is none for this hash).
    Decision Find(const std::string& projectFile, const std::string& hash) const;
    // Records a decision for the file (replacing the one it had). A store that cannot be written
    // keeps the decision for this run; false then (LastError says why).
    bool Record(const std::string& projectFile, const std::string& hash, Decision decision);
    // Forgets the file's decision (the next open asks again); false when the store cannot be written.
    bool Withdraw(const std::string& projectFile);
    // Every decision, sorted by path.
    std::vector<Entry> Entries() const;

    // The file's canonical path, or its cleaned absolute path while it does not exist.
    static std::string CanonicalPath(const std::string& file);

    const std::string& StoreFile() const { return storeFile_; }
    const std::string& LastError() const { return lastError_; }

private:
    std::vector<Entry> Read() const;
    bool Write(const std::vector<Entry>& entries);

    std::string storeFile_;
    std::vector<Entry> memory_;  // the decisions while there is no store file (or it failed)
    std::string lastError_;
};

// The store in force. Before one is installed: a store in memory.
ProjectTrust& ProjectTrusts();
void SetProjectTrusts(ProjectTrust trust);

}  // namespace nemrix::platform
