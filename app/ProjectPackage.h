#pragma once
// The package builder: turns the current project into a folder that can be handed on. The folder
// holds a copy of the running program under a name of the user's, the project as "comp.mod", the
// settings the project needs (language, colours, speed, the hardware drivers' settings, the front
// panel's settings when it saves them itself), every file the project's components, drivers and
// front-panel elements use, and the program folder's files its drivers open (a device's program,
// at its place below the package's folder). Started from there, the copy runs in runtime mode
// (its name is not the product's): it loads "comp.mod" and runs the project at once.
//
// Each file the project names is taken where the run takes it, by the very function the run looks
// it up with (a data file in any letter case, a name with Windows separators), and goes into the
// package folder under its own name: the packaged run, whose project and program folder that is,
// finds it there by the same look-up. A file the run would not find either is an error line.
//
// Every step adds a status line: the destination, " ... ", then "OK" or "*** FEHLER ***"; a file
// the project uses that cannot be copied is skipped and packaging goes on.
//
// Two rules keep a package sound where a plain copy would not: within one packaging run a second,
// different source with the file name of one already copied is not copied over it (its line ends
// in the error text), and a file name taken from the project whose name part is empty, "." or ".."
// gives an error line, so no copy lands outside the package folder.
//
// Before anything is copied, the files the project names are listed (ChooseFiles) and only those
// the user ticks are copied: a project from elsewhere that names, say, a key file cannot slip it
// into a package the user hands on.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/files/Startup.h"

class QWidget;

namespace nemrix {

class TDesign;
class TFrontplatte;
class TPlatine;
class TProjectFiles;

class TProjectPackager {
public:
    // projects: the project to package; executable: the running program's file; location: where
    // the program reads its language, colour and speed files.
    TProjectPackager(TProjectFiles& projects, QString executable, TSettingsLocation location);

    // The front-panel window (its run state, settings file, help and icon files, root page); none:
    // the project has no front panel to package.
    TFrontplatte* FrontPanel = nullptr;
    // The main window's step-rate display ("Compilation..." while packaging, "---" afterwards).
    std::function<void(const std::string& text)> SetStatusText;
    // Called after every change of the status lines (the dialog shows them at once).
    std::function<void()> LinesChanged;
    // The files of NamedFiles() that go into the package (the user's ticks); without a chooser
    // every one goes.
    std::function<std::vector<std::string>(const std::vector<std::string>& files)> ChooseFiles;
    // The owner of the question and error boxes.
    QWidget* Owner = nullptr;

    const QStringList& StatusLines() const { return lines_; }
    void ClearStatusLines();

    // The whole packaging into folder (created when missing) with the program copy named name.
    // Returns the copy's path, or an empty text when the folder was refused or could not be made,
    // or a file of the package could not be written (nothing is then to be started).
    QString BuildPackage(const QString& folder, const QString& name);
    // An existing folder asks whether to go on (Yes: true); a missing one is created with all its
    // parents, and when that fails an error box says so (false).
    bool CheckTargetFolder(const QString& folder);
    // Everything that goes into the folder of executable (T), the program copy first. A file of
    // the package that cannot be written (the program copy, "comp.mod", the hardware or panel
    // settings) ends the packaging there with an error box that names it and says why: false.
    bool PackageProject(const QString& executable);
    // The files of every object of the board (a macro's inner board first), copied to T.
    void CopyComponentFiles(TPlatine& board, const QString& folder);
    // The files of every element of the page (nested pages walked), copied to T.
    void CopyPanelFiles(TDesign* page, const QString& folder);
    // Every file the project names for the package (components, a macro's inner boards too, the
    // sampler, user libraries, sounds, front-panel pictures and templates, help and icon files),
    // each where the run takes it, once, in the order found (file names, the system's bytes).
    std::vector<std::string> NamedFiles();
    // One copy with its status line; false when it failed (the line then says so).
    bool CopyFileLogged(const QString& source, const QString& destination);

    // The proposal of the dialog for a project file (a file name, empty: not saved yet): the
    // projects folder (or the program folder when none is set) + "compilation_" + title, and the
    // name. The chosen base folder keeps its case; only what is added is lower case.
    static QString ProposedFolder(const QString& baseFolder, const std::string& projectFile);
    static QString ProposedName(const std::string& projectFile);

private:
    int AddLine(const QString& text);
    void EndLine(int line, bool ok);
    // A file the project names (where the run takes it), copied to folder under its own name.
    bool CopyProjectFile(const std::string& source, const QString& folder);
    // A file of the program folder a driver opens (its place there, "/" separated), copied to the
    // same place below folder (its folders made): the packaged run opens it there.
    bool CopyProgramFile(const std::string& relative, const QString& folder);
    bool WriteLogged(const QString& destination, const std::function<bool()>& write);
    // The drivers' settings below T written afresh (a line only when a file was written); the
    // file's path when that failed, else empty.
    QString WriteHardwareFile(const QString& target);
    // The front panel's settings below T when the panel saves them itself; the path on failure.
    QString WritePanelSettings(const QString& target);
    // The error box for a package file that could not be written (lastError_ says why).
    void ReportFailedWrite(const QString& file);

    TProjectFiles& projects_;
    QString executable_;
    TSettingsLocation location_;
    QStringList lines_;
    // Why the last copy or write failed.
    QString lastError_;
    // Destination (its absolute path) → the source copied there in this packaging run.
    std::map<QString, QString> copied_;
    // The named files the user chose for this packaging run (all while none were asked for).
    std::set<std::string> chosen_;
    bool choosing_ = false;
    void CollectBoardFiles(TPlatine& board, std::vector<std::string>& files);
    // Asks which named files go along (before anything is copied).
    void ChooseNamedFiles();
};

}  // namespace nemrix
