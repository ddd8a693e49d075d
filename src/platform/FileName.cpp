#include "platform/FileName.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringDecoder>

namespace nemrix {

namespace {

// Unicode of the bytes 0x80-0x9F of Windows-1252 (the five open places stand for the C1 controls
// of the same number).
constexpr char16_t kHighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool InCodePage(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return true;
    for (char16_t u : kHighBlock) {
        if (u == cp) return true;
    }
    return false;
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
        text += QChar(b >= 0x80 && b <= 0x9F ? kHighBlock[b - 0x80] : char16_t(b));
    }
    return PathFromQ(text);
}

std::string PathToText(const std::string& name) {
    std::string out;
    out.reserve(name.size());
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

std::string PathFromRecordField(const std::string& field) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(QByteArrayView(field.data(), static_cast<qsizetype>(field.size())));
    if (!utf8.hasError()) {
        const std::string name = PathFromQ(decoded);
        if (!PathFitsText(name)) return name;
    }
    return PathFromText(field);
}

bool PathLostInText(const std::string& name) { return name.find('?') != std::string::npos; }

std::string PathFromStored(const std::string& stored) {
    if (QByteArrayView(stored.data(), static_cast<qsizetype>(stored.size())).isValidUtf8()) return stored;
    return PathFromText(stored);
}

}  // namespace nemrix
