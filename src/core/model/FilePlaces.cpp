/*
 * Decides by real location whether a path may be read or written, and opens, reads and hashes
 * files under that decision. The Real... helpers expect resolved paths, either from
 * platform::RealPathOf or from the file just opened. ReadProjectFile builds on
 * OpenProjectReadFile, which judges a file only once it is open, while ProgramBytes judges first
 * and then opens the resolved path. The permitted folders are resolved again on each check, so a
 * changed ProjectFolder counts at once.
 */
#include "core/model/FilePlaces.h"

#include <QCryptographicHash>
#include <cerrno>

#include <unistd.h>

#include "core/model/OutsideActions.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/RegularFile.h"

namespace nemrix {

namespace {

// path equals folder or lies below it (both real, absolute).
bool RealPathWithin(const std::string& path, const std::string& folder) {
    // An empty folder must match nothing: base would become "/" below and take in every absolute
    // path.
    if (folder.empty()) return false;
    if (path == folder) return true;
    // The closing slash keeps siblings apart: for folder "/a/proj" the base is "/a/proj/", which
    // "/a/proj/x" starts with and "/a/project2/x" does not.
    const std::string base = folder.back() == '/' ? folder : folder + '/';
    return path.compare(0, base.size(), base) == 0;
}

bool RealInDataFolder(const std::string& real) {
    for (const std::string& data : {DataWriteFolder(), ProgramFolder + "Data/"}) {
        if (RealPathWithin(real, platform::RealPathOf(data))) return true;
    }
    return false;
}

bool RealInReadPlace(const std::string& real) {
    return RealInDataFolder(real) || (!ProjectFolder.empty() && RealPathWithin(real, platform::RealPathOf(ProjectFolder)));
}

// Turns backslashes into slashes, so "Sub\list.txt" is looked up as "Sub/list.txt".
std::string SlashedName(const std::string& path) {
    std::string local = path;
    for (char& c : local) {
        if (c == '\\') c = '/';
    }
    return local;
}

}  // namespace

bool InDataFolder(const std::string& path) { return !path.empty() && RealInDataFolder(platform::RealPathOf(SlashedName(path))); }

bool InReadPlace(const std::string& path) { return !path.empty() && RealInReadPlace(platform::RealPathOf(SlashedName(path))); }

bool MayWriteFile(const std::string& path) { return OutsideActionsAllowed() || InDataFolder(path); }
bool MayReadFile(const std::string& path) { return OutsideActionsAllowed() || InReadPlace(path); }

void ListFileRead(TOutsideActions& actions, const std::string& path) {
    if (path.empty()) return;
    // Where the reads really go: a link's target, and the key changes when the link is turned.
    const std::string real = platform::RealPathOf(SlashedName(path));
    if (RealInReadPlace(real)) return;
    TOutsideAction action;
    // The key holds only the real path, independent of language; the three texts below are for
    // display.
    action.Key = "READ\x1F" + real;
    action.German = QStringLiteral("liest ") + ShownPath(real);
    action.English = QStringLiteral("reads ") + ShownPath(real);
    action.French = QStringLiteral("lit ") + ShownPath(real);
    actions.Add(std::move(action));
}

int OpenProjectReadFile(const std::string& path, int64_t limit, std::string* error, int64_t* size) {
    const auto fail = [error](const char* german, const char* english, const char* french) {
        if (error != nullptr) *error = ByLanguage(german, english, french);
        return -1;
    };
    if (error != nullptr) error->clear();
    const platform::RegularFile file = platform::OpenRegularFile(SlashedName(path), limit);
    switch (file.error) {
        case platform::RegularFileError::None: break;
        case platform::RegularFileError::Missing:
            // Still returns -1, but leaves *error empty, which is how a caller tells a missing
            // file from a refused one.
            return fail("", "", "");  // nothing refused: there is no file
        case platform::RegularFileError::Link:  // not asked for here: links are followed
        case platform::RegularFileError::NotRegular:
            return fail("keine gew\xF6hnliche Datei (Ger\xE4t, FIFO oder Socket)", "not a regular file (device, FIFO or socket)",
                        "pas un fichier ordinaire (p\xE9riph\xE9rique, FIFO ou socket)");
        case platform::RegularFileError::TooLarge:
            return fail("Datei zu gro\xDF", "file too large", "fichier trop volumineux");
        case platform::RegularFileError::Unreadable:
            return fail("Datei nicht lesbar", "file not readable", "fichier illisible");
    }
    // Judged where the open descriptor really points.
    if (!OutsideActionsAllowed() && !RealInReadPlace(file.realPath)) {
        ::close(file.fd);
        // The literal is split after \xDF because a hex escape takes in every hex digit that
        // follows, and the "e" of "erhalb" is one.
        return fail("au\xDF" "erhalb des Projekts nicht erlaubt", "outside the project, not allowed",
                    "hors du projet, non autoris\xE9");
    }
    if (size != nullptr) *size = file.size;
    return file.fd;
}

// Three outcomes: Keyed false (outside the read places), Keyed with an empty Hash (no usable
// bytes), or Keyed with the digest.
TProgramBytes ProgramBytes(const std::string& path) {
    TProgramBytes bytes;
    // A bare name is looked up on the search path: no place of the project's.
    if (path.empty() || SlashedName(path).front() != '/') return bytes;
    bytes.RealPath = platform::RealPathOf(SlashedName(path));
    if (!RealInReadPlace(bytes.RealPath)) return bytes;
    // Set before the open, so a program in a read place stays keyed even when it cannot be opened
    // or read.
    bytes.Keyed = true;
    const platform::RegularFile file = platform::OpenRegularFile(bytes.RealPath, kMaxProgramBytes);
    if (file.fd < 0) return bytes;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[65536];
    bool ok = true;
    int64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came; try again.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        total += n;
        // Counted again although the open had the same limit, since the file can grow while it is
        // read.
        if (total > kMaxProgramBytes) {
            ok = false;
            break;
        }
        hash.addData(QByteArrayView(buffer, n));
    }
    ::close(file.fd);
    // A digest of only part of the file is never handed out.
    if (ok) bytes.Hash = hash.result().toHex().toStdString();
    return bytes;
}

bool ReadProjectFile(const std::string& path, int64_t limit, QByteArray& bytes, std::string* error) {
    bytes.clear();
    // On failure *error is already filled in there.
    const int fd = OpenProjectReadFile(path, limit, error);
    if (fd < 0) return false;
    const bool ok = platform::ReadBounded(fd, limit, bytes);
    ::close(fd);
    if (!ok) {
        // Drops whatever was read before the failure.
        bytes.clear();
        if (error != nullptr) *error = ByLanguage("Datei nicht lesbar", "file not readable", "fichier illisible");
    }
    return ok;
}

}  // namespace nemrix
