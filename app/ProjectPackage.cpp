/*
 * Builds a folder that holds a runnable copy of the program together with the current project and
 * the files it uses. BuildPackage resets the state of the run, settles the target folder and hands
 * over to PackageProject, which first asks which named files may go along, then copies the
 * program, saves the project, copies the files of boards and panel pages, and writes the settings
 * last. Copies go through CopyFileLogged, which ties each destination to one source per run
 * through copied_. The steps share lines_, whose entries are addressed by index, and lastError_,
 * which holds the reason for the latest failure until ReportFailedWrite shows it.
 */
#include "app/ProjectPackage.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "components/digital/MemoryCommon.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_FileRead.h"
#include "components/system/BT_FileReadLine.h"
#include "components/system/BT_Sampler.h"
#include "components/system/FileCommon.h"
#include "components/system/Bt_sound.h"
#include "core/board/BT_Makro.h"
#include "core/board/Schaltung.h"
#include "core/files/FileErrors.h"
#include "core/files/ProjectFile.h"
#include "core/run/RetainedStates.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"
#include "frontpanel/Bt_Front.h"
#include "frontpanel/elements/ui/FP_Logo.h"
#include "frontpanel/instruments/ui/FP_TABELLE.h"
#include "frontpanel/instruments/YtRecording.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/ui/FP_Designer.h"  // before Frontpl.h, whose inline members use it
#include "frontpanel/ui/Frontpl.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/FileName.h"
#include "platform/VendorLibrary.h"
#include "uikit/ui/KitMessageBox.h"

