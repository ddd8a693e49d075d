#include "platform/RegularFile.h"

#include <QDir>
#include <QString>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nemrix::platform {

namespace {

std::string CleanedName(const std::string& path) {
    return QDir::cleanPath(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))).toUtf8().toStdString();
}

// realpath(3) of an existing path; "" when it does not resolve.
std::string ResolvedName(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string result(real);
    std::free(real);
    return result;
}

}  // namespace

RegularFile OpenRegularFile(const std::string& path, int64_t limit, Links links) {
    RegularFile file;
    if (path.empty() || path.find('\0') != std::string::npos) {
        file.error = RegularFileError::Missing;
        return file;
    }
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; O_NOCTTY: a terminal never
    // becomes ours. Neither changes how a regular file reads.
    // O_NOFOLLOW: a link in the file's own place fails with ELOOP, whether it leads anywhere or not.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0) {
        file.systemError = errno;
        // A socket cannot be opened at all (ENXIO): as for any other kind that is no file.
        file.error = links == Links::Refuse && errno == ELOOP ? RegularFileError::Link
                     : errno == ENOENT || errno == ENOTDIR    ? RegularFileError::Missing
                     : errno == ENXIO                    ? RegularFileError::NotRegular
                                                         : RegularFileError::Unreadable;
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        file.error = RegularFileError::Unreadable;
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        file.error = RegularFileError::NotRegular;
        return file;
    }
    if (info.st_size > limit) {
        ::close(fd);
        file.error = RegularFileError::TooLarge;
        return file;
    }
    // Where the descriptor really points, as the kernel has it.
    char link[PATH_MAX + 1];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), link, PATH_MAX);
    file.realPath = n > 0 ? std::string(link, static_cast<std::size_t>(n)) : ResolvedName(path);
    if (file.realPath.empty()) {
        ::close(fd);
        file.error = RegularFileError::Unreadable;
        return file;
    }
    file.fd = fd;
    file.size = info.st_size;
    return file;
}

namespace {

RegularFileError PlaceOf(const std::string& path, bool folder) {
    struct stat info {};
    if (path.empty() || ::lstat(path.c_str(), &info) != 0) return RegularFileError::None;
    if (S_ISLNK(info.st_mode)) return RegularFileError::Link;
    const bool plain = folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
    return plain ? RegularFileError::None : RegularFileError::NotRegular;
}

}  // namespace

RegularFileError PlainFilePlace(const std::string& path) { return PlaceOf(path, false); }
RegularFileError PlainFolderPlace(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return PlaceOf(name, true);
}

bool ReadBounded(int fd, int64_t limit, QByteArray& out) {
    out.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (out.size() + n > limit) return false;
        out.append(buffer, n);
    }
}

std::string RealPathOf(const std::string& path) {
    if (path.empty()) return {};
    // Resolved by the kernel as an open would resolve it: a ".." after a link climbs from where the
    // link leads, so the name is never cleaned before.
    std::string existing = path;
    if (existing.front() != '/') existing = ResolvedName(".") + "/" + existing;
    std::string rest;
    for (;;) {
        const std::string real = ResolvedName(existing);
        if (!real.empty()) return CleanedName(real + rest);
        const std::size_t slash = existing.find_last_of('/');
        if (slash == std::string::npos || existing == "/") return CleanedName(path);
        // What does not exist yet is appended as named (cleaned only there).
        rest = existing.substr(slash) + rest;
        existing = slash == 0 ? std::string("/") : existing.substr(0, slash);
    }
}

}  // namespace nemrix::platform
