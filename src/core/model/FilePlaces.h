#pragma once
// Where a project's files may be read and written, judged on where they really lie (every symbolic
// link resolved), and the one way a component opens a file a project names for reading.
//
// Reading is free in the program's data folder and in the project's folder; writing only in the
// data folder. Anywhere else a file action is an outside action the project's trust decision covers
// (OutsideActions.h): listed for the question, and refused while the project is not allowed. A link
// inside the project's folder that leads out of it counts where it leads.
#include <QByteArray>
#include <cstdint>
#include <string>

namespace nemrix {

class TOutsideActions;

// The path lies (really) in the program's data folder, or, for reading, in the project's folder.
bool InDataFolder(const std::string& path);
bool InReadPlace(const std::string& path);
// Whether a file action on the path may happen now: inside its place always, elsewhere only while
// the project's outside actions are allowed.
bool MayWriteFile(const std::string& path);
bool MayReadFile(const std::string& path);
// Adds "liest <real path>" unless the path lies in its place.
void ListFileRead(TOutsideActions& actions, const std::string& path);

// The bound of a file a component reads whole (far above any real table, list or memory file).
constexpr int64_t kMaxReadFileBytes = 64 * 1024 * 1024;

// Opens a file a project names for reading: a regular file of at most limit bytes (never a device,
// FIFO or socket; the open never waits) that may be read where it really lies. The descriptor (the
// caller closes it; *size its size), or -1 with the reason in *error (in the current language; empty when the
// file does not exist).
int OpenProjectReadFile(const std::string& path, int64_t limit, std::string* error = nullptr, int64_t* size = nullptr);
// The same, read whole into bytes; false (bytes empty) when refused or unreadable.
bool ReadProjectFile(const std::string& path, int64_t limit, QByteArray& bytes, std::string* error = nullptr);

// A program a project starts, keyed by its bytes when it lies (really) in the project's folder or
// the data folder, where a project can bring or write it: real path and SHA-256 (lower-case hex;
// "" when there is no regular file of at most kMaxProgramBytes).
struct TProgramBytes {
    bool Keyed = false;
    std::string RealPath;
    std::string Hash;
};
constexpr int64_t kMaxProgramBytes = 512 * 1024 * 1024;
TProgramBytes ProgramBytes(const std::string& path);

}  // namespace nemrix
