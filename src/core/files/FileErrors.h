#pragma once
// The messages of a file that cannot be created, opened or written, in the program's language,
// each followed by the system's reason when there is one ("Datei "x" kann nicht geschrieben
// werden. No space left on device"). Every save of the program reports its failures with them.
//
// The file name is a name as the system has it (platform/FileName.h). The messages a window shows
// (the ...Message functions) keep it whole; the engine-text forms (Windows-1252, for a
// component's error or a log line) show "?" for the characters the code page lacks.
#include <QString>
#include <string>

namespace nemrix {

QString FileCreateMessage(const std::string& fileName, const QString& reason);
QString FileOpenMessage(const std::string& fileName, const QString& reason);
QString FileWriteMessage(const std::string& fileName, const QString& reason);

std::string FileCreateError(const std::string& fileName, const QString& reason);
std::string FileOpenError(const std::string& fileName, const QString& reason);
std::string FileWriteError(const std::string& fileName, const QString& reason);

}  // namespace nemrix
