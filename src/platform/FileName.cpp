/*
 * Converts file names between the system's bytes, Qt strings, Windows-1252 text and 8-bit record
 * fields, and matches the letter case of a path to the disk. Conversions to and from the code page
 * go through Unicode: PathToQ and PathFromQ handle the system's side, kHighBlock the bytes
 * 0x80-0x9F. The two record functions both rest on PathFitsText, so a field is read by the same
 * test that chose its form. PathAsItExists works apart from these and asks SoleCaseVariant about a
 * part that lstat does not find.
 */
#include "platform/FileName.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace nemrix {

namespace {

// Unicode of the bytes 0x80-0x9F of Windows-1252 (the five open places stand for the C1 controls
// of the same number).
constexpr char16_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The block 0x80-0x9F is not let through as a range: U+0080 is refused, while U+0081 passes
// because the table holds it in an open place.
bool InCodePage(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return true;
    for (char16_t u : kHighBlock) {
        if (u == cp) return true;
    }
    return false;
}

// A name as text for a comparison of letter case; false when its bytes are no valid UTF-8.
bool NameAsText(const std::string& name, QString& text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
    return !utf8.hasError();
}

// The one entry of the folder whose name differs from name only in letter case; "" when there is
// none, or more than one, or the folder cannot be listed.
std::string SoleCaseVariant(const std::string& folder, const std::string& name) {
    QString wanted;
    if (!NameAsText(name, wanted)) return {};
    // PathAsItExists passes an empty folder for the first part of a relative path, hence the ".".
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return {};
    std::string found;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        QString text;
        if (!NameAsText(candidate, text) || text.compare(wanted, Qt::CaseInsensitive) != 0) continue;
        found = candidate;
        ++count;
    }
    ::closedir(dir);
    return count == 1 ? found : std::string();
}

}  // namespace

QString PathToQ(const std::string& name) {
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

std::string PathFromQ(const QString& name) {
    const QByteArray bytes = QFile::encodeName(name);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string PathFromText(const std::string& cp1252) {
    QString text;
    text.reserve(static_cast<qsizetype>(cp1252.size()));
    for (unsigned char b : cp1252) {
        // Byte 0x80 takes entry 0, U+20AC; byte 0xE4 lies outside the block and is its own Unicode
        // number.
        text += QChar(b >= 0x80 && b <= 0x9F ? kHighBlock[b - 0x80] : char16_t(b));
    }
    return PathFromQ(text);
}

std::string PathToText(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    // Walks whole code points, not UTF-16 units, so a character beyond U+FFFF becomes one "?" and
    // not two.
    for (char32_t cp : PathToQ(name).toUcs4()) {
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i) {
            if (kHighBlock[i] == cp) byte = static_cast<char>(0x80 + i);
        }
        out += byte;
    }
    return out;
}

bool PathFitsText(const std::string& name) {
    for (char32_t cp : PathToQ(name).toUcs4()) {
        if (!InCodePage(cp)) return false;
    }
    return true;
}

std::string PathToRecordField(const std::string& name) {
    return PathFitsText(name) ? PathToText(name) : name;
}

// UTF-8 that decodes to a name the code page could hold is still read as code page, since
// PathToRecordField never writes such a name in UTF-8. The bytes C5 81 give "Ł", which does not
// fit, so UTF-8 is taken; C3 84 would give "Ä", which fits, so they are read as the two characters
// "Ã„".
std::string PathFromRecordField(const std::string& field) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(QByteArrayView(field.data(), static_cast<qsizetype>(field.size())));
    if (!utf8.hasError()) {
        const std::string name = PathFromQ(decoded);
        if (!PathFitsText(name)) return name;
    }
    return PathFromText(field);
}

std::string PathAsItExists(const std::string& path) {
    std::string result;
    std::size_t start = 0;
    bool searching = true;  // the folder so far exists as resolved
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (searching && !part.empty() && part != "." && part != "..") {
            struct stat info {};
            const std::string exact = result + part;
            // lstat does not follow links, so a link whose target is gone still counts as existing
            // and keeps its name.
            if (::lstat(exact.c_str(), &info) != 0) {
                // Saved at once, as later calls may change errno. Only ENOENT starts a search; a
                // folder without access, for one, leaves the part as given.
                const int missing = errno;
                const std::string variant = missing == ENOENT ? SoleCaseVariant(result, part) : std::string();
                if (variant.empty()) {
                    // The folder for the later parts is now unknown, so they are copied without a
                    // look at the disk.
                    searching = false;
                } else {
                    part = variant;
                }
            }
        }
        // With "data" holding "logo.BMP", "Data/Logo.bmp" grows to "data", "data/" and then
        // "data/logo.BMP": each lookup uses the names already corrected.
        result += part;
        if (end < path.size()) result += '/';
        start = end + 1;
    }
    return result;
}

bool PathLostInText(const std::string& name) { return name.find('?') != std::string::npos; }

std::string PathFromStored(const std::string& stored) {
    if (QByteArrayView(stored.data(), static_cast<qsizetype>(stored.size())).isValidUtf8()) return stored;
    return PathFromText(stored);
}

}  // namespace nemrix
