#pragma once
// Project files: the project (the main board "MAIN" with its macros, the root front-panel page and
// the front-panel window block), its file, the list of the four most recent projects, the question
// before unsaved work is discarded, the safety copy "Backup.prj" of the run start and the packaged
// project "comp.mod".
//
// File layout: a five-byte header 02 00 00 2D 00 (byte 3 is the file version, 45; a reader keeps
// only byte 3 and never refuses a header), then the circuit block of the main board, the design
// block of the root page and the window block. A packaged project has 59 integers in front of the
// header. A macro file (".mak") holds the board shown and its page instead of the main board and
// the root page.
//
// The engine side only: operations take file names and report errors; everything that asks the
// user, shows a message or touches a window goes through TProjectHooks, which the main window
// implements (tests record and answer).
//
// A project reaches outside the program (starts programs, sends mail, writes files elsewhere,
// loads user libraries) only with the user's word: one trust decision per project file, kept by
// the program (platform/ProjectTrust) under the file's path and the hash of what it reaches. A
// project made or saved here is trusted (saving records the decision in force); one that arrives
// with new or changed outside actions asks once, after it was read and before anything of it runs
// (TProjectHooks::AllowOutsideActions). A refused project runs with those components inert.
// User libraries wait for that decision while the file is read; when it allows them, the file is
// read again so that they load.
//
// Loading reads into a fresh project and puts it in place only when the whole file was read: a
// failed load leaves the open project, its name, the projects folder and the front-panel values as
// they were. Saving writes a temporary file beside the target and renames it over the old file
// only when everything was written, so a failed save never damages the previous file.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/board/DesignBlock.h"
#include "core/files/FrontplWindowBlock.h"

class QIODevice;

namespace nemrix {

class TPlatine;
class TWriter;
class TReader;
class TIniFile;

constexpr uint8_t kFileVersion = 45;
constexpr int kPackagePrefixCount = 59;

// "Tessoran Vardex 4.0".
extern const char* const kMainWindowTitle;

// ---- stream level ---------------------------------------------------------------------------

// 02 00 00 2D 00 as one raw block.
void WriteFileHeader(TWriter& writer);
// Five raw bytes; byte 3 is the version. No header is refused.
uint8_t ReadFileHeader(TReader& reader);
// 59 x WriteInteger of a number in 0..29999 (random unless a source is given).
void WritePackagePrefix(TWriter& writer, const std::function<int32_t()>& random = {});
// Reads and drops 59 integers.
void SkipPackagePrefix(TReader& reader);

// One project: what a project file holds.
struct TProject {
    TProject();
    ~TProject();
    TProject(const TProject&) = delete;
    TProject& operator=(const TProject&) = delete;

    // The project is about to go: its page leaves the screen and what was queued for its widgets
    // is handled (once; the destructor does it when nobody did before).
    void BeginFreeing();

    std::unique_ptr<TDesignLink> RootPage;   // the root front-panel page
    std::unique_ptr<TPlatine> MainBoard;     // "MAIN"; freed before the page (its elements live there)
    TFrontplWindowBlock Window;

private:
    bool freeing_ = false;
};

// Reads a whole file into a project and returns the file version. With libraryOnly, reading stops
// after the circuit block. Throws EReadError (or a class registry error) on a damaged file.
uint8_t ReadProjectStream(QIODevice* stream, TReader& reader, TProject& project, bool packaged, bool libraryOnly);

// The outcome of a file operation.
struct TFileResult {
    bool Ok = true;
    bool Cancelled = false;  // the user cancelled (not an error)
    std::string Error;       // the message as an engine text (Windows-1252; a name's foreign letters "?")
    QString Message;         // the message the user sees, file names whole

    static TFileResult Done() { return {}; }
    static TFileResult Cancel() { return {false, true, {}, {}}; }
    // A message without a file name in it (Windows-1252).
    static TFileResult Failed(std::string message);
    // A message that may name a file.
    static TFileResult FailedWith(const QString& message);
};

// A file dialog the project commands need.
struct TFileDialogRequest {
    bool Save = false;
    std::string Title;      // empty: the dialog's own
    std::string Filter;     // "Projektdatei|*.prj|Makro|*.mak"
    int FilterIndex = 1;
    std::string DefaultExt;  // "prj"
    std::string FileName;    // "*.prj" (a file name)
    std::string InitialDir;  // a folder name
    bool OverwritePrompt = false;
    bool PathMustExist = false;
};

// What project files ask of the main window, the front-panel window and the user. The base class
// is the behaviour without any window.
class TProjectHooks {
public:
    enum class TAnswer { Yes, No, Cancel };
    virtual ~TProjectHooks() = default;

    // ---- the project's objects
    // A fresh empty project: the root page and the main board "MAIN" (with the main window's board
    // hooks). A file is read into such a project before it replaces the current one, so the
    // elements of components read into its board belong on its own root page. The base: a page
    // without front panel (TDesignModel) and a board with the default hooks.
    virtual std::unique_ptr<TProject> CreateProject();
    // The board shown on the board tab bar (a macro file saves that one) and the page that belongs
    // to a board. The base: the main board; the root page for the main board, the macro's page for
    // a macro's inner board.
    virtual TPlatine* ShownBoard(TProject& project);
    virtual TDesignLink* PageOfBoard(TProject& project, TPlatine& board);