namespace nemrix {

namespace {

// The literals are UTF-8 in the source (umlauts, accents), so the chosen one has to be decoded as
// UTF-8 and not as Latin-1.
QString Text(const char* german, const char* english, const char* french) {
    return QString::fromUtf8(ByLanguage(german, english, french));
}

// EndLine appends this text and ReportFailedWrite looks for it at the end of a line, so both must
// take it from here.
QString ErrorText() { return Text("*** FEHLER ***", "*** ERROR ***", "*** ERREUR ***"); }

// A file of the package is written only as a regular file in its own place, inside the package's
// folder: what stands there (a link, wherever it leads; a folder, device, FIFO or socket) is refused,
// as is a link in place of one of the package's own folders. The reason, or None.
platform::RegularFileError RefusedPlace(const QString& path, bool folder = false) {
    const std::string name = PathFromQ(path);
    return folder ? platform::PlainFolderPlace(name) : platform::PlainFilePlace(name);
}

// Paths here are joined with a plain +, so a folder needs exactly one closing slash: "/tmp/p"
// becomes "/tmp/p/", and "/tmp/p/" stays. An empty folder stays empty, since a lone "/" would turn
// a relative path into one at the root.
QString WithSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// The file name without folder and extension (a Windows name's backslashes count as separators).
QString Title(const std::string& projectFile) {
    QString name = PathToQ(projectFile);
    // lastIndexOf gives -1 for a separator that does not occur, so a bare name starts at 0 and is
    // kept whole. In "C:\work/Pump.mod" the last backslash is at 2 and the last slash at 7, so the
    // name starts at 8: "Pump.mod".
    name = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "pump.v2.mod" gives "pump.v2". A name that is nothing but an
    // extension, such as ".mod", gives an empty title.
    return dot >= 0 ? name.left(dot) : name;
}

// The file a set name stands for (none for an empty name).
std::vector<std::string> IfSet(const std::string& name, std::string (*resolve)(const std::string&)) {
    // The look-up is not called for an empty name, so an object with no file set adds neither an
    // entry to the choice nor a status line.
    if (name.empty()) return {};
    return {resolve(name)};
}

// The files an object of a board uses that the package needs beside "comp.mod": each where the
// run takes it, by the function the run looks it up with (full file names, the system's bytes).
std::vector<std::string> ComponentFiles(TBauteil& object) {
    // A memory needs its file only when it reads it at the run start.
    if (auto* memory = dynamic_cast<TMemoryBT*>(&object)) return memory->PackageFiles();
    if (auto* sound = dynamic_cast<TBTSound*>(&object)) return sound->PackageFiles();
    if (auto* library = dynamic_cast<TBTDLL*>(&object)) {
        if (library->DllPath.empty()) return {};
        return {ResolveUserLibrary(library->DllPath)};
    }
    if (auto* reader = dynamic_cast<TBTFileRead*>(&object)) return IfSet(reader->FileName, ReadTargetOf);
    if (auto* reader = dynamic_cast<TBTFileReadLine*>(&object)) return IfSet(reader->FileName, ReadTargetOf);
    // The sampler reads its file only while it records to one.
    if (auto* sampler = dynamic_cast<TBTSampler*>(&object)) {
        // The empty vector is spelled out because both branches of the conditional need a common
        // type, which a bare {} cannot supply.
        return sampler->RecordToFile ? IfSet(sampler->SampleFileName, ReadTargetOf) : std::vector<std::string>{};
    }
    // Front-panel components answer themselves (media files, every picture of a projector).
    if (auto* front = dynamic_cast<TBTFront*>(&object)) return front->PackageFiles();
    // Hardware objects that match no test above end here too: their drivers' files are added by
    // CopyComponentFiles itself, and so never appear among the files offered for choice.
    return {};
}

// The files the elements of a page use (nested pages walked), each where the element takes it.
void PanelFiles(TDesign* page, std::vector<std::string>& files) {
    // Lets callers pass RootPage() on without a test; a null page simply adds no files.
    if (page == nullptr) return;
    for (const auto& cell : page->Elements) {
        TFP_Element* element = cell->Element;
        // A nested page is an element of its parent and is walked in place, so its files stand in
        // the list where the page stands among its siblings.
        if (auto* nested = dynamic_cast<TDesign*>(element)) {
            PanelFiles(nested, files);
        } else if (auto* logo = dynamic_cast<TLogo*>(element)) {
            if (!logo->FileName.empty()) files.push_back(TLogo::PicturePath(logo->FileName));
        } else if (auto* recorder = dynamic_cast<TFPGraf*>(element)) {
            if (!recorder->ImportFile().empty()) files.push_back(RecorderImportPath(recorder->ImportFile()));
        } else if (auto* table = dynamic_cast<TTabelle*>(element)) {
            for (const std::string& file : {table->WordTemplate, table->ExcelTemplate}) {
                if (!file.empty()) files.push_back(TTabelle::TemplatePath(file));
            }
        }
    }
}

// The panel's help and icon files, where the panel takes them, each only when it exists.
std::vector<std::string> PanelDocuments(TFrontplatte& panel) {
    std::vector<std::string> files;
    for (const std::string& name : {panel.Options.HelpFile, panel.Options.IconFile}) {
        // A name that leads to no file is dropped here without a word, unlike a component's
        // missing file, which reaches CopyFileLogged and gets an error line.
        const std::string file = TFrontplatte::PanelFilePath(name);
        if (!file.empty() && QFileInfo(PathToQ(file)).isFile()) files.push_back(file);
    }
    return files;
}

}  // namespace

// The projects object is kept by reference and must outlive the packager; the path and the
// location are the packager's own.
TProjectPackager::TProjectPackager(TProjectFiles& projects, QString executable, TSettingsLocation location)
    : projects_(projects), executable_(std::move(executable)), location_(std::move(location)) {}

// Line numbers handed out by AddLine are void after this, so it must not run between an AddLine
// and its EndLine.
void TProjectPackager::ClearStatusLines() {
    lines_.clear();
    if (LinesChanged) LinesChanged();
}

// Returns the index of the new line, with which EndLine later completes it. Lines are only
// appended during a run, so the index stays right even when other lines follow.
int TProjectPackager::AddLine(const QString& text) {
    lines_.append(text);
    if (LinesChanged) LinesChanged();
    return static_cast<int>(lines_.size()) - 1;
}

// Appends to the text that AddLine stored, which is why that text ends in " ... ". The index is
// not checked and has to come from AddLine.
void TProjectPackager::EndLine(int line, bool ok) {
    lines_[line] += ok ? QStringLiteral("OK") : ErrorText();
    if (LinesChanged) LinesChanged();
}

// With the base "/home/Work" and the project "/x/Pump.mod" this gives
// "/home/Work/compilation_pump/"; a project not saved yet gives "/home/Work/compilation_/".
QString TProjectPackager::ProposedFolder(const QString& baseFolder, const std::string& projectFile) {
    return WithSlash(baseFolder) + QStringLiteral("compilation_") + Title(projectFile).toLower() + QLatin1Char('/');
}

QString TProjectPackager::ProposedName(const std::string& projectFile) {
    const QString title = Title(projectFile).toLower();
    // The name becomes the file name of the program copy. An empty one would leave only the folder
    // as its path, hence the fallback for a project without a title.
    return title.isEmpty() ? QStringLiteral("compilation") : title;
}

QString TProjectPackager::BuildPackage(const QString& folder, const QString& name) {
    lines_.clear();
    // The rule against two sources for one destination holds within a run only. With entries kept
    // from an earlier run, a project that now takes a file of the same name from elsewhere would
    // be refused.
    copied_.clear();
    lastError_.clear();
    if (LinesChanged) LinesChanged();
    if (!CheckTargetFolder(folder)) {
        AddLine(folder + Text(" ... *** NICHT ERSTELLT ***", " ... *** NOT CREATED ***", " ... *** NON CREE ***"));
        return {};
    }
    AddLine(folder + QStringLiteral(" ... OK"));
    const QString target = WithSlash(folder);
    // mkpath also succeeds for a folder that is there already, so packaging into an existing
    // folder passes. What stands in the place of "Settings" is examined later by
    // WriteHardwareFile.
    QDir().mkpath(target + QStringLiteral("Settings"));
    QDir().mkpath(target + QStringLiteral("Data"));
    const QString executable = target + name;
    // PackageProject gets only the path of the program copy and takes the folder back from it.
    return PackageProject(executable) ? executable : QString();
}

bool TProjectPackager::CheckTargetFolder(const QString& folder) {
    // Yes deletes nothing at this point: later steps replace files one by one under their own
    // names, and files with other names stay in the folder.
    if (QFileInfo(folder).isDir()) {
        return KitMessageBox(Owner, QMessageBox::Question, QStringLiteral("Compiler"),
                             Text("Das Zielerzeichnis existiert schon. Darin enthaltene Dateien werden überschrieben.\r"
                                  "Möchten Sie das Projekt trotzdem compilieren?",
                                  "The destination directory already exists! Existing files will be overwritten.\r"
                                  "Continue compilation?",
                                  "Le dossier de destination existe déjà ! Les fichiers existants seront écrasés.\r"
                                  "Continuer la compilation?"),
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir()) return true;
    KitMessageBox(Owner, QMessageBox::Critical, Text("Compiler", "Compiler", "Compilateur"),
                  Text("Zielverzeichnis konnte nicht angelegt werden.", "Error in creation of destination directory.",
                       "Erreur dans la création du dossier de destination."));
    return false;
}

bool TProjectPackager::PackageProject(const QString& executable) {
    const QString target = WithSlash(QFileInfo(executable).path());
    const std::string targetName = PathFromQ(target);
    if (SetStatusText) SetStatusText("Compilation...");
    // Qt keeps override cursors on a stack, so this call needs exactly one restore. Every return
    // below therefore goes through finish, directly or by way of stop.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto finish = [this] {
        QApplication::restoreOverrideCursor();
        if (SetStatusText) SetStatusText("---");
    };
    // A package file that cannot be written ends the packaging there.
    const auto stop = [&](const QString& file) {
        // Runs before the error box, so that the user does not answer it under the wait cursor.
        finish();
        ReportFailedWrite(file);
        return false;
    };

    // Has to come before the first CopyProjectFile, which decides by choosing_ and chosen_ whether
    // a file goes along.
    ChooseNamedFiles();
    if (!CopyFileLogged(executable_, executable)) return stop(executable);
    // The language file from the program folder, the colours and the speed from where the program
    // reads them (the user's copies when the program folder is not writable).
    const QString language = PathToQ(location_.ShippedPath("SPRACHE.INI"));
    // The result is left aside here and for the colours and speed: a failed copy shows in its
    // status line, but the package goes on without that file.
    if (QFileInfo(language).isFile()) CopyFileLogged(language, target + QStringLiteral("SPRACHE.INI"));
    for (const char* relative : {kColorsName, kSpeedSettingsName}) {
        const QString source = PathToQ(location_.ReadPath(relative));
        if (QFileInfo(source).isFile()) CopyFileLogged(source, target + QString::fromLatin1(relative));
    }

    const QString project = target + QString::fromLatin1(kPackagedProjectName);
    // The path in project serves the status line and the error box; the save itself gets only the
    // folder. The reason is stored inside the callback because WriteLogged passes on nothing but
    // true or false.
    const bool saved = WriteLogged(project, [&] {
        const TFileResult result = projects_.SavePackagedProject(targetName);
        if (!result.Ok) lastError_ = result.Message;
        return result.Ok;
    });
    if (!saved) return stop(project);

    // From here on the project's named files may fail one by one without ending the run; only the
    // two settings files below can still stop it.
    CopyComponentFiles(projects_.MainBoard(), target);
    if (FrontPanel != nullptr) {
        CopyPanelFiles(FrontPanel->RootPage(), target);
        for (const std::string& file : PanelDocuments(*FrontPanel)) CopyProjectFile(file, target);
    }

    // Reads the other way round from the calls above: an empty text is success, a filled one is
    // the path that failed.
    const QString hardware = WriteHardwareFile(target);
    if (!hardware.isEmpty()) return stop(hardware);
    const QString settings = WritePanelSettings(target);
    if (!settings.isEmpty()) return stop(settings);

    finish();
    AddLine(QString());
    AddLine(Text("Fertig.", "Completed.", "Terminé."));
    return true;
}

QString TProjectPackager::WriteHardwareFile(const QString& target) {
    const std::string hardware = HardwareIniName(PathFromQ(target));
    const QString path = PathToQ(hardware);
    // A link or what is no folder in the place of "Settings" is named itself.
    const QString folder = QFileInfo(path).path();
    // The folder is examined before the file, since a link in its place would lead the file's path
    // out of the package.
    if (const auto refusal = RefusedPlace(folder, true); refusal != platform::RegularFileError::None) {
        // The line starts with the very path that is returned: ReportFailedWrite finds it again by
        // that path followed by " ... ". The same holds for the failures below and in
        // WritePanelSettings.
        const int line = AddLine(folder + QStringLiteral(" ... "));
        lastError_ = RefusedFolderReason(refusal);
        EndLine(line, false);
        return folder;
    }
    if (const auto refusal = RefusedPlace(path); refusal != platform::RegularFileError::None) {
        const int line = AddLine(path + QStringLiteral(" ... "));
        lastError_ = RefusedPlaceReason(refusal);
        EndLine(line, false);
        return path;
    }
    // QFile::remove also reports failure for a file that does not exist, so existence is tested
    // first; otherwise each fresh package would fail here.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        // What is left there would hand the package the settings of another project.
        const int line = AddLine(path + QStringLiteral(" ... "));
        lastError_ = Text("Die alte Datei lässt sich nicht löschen.", "The old file cannot be deleted.",
                          "L’ancien fichier ne peut pas être supprimé.");
        EndLine(line, false);
        return path;
    }
    QString error;
    if (!WriteHardwareSettings(projects_.MainBoard(), hardware, &error)) {
        const int line = AddLine(path + QStringLiteral(" ... "));
        lastError_ = error;
        EndLine(line, false);
        return path;
    }
    // A project without drivers writes no such file, and no line says it did.
    if (QFileInfo(path).isFile()) EndLine(AddLine(path + QStringLiteral(" ... ")), true);
    return {};
}

