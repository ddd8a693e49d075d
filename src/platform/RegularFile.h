#pragma once
// Opening a file that a project or another outside source names: only a regular file is opened,
// never a device, FIFO or socket (a FIFO's open does not wait for a writer, a device is not read at
// all), and never one larger than the reader's bound. The descriptor opened is what is checked:
// its kind and size by fstat, its real place (every symbolic link resolved) from the kernel, so no
// link swapped in between a check and the open can lead elsewhere.
//
// File names are the system's bytes (UTF-8 on Linux), used as they are.
#include <QByteArray>
#include <cstdint>
#include <string>

namespace nemrix::platform {

// Why an open was refused. Link: a symbolic link (dangling or not) where only a plain file is taken.
enum class RegularFileError { None, Missing, NotRegular, TooLarge, Unreadable, Link };

// Whether a symbolic link in a file's own place is followed. A file the program keeps beside a
// project (its state and settings files, its packaged files) is taken only as a plain file in the
// project's folder: a link there, wherever it leads, is refused.
enum class Links { Follow, Refuse };

struct RegularFile {
    int fd = -1;               // open for reading, close-on-exec; -1 when refused
    int64_t size = 0;          // the file's size at the open
    std::string realPath;      // where the file really lies (links resolved)
    RegularFileError error = RegularFileError::None;
    int systemError = 0;       // errno of a failed open (Missing, Unreadable)
};

// Opens the file for reading when it is a regular file of at most limit bytes. The caller closes
// the descriptor. With Links::Refuse a symbolic link in the file's own place is not opened (Link).
RegularFile OpenRegularFile(const std::string& path, int64_t limit, Links links = Links::Follow);
// What stands in a file's own place, the last link not followed: None when nothing or a regular
// file, Link for a symbolic link, NotRegular for a folder, device, FIFO or socket.
RegularFileError PlainFilePlace(const std::string& path);
// The same for a folder: None when nothing or a real folder, Link for a symbolic link, NotRegular
// for anything else.
RegularFileError PlainFolderPlace(const std::string& path);
// Reads what fd holds from its current position, at most limit bytes, into out; false when it
// holds more or a read fails. fd stays open.
bool ReadBounded(int fd, int64_t limit, QByteArray& out);
// The path with every symbolic link resolved as the kernel resolves it (a ".." after a link climbs
// from the link's target): of the file itself when it exists, else of its deepest existing
// folder with the rest appended (absolute; "" for an empty path).
std::string RealPathOf(const std::string& path);

}  // namespace nemrix::platform
