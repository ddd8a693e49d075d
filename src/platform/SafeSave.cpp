/*
 * Replaces files by writing a temporary file in the same folder and renaming it over the target,
 * so a reader sees either the old content or the new. The order is Open(), Write() as often as
 * needed, then Commit() or Cancel(); the name held by temp_ marks an unfinished save, and the
 * destructor cancels while there is one. PlaceAllowed() runs in Open() and, under Links::Refuse,
 * again in Commit() before the rename. The free functions at the end wrap this sequence with their
 * own rules for links and permissions.
 */
#include "platform/SafeSave.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace nemrix::platform {

namespace {

constexpr int kRandomDigits = 16;
const QString kMarker = QStringLiteral(".~");
const QString kSuffix = QStringLiteral(".tmp");

// Following happens once, at construction, so the temporary file lies beside the file the link
// names and the rename leaves the link itself alone.
QString ResolveTarget(const QString& target, Links links) {
    if (links == Links::Refuse) return target;
    const QFileInfo info(target);
    return info.isSymLink() ? info.symLinkTarget() : target;
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

SafeSaveFile::SafeSaveFile(const QString& target, Links links) : links_(links), target_(ResolveTarget(target, links)) {}

SafeSaveFile::~SafeSaveFile() {
    if (temp_.isOpen() || !temp_.fileName().isEmpty()) Cancel();
}

bool SafeSaveFile::IsTemporaryNameOf(const QString& fileName, const QString& targetFileName) {
    // For "a.txt" this is 5 + 2 + 16 + 4 = 27 characters; the exact length leaves room for nothing
    // between the parts checked below.
    const qsizetype length = targetFileName.size() + kMarker.size() + kRandomDigits + kSuffix.size();
    if (fileName.size() != length || !fileName.startsWith(targetFileName) || !fileName.endsWith(kSuffix)) return false;
    if (QStringView(fileName).mid(targetFileName.size(), kMarker.size()) != kMarker) return false;
    for (const QChar c : QStringView(fileName).mid(targetFileName.size() + kMarker.size(), kRandomDigits)) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    }
    return true;
}

int SafeSaveFile::RemoveStaleTemporaries(const QString& target, Links links) {
    const QFileInfo info(ResolveTarget(target, links));
    const QString name = info.fileName();
    if (name.isEmpty()) return 0;
    const QDir folder = info.absoluteDir();
    int removed = 0;
    for (const QString& entry : folder.entryList({name + kMarker + QStringLiteral("*") + kSuffix},
                                                 QDir::Files | QDir::Hidden | QDir::System)) {
        if (!IsTemporaryNameOf(entry, name)) continue;
        const QByteArray path = QFile::encodeName(folder.filePath(entry));
        // Only a regular file that no running save holds: its lock went with the killed process.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // The lock is tried last and without waiting: a running save still holds it, so the call
        // fails and its file stays. Once taken, it is kept across the unlink until the close.
        const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale && ::unlink(path.constData()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

bool SafeSaveFile::PlaceAllowed() {
    refusal_ = RegularFileError::None;
    if (links_ == Links::Refuse) {
        // The name itself, not where a link there leads.
        refusal_ = PlainFilePlace(QFile::encodeName(target_).toStdString());
        // The rename replaces the link itself, so a link is acceptable here and refusal_ must not
        // report it.
        if (refusal_ == RegularFileError::Link && replaceLink_) {
            refusal_ = RegularFileError::None;
            return true;
        }
        if (refusal_ == RegularFileError::Link) {
            error_ = QStringLiteral("a symbolic link stands in the file's place");
            return false;
        }
        if (refusal_ != RegularFileError::None) {
            error_ = QStringLiteral("not a regular file");
            return false;
        }
        return true;
    }
    // Only a regular file (or a new name) is replaced.
    const QFileInfo info(target_);
    if (info.exists() && !info.isFile()) {
        refusal_ = RegularFileError::NotRegular;
        error_ = SystemReason(info.isDir() ? EISDIR : EEXIST);
        return false;
    }
    return true;
}

bool SafeSaveFile::Open() {
    error_.clear();
    if (!PlaceAllowed()) return false;
    RemoveStaleTemporaries(target_, links_);
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString name = QStringLiteral("%1%2%3%4")
                                 .arg(target_, kMarker)
                                 .arg(QRandomGenerator::global()->generate64(), kRandomDigits, 16, QChar(u'0'))
                                 .arg(kSuffix);
        temp_.setFileName(name);
        if (temp_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            // Held until the file is renamed or removed; a killed save lets it go.
            ::flock(temp_.handle(), LOCK_EX | LOCK_NB);
            return true;
        }
        // NewOnly fails when the name exists, and only then is another random name worth trying. A
        // missing folder or denied access would fail eight times alike.
        if (temp_.error() != QFileDevice::OpenError || !QFileInfo::exists(name)) break;  // not a name clash
    }
    error_ = temp_.errorString();
    // With a name left here the destructor would call Cancel() and could remove a file that this
    // save did not create.
    temp_.setFileName(QString());
    return false;
}

bool SafeSaveFile::Write(const char* data, qint64 size) {
    if (!temp_.isOpen()) {
        error_ = QStringLiteral("not open");
        return false;
    }
    while (size > 0) {
        const qint64 written = temp_.write(data, size);
        if (written <= 0) {
            error_ = temp_.errorString();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool SafeSaveFile::Commit(bool syncToDisk) {
    if (!temp_.isOpen()) {
        error_ = QStringLiteral("not open");
        return false;
    }
    bool ok = temp_.flush();
    int reason = 0;
    // The data must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content. errno is kept at once because later calls may change it.
    if (ok && syncToDisk && ::fdatasync(temp_.handle()) != 0) {
        ok = false;
        reason = errno;
    }
    // A link put in the target's place meanwhile is not replaced either.
    if (ok && links_ == Links::Refuse && !PlaceAllowed()) {
        Cancel();
        return false;
    }
    if (ok) {
        struct stat st {};
        const QByteArray name = QFile::encodeName(target_);
        // Under Links::Refuse a link being replaced is looked at itself, so the mode of the file
        // it names is not copied. Of a mode such as 0100644 the mask keeps 0644; a new target has
        // no mode to copy.
        const int found = links_ == Links::Refuse ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st);
        if (found == 0 && S_ISREG(st.st_mode)) ::fchmod(temp_.handle(), st.st_mode & 07777);
        if (::rename(QFile::encodeName(temp_.fileName()).constData(), QFile::encodeName(target_).constData()) != 0) {
            ok = false;
            reason = errno;
        }
    }
    if (!ok) {
        // Read before Cancel(), which closes temp_ and can reset its error text.
        error_ = reason != 0 ? SystemReason(reason) : temp_.errorString();
        Cancel();
        return false;
    }
    // Closing releases the lock, so it waits until the file has its final name; earlier, another
    // save could take the file for a stale one.
    temp_.close();
    temp_.setFileName(QString());
    return true;
}

void SafeSaveFile::Cancel() {
    const QString name = temp_.fileName();
    temp_.close();
    if (!name.isEmpty()) QFile::remove(name);
    temp_.setFileName(QString());
}

QString SafeSaveFile::SaveBytes(const QString& target, const char* bytes, qint64 size) {
    SafeSaveFile save(target);
    if (!save.Open()) return save.ErrorString();
    if (!save.Write(bytes, size)) {
        const QString error = save.ErrorString();
        save.Cancel();
        return error;
    }
    if (!save.Commit()) return save.ErrorString();
    return {};
}

QString SaveIntoFolder(const QString& folder, const QString& name, const QByteArray& bytes, bool sync) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")) {
        return QStringLiteral("not a file name inside the folder");
    }
    const RegularFileError place = PlainFolderPlace(QFile::encodeName(folder).toStdString());
    if (place == RegularFileError::Link) return QStringLiteral("a symbolic link stands in the folder's place");
    // PlainFolderPlace() also answers None when nothing is there, so isDir() catches the missing
    // folder.
    if (place != RegularFileError::None || !QFileInfo(folder).isDir()) return QStringLiteral("not a folder");
    SafeSaveFile save(folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name, Links::Refuse);
    // Open() and Commit() both consult this flag through PlaceAllowed(), so it is set first.
    save.ReplaceLinkInPlace();
    if (!save.Open()) return save.ErrorString();
    if (!save.Write(bytes) || !save.Commit(sync)) return save.ErrorString();
    return {};
}

bool SaveOwnerOnlyFile(const QString& target, const QByteArray& bytes, std::string& error) {
    QDir().mkpath(QFileInfo(target).absolutePath());
    SafeSaveFile save(target);
    if (!save.Open()) {
        error = save.ErrorString().toStdString();
        return false;
    }
    // Readable by the owner only, also when the file is new.
    save.Device().setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!save.Write(bytes) || !save.Commit()) {
        error = save.ErrorString().toStdString();
        return false;
    }
    // Commit() has copied the mode of a file it replaced, for example 0644, so the owner-only mode
    // is set once more.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

}  // namespace nemrix::platform