QString TProjectPackager::WritePanelSettings(const QString& target) {
    // Without a panel, or when it does not save its settings itself, there is nothing to write,
    // and the empty text counts as success.
    if (FrontPanel == nullptr || !FrontPanel->Options.AutoSave) return {};
    // The name is derived from the packaged project's path in the target folder, not from the path
    // of the project that is open.
    const std::string settings = ProjectSettingsFileName(PathFromQ(target) + kPackagedProjectName);
    const QString path = PathToQ(settings);
    if (const auto refusal = RefusedPlace(path); refusal != platform::RegularFileError::None) {
        const int line = AddLine(path + QStringLiteral(" ... "));
        lastError_ = RefusedPlaceReason(refusal);
        EndLine(line, false);
        return path;
    }
    // Written afresh: a file left from an earlier package must not pass for this one.
    QFile::remove(path);
    TDesign* shown = FrontPanel->ShownPage();
    // The panel is in the running state only for the save. Failures leave the callback and not the
    // method, so SetRunning(false) and the return to the page shown before are reached either way.
    FrontPanel->SetRunning(true);
    const bool written = WriteLogged(path, [&] {
        QString error;
        if (!FrontPanel->SaveSettingsInto(settings, &error)) {
            lastError_ = error;
            return false;
        }
        // Success reported by the save is not enough: the file must also stand at path, or the
        // step counts as failed.
        if (QFileInfo(path).isFile()) return true;
        lastError_ = Text("Die Datei konnte nicht angelegt werden.", "The file could not be created.",
                          "Le fichier n’a pas pu être créé.");
        return false;
    });
    FrontPanel->SetRunning(false);
    if (shown != nullptr) FrontPanel->ShowDesign(shown);
    return written ? QString() : path;
}

