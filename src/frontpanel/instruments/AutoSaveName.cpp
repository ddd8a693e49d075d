#include "frontpanel/instruments/AutoSaveName.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "core/stream/Codepage.h"
#include "core/text/formats.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

namespace nemrix {

namespace {

bool Exists(const std::string& name) { return QFileInfo::exists(FromCp1252(name)); }

}  // namespace

std::string AutoSaveFileName(const std::string& stem, const std::string& extension, bool stamped) {
    std::string name = stem;
    if (stamped) {
        const QDateTime now = platform::GetClock().Now();
        name += " " + MakeValidFileName(ToCp1252(platform::FormatShortDate(now.date()))) + " " +
                MakeValidFileName(ToCp1252(platform::FormatLongTime(now.time())));
    }
    for (char& c : name) {
        if (c == ':') c = '.';
        if (c == '/' || c == '\\') c = '_';
    }
    const std::string folder = ProgramFolder + "Data/";
    QDir().mkpath(FromCp1252(folder));
    if (stamped && Exists(folder + name + extension)) {
        for (int n = 2;; ++n) {
            const std::string candidate = folder + name + " (" + std::to_string(n) + ")" + extension;
            if (!Exists(candidate)) return candidate;
        }
    }
    return folder + name + extension;
}

}  // namespace nemrix
