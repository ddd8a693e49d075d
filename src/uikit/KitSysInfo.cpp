#include "uikit/KitSysInfo.h"

#include <QDir>
#include <QString>

#include "platform/Locale.h"

namespace nemrix {

namespace {

// A path as Windows-1252 bytes ("?" for a character the code page lacks).
std::string PathToBytes(const QString& path) {
    static const char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::string out;
    for (QChar c : path) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i) {
            if (kHigh[i] == u) b = static_cast<char>(0x80 + i);
        }
        out += b;
    }
    return out;
}

}  // namespace

TKitSysInfo::TKitSysInfo(QObject* owner) : owner_(owner) {}

std::string TKitSysInfo::GetLocaleProp(int index) const {
    if (index == LocaleDecimalSeparator) return platform::DecimalSeparator();
    return {};
}

std::string TKitSysInfo::GetStrProp(int index) const {
    if (index == TempPath) {
        QString path = QDir::tempPath();
        if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
        return PathToBytes(path);
    }
    return {};
}

}  // namespace nemrix