void TProjectPackager::ReportFailedWrite(const QString& file) {
    // The status line of the file says why as well.
    for (int i = static_cast<int>(lines_.size()) - 1; i >= 0 && !lastError_.isEmpty(); --i) {
        // The search runs from the end, so the latest failed line of this file gets the reason.
        // Once the reason is appended, the line no longer ends in the error text. With an empty
        // lastError_ the loop does not run at all.
        if (lines_[i].startsWith(file + QStringLiteral(" ... ")) && lines_[i].endsWith(ErrorText())) {
            lines_[i] += QStringLiteral(" ") + lastError_;
            if (LinesChanged) LinesChanged();
            break;
        }
    }
    QString text = Text("Das Compilieren wurde abgebrochen: eine Datei des Pakets konnte nicht geschrieben werden.",
                        "Compilation stopped: a file of the package could not be written.",
                        "La compilation est arrêtée : un fichier du paquet n’a pas pu être écrit.");
    text += QStringLiteral("\n\n") + QDir::toNativeSeparators(file);
    if (!lastError_.isEmpty()) text += QStringLiteral("\n") + lastError_;
    KitMessageBox(Owner, QMessageBox::Critical, Text("Compiler", "Compiler", "Compilateur"), text);
}

void TProjectPackager::CopyComponentFiles(TPlatine& board, const QString& folder) {
    for (const auto& object : board.Objects) {
        if (auto* macro = dynamic_cast<TMakro*>(object.get())) {
            // Files of inner boards go into the same flat folder. Files of equal name from
            // different places therefore meet there, and CopyFileLogged keeps the first.
            if (macro->InnerBoard() != nullptr) CopyComponentFiles(*macro->InnerBoard(), folder);
            continue;
        }
        // The result is not looked at: a file that fails has its error line, and the remaining
        // files are still tried.
        for (const std::string& file : ComponentFiles(*object)) CopyProjectFile(file, folder);
        if (auto* hardware = dynamic_cast<TBTHardware*>(object.get())) {
            if (hardware->Driver == nullptr) continue;
            // The program folder's files the driver opens, each to its place in the package.
            for (const std::string& file : hardware->Driver->ProgramFiles()) CopyProgramFile(file, folder);
            // Each vendor library under the name its loader looks for in the program's library folder.
            const std::vector<std::string> libraries = hardware->Driver->PackageLibraries();
            if (libraries.empty()) continue;
            const QString libraryFolder = folder + QStringLiteral("lib/");
            // Examined before mkpath and before any library is copied, so nothing is written
            // through a link in the place of "lib". On refusal only this object's libraries are
            // left out; the walk goes on with the next object.
            if (const auto refusal = RefusedPlace(libraryFolder, true); refusal != platform::RegularFileError::None) {
                const int line = AddLine(libraryFolder + QStringLiteral(" ... "));
                lastError_ = RefusedPlaceReason(refusal);
                EndLine(line, false);
                continue;
            }
            QDir().mkpath(libraryFolder);
            for (const std::string& library : libraries) {
                const QString name = PathToQ(platform::SharedObjectName(library));
                // Copied directly and not through CopyProjectFile, because these libraries come
                // from the program's own folder and take no part in the user's choice.
                CopyFileLogged(PathToQ(platform::VendorLibraryFolder()) + name, libraryFolder + name);
            }
        }
    }
}

