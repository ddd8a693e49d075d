/*
 * Builds the sentences shown or logged when a file or folder cannot be used. A pattern chosen by
 * language goes to WithReason, which inserts the name and appends the reason; the ...Message
 * functions return the result as a QString, the ...Error functions convert it to Windows-1252.
 * Reasons come from the caller or are derived from a platform::RegularFileError, as
 * OpenRegularForReading does through OpenRefusalReason. EFileError carries both forms of a
 * message, and ShownErrorMessage picks the one for a window.
 */
#include "core/files/FileErrors.h"

#include <unistd.h>

#include <cstring>
#include <limits>

#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

QString WithReason(const char* pattern, const std::string& fileName, const QString& reason) {
    // Pattern and name are decoded separately, so the name does not pass through the code page.
    // The reason is added after the replacement, so a "%s" inside it stays as it is. The English
    // write pattern with a.txt and "Disk full" gives: Cannot write file "a.txt". Disk full
    QString message = FromCp1252(pattern);  // not a file name
    message.replace(QLatin1String("%s"), PathToQ(fileName));
    if (!reason.isEmpty()) message += QLatin1Char(' ') + reason;
    return message;
}

const char* CreatePattern() {
    // The arguments are German, English and French, in that order. The French literal is split
    // after \xE9 because a hex escape swallows every hex digit that follows, and the e of "er" is
    // one.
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

QString RefusedPlaceReason(platform::RegularFileError error) {
    switch (error) {
        case platform::RegularFileError::Link:
            return FromCp1252(ByLanguage(
                "An ihrer Stelle steht ein symbolischer Verweis; das Programm liest und schreibt dort nur eine "
                "gew\xF6hnliche Datei.",
                "A symbolic link stands in its place; the program reads and writes only a regular file there.",
                "Un lien symbolique se trouve \xE0 sa place ; le programme n'y lit et n'y \xE9" "crit qu'un fichier "
                "ordinaire."));
        case platform::RegularFileError::NotRegular:
            return FromCp1252(ByLanguage("Es ist keine gew\xF6hnliche Datei (Ordner, Ger\xE4t, FIFO oder Socket).",
                                         "It is not a regular file (folder, device, FIFO or socket).",
                                         "Ce n'est pas un fichier ordinaire (dossier, p\xE9riph\xE9rique, FIFO ou socket)."));
        default: return {};
    }
}

QString RefusedReadMessage(const std::string& fileName, platform::RegularFileError error) {
    // Only Link and NotRegular yield a reason here; for another error the message ends after the
    // pattern's sentence.
    return WithReason(OpenPattern(), fileName, RefusedPlaceReason(error));
}

QString RefusedWriteMessage(const std::string& fileName, platform::RegularFileError error) {
    return WithReason(WritePattern(), fileName, RefusedPlaceReason(error));
}

QString RefusedFolderReason(platform::RegularFileError error) {
    switch (error) {
        case platform::RegularFileError::Link:
            return FromCp1252(ByLanguage(
                "An seiner Stelle steht ein symbolischer Verweis; das Programm legt seine Dateien dort nur in einem "
                "echten Ordner ab.",
                "A symbolic link stands in its place; the program keeps its files there only in a real folder.",
                "Un lien symbolique se trouve \xE0 sa place ; le programme n'y garde ses fichiers que dans un vrai "
                "dossier."));
        case platform::RegularFileError::NotRegular:
            // NotRegular means here that the place holds no folder, so the wording of
            // RefusedPlaceReason would not fit.
            return FromCp1252(ByLanguage("Es ist kein Ordner.", "It is not a folder.", "Ce n'est pas un dossier."));
        default: return {};
    }
}

QString RefusedFolderMessage(const std::string& folderName, platform::RegularFileError error) {
    return WithReason(ByLanguage("Der Ordner \"%s\" wird nicht verwendet.", "The folder \"%s\" is not used.",
                                 "Le dossier \"%s\" n'est pas utilis\xE9."),
                      folderName, RefusedFolderReason(error));
}

QString OpenRefusalReason(const platform::RegularFile& file) {
    switch (file.error) {
        case platform::RegularFileError::None: return {};
        case platform::RegularFileError::Link:
        case platform::RegularFileError::NotRegular: return RefusedPlaceReason(file.error);
        case platform::RegularFileError::TooLarge:
            return FromCp1252(ByLanguage("Die Datei ist zu gro\xDF.", "The file is too large.", "Le fichier est trop volumineux."));
        case platform::RegularFileError::Missing:
        case platform::RegularFileError::Unreadable: break;
    }
    // Missing and Unreadable arrive here for the system's text, which strerror gives in the
    // locale's encoding; an error number of 0 yields an empty reason.
    return file.systemError != 0 ? QString::fromLocal8Bit(std::strerror(file.systemError)) : QString();
}

bool OpenRegularForReading(QFile& file, const std::string& fileName, QString& reason, platform::Links links) {
    reason.clear();
    // The name is opened once and the descriptor is handed on, so what is read is the file opened
    // here even if the name is given to another file meanwhile. The QFile must not be open on
    // entry, as it refuses a second open.
    const platform::RegularFile opened = platform::OpenRegularFile(fileName, std::numeric_limits<int64_t>::max(), links);
    if (opened.fd < 0) {
        reason = OpenRefusalReason(opened);
        return false;
    }
    // AutoCloseHandle gives the descriptor to file only when open succeeds; after a failure it
    // still belongs to this function and would leak without the close.
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        reason = file.errorString();
        return false;
    }
    return true;
}

QString InvalidFileMessage(const std::string& fileName, TReadKind kind, const QString& reason) {
    // A new TReadKind needs a case of its own, since pattern would otherwise still be null at
    // WithReason.
    const char* pattern = nullptr;
    switch (kind) {
        case TReadKind::Project:
            pattern = ByLanguage("Datei \"%s\" ist kein g\xFCltiges Projekt.", "File \"%s\" is not a valid project.",
                                 "Le fichier \"%s\" n'est pas un projet valide.");
            break;
        case TReadKind::Macro:
            pattern = ByLanguage("Datei \"%s\" ist kein g\xFCltiges Makro.", "File \"%s\" is not a valid macro.",
                                 "Le fichier \"%s\" n'est pas une macro valide.");
            break;
        case TReadKind::Library:
            pattern = ByLanguage("Datei \"%s\" ist keine g\xFCltige Bibliothek.", "File \"%s\" is not a valid library.",
                                 "Le fichier \"%s\" n'est pas une biblioth\xE8que valide.");
            break;
    }
    return WithReason(pattern, fileName, reason);
}

// The result is already reduced to the code page, so an EFileError built from it shows "?" in a
// window too. To keep the name whole there, build the error from FileCreateMessage.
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

// The text has to be Windows-1252, because Message() is decoded from it as such.
EFileError::EFileError(const std::string& text) : std::runtime_error(text), message_(FromCp1252(text)) {}

QString ShownErrorMessage(const std::exception& error) {
    // The pointer form of dynamic_cast yields null for other types. Callers have to catch by
    // reference, since a copy made as std::exception loses the EFileError part.
    if (const auto* named = dynamic_cast<const EFileError*>(&error)) return named->Message();
    return FromCp1252(error.what());
}

}  // namespace nemrix
