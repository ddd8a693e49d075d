#include "core/files/FileErrors.h"

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

QString WithReason(const char* pattern, const std::string& fileName, const QString& reason) {
    QString message = FromCp1252(pattern);  // not a file name
    message.replace(QLatin1String("%s"), PathToQ(fileName));
    if (!reason.isEmpty()) message += QLatin1Char(' ') + reason;
    return message;
}

const char* CreatePattern() {
    return ByLanguage("Datei \"%s\" kann nicht erstellt werden.", "Cannot create file \"%s\".",
                      "Impossible de cr\xE9" "er le fichier \"%s\".");
}

const char* OpenPattern() {
    return ByLanguage("Datei \"%s\" kann nicht ge\xF6" "ffnet werden.", "Cannot open file \"%s\".",
                      "Impossible d'ouvrir le fichier \"%s\".");
}

const char* WritePattern() {
    return ByLanguage("Datei \"%s\" kann nicht geschrieben werden.", "Cannot write file \"%s\".",
                      "Impossible d'\xE9" "crire le fichier \"%s\".");
}

// The engine text of a message: the name as the code page shows it.
std::string FileMessageAsText(const char* pattern, const std::string& fileName, const QString& reason) {
    return ToCp1252(WithReason(pattern, fileName, reason));  // not a file name: a message
}

}  // namespace

QString FileCreateMessage(const std::string& fileName, const QString& reason) {
    return WithReason(CreatePattern(), fileName, reason);
}
QString FileOpenMessage(const std::string& fileName, const QString& reason) {
    return WithReason(OpenPattern(), fileName, reason);
}
QString FileWriteMessage(const std::string& fileName, const QString& reason) {
    return WithReason(WritePattern(), fileName, reason);
}

std::string FileCreateError(const std::string& fileName, const QString& reason) {
    return FileMessageAsText(CreatePattern(), fileName, reason);
}
std::string FileOpenError(const std::string& fileName, const QString& reason) {
    return FileMessageAsText(OpenPattern(), fileName, reason);
}
std::string FileWriteError(const std::string& fileName, const QString& reason) {
    return FileMessageAsText(WritePattern(), fileName, reason);
}

EFileError::EFileError(const QString& message)
    : std::runtime_error(ToCp1252(message)), message_(message) {}  // not a file name: a message

EFileError::EFileError(const std::string& text) : std::runtime_error(text), message_(FromCp1252(text)) {}

QString ShownErrorMessage(const std::exception& error) {
    if (const auto* named = dynamic_cast<const EFileError*>(&error)) return named->Message();
    return FromCp1252(error.what());
}

}  // namespace nemrix