bool TProjectPackager::CopyProgramFile(const std::string& relative, const QString& folder) {
    const QString name = PathToQ(relative);
    const QString destination = folder + name;
    // Only a place below the package's folder: no absolute name, no empty part, "." or "..".
    const QStringList parts = name.split(QLatin1Char('/'));
    // split keeps empty parts, so "a//b" and "a/" fail in the loop below just as "../x" does,
    // while "dev/fw.bin" gives "dev" and "fw.bin" and passes.
    bool below = !name.isEmpty() && !name.startsWith(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) below = false;
    }
    if (!below) {
        EndLine(AddLine(destination + QStringLiteral(" ... ")), false);
        return false;
    }
    // Each folder on the way a plain folder of the package's own.
    QString place = folder;
    // Stops before the last part, which is the file itself. For "dev/a/fw.bin" below "/p/" it
    // takes "/p/dev/" and then "/p/dev/a/", each examined before it is made, so that no folder is
    // created behind a link.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        place += parts[i] + QLatin1Char('/');
        if (const auto refusal = RefusedPlace(place, true); refusal != platform::RegularFileError::None) {
            const int line = AddLine(place + QStringLiteral(" ... "));
            lastError_ = RefusedFolderReason(refusal);
            EndLine(line, false);
            return false;
        }
        QDir().mkpath(place);
    }
    return CopyFileLogged(PathToQ(location_.ShippedPath(relative)), destination);
}

