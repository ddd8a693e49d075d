/*
 * Decides where file components may write, opens those files, and holds the shared name, dialog
 * and refusal handling of the components. A stored name passes ConfinedWritePath, which judges it
 * by text and by symbolic links; WriteTargetOf then picks the actual file, and OpenWriteTarget
 * confines that file again before OpenConfinedFile opens it. The last step repeats the folder
 * check on an open descriptor, because the folder may have changed since the path was judged.
 * ListFileWrite uses the same confinement to report writes outside the data folder.
 */
#include "components/system/FileCommon.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include <climits>
#include <fcntl.h>
#include <unistd.h>

#include "core/model/OutsideActions.h"
#include "core/model/Props.h"
#include "core/model/ValueScope.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// path: a file name (the system's bytes).
QString CleanedFilePath(const std::string& path) { return QDir::cleanPath(PathToQ(path)); }

// path equals folder or lies below it (both cleaned, absolute).
bool PathWithin(const QString& path, const QString& folder) {
    // Without this an empty folder would become the base "/" and contain every absolute path.
    if (folder.isEmpty()) return false;
    // The closing slash makes the prefix end at a folder boundary, so /data2/f does not count as
    // lying in /data.
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path == folder || path.startsWith(base);
}

// The canonical form of a folder that may not exist yet: its deepest existing ancestor made
// canonical, the rest appended.
QString RealFolderPath(const QString& folder) {
    QString existing = folder;
    QString rest;
    // Moves missing parts from the end of existing to the front of rest. For /data/a/b where /data
    // alone exists, rest grows from /b to /a/b and existing ends as /data.
    while (!existing.isEmpty() && !QFileInfo(existing).exists()) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) return folder;
        rest = existing.mid(slash) + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // Cleaned because a canonical "/" joined with a rest of "/x" gives "//x". If no canonical form
    // can be had, the folder is returned as it came.
    return canonical.isEmpty() ? folder : QDir::cleanPath(canonical + rest);
}

// The path, as written, names a place in a data folder.
bool NamedInDataFolder(const std::string& path) {
    // Compares the written path without resolving links, so a link below a data folder still
    // counts as named in it; the callers check the real place separately.
    const QString cleaned = CleanedFilePath(path);
    return PathWithin(cleaned, CleanedFilePath(DataWriteFolder())) || PathWithin(cleaned, CleanedFilePath(ProgramFolder + "Data/"));
}

bool HasParentFolderPart(const std::string& name) {
    std::string path = name;
    // Backslashes count as separators too, so "a\..\b" is caught like "a/../b".
    std::replace(path.begin(), path.end(), '\\', '/');
    std::size_t start = 0;
    // Equality is let in so that an empty last part is handled; the last part sets start to size +
    // 1, which ends the loop. A part such as "..x" is no match, since whole parts are compared.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string ConfinedWritePath(const std::string& storedName, std::string* error) {
    const auto fail = [error](const char* german, const char* english, const char* french) {
        if (error != nullptr) *error = ByLanguage(german, english, french);
        return std::string();
    };
    if (storedName.empty()) return fail("kein Dateiname", "no file name", "pas de nom de fichier");
    // Tested on the stored name, because cleaning the path below resolves ".." parts and would
    // hide them.
    if (HasParentFolderPart(storedName)) {
        return fail("\"..\" im Dateinamen verl\xE4sst den Ordner", "\"..\" in the file name leaves the folder",
                    "\"..\" dans le nom de fichier quitte le dossier");
    }
    const QString path = CleanedFilePath(LocalFilePath(storedName));
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash == path.size() - 1) return fail("kein Dateiname", "no file name", "pas de nom de fichier");
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    // The folder's real place stays inside the data folder it names, or inside itself.
    QString root = folder;
    // For a path in a data folder the root widens from its own folder to that data folder. If
    // /data/link points to /srv, then /data/link/f has the real folder /srv, which is outside
    // /data, and is refused. Elsewhere root stays the folder itself, so both real paths agree and
    // the check passes.
    for (const std::string& data : {DataWriteFolder(), ProgramFolder + "Data/"}) {
        if (PathWithin(path, CleanedFilePath(data))) root = CleanedFilePath(data);
    }
    const QString realFolder = RealFolderPath(folder);
    const QString realRoot = RealFolderPath(root);
    if (!PathWithin(realFolder, realRoot)) {
        return fail("ein symbolischer Link f\xFChrt aus dem Ordner", "a symbolic link leads out of the folder",
                    "un lien symbolique sort du dossier");
    }
    if (QFileInfo(path).isSymLink()) {
        return fail("die Datei ist ein symbolischer Link", "the file is a symbolic link",
                    "le fichier est un lien symbolique");
    }
    // The cleaned path still contains any links in its folder part; RealWritePath resolves those
    // where the real place is needed.
    return PathFromQ(path);
}