    // ---- saving
    // Before writing: unless a macro is saved the front-panel window shows its root page; the
    // window puts its current state into project.Window.
    virtual void BeforeSave(TProject& project, bool macro);
    // After writing (also after a failed write): the window shows the page of the board shown.
    virtual void AfterSave(TProject& project);
    // A macro file was saved: the macro folder becomes folder and the macro palette is rebuilt.
    virtual void MacroSaved(const std::string& folder);
    // After "Speichern unter": the front panel's settings (when AutoSave is on) and the retained
    // states of all components go into the project's settings file.
    virtual void SaveProjectSettings(TProject& project, const std::string& settingsFile);

    // ---- opening and new projects
    // Before a file is read: the front-panel window closes and the board view hides.
    virtual void BeforeOpen();
    // Another project is in use (new or opened; the previous one is freed after this call): the
    // main window shows its board (zoomed to all objects after an open), the front-panel window
    // takes its root page and applies its window block (on screen; in runtime mode the
    // application title becomes its caption), the root page orders its elements by their numbers.
    virtual void ProjectReplaced(TProject& project, bool opened);
    // After an open, successful or not: unless in runtime mode the front-panel window is shown and
    // its page refreshes its transparent elements; the board view is shown, the toolbar updated.
    virtual void AfterOpen(bool loaded);

    // ---- the user
    // A task-modal question with Yes, No and Cancel. The base answers Cancel.
    virtual TAnswer AskYesNoCancel(const std::string& caption, const std::string& text);
    // The application's error box.
    virtual void ShowError(const std::string& message);
    // The same with a message that may name a file (kept whole). The base shows it as an engine
    // text through ShowError.
    virtual void ShowErrorMessage(const QString& message);
    // A file dialog; nothing when the user cancels. The base cancels. The name chosen is a file
    // name as the system has it.
    virtual std::optional<std::string> ChooseFile(const TFileDialogRequest& request);
    virtual void SetCaption(const std::string& caption);
    // The window title with the project's name whole. The base passes it to SetCaption as an
    // engine text.
    virtual void SetTitle(const QString& title);
    virtual void SetWaitCursor(bool on);
    // The captions of the four history menu entries ("&1 " + name as it was opened ...).
    virtual void ShowHistory(const std::array<std::string, 4>& captions);
    // The same with the names whole. The base passes them to ShowHistory as engine texts.
    virtual void ShowHistoryNames(const std::array<QString, 4>& captions);
    // The project file reaches outside the program as the lines say (current language): true when
    // the user allows it ("Erlauben"). The base refuses.
    virtual bool AllowOutsideActions(const std::string& projectFile, const QStringList& actions);
};

// The main window's project state and its file operations.
class TProjectFiles {
public:
    // hooks: the main window's (nullptr: the base behaviour); settings: the main settings file
    // "Settings/NEMRIX.INI" with the History section (nullptr: no history is kept). Both must
    // outlive this object. Creates an empty project.
    explicit TProjectFiles(TProjectHooks* hooks = nullptr, TIniFile* settings = nullptr);
    ~TProjectFiles();
    TProjectFiles(const TProjectFiles&) = delete;
    TProjectFiles& operator=(const TProjectFiles&) = delete;

    TProject& Project() { return *project_; }
    TPlatine& MainBoard() { return *project_->MainBoard; }

    // ---- state
    // File and folder names here and in the operations below are the system's bytes
    // (platform/FileName.h), never code-page texts.
    const std::string& ProjectFileName() const { return projectFileName_; }
    // Sets the project file name and the window caption.
    void SetProjectName(const std::string& fileName);
    // "Tessoran Vardex 4.0", with a file name followed by " - [" + the name + "]": Title() with the
    // name whole, Caption() as an engine text.
    QString Title() const;
    std::string Caption() const;
    // The folder the file dialogs propose: the user's projects folder. Setting it also makes it
    // the open project's folder (the global ProjectFolder, where data files are looked up); one
    // of the program's examples, opened, is the open project's folder only.
    static std::string ProjectsFolder();
    static void SetProjectsFolder(const std::string& folder);
    bool RuntimeMode() const { return runtimeMode_; }
    void SetRuntimeMode(bool on) { runtimeMode_ = on; }
    bool PackagedMode() const { return packagedMode_; }
    void SetPackagedMode(bool on) { packagedMode_ = on; }
    // Set by the front-panel window when the user changed the panel; cleared by a new project, a
    // successful open and a successful save.
    bool FrontPanelModified() const { return frontPanelModified_; }
    void SetFrontPanelModified(bool on) { frontPanelModified_ = on; }
    // The random numbers of the packaged project's prefix (tests fix them).
    void SetPrefixRandom(std::function<int32_t()> random) { prefixRandom_ = std::move(random); }

