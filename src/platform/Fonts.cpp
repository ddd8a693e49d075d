#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <array>

namespace nemrix::platform {

namespace {

const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kMono = QStringLiteral("Liberation Mono");

struct TSubstitution {
    const char* name;
    const QString* family;
};

// Windows fonts with their metric-compatible twins, then the ones without a twin, which take the
// one fallback (a plain sans-serif: closest to the dialog and symbol faces of that system).
const std::array<TSubstitution, 20> kTable = {{
    {"Arial", &kSans},
    {"Helvetica", &kSans},
    {"Times New Roman", &kSerif},
    {"Times", &kSerif},
    {"Courier New", &kMono},
    {"Courier", &kMono},
    {"MS Sans Serif", &kSans},
    {"Microsoft Sans Serif", &kSans},
    {"MS Shell Dlg", &kSans},
    {"MS Shell Dlg 2", &kSans},
    {"MS Serif", &kSerif},
    {"System", &kSans},
    {"Tahoma", &kSans},
    {"Verdana", &kSans},
    {"Segoe UI", &kSans},
    {"Calibri", &kSans},
    {"Arial Black", &kSans},
    {"Lucida Console", &kMono},
    {"Consolas", &kMono},
    {"Small Fonts", &kSans},
}};

}  // namespace

QString FontFamily(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return kSans;
    for (const TSubstitution& s : kTable) {
        if (trimmed.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) return *s.family;
    }
    // A font this machine has (chosen from its list) stays; an unknown name takes the fallback.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr && QFontDatabase::hasFamily(trimmed)) {
        return trimmed;
    }
    return kSans;
}

QString FontFamily(std::string_view latin1Name) {
    return FontFamily(QString::fromLatin1(latin1Name.data(), static_cast<qsizetype>(latin1Name.size())));
}

QFont MakeFont(const QString& name) {
    QFont font(FontFamily(name));
    return font;
}

QFont MakeFont(const QString& name, int pixelSize, bool bold, bool italic) {
    QFont font = MakeFont(name);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void InstallFontSubstitutions() {
    for (const TSubstitution& s : kTable) {
        QFont::removeSubstitutions(QLatin1String(s.name));
        QFont::insertSubstitution(QLatin1String(s.name), *s.family);
    }
}

QFont DialogFont() { return MakeFont(QStringLiteral("MS Sans Serif"), 11); }

void InstallDialogFont() { QGuiApplication::setFont(DialogFont()); }

}  // namespace nemrix::platform
