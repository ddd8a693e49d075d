#pragma once
// The messages of a file that cannot be created, opened or written, in the program's language,
// each followed by the system's reason when there is one ("Datei "x" kann nicht geschrieben
// werden. No space left on device"). Every save of the program reports its failures with them.
#include <QString>
#include <string>

namespace nemrix {

std::string FileCreateError(const std::string& fileName, const QString& reason);
std::string FileOpenError(const std::string& fileName, const QString& reason);
std::string FileWriteError(const std::string& fileName, const QString& reason);

}  // namespace nemrix
