#pragma once
// Saving a file without ever damaging the one already there: the data goes into a temporary file
// beside the target ("<name>.~<16 hex digits>.tmp"), which replaces the target by a rename only
// once everything was written and synced. The writer holds a lock on its temporary file, so a
// later save of the same target can tell a temporary file left by a save that was killed (nobody
// holds its lock) from one still being written, and removes the stale ones.
#include <QFile>
#include <string>
#include <QString>

#include "platform/RegularFile.h"

namespace nemrix::platform {

class SafeSaveFile {
public:
    // The target; a symbolic link is written through to the file it names (the link stays), or
    // with Links::Refuse not at all: then only a regular file (or a new name) in the target's own
    // place is replaced, and a link there, wherever it leads, is refused (Refusal()).
    explicit SafeSaveFile(const QString& target, Links links = Links::Follow);
    ~SafeSaveFile();  // a file neither committed nor cancelled is cancelled
    SafeSaveFile(const SafeSaveFile&) = delete;
    SafeSaveFile& operator=(const SafeSaveFile&) = delete;

    // With Links::Refuse: a symbolic link in the target's own place is replaced by the file (the
    // link itself, never what it names) instead of refused.
    void ReplaceLinkInPlace() { replaceLink_ = true; }

    // Removes stale temporary files of the target, then creates this save's temporary file
    // (unbuffered: a failed write reports the system's reason at once). False with ErrorString().
    bool Open();
    // The temporary file to write into (open after a successful Open()).
    QFile& Device() { return temp_; }
    // Writes all of data into the temporary file. A short write (the disk filled up part-way) is
    // continued, so that the write that fails gives the system's reason. False with ErrorString().
    bool Write(const char* data, qint64 size);
    bool Write(const QByteArray& data) { return Write(data.constData(), data.size()); }
    // Syncs the data (unless told not to), takes the target's permissions and renames the
    // temporary file onto the target. False with ErrorString(); the temporary file is removed
    // either way.
    bool Commit(bool syncToDisk = true);
    // Drops the temporary file; the target stays as it was.
    void Cancel();

    QString ErrorString() const { return error_; }
    // Why Open() or Commit() refused the target's place: Link or NotRegular; None otherwise.
    RegularFileError Refusal() const { return refusal_; }
    QString TargetPath() const { return target_; }
    QString TemporaryPath() const { return temp_.fileName(); }

    // Removes the temporary files of the target that no save holds any more; answers how many.
    // Only regular files of the target's temporary names go, never what a link there names.
    static int RemoveStaleTemporaries(const QString& target, Links links = Links::Follow);
    // Whether a file name is one of the temporary names of the target's file name.
    static bool IsTemporaryNameOf(const QString& fileName, const QString& targetFileName);

    // The whole of `bytes` saved this way; the error text (empty when it worked).
    static QString SaveBytes(const QString& target, const char* bytes, qint64 size);

private:
    // False (with error_ and refusal_) when the target's place holds what must not be replaced.
    bool PlaceAllowed();

    Links links_;
    bool replaceLink_ = false;
    RegularFileError refusal_ = RegularFileError::None;
    QString target_;
    QFile temp_;
    QString error_;
};

// Writes bytes as the file `name` directly inside `folder`, the way the files beside a project are
// written: a regular file there only, never through a symbolic link (a link in the name's place
// is replaced by the file, a link in the folder's own place refuses the write), and atomically (a
// temporary file in the folder renamed onto the name). A name with a "/" or naming the folder
// itself or its parent is refused. With sync the data reaches
// the disk before the rename. The error text (empty when it worked).
QString SaveIntoFolder(const QString& folder, const QString& name, const QByteArray& bytes, bool sync = true);

// Writes bytes as the whole new content of a file only its owner may read or write (its folder
// made when missing); false with the reason in error when it could not.
bool SaveOwnerOnlyFile(const QString& target, const QByteArray& bytes, std::string& error);

}  // namespace nemrix::platform
