#pragma once
// The messages of a file that cannot be created, opened or written, in the program's language,
// each followed by the system's reason when there is one ("Datei "x" kann nicht geschrieben
// werden. No space left on device"). Every save of the program reports its failures with them.
//
// The file name is a name as the system has it (platform/FileName.h). The messages a window shows
// (the ...Message functions) keep it whole; the engine-text forms (Windows-1252, for a
// component's error or a log line) show "?" for the characters the code page lacks.
#include <QString>
#include <exception>
#include <stdexcept>
#include <string>

namespace nemrix {

QString FileCreateMessage(const std::string& fileName, const QString& reason);
QString FileOpenMessage(const std::string& fileName, const QString& reason);
QString FileWriteMessage(const std::string& fileName, const QString& reason);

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