    // ---- operations (no message boxes unless stated)
    // Writes a project, or a macro when the extension is ".MAK" in any case, or a library when the
    // caller set the board's LibraryWriting. On success the name becomes the project file name and
    // goes into the history.
    TFileResult SaveProject(const std::string& fileName);
    // Asks to save changes first (Cancelled when the user cancels), then opens a project or macro
    // file, or a library while the library-load flag is set. A failure shows its message
    // (unless quiet) and changes nothing.
    TFileResult OpenProject(const std::string& fileName, bool quiet = false);
    // An empty project in place of the current one (the front-panel values reset as a new
    // project resets them).
    void NewProject();
    // Asks to save only when the project changed since it was last opened, saved or made new.
    // False when the user cancels, or answered Yes and the project could not be saved.
    bool AskSaveChanges();
    // The project differs from what was last opened, saved or made new (its stream compared), or
    // the front panel was changed.
    bool Changed();

    // The run start: saves "Backup.prj" in the program folder and keeps the project name.
    // Nothing in runtime mode.
    TFileResult SaveBackup();
    // "Backup.prj" in the program folder; it never enters the history.
    static std::string BackupFileName();
    // Packaging: writes folder + "comp.mod" with its prefix; the project name is kept.
    TFileResult SavePackagedProject(const std::string& folder);
    // Runtime start: loads folder + "comp.mod" (prefix skipped); fails when it is missing, no
    // regular file in its own place (a link, folder, FIFO) or unreadable, without showing a message
    // (the result's message names the file and says what is wrong).
    TFileResult LoadPackagedProject(const std::string& folder);
    // Runtime shut-down: writes folder + "comp.mod" back with its prefix.
    TFileResult SavePackagedProjectBack(const std::string& folder);

    // ---- trust
    // Before a run: the text the status line shows once when the project's outside actions are
    // refused (empty when they are allowed or there are none). A refused project whose outside
    // actions changed since (the user edited it) asks again first.
    std::string CheckOutsideActionsBeforeRun();

    // ---- history (section "History", keys D1 .. D4)
    const std::array<std::string, 4>& History() const { return history_; }
    void LoadHistory();
    void ShowHistory();
    void AddToHistory(const std::string& fileName);
    // A history entry is offered when its name is longer than one character.
    bool HistoryEntryShown(int index) const;

    // ---- commands of the "&Datei" menu (errors are shown)
    bool NewCommand();                    // "&Neu"; false when the user kept the project
    void OpenCommand();                   // "Öffnen..."
    // "&Speichern"; false when not saved. A project without a name, or one of the program's
    // examples, is saved as "Speichern unter.." saves it.
    bool SaveCommand();
    bool SaveAsCommand();                 // "Speichern unter.."
    void ExamplesCommand();               // "&Beispiele..."
    void HistoryCommand(int index);       // the history entries 0 .. 3

private:
    std::unique_ptr<TProject> FreshProject(const TFrontplWindowBlock& window);
    void ReplaceProject(std::unique_ptr<TProject> project, bool opened);
    TFileResult WriteFile(const std::string& fileName, bool macro);
    QByteArray Fingerprint();
    void MarkUnchanged() { unchanged_ = Fingerprint(); }
    // Takes the trust decision for a project read from fileName (asking when it has none) and
    // sets the outside-action switch; true when allowed.
    bool DecideTrust(TProject& project, const std::string& fileName);
    // Records the decision in force for a file just written from board.
    void RecordTrust(TPlatine& board, const std::string& fileName);

    TProjectHooks* hooks_;
    TIniFile* settings_;
    std::unique_ptr<TProject> project_;
    std::string projectFileName_;
    std::array<std::string, 4> history_;
    bool runtimeMode_ = false;
    bool packagedMode_ = false;
    // The file being saved is one the program keeps itself (the run's backup, a package's project):
    // only a regular file in its own place is replaced, never what a link there names.
    bool ownFileSave_ = false;
    // The file being read is one the program keeps itself (a package's project): only a regular
    // file in its own place is read, never what a link there names.
    bool ownFileRead_ = false;
    bool frontPanelModified_ = false;
    QByteArray unchanged_;  // fingerprint of the project as last opened, saved or made new
    std::string refusedHash_;  // the outside actions refused for the project in use (empty: none)
    std::function<int32_t()> prefixRandom_;
};

// The settings file of a project: its folder, the file title in upper case and "_Default.set".
std::string ProjectSettingsFileName(const std::string& projectFile);

namespace projectfile {
// File name parts ("/" separates folders).
std::string FileDir(const std::string& fileName);   // without a trailing "/"; empty without a folder
std::string FileName(const std::string& fileName);
std::string FileExt(const std::string& fileName);   // with the ".", or empty
// Windows-1252 text in lower or upper case (the accented letters included).
std::string Lower(const std::string& text);
std::string Upper(const std::string& text);
// A file name (the system's bytes) in lower or upper case.
std::string NameLower(const std::string& name);
std::string NameUpper(const std::string& name);
}  // namespace projectfile

}  // namespace nemrix