void TProjectPackager::CopyPanelFiles(TDesign* page, const QString& folder) {
    std::vector<std::string> files;
    PanelFiles(page, files);
    for (const std::string& file : files) CopyProjectFile(file, folder);
}

// Walks the boards the same way as CopyComponentFiles, and the two must stay in step: a file
// copied there but not listed here could not be ticked, and would be logged as not chosen whenever
// a chooser is set.
void TProjectPackager::CollectBoardFiles(TPlatine& board, std::vector<std::string>& files) {
    for (const auto& object : board.Objects) {
        if (auto* macro = dynamic_cast<TMakro*>(object.get())) {
            if (macro->InnerBoard() != nullptr) CollectBoardFiles(*macro->InnerBoard(), files);
            continue;
        }
        for (const std::string& file : ComponentFiles(*object)) files.push_back(file);
    }
}

std::vector<std::string> TProjectPackager::NamedFiles() {
    std::vector<std::string> all;
    CollectBoardFiles(projects_.MainBoard(), all);
    if (FrontPanel != nullptr) {
        PanelFiles(FrontPanel->RootPage(), all);
        for (std::string& file : PanelDocuments(*FrontPanel)) all.push_back(std::move(file));
    }
    std::vector<std::string> files;
    std::set<std::string> seen;
    for (std::string& file : all) {
        // insert stores a copy, so moving the string out afterwards does no harm. The first
        // occurrence keeps its place: "a", "b", "a" and an empty name give "a", "b". Names are
        // compared byte for byte, so two spellings of one file count as two.
        if (!file.empty() && seen.insert(file).second) files.push_back(std::move(file));
    }
    return files;
}

void TProjectPackager::ChooseNamedFiles() {
    // Tells an empty choice from no choice: with a chooser set and nothing ticked, no named file
    // is copied; without a chooser, chosen_ is not consulted.
    choosing_ = static_cast<bool>(ChooseFiles);
    chosen_.clear();
    if (!choosing_) return;
    const std::vector<std::string> named = NamedFiles();
    if (named.empty()) return;
    // The chooser has to return the names exactly as it got them, since CopyProjectFile looks them
    // up by equality.
    for (const std::string& file : ChooseFiles(named)) chosen_.insert(file);
}