std::string RealWritePath(const std::string& confinedPath) {
    const QString path = PathToQ(confinedPath);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    const QString real = RealFolderPath(folder);
    // The file name is joined on unresolved: /tmp/l/f.txt with l linking to /srv gives /srv/f.txt.
    // The slash is added just when missing, so a file in the root does not get two.
    return PathFromQ((real.endsWith(QLatin1Char('/')) ? real : real + QLatin1Char('/')) + path.mid(slash + 1));
}

int OpenConfinedFile(const std::string& path, int flags) {
    const QByteArray local(path.data(), static_cast<qsizetype>(path.size()));
    const int slash = local.lastIndexOf('/');
    if (slash < 0) return -1;
    const QByteArray folder = slash == 0 ? QByteArray("/") : local.left(slash);
    const QByteArray name = local.mid(slash + 1);
    // Holding the folder open ties the check and the openat below to the same folder, even if its
    // path is renamed or relinked in between.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    // The folder as opened still lies where it was judged to lie: a data folder's file stays in the
    // data folder, and elsewhere the write is allowed where the folder really is.
    char real[PATH_MAX + 1];
    const std::string self = "/proc/self/fd/" + std::to_string(dir);
    // Asks the kernel for the real path of the open folder. readlink adds no terminating zero, so
    // the string is built from the returned length; a failure leaves realFile empty and the open
    // is refused.
    const ssize_t length = ::readlink(self.c_str(), real, PATH_MAX);
    const std::string realFile = length > 0 ? std::string(real, static_cast<std::size_t>(length)) + "/" + name.toStdString() : std::string();
    // A path named in a data folder must really lie in one, and MayWriteFile does not excuse it;
    // for other paths MayWriteFile decides on the real file.
    if (realFile.empty() || (NamedInDataFolder(path) ? !InDataFolder(realFile) : !MayWriteFile(realFile))) {
        ::close(dir);
        return -1;
    }
    // O_NOFOLLOW makes the open fail if the file itself is a symbolic link. The mode 0666 matters
    // when O_CREAT creates the file, and the process umask reduces it.
    const int fd = ::openat(dir, name.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | flags, 0666);
    ::close(dir);
    return fd;
}

void ListFileWrite(TOutsideActions& actions, const std::string& storedName) {
    const std::string confined = ConfinedWritePath(storedName);
    if (confined.empty() || InDataFolder(confined)) return;  // refused anyway, or in its place
    // The folder's real place, so that a link in its path shows where the writes go.
    const std::string path = RealWritePath(confined);
    TOutsideAction action;
    // Built from the real path, so two names that reach one file through different links get the
    // same key.
    action.Key = "WRITE\x1F" + path;
    const QString shown = ShownPath(path);
    action.German = QStringLiteral("schreibt in ") + shown;
    action.English = QStringLiteral("writes to ") + shown;
    action.French = FromCp1252("\xE9" "crit dans ") + shown;
    actions.Add(std::move(action));
}

