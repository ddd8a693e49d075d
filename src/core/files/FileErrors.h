#pragma once
// The messages of a file that cannot be created, opened or written, in the program's language,
// each followed by the system's reason when there is one ("Datei "x" kann nicht geschrieben
// werden. No space left on device"). Every save of the program reports its failures with them.
//
// The file name is a name as the system has it (platform/FileName.h). The messages a window shows
// (the ...Message functions) keep it whole; the engine-text forms (Windows-1252, for a
// component's error or a log line) show "?" for the characters the code page lacks.
#include <QFile>
#include <QString>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/RegularFile.h"

namespace nemrix {

QString FileCreateMessage(const std::string& fileName, const QString& reason);
QString FileOpenMessage(const std::string& fileName, const QString& reason);
QString FileWriteMessage(const std::string& fileName, const QString& reason);

// Why a file's place was refused, in the program's language: a symbolic link where the program keeps
// a file of its own beside a project, or what is no regular file (a folder, device, FIFO or socket)
// where a file is read or written; empty for any other error.
QString RefusedPlaceReason(platform::RegularFileError error);
// The message of a file the program keeps beside a project whose place was refused: what was not
// done (the pattern of FileOpenMessage or FileWriteMessage) and why, naming that file.
QString RefusedReadMessage(const std::string& fileName, platform::RegularFileError error);
QString RefusedWriteMessage(const std::string& fileName, platform::RegularFileError error);
// The same for a folder the program keeps its files in (a package's "Settings"): a symbolic link in
// its place, or something that is no folder; the message names the folder.
QString RefusedFolderReason(platform::RegularFileError error);
QString RefusedFolderMessage(const std::string& folderName, platform::RegularFileError error);

// Why a file could not be opened for reading (OpenRegularFile's answer), in the program's language
// where the program refused it, else the system's reason.
QString OpenRefusalReason(const platform::RegularFile& file);
// Opens a file a user or a project names (a project, macro, library or settings file) for reading:
// only a regular file, also when named through a link; a folder, device, FIFO or socket is refused
// at once, never waited on. False with reason set (OpenRefusalReason).
// With Links::Refuse a symbolic link in the file's own place is refused too (a file the program
// keeps itself).
bool OpenRegularForReading(QFile& file, const std::string& fileName, QString& reason,
                           platform::Links links = platform::Links::Follow);

// What a file that could not be read as the kind the user opened it as is: the message names the file,
// says it is no valid project (macro, library) and adds the reader's reason ("Ungültiger
// Eigenschaftswert").
enum class TReadKind { Project, Macro, Library };
QString InvalidFileMessage(const std::string& fileName, TReadKind kind, const QString& reason);

std::string FileCreateError(const std::string& fileName, const QString& reason);
std::string FileOpenError(const std::string& fileName, const QString& reason);
std::string FileWriteError(const std::string& fileName, const QString& reason);

// An error of a file the program reads or writes, for a window to show: Message() keeps the file's
// name whole, what() is the engine text of it (the name's foreign characters "?", for a log line).
class EFileError : public std::runtime_error {
public:
    // A message that names the file.
    explicit EFileError(const QString& message);
    // A message without a file name (Windows-1252), what() as given.
    explicit EFileError(const std::string& text);
    explicit EFileError(const char* text) : EFileError(std::string(text)) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// The message of an error as a window shows it: an EFileError's Message(), any other's what() read
// as an engine text.
QString ShownErrorMessage(const std::exception& error);

}  // namespace nemrix
