/*
 * Works out how the program starts: its folder, whether it runs as the runtime, what the command
 * line asks for, and where settings are read and written. One shared TSettingsLocation answers the
 * last question; SetSettingsLocation replaces it and sets UserWriteFolder along with it. Settings
 * come from the user's folder only when the program folder is not writable and a copy exists
 * there. The main settings functions at the end move options, window bounds and folders between an
 * open ini file and TMainSettings.
 */
#include "core/files/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <utility>

#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/text/formats.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// An empty folder stays empty instead of becoming "/", the root; ReadBase relies on this when it
// tests for a missing user folder.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Changes only a to z, whatever the locale, so bytes of accented or multi-byte letters pass
// through untouched.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Position of the needle (upper-case ASCII) in the text compared without ASCII case, or npos.
std::size_t FindNoCase(const std::string& text, const std::string& needle) {
    if (needle.size() > text.size()) return std::string::npos;
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
        bool match = true;
        for (std::size_t k = 0; k < needle.size() && match; ++k) match = AsciiUpper(text[i + k]) == needle[k];
        if (match) return i;
    }
    return std::string::npos;
}

// The entry of a folder whose name equals the given one without regard to case, or empty.
QString FindEntryNoCase(const QDir& dir, const QString& name) {
    if (!dir.exists()) return {};
    // Hidden folders count too, plain files do not.
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        // Returns the spelling found on disk, which a case-sensitive file system needs in the
        // final path. If two folders differ only in case, the first one listed wins.
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    }
    return {};
}

TSettingsLocation& Location() {
    // Built on first use, so it exists however early another part of the program asks for it.
    static TSettingsLocation location;
    return location;
}

void WriteBounds(TIniFile& ini, const char* section, const char* x, const char* y, const char* w, const char* h,
                 const TWindowBounds& b) {
    ini.WriteInteger(section, x, b.X);
    ini.WriteInteger(section, y, b.Y);
    ini.WriteInteger(section, w, b.W);
    ini.WriteInteger(section, h, b.H);
}

}  // namespace

// ---- program folder and mode

std::string FolderOf(const QString& executablePath) {
    // The path is made absolute but links are not resolved: a program started through a link gets
    // the folder of the link.
    const QFileInfo info(executablePath);
    return WithSlash(PathFromQ(info.absolutePath()));
}

bool IsRuntimeExecutable(const QString& executablePath) {
    // Every name but the product's own means runtime, so a renamed copy of the program starts in
    // runtime mode. Only the file name is lowered here, so the constant has to be lower case to
    // match.
    return QFileInfo(executablePath).fileName().toLower() != QLatin1String(kProductExecutableName);
}

// ---- command line

TCommandLine ParseCommandLine(const std::vector<std::string>& parameters) {
    TCommandLine line;
    bool first = true;
    for (const std::string& parameter : parameters) {
        // "/RUN" asks for the run only as a parameter of its own: inside a name it is part of the name.
        if (parameter.size() == 4 && FindNoCase(parameter, "/RUN") == 0) {
            // The switch may stand before, between or after the parts of the file name, and "/run"
            // works as well.
            line.StartAfterLoad = true;
            continue;
        }
        if (first) {
            line.FileName = parameter;
            first = false;
        } else if (!parameter.empty()) {
            // A file name with spaces that arrived unquoted is put together again: "My",
            // "Board.prj" becomes "My Board.prj".
            line.FileName += " " + parameter;
        }
    }
    // first is still true when the command line was empty or held nothing but "/RUN".
    line.HasFile = !first;
    // Without a project there is nothing to start.
    if (!line.HasFile) line.StartAfterLoad = false;
    return line;
}

// ---- settings location

TSettingsLocation::TSettingsLocation(std::string programFolder, std::string userFolder, bool programWritable)
    : programFolder_(WithSlash(std::move(programFolder))),
      userFolder_(WithSlash(std::move(userFolder))),
      programWritable_(programWritable) {}

