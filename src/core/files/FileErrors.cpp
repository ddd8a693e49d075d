#include "core/files/FileErrors.h"

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

std::string WithReason(const std::string& pattern, const std::string& fileName, const QString& reason) {
    const auto at = pattern.find("%s");
    std::string message = at == std::string::npos ? pattern : pattern.substr(0, at) + fileName + pattern.substr(at + 2);
    if (!reason.isEmpty()) message += " " + ToCp1252(reason);
    return message;
}

}  // namespace

std::string FileCreateError(const std::string& fileName, const QString& reason) {
    return WithReason(ByLanguage("Datei \"%s\" kann nicht erstellt werden.", "Cannot create file \"%s\".",
                                 "Impossible de cr\xE9" "er le fichier \"%s\"."),
                      fileName, reason);
}

std::string FileOpenError(const std::string& fileName, const QString& reason) {
    return WithReason(ByLanguage("Datei \"%s\" kann nicht ge\xF6" "ffnet werden.", "Cannot open file \"%s\".",
                                 "Impossible d'ouvrir le fichier \"%s\"."),
                      fileName, reason);
}

std::string FileWriteError(const std::string& fileName, const QString& reason) {
    return WithReason(ByLanguage("Datei \"%s\" kann nicht geschrieben werden.", "Cannot write file \"%s\".",
                                 "Impossible d'\xE9" "crire le fichier \"%s\"."),
                      fileName, reason);
}

}  // namespace nemrix
