/*
 * Builds the file name for an automatic save and checks the place it goes to. AutoSaveFileName
 * makes the folder and picks the name but creates no file, and it does not call
 * RefuseAutoSavePlace; the code that writes has to do so itself before writing.
 */
#include "frontpanel/instruments/AutoSaveName.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "core/files/FileErrors.h"
#include "core/stream/Codepage.h"
#include "core/text/formats.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/FileName.h"
#include "platform/RegularFile.h"

namespace nemrix {

namespace {

// Taken: anything there, also a link that leads nowhere.
bool Exists(const std::string& name) {
    const QFileInfo info(PathToQ(name));
    return info.exists() || info.isSymLink();
}

}  // namespace

void RefuseAutoSavePlace(const std::string& file) {
    const platform::RegularFileError place = platform::PlainFilePlace(file);
    if (place != platform::RegularFileError::None) throw EFileError(RefusedWriteMessage(file, place));
}

std::string AutoSaveFileName(const std::string& stem, const std::string& extension, bool stamped) {
    std::string name = PathFromText(stem);
    if (stamped) {
        const QDateTime now = platform::GetClock().Now();
        name += " " + MakeValidFileName(PathFromQ(platform::FormatShortDate(now.date()))) + " " +
                MakeValidFileName(PathFromQ(platform::FormatLongTime(now.time())));
    }
    // This runs over the finished name, stem and stamp alike, and before the folder is put in
    // front, whose separators must stay: "a/b:c" becomes "a_b.c".
    for (char& c : name) {
        if (c == ':') c = '.';
        if (c == '/' || c == '\\') c = '_';
    }
    const std::string folder = DataWriteFolder();
    QDir().mkpath(PathToQ(folder));
    // A file of the name in another letter case is the same file: taken, or written again.
    const std::string file = PathAsItExists(folder + name + extension);
    if (stamped && Exists(file)) {
        // Counting starts at 2 because the plain name is the first; the first free number is
        // taken, so a gap left by a deleted file is filled again.
        for (int n = 2;; ++n) {
            const std::string candidate = PathAsItExists(folder + name + " (" + std::to_string(n) + ")" + extension);
            if (!Exists(candidate)) return candidate;
        }
    }
    return file;
}

}  // namespace nemrix