std::string TSettingsLocation::ReadBase(const std::string& relativeName) const {
    // Decided per file: one settings file may come from the user's folder while another, not yet
    // copied, is still read from the program folder.
    if (!programWritable_ && !userFolder_.empty() && QFileInfo::exists(PathToQ(userFolder_ + relativeName))) {
        return userFolder_;
    }
    return programFolder_;
}

std::string TSettingsLocation::PrepareWritable(const std::string& relativeName) const {
    const std::string target = WritePath(relativeName);
    const QString targetPath = PathToQ(target);
    // The folder of the file ("Settings") is created when it is missing.
    QDir().mkpath(QFileInfo(targetPath).absolutePath());
    // An existing user copy is never overwritten, so earlier changes survive.
    if (programWritable_ || QFileInfo::exists(targetPath)) return target;
    const QString shipped = PathToQ(ShippedPath(relativeName));
    if (QFileInfo(shipped).isFile()) {
        // The copy has to be made before the first write. Once the file exists in the user's
        // folder, ReadBase prefers it, and a file holding only the newly written keys would hide
        // the shipped values.
        QFile::copy(shipped, targetPath);
        // The copy is the user's own: writable whatever the shipped file's mode was.
        QFile::setPermissions(targetPath, QFile::permissions(targetPath) | QFileDevice::WriteOwner);
    }
    return target;
}

bool FolderWritable(const std::string& folder) {
    const QString base = PathToQ(WithSlash(folder));
    QString target = base + QStringLiteral("Settings");
    // Tests "Settings" itself when it exists, since its permissions can differ from those of the
    // folder around it.
    if (!QFileInfo(target).isDir()) target = base;
    if (!QFileInfo(target).isDir()) return false;
    // Creating a real file gives a firmer answer than permission bits, for example on a read-only
    // mount. The file gets a unique name and is removed when probe goes out of scope.
    QTemporaryFile probe(target + QStringLiteral("/.nemrix-write-test-XXXXXX"));
    return probe.open();
}

std::string UserConfigFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return WithSlash(PathFromQ(base + QStringLiteral("/NEMRIX")));
}

// The reference is to the shared object, so a later SetSettingsLocation changes what its holder
// sees.
const TSettingsLocation& SettingsLocation() { return Location(); }
void SetSettingsLocation(TSettingsLocation location) {
    // Data files follow the settings files: into the user's folder when the program's is not writable.
    UserWriteFolder = location.ProgramWritable() ? std::string() : location.UserFolder();
    // Moving comes last, because the statement above still reads from location.
    Location() = std::move(location);
}

// ---- main settings file

// Sections and keys of the main settings file.
constexpr char kOptionsSection[] = "OPTIONS";
// Settings files already on disk use these names: after renaming one, its stored value is no
// longer found and the default returns.
constexpr char kMainWindowSection[] = "HAUPTFENSTER";
constexpr char kDirectoriesSection[] = "DIRECTORIES";
constexpr char kRasterKey[] = "RASTER";
constexpr char kFPGridVisibleKey[] = "FPGridVisible";
constexpr char kFPGridColorKey[] = "FPGridColor";
constexpr char kFPGridKey[] = "FPGrid";
constexpr char kUpdateInfoKey[] = "UpdateInfo";
constexpr char kTextOnlyKey[] = "TextOnly";
constexpr char kComponentHintKey[] = "COMPONENTHINT";
constexpr char kHintKey[] = "HINT";
constexpr char kMaxKey[] = "MAX";
constexpr char kMacrosKey[] = "MACROS";
constexpr char kProjectsKey[] = "PROJECTS";

std::string DefaultMacroFolder(const std::string& programFolder) {
    const std::string folder = WithSlash(programFolder);
    const QDir program(PathToQ(folder));
    const QString makros = FindEntryNoCase(program, QStringLiteral("MAKROS"));
    if (!makros.isEmpty()) {
        const QString ttl = FindEntryNoCase(QDir(program.filePath(makros)), QStringLiteral("TTL"));
        // With "Makros/ttl" on disk the result is the program folder followed by "Makros/ttl/". If
        // either level is missing, the program folder itself is returned.
        if (!ttl.isEmpty()) return folder + PathFromQ(makros) + "/" + PathFromQ(ttl) + "/";
    }
    return folder;
}

