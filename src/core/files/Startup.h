#pragma once
// What the main window decides at start-up and writes at shut-down, without any window: the
// program folder, editor or runtime mode by the executable's file name, the command line, where
// the program's own settings files live, and the main settings file "Settings/NEMRIX.INI".
//
// Settings files: the program folder holds what the program ships and what packaging writes
// ("comp.mod", "Settings/HARDWARE.INI", the libraries); those are always read from there. The
// files the program writes itself (main settings, speed, colours, hardware links) lie in the
// program folder too, unless that folder is not writable: then they go to the same names below
// the user's configuration folder ($XDG_CONFIG_HOME/NEMRIX/), and a user copy is read in
// preference to the shipped one.
#include <QString>
#include <string>
#include <vector>

namespace nemrix {

class TIniFile;

// The product's own executable file name; any other name runs the packaged project of its folder.
inline constexpr char kProductExecutableName[] = "nemrix";
// The application title.
inline constexpr char kApplicationTitle[] = "Tessoran 4.0";
// The library folder below the program folder.
inline constexpr char kLibraryFolderName[] = "VRX_BIBO/";
// The packaged project of runtime mode.
inline constexpr char kPackagedProjectName[] = "comp.mod";

// ---- program folder and mode

// The folder of an executable path as a file name (the system's bytes), with a trailing "/".
std::string FolderOf(const QString& executablePath);
// Runtime mode: the executable's file name (without folder, in lower case) is not the product's.
bool IsRuntimeExecutable(const QString& executablePath);

// ---- command line

struct TCommandLine {
    bool HasFile = false;         // at least one parameter besides "/RUN"
    std::string FileName;         // the joined parameters (the system's bytes)
    bool StartAfterLoad = false;  // a parameter "/RUN" was given with a file
};
// A parameter that is "/RUN" (compared without case) asks for the run to start after loading and
// is no part of the file name. The other parameters are joined into one file name: the first, then
// each further non-empty one preceded by one blank, so that a name split at its blanks arrives
// whole and a name given as one parameter is taken as it is.
TCommandLine ParseCommandLine(const std::vector<std::string>& parameters);

// ---- where settings files live

class TSettingsLocation {
public:
    TSettingsLocation() = default;
    // programFolder and userFolder with trailing "/" (file names, the system's bytes); programWritable decides
    // where the program's own files go.
    TSettingsLocation(std::string programFolder, std::string userFolder, bool programWritable);

    const std::string& ProgramFolder() const { return programFolder_; }
    const std::string& UserFolder() const { return userFolder_; }
    bool ProgramWritable() const { return programWritable_; }

    // A shipped file (read only from the program folder).
    std::string ShippedPath(const std::string& relativeName) const { return programFolder_ + relativeName; }
    // The folder below which the program's own files are written ("Settings/..." is appended).
    const std::string& WriteBase() const { return programWritable_ ? programFolder_ : userFolder_; }
    std::string WritePath(const std::string& relativeName) const { return WriteBase() + relativeName; }
    // The folder to read one of the program's own files from: the user copy when the program
    // folder is not writable and the user copy exists, otherwise the program folder.
    std::string ReadBase(const std::string& relativeName) const;
    std::string ReadPath(const std::string& relativeName) const { return ReadBase(relativeName) + relativeName; }
    // Makes the file ready to be opened for reading and writing at WritePath: its folder is
    // created when missing, and when the program folder is not writable and there is no user copy
    // yet, the shipped file (when there is one) is copied there first. Returns WritePath.
    std::string PrepareWritable(const std::string& relativeName) const;

private:
    std::string programFolder_;
    std::string userFolder_;
    bool programWritable_ = true;
};

// True when a file can be created in the folder's "Settings" subfolder (or in the folder itself
// when that does not exist yet).
bool FolderWritable(const std::string& folder);
// $XDG_CONFIG_HOME/NEMRIX/ (default ~/.config/NEMRIX/), a folder name with a trailing "/".
std::string UserConfigFolder();

// The program's location (the program folder writable, until the main window sets it).
const TSettingsLocation& SettingsLocation();
void SetSettingsLocation(TSettingsLocation location);

// ---- the main settings file

inline constexpr char kMainSettingsName[] = "Settings/NEMRIX.INI";
inline constexpr char kHardwareLinksName[] = "Settings/HardwareLinks.ini";
inline constexpr char kSpeedSettingsName[] = "Settings/SPEED.INI";
inline constexpr char kColorsName[] = "Settings/Colors.dat";

struct TWindowBounds {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    friend bool operator==(const TWindowBounds&, const TWindowBounds&) = default;
};

// Every key of the main settings file except the history.
struct TMainSettings {
    // OPTIONS
    bool Raster = false;
    bool FPGridVisible = false;
    int FPGridColor = 12632256;
    int FPGrid = 16;
    bool UpdateInfo = false;
    bool TextOnly = false;
    bool ComponentHint = true;
    bool Hint = true;
    bool FPMax = false;
    TWindowBounds FP;  // front-panel window: FPX, FPY, FPW, FPH
    // HAUPTFENSTER
    bool Max = true;
    TWindowBounds Main;
    // DIRECTORIES (folder names as the system has them, with a trailing "/"; an older file's
    // code-page folders are read as their characters)
    std::string Macros;
    std::string Projects;
};

// The default macro folder: the program folder + "Makros/TTL/" when such a folder exists there
// (letter case ignored; the folder's own spelling is used), otherwise the program folder.
std::string DefaultMacroFolder(const std::string& programFolder);

// Editor mode, on showing: OPTIONS and HAUPTFENSTER (X, Y, W, H default to the window's current
// values, given in settings.Main). FPMAX, FPX .. FPH are written only; they keep the values given.
void ReadMainOptions(TIniFile& ini, TMainSettings& settings);
// Both modes, on showing: MACROS (default: the default macro folder) and PROJECTS (default: the
// given projects folder).
void ReadMainDirectories(TIniFile& ini, const std::string& programFolder, TMainSettings& settings);
// Editor mode, at shut-down: the OPTIONS, HAUPTFENSTER and DIRECTORIES keys.
void WriteMainSettings(TIniFile& ini, const TMainSettings& settings);

}  // namespace nemrix