std::string WriteTargetOf(const std::string& storedName) {
    if (ConfinedWritePath(storedName).empty()) return {};
    const std::string path = LocalFilePath(storedName);
    if (QFileInfo(PathToQ(path)).absoluteDir().exists()) return path;
    return ResolveDataFile(path);
}

std::string ReadTargetOf(const std::string& storedName) { return ResolveDataFile(LocalFilePath(storedName)); }

int OpenWriteTarget(const std::string& storedName, int flags, std::string* error, std::string* written) {
    if (error != nullptr) error->clear();
    const std::string target = WriteTargetOf(storedName);
    if (target.empty()) {
        // Called again for its message alone, since WriteTargetOf does not pass the reason on.
        ConfinedWritePath(storedName, error);
        return -1;
    }
    // Set before the remaining checks, so the caller can name the file when one of them fails.
    if (written != nullptr) *written = target;
    // The data folder the program writes into is made when it is missing.
    const QString folder = QFileInfo(PathToQ(target)).absolutePath();
    // Applies to the write folder itself; a missing subfolder of it is not made here.
    if (QDir(folder) == QDir(PathToQ(DataWriteFolder()))) QDir().mkpath(folder);
    // ResolveDataFile may have led to a different file than the stored name, so the target is
    // confined in its own right.
    const std::string confined = ConfinedWritePath(target, error);
    if (confined.empty()) return -1;
    if (!MayWriteFile(confined)) return -1;
    return OpenConfinedFile(confined, flags);
}

TFileAccessBT::TFileAccessBT(const char* bodyText, bool saveRow) : bodyText_(bodyText), saveRow_(saveRow) {
    ElementClassName.clear();
    HasDialog = true;
}

std::string TFileAccessBT::GetHintText() {
    std::string text = TGrundBT::GetHintText();
    const std::string name = HintFileName();
    if (!name.empty()) text += "\r" + PathToText(name);
    return text;
}

std::string TFileAccessBT::HintFileName() const { return FileNamePart(FileName); }

void TFileAccessBT::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WritePath(FileName);
}

void TFileAccessBT::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    // Read after the base record, in the order WriteToStream writes; changing one side alone would
    // misread stored projects.
    FileName = reader.ReadPath();
}

int TFileAccessBT::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TPropScrollbox& page = dialog.Page();
    // The row edits a copy, so Cancel leaves FileName as it was.
    std::string name = FileName;
    const std::string caption = Translate("Datei") + " [*.*]";
    const std::string filter = Translate("Datei") + " (*.*)|*.*";
    if (saveRow_) {
        page.AddSaveFileRow(caption, name, 0, 250, filter, "");
    } else {
        page.AddFileRow(caption, name, 0, 250, filter, "");
    }
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        FileName = name;
        options.Apply();
    }
    AfterDialog();
    return result;
}

void TFileAccessBT::SimStop() {
    // Tells RefuseFile to stay silent while the base's stop runs the start again.
    const TValueScope<bool> stopping(stopping_, true);
    TGrundBT::SimStop();
}

void TFileAccessBT::RefuseFile(const std::string& why, const std::string& path) {
    // Worked out before the two fields are overwritten, or the comparison would always match and
    // nothing would be logged. Just the last refusal is remembered: files A, A, B, A with one
    // reason log A, B and A.
    const bool said = stopping_ || (FileError == why && refusedPath_ == path);
    FileError = why;
    refusedPath_ = path;
    if (said) return;
    qWarning("%s: %s: %s", Cp1252ToUtf8(Label()).c_str(), path.c_str(), Cp1252ToUtf8(why).c_str());
}

void TFileAccessBT::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, bodyText_, 40, BodyCenterX(*this) - 20, BodyCenterY(*this) - 34);
}

void TByteFileBT::SimStart() {
    FileError.clear();
    LastClock = false;
    LastReset = true;
    Enabled = true;
    Close();
}

void TByteFileBT::Close() {
    // SimStart, SimStop and AfterDialog call this whether or not a file is open.
    if (File.isOpen()) File.close();
}

}  // namespace nemrix