void ReadMainOptions(TIniFile& ini, TMainSettings& s) {
    s.Raster = ini.ReadBool(kOptionsSection, kRasterKey, false);
    s.FPGridVisible = ini.ReadBool(kOptionsSection, kFPGridVisibleKey, false);
    s.FPGridColor = ini.ReadInteger(kOptionsSection, kFPGridColorKey, 12632256);
    s.FPGrid = ini.ReadInteger(kOptionsSection, kFPGridKey, 16);
    s.UpdateInfo = ini.ReadBool(kOptionsSection, kUpdateInfoKey, false);
    s.TextOnly = ini.ReadBool(kOptionsSection, kTextOnlyKey, false);
    s.ComponentHint = ini.ReadBool(kOptionsSection, kComponentHintKey, true);
    s.Hint = ini.ReadBool(kOptionsSection, kHintKey, true);
    s.Max = ini.ReadBool(kMainWindowSection, kMaxKey, true);
    // For a maximized window s.Main keeps the values the caller brought. Otherwise each of them is
    // the default for its own key, so a partly filled section changes only what it names.
    if (!s.Max) {
        s.Main.X = ini.ReadInteger(kMainWindowSection, "X", s.Main.X);
        s.Main.Y = ini.ReadInteger(kMainWindowSection, "Y", s.Main.Y);
        s.Main.W = ini.ReadInteger(kMainWindowSection, "W", s.Main.W);
        s.Main.H = ini.ReadInteger(kMainWindowSection, "H", s.Main.H);
    }
}

void ReadMainDirectories(TIniFile& ini, const std::string& programFolder, TMainSettings& s) {
    // Folders stored by this program are the system's bytes; an older file's are code-page texts.
    s.Macros = PathFromStored(ini.ReadString(kDirectoriesSection, kMacrosKey, DefaultMacroFolder(programFolder)));
    // The value already in s.Projects is the fallback, so the caller has to set it before this
    // call.
    s.Projects = PathFromStored(ini.ReadString(kDirectoriesSection, kProjectsKey, s.Projects));
}

void WriteMainSettings(TIniFile& ini, const TMainSettings& s) {
    ini.WriteBool(kOptionsSection, kRasterKey, s.Raster);
    ini.WriteBool(kOptionsSection, kFPGridVisibleKey, s.FPGridVisible);
    ini.WriteInteger(kOptionsSection, kFPGridColorKey, s.FPGridColor);
    ini.WriteInteger(kOptionsSection, kFPGridKey, s.FPGrid);
    ini.WriteBool(kOptionsSection, kUpdateInfoKey, s.UpdateInfo);
    ini.WriteBool(kOptionsSection, kTextOnlyKey, s.TextOnly);
    ini.WriteBool(kOptionsSection, kComponentHintKey, s.ComponentHint);
    ini.WriteBool(kOptionsSection, kHintKey, s.Hint);
    ini.WriteBool(kOptionsSection, "FPMAX", s.FPMax);
    // The FP bounds share the options section with the switches and need their prefix there, while
    // the main window's plain X, Y, W and H have a section of their own.
    WriteBounds(ini, kOptionsSection, "FPX", "FPY", "FPW", "FPH", s.FP);
    ini.WriteBool(kMainWindowSection, kMaxKey, s.Max);
    WriteBounds(ini, kMainWindowSection, "X", "Y", "W", "H", s.Main);
    // Folders are written as they are, without conversion; ReadMainDirectories passes them through
    // PathFromStored when they are read back.
    ini.WriteString(kDirectoriesSection, kMacrosKey, s.Macros);
    ini.WriteString(kDirectoriesSection, kProjectsKey, s.Projects);
}

}  // namespace nemrix