bool TProjectPackager::CopyProjectFile(const std::string& source, const QString& folder) {
    if (choosing_ && chosen_.count(source) == 0) {
        // Not ticked: it stays out of the package.
        const int line = AddLine(PathToQ(source).toLower() + QStringLiteral(" ... "));
        // Written directly because EndLine knows only OK and the error text. A file left out by
        // choice is no failure, hence the true below.
        lines_[line] += Text("nicht gewählt", "not chosen", "non choisi");
        if (LinesChanged) LinesChanged();
        return true;
    }
    const QString path = PathToQ(source);
    const QString name = path.mid(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        const int line = AddLine(path + QStringLiteral(" ... "));
        EndLine(line, false);
        return false;
    }
    // Only the name part is kept, so "/data/x/beep.wav" lands directly in the package folder as
    // "beep.wav".
    return CopyFileLogged(path, folder + name);
}

bool TProjectPackager::CopyFileLogged(const QString& source, const QString& destination) {
    const int line = AddLine(destination + QStringLiteral(" ... "));
    // Lets the new line be painted before a copy that may take long. User input is held back, so
    // no click can start another action in the middle of the run.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QFileInfo from(source);
    const QString key = QFileInfo(destination).absoluteFilePath();
    // The canonical path resolves links, so one file reached by two ways counts as one source. It
    // is empty for a missing file, which is why the absolute path stands in.
    const QString origin = from.exists() ? from.canonicalFilePath() : from.absoluteFilePath();
    bool ok = from.isFile();
    if (!ok) lastError_ = Text("Die Quelldatei fehlt.", "The source file is missing.", "Le fichier source manque.");
    // Tested with ok first, so that a missing source keeps its own reason instead of having it
    // replaced by one about the destination.
    if (const auto refusal = RefusedPlace(destination); ok && refusal != platform::RegularFileError::None) {
        ok = false;
        lastError_ = RefusedPlaceReason(refusal);
    }
    if (ok) {
        const auto earlier = copied_.find(key);
        // Another file of the same name was copied here in this run: it stays.
        if (earlier != copied_.end() && earlier->second != origin) ok = false;
        if (!ok) lastError_ = Text("Eine andere Datei dieses Namens wurde schon kopiert.",
                                   "Another file of this name was copied already.",
                                   "Un autre fichier de ce nom a déjà été copié.");
    }
    // A source that already is the destination is left alone and counts as OK; replacing it would
    // begin by removing the only copy. A destination not there yet has an empty canonical path and
    // so always differs.
    if (ok && QFileInfo(destination).canonicalFilePath() != origin) {
        // Through a temporary file, so that a failed copy leaves the file that was there.
        const QString temporary = destination + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a temporary file left from an interrupted run would
        // make this copy fail.
        QFile::remove(temporary);
        QFile from(source);
        ok = from.copy(temporary);
        if (!ok) lastError_ = from.errorString();
        if (ok) {
            // QFile::rename does not replace an existing file either. The old one goes only now,
            // when the new content is complete beside it.
            QFile::remove(destination);
            QFile part(temporary);
            ok = part.rename(destination);
            if (!ok) lastError_ = part.errorString();
        }
        if (!ok) QFile::remove(temporary);
        if (ok) {
            QFile copy(destination);
            // setFileTime needs an open file, and ReadWrite opens it without cutting its content,
            // as WriteOnly would. The time is an extra: if it cannot be set, the copy still
            // counts.
            if (copy.open(QIODevice::ReadWrite)) copy.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
        }
    }
    // Entered only on success, so a failed copy does not bar another source from the same
    // destination.
    if (ok) copied_[key] = origin;
    EndLine(line, ok);
    return ok;
}

// The line is added before the write and completed after it, so it shows while the work runs. The
// callback has to set lastError_ itself when it fails; only its true or false is seen here.
bool TProjectPackager::WriteLogged(const QString& destination, const std::function<bool()>& write) {
    const int line = AddLine(destination + QStringLiteral(" ... "));
    const bool ok = write();
    EndLine(line, ok);
    return ok;
}

}  // namespace nemrix
