#include "core/files/ProjectFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <exception>
#include <limits>
#include <unistd.h>

#include "core/board/BT_Makro.h"
#include "core/files/FileErrors.h"
#include "core/files/SettingsPlace.h"
#include "core/files/Startup.h"
#include "core/files/ProjectTrustCheck.h"
#include "core/stream/Codepage.h"
#include "core/model/Globals.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/board/Schaltung.h"
#include "core/text/Translator.h"
#include "core/model/ValueScope.h"
#include "core/text/formats.h"
#include "platform/FileName.h"
#include "platform/LibraryApproval.h"
#include "platform/ProjectTrust.h"
#include "platform/SafeSave.h"

namespace nemrix {

const char* const kMainWindowTitle = "Tessoran Vardex 4.0";

namespace {

constexpr const char* kHistorySection = "History";
constexpr const char* kHistoryKeys[4] = {"D1", "D2", "D3", "D4"};

// A text of the main window's form in the current language (German as the project Parts give it).
std::string FormText(const char* object, UiTextKind kind, const char* german) {
    for (const TMainWindowText& t : MainWindowTexts()) {
        if (std::string(t.object) == object && t.kind == kind) {
            // A missing English or French text keeps the form's.
            if (const char* text = ByLanguage(german, t.english, t.french)) return text;
        }
    }
    return german;
}

// Two file names the same but for letter case.
bool SameName(const std::string& a, const std::string& b) {
    return PathToQ(a).compare(PathToQ(b), Qt::CaseInsensitive) == 0;
}

// Drops the progress window that a failed circuit block read leaves open.
class TProgressCloser {
public:
    explicit TProgressCloser(TPlatine& board) : board_(board) {}
    ~TProgressCloser() {
        if (!done_) board_.Hooks().ProgressClose();
    }
    void Done() { done_ = true; }

private:
    TPlatine& board_;
    bool done_ = false;
};

}  // namespace

// =============================================================================== file names

namespace projectfile {

std::string FileDir(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return fileName.substr(0, slash);
}

std::string FileName(const std::string& fileName) {
    const auto slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

std::string FileExt(const std::string& fileName) {
    const std::string name = FileName(fileName);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string Lower(const std::string& text) { return ToCp1252(FromCp1252(text).toLower()); }
std::string Upper(const std::string& text) { return ToCp1252(FromCp1252(text).toUpper()); }
std::string NameLower(const std::string& name) { return PathFromQ(PathToQ(name).toLower()); }
std::string NameUpper(const std::string& name) { return PathFromQ(PathToQ(name).toUpper()); }

}  // namespace projectfile

namespace {

std::string ProjectFolderOf(const std::string& projectFile) {
    std::string folder = projectfile::FileDir(projectFile);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

bool IsProgramExample(const std::string& projectFile) {
    const std::string folder = ProjectFolderOf(projectFile);
    if (folder.empty() || ProgramFolder.empty()) return false;
    const QString here = QFileInfo(PathToQ(folder)).canonicalFilePath();
    if (here.isEmpty()) return false;
    for (const char* examples : {"Beispiele", "Examples", "Exemples"}) {
        const QString shipped = QFileInfo(PathToQ(ProgramFolder + examples)).canonicalFilePath();
        if (!shipped.isEmpty() && here == shipped) return true;
    }
    return false;
}

std::string ProjectSettingsFolder(const std::string& projectFile) {
    if (!IsProgramExample(projectFile)) return ProjectFolderOf(projectFile);
    const std::string own = UserConfigFolder() + "Beispiele/";
    QDir().mkpath(PathToQ(own));
    return own;
}

std::string ProjectSettingsFileName(const std::string& projectFile) {
    std::string title = projectfile::FileName(projectFile);
    const std::string ext = projectfile::FileExt(projectFile);
    title.resize(title.size() - ext.size());
    return ProjectSettingsFolder(projectFile) + projectfile::NameUpper(title) + "_Default.set";
}

// =============================================================================== stream level

void WriteFileHeader(TWriter& writer) {
    const uint8_t header[5] = {2, 0, 0, kFileVersion, 0};
    writer.Write(header, sizeof header);
}

uint8_t ReadFileHeader(TReader& reader) {
    uint8_t header[5];
    reader.Read(header, sizeof header);
    return header[3];
}

void WritePackagePrefix(TWriter& writer, const std::function<int32_t()>& random) {
    for (int i = 0; i < kPackagePrefixCount; ++i) {
        const int32_t value = random ? random() : static_cast<int32_t>(QRandomGenerator::global()->bounded(30000));
        writer.WriteInteger(value);
    }
}

void SkipPackagePrefix(TReader& reader) {
    for (int i = 0; i < kPackagePrefixCount; ++i) reader.ReadInteger();
}

TProject::TProject() = default;
TProject::~TProject() {
    BeginFreeing();
    // The board first: removing its components deletes what was created for them on the page,
    // which destroys it all together with itself.
    MainBoard.reset();
    RootPage.reset();
}

void TProject::BeginFreeing() {
    if (freeing_ || !RootPage) return;
    freeing_ = true;
    // The page is hidden first: a widget that leaves the screen is looked for in the window's list
    // of widgets waiting to be painted, which is short only while nothing of the page has joined
    // it. What was queued for the page's widgets (their polish and deferred updates, still queued
    // when no event was handled since the project was made or shown) is then handled in one pass
    // each, costing hidden widgets nothing: a widget destroyed with an event still queued looks
    // for it through the whole queue.
    RootPage->BeginFreeing();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

namespace {

// Writes a whole file: prefix (when packaged), header, the board's circuit block, the page's design
// block and the window block.
void WriteProjectStream(QIODevice* stream, TWriter& writer, TPlatine& board, TDesignLink& page,
                        const TFrontplWindowBlock& window, bool packaged, const std::function<int32_t()>& random) {
    if (packaged) WritePackagePrefix(writer, random);
    WriteFileHeader(writer);
    board.WriteObjects(stream, writer, false);
    page.WriteDesignBlock(stream, writer);
    WriteFrontplWindowBlock(writer, window);
}

}  // namespace


uint8_t ReadProjectStream(QIODevice* stream, TReader& reader, TProject& project, bool packaged, bool libraryOnly) {
    if (packaged) SkipPackagePrefix(reader);
    const uint8_t version = ReadFileHeader(reader);
    project.MainBoard->ReadObjects(stream, reader, version);
    if (!libraryOnly) {
        project.RootPage->ReadDesignBlock(stream, reader, version);
        // The stacking order of the root page's elements follows their numbers.
        project.RootPage->SortByZOrder();
        ReadFrontplWindowBlock(reader, version, project.Window);
        project.RootPage->SetElementName(project.Window.Title);
    }
    return version;
}

// =============================================================================== hooks (base)

std::unique_ptr<TProject> TProjectHooks::CreateProject() {
    auto project = std::make_unique<TProject>();
    project->RootPage = std::make_unique<TDesignModel>();
    project->MainBoard = std::make_unique<TPlatine>(nullptr);
    project->MainBoard->BoardName = "MAIN";
    project->MainBoard->RootBoard = project->MainBoard.get();
    project->MainBoard->Page = project->RootPage.get();
    return project;
}

TPlatine* TProjectHooks::ShownBoard(TProject& project) { return project.MainBoard.get(); }

TDesignLink* TProjectHooks::PageOfBoard(TProject& project, TPlatine& board) {
    if (&board == project.MainBoard.get()) return project.RootPage.get();
    return board.OwnerMacro != nullptr ? board.OwnerMacro->MacroPage : nullptr;
}

void TProjectHooks::BeforeSave(TProject&, bool) {}
void TProjectHooks::AfterSave(TProject&) {}
void TProjectHooks::MacroSaved(const std::string&) {}
void TProjectHooks::SaveProjectSettings(TProject&, const std::string&) {}
void TProjectHooks::BeforeOpen() {}
void TProjectHooks::ProjectReplaced(TProject&, bool) {}
void TProjectHooks::AfterOpen(bool) {}
TProjectHooks::TAnswer TProjectHooks::AskYesNoCancel(const std::string&, const std::string&) { return TAnswer::Cancel; }
void TProjectHooks::ShowError(const std::string&) {}
void TProjectHooks::ShowErrorMessage(const QString& message) { ShowError(ToCp1252(message)); }  // not a file name
std::optional<std::string> TProjectHooks::ChooseFile(const TFileDialogRequest&) { return std::nullopt; }
void TProjectHooks::SetCaption(const std::string&) {}
void TProjectHooks::SetTitle(const QString& title) { SetCaption(ToCp1252(title)); }  // not a file name
void TProjectHooks::SetWaitCursor(bool) {}
void TProjectHooks::ShowHistory(const std::array<std::string, 4>&) {}
void TProjectHooks::ShowHistoryNames(const std::array<QString, 4>& captions) {
    std::array<std::string, 4> texts;
    for (int i = 0; i < 4; ++i) texts[i] = ToCp1252(captions[i]);  // not a file name: menu captions
    ShowHistory(texts);
}

TFileResult TFileResult::Failed(std::string message) {
    TFileResult result{false, false, std::move(message), {}};
    result.Message = FromCp1252(result.Error);
    return result;
}

TFileResult TFileResult::FailedWith(const QString& message) {
    return {false, false, ToCp1252(message), message};  // not a file name: a message
}
bool TProjectHooks::AllowOutsideActions(const std::string&, const QStringList&) { return false; }

namespace {
TProjectHooks& DefaultProjectHooks() {
    static TProjectHooks hooks;
    return hooks;
}
}  // namespace

// =============================================================================== TProjectFiles

TProjectFiles::TProjectFiles(TProjectHooks* hooks, TIniFile* settings)
    : hooks_(hooks != nullptr ? hooks : &DefaultProjectHooks()), settings_(settings) {
    project_ = FreshProject(InitialWindowBlock());
    MarkUnchanged();
}

TProjectFiles::~TProjectFiles() = default;

std::unique_ptr<TProject> TProjectFiles::FreshProject(const TFrontplWindowBlock& window) {
    std::unique_ptr<TProject> project = hooks_->CreateProject();
    project->Window = window;
    project->RootPage->SetElementName(project->Window.Title);
    return project;
}

void TProjectFiles::ReplaceProject(std::unique_ptr<TProject> project, bool opened) {
    std::swap(project_, project);
    // The previous project's page leaves the screen and what was queued for it is handled before
    // the new project's page is shown: the new page's widgets are not painted or updated for the
    // previous project's sake, so that none of them waits to be painted when its project goes.
    if (project) project->BeginFreeing();
    hooks_->ProjectReplaced(*project_, opened);
    project.reset();  // the previous project
}

// ---- state

void TProjectFiles::SetProjectName(const std::string& fileName) {
    projectFileName_ = fileName;
    hooks_->SetTitle(Title());
}

QString TProjectFiles::Title() const {
    QString title = QLatin1String(kMainWindowTitle);
    // File names keep their case here.
    if (!projectFileName_.empty()) title += QStringLiteral(" - [") + PathToQ(projectFileName_) + QLatin1Char(']');
    return title;
}

std::string TProjectFiles::Caption() const { return ToCp1252(Title()); }  // not a file name: a caption

namespace {
std::string& DialogFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

std::string TProjectFiles::ProjectsFolder() { return DialogFolder(); }
void TProjectFiles::SetProjectsFolder(const std::string& folder) {
    DialogFolder() = folder;
    ProjectFolder = folder;
}

// ---- saving

TFileResult TProjectFiles::WriteFile(const std::string& fileName, bool macro) {
    TPlatine* board = project_->MainBoard.get();
    TDesignLink* page = project_->RootPage.get();
    if (macro) {
        if (TPlatine* shown = hooks_->ShownBoard(*project_)) board = shown;
        page = hooks_->PageOfBoard(*project_, *board);
    }
    // A board without a page (a macro whose page is gone) writes the block of an empty page.
    TDesignModel blank;
    if (page == nullptr) page = &blank;

    // Saving writes only onto a regular file (or a new name): a device, a pipe or a socket under
    // the name is refused rather than replaced by a file.
    if (ownFileSave_) {
        if (const auto refusal = platform::PlainFilePlace(fileName); refusal != platform::RegularFileError::None) {
            return TFileResult::FailedWith(RefusedWriteMessage(fileName, refusal));
        }
    }
    const QFileInfo target(PathToQ(fileName));
    if (target.exists() && !target.isDir() && !target.isFile()) {
        return TFileResult::FailedWith(FileCreateMessage(
            fileName, FromCp1252(ByLanguage("Das Ziel ist keine normale Datei.", "The target is not a regular file.",
                                            "La cible n'est pas un fichier ordinaire."))));
    }
    // The temporary file goes beside the target; stale ones that killed saves left there go first.
    platform::SafeSaveFile file(PathToQ(fileName), ownFileSave_ ? platform::Links::Refuse : platform::Links::Follow);
    if (!file.Open()) {
        if (file.Refusal() != platform::RegularFileError::None && ownFileSave_) {
            return TFileResult::FailedWith(RefusedWriteMessage(fileName, file.Refusal()));
        }
        return TFileResult::FailedWith(FileCreateMessage(fileName, file.ErrorString()));
    }
    try {
        TWriter writer(&file.Device());
        WriteProjectStream(&file.Device(), writer, *board, *page, project_->Window, packagedMode_, prefixRandom_);
        writer.FlushBuffer();
    } catch (const std::exception& e) {
        file.Cancel();
        return TFileResult::FailedWith(FileWriteMessage(fileName, FromCp1252(e.what())));
    }
    if (!file.Commit()) {
        if (file.Refusal() != platform::RegularFileError::None && ownFileSave_) {
            return TFileResult::FailedWith(RefusedWriteMessage(fileName, file.Refusal()));
        }
        return TFileResult::FailedWith(FileWriteMessage(fileName, file.ErrorString()));
    }
    return TFileResult::Done();
}

TFileResult TProjectFiles::SaveProject(const std::string& fileName) {
    const bool macro = projectfile::NameUpper(projectfile::FileExt(fileName)) == ".MAK";
    hooks_->SetWaitCursor(true);
    hooks_->BeforeSave(*project_, macro);
    // The numbers give the stacking order of the root page's elements.
    project_->RootPage->PrepareForWriting();
    TFileResult result = WriteFile(fileName, macro);
    hooks_->AfterSave(*project_);
    hooks_->SetWaitCursor(false);
    if (!result.Ok) return result;

    RecordTrust(macro && hooks_->ShownBoard(*project_) != nullptr ? *hooks_->ShownBoard(*project_) : *project_->MainBoard,
                fileName);
    SetProjectName(fileName);
    AddToHistory(fileName);
    if (macro) {
        hooks_->MacroSaved(projectfile::FileDir(fileName));
    } else {
        MarkUnchanged();
    }
    return result;
}

// ---- opening

namespace {

// The project folder a file gives: the names a project holds count from there, while it is read
// and once it is open.
std::string FolderOfProject(const std::string& fileName) {
    std::string folder = projectfile::FileDir(fileName);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

TFileResult TProjectFiles::OpenProject(const std::string& fileName, bool quiet) {
    if (!AskSaveChanges()) return TFileResult::Cancel();

    const bool library = LibraryLoading();
    hooks_->BeforeOpen();
    hooks_->SetWaitCursor(true);
    const QString rememberedDir = QDir::currentPath();

    // A name without a folder, or with a relative one, is taken from the current directory.
    std::string name = fileName;
    if (QFileInfo(PathToQ(name)).isRelative()) {
        name = PathFromQ(QDir::cleanPath(rememberedDir + QLatin1Char('/') + PathToQ(name)));
    }
    const std::string folder = projectfile::FileDir(name);
    QDir::setCurrent(PathToQ(folder));

    TFrontplWindowBlock window = project_->Window;
    ResetWindowBlockForNewProject(window);
    std::unique_ptr<TProject> fresh = FreshProject(window);

    const TReadKind readKind = library                                                          ? TReadKind::Library
                               : projectfile::NameUpper(projectfile::FileExt(name)) == ".MAK" ? TReadKind::Macro
                                                                                               : TReadKind::Project;
    const auto readInto = [&](TProject& project) {
        // Only a regular file: a FIFO, device, socket or folder in its place is refused at once.
        QFile file;
        QString reason;
        if (!OpenRegularForReading(file, name, reason, ownFileRead_ ? platform::Links::Refuse : platform::Links::Follow)) {
            return TFileResult::FailedWith(FileOpenMessage(name, reason));
        }
        // Its names resolve against its own folder, never that of the project opened before.
        TValueScope<std::string> projectFolder(ProjectFolder, FolderOfProject(name));
        TProgressCloser progress(*project.MainBoard);
        try {
            TReader reader(&file);
            ReadProjectStream(&file, reader, project, packagedMode_, library);
            progress.Done();
        } catch (const std::exception& e) {
            // Named, and said what it is not: the reader's own words follow.
            return TFileResult::FailedWith(InvalidFileMessage(name, readKind, ShownErrorMessage(e)));
        }
        return TFileResult::Done();
    };
    // The user libraries refused while this file is read are said once it is open.
    platform::LibraryApprovals().TakeRefusedLibraries();
    // A failed open keeps the decision in force with the project in use.
    const bool previousAllowed = OutsideActionsAllowed();
    const std::string previousRefused = refusedHash_;
    TFileResult result;
    if (library) {
        result = readInto(*fresh);
    } else {
        {
            // User libraries wait for the project's one trust decision.
            platform::LibraryQuestionsDeferred deferred;
            result = readInto(*fresh);
        }
        const bool waited = !platform::LibraryApprovals().Deferred().empty();
        if (result.Ok && DecideTrust(*fresh, name) && waited) {
            // The libraries are allowed now: read again, so that they load.
            fresh = FreshProject(window);
            result = readInto(*fresh);
        }
    }

    if (result.Ok) {
        TPlatine& board = *fresh->MainBoard;
        board.CleanUpAll();
        board.SelectAll(false);
        if (!library && IsProgramExample(name)) {
            ProjectFolder = folder;  // its data files; the save dialog stays in the user's folder
        } else if (!library) {
            SetProjectsFolder(folder);
        }
        frontPanelModified_ = false;
        ReplaceProject(std::move(fresh), true);
        MarkUnchanged();
        SetProjectName(name);
        // What a save of this project, of its state and settings file or of the run's safety copy
        // killed midway left beside them goes (only regular files of their own temporary names that
        // no running save holds, never what a link there names).
        if (!library) {
            for (const std::string& file : {name, ProjectSettingsFileName(name), BackupFileName()}) {
                platform::SafeSaveFile::RemoveStaleTemporaries(PathToQ(file), platform::Links::Refuse);
            }
        }
        AddToHistory(name);
        if (library) QDir::setCurrent(rememberedDir);
    } else {
        fresh.reset();
        SetOutsideActionsAllowed(previousAllowed);
        refusedHash_ = previousRefused;
        QDir::setCurrent(rememberedDir);
        if (!quiet) hooks_->ShowErrorMessage(result.Message);
    }
    hooks_->SetWaitCursor(false);
    hooks_->AfterOpen(result.Ok);
    // The windows' places given after opening belong to the project as opened.
    if (result.Ok) MarkUnchanged();
    // A user library the project names that is no regular file, or larger than any library, did not
    // load: said by its name, as a project would be.
    for (const platform::RefusedLibrary& refused : platform::LibraryApprovals().TakeRefusedLibraries()) {
        if (result.Ok && !quiet) hooks_->ShowErrorMessage(FileOpenMessage(refused.file, OpenRefusalReason(refused.refusal)));
    }
    return result;
}

void TProjectFiles::NewProject() {
    hooks_->SetWaitCursor(true);
    // The user's own project.
    SetOutsideActionsAllowed(true);
    refusedHash_.clear();
    SetCoveredPrograms(TOutsideActions());
    TFrontplWindowBlock window = project_->Window;
    ResetWindowBlockForNewProject(window);
    frontPanelModified_ = false;
    ReplaceProject(FreshProject(window), false);
    MarkUnchanged();
    SetProjectName(std::string());
    hooks_->SetWaitCursor(false);
}

// ---- trust

bool TProjectFiles::DecideTrust(TProject& project, const std::string& fileName) {
    TValueScope<std::string> projectFolder(ProjectFolder, FolderOfProject(fileName));
    const TOutsideActions actions = CollectOutsideActions(*project.MainBoard);
    const std::string hash = OutsideActionsHash(*project.MainBoard, actions);
    platform::ProjectTrust& trust = platform::ProjectTrusts();
    const std::string& file = fileName;  // the trust store keys projects by their names' bytes
    bool allowed = true;
    if (NeedsDecision(actions)) {
        switch (trust.Find(file, hash)) {
            case platform::ProjectTrust::Decision::Allowed: allowed = true; break;
            case platform::ProjectTrust::Decision::Refused: allowed = false; break;
            case platform::ProjectTrust::Decision::None:
                hooks_->SetWaitCursor(false);
                allowed = hooks_->AllowOutsideActions(fileName, actions.Descriptions());
                hooks_->SetWaitCursor(true);
                trust.Record(file, hash,
                             allowed ? platform::ProjectTrust::Decision::Allowed : platform::ProjectTrust::Decision::Refused);
                break;
        }
    }
    platform::LibraryApproval& libraries = platform::LibraryApprovals();
    for (const TOutsideAction& action : actions.Items()) {
        if (action.LibraryFile.empty() || libraries.Deferred().count(action.LibraryFile) == 0) continue;
        // The libraries go with the decision: allowed as they were shown, or not loaded in this run.
        if (allowed) {
            libraries.ApproveHash(action.LibraryFile, action.LibraryHash);
        } else {
            libraries.Refuse(action.LibraryFile);
        }
    }
    SetOutsideActionsAllowed(allowed);
    SetCoveredPrograms(actions);
    refusedHash_ = allowed ? std::string() : hash;
    return allowed;
}

void TProjectFiles::RecordTrust(TPlatine& board, const std::string& fileName) {
    TValueScope<std::string> projectFolder(ProjectFolder, FolderOfProject(fileName));
    const TOutsideActions actions = CollectOutsideActions(board);
    AddCoveredPrograms(actions);  // the user's own: as they are now
    if (!NeedsDecision(actions)) return;
    const std::string& file = fileName;
    platform::ProjectTrusts().Record(file, OutsideActionsHash(board, actions),
                                     OutsideActionsAllowed() ? platform::ProjectTrust::Decision::Allowed
                                                             : platform::ProjectTrust::Decision::Refused);
}

namespace {

std::string NotAllowedText() {
    return ByLanguage("Aktionen au\xDF" "erhalb des Programms nicht erlaubt: Programme, Mail und Dateien bleiben aus",
                      "Actions outside the program not allowed: programs, mail and files stay off",
                      "Actions hors du programme non autoris\xE9" "es : programmes, courriels et fichiers restent inactifs");
}

}  // namespace

std::string TProjectFiles::CheckOutsideActionsBeforeRun() {
    TPlatine& board = *project_->MainBoard;
    if (OutsideActionsAllowed()) {
        // A program the decision covered by its bytes has changed since: asked again.
        const TOutsideActions actions = CollectOutsideActions(board);
        if (!ProgramsChanged(actions)) return {};
        const std::string hash = OutsideActionsHash(board, actions);
        const bool allowed = hooks_->AllowOutsideActions(projectFileName_, actions.Descriptions());
        SetCoveredPrograms(actions);
        if (!projectFileName_.empty()) {
            platform::ProjectTrusts().Record(projectFileName_, hash,
                                             allowed ? platform::ProjectTrust::Decision::Allowed
                                                     : platform::ProjectTrust::Decision::Refused);
        }
        if (allowed) return {};
        SetOutsideActionsAllowed(false);
        refusedHash_ = hash;
        return NotAllowedText();
    }
    const TOutsideActions actions = CollectOutsideActions(board);
    if (!NeedsDecision(actions)) {
        SetOutsideActionsAllowed(true);
        refusedHash_.clear();
        return {};
    }
    const std::string hash = OutsideActionsHash(board, actions);
    if (hash != refusedHash_) {
        // Changed since the refusal: the user is asked about what the project reaches now.
        if (hooks_->AllowOutsideActions(projectFileName_, actions.Descriptions())) {
            SetOutsideActionsAllowed(true);
            refusedHash_.clear();
            SetCoveredPrograms(actions);
            if (!projectFileName_.empty()) {
                platform::ProjectTrusts().Record(projectFileName_, hash,
                                                 platform::ProjectTrust::Decision::Allowed);
            }
            return {};
        }
        refusedHash_ = hash;
    }
    return NotAllowedText();
}

QByteArray TProjectFiles::Fingerprint() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        TWriter writer(&buffer);
        project_->RootPage->PrepareForWriting();
        WriteProjectStream(&buffer, writer, *project_->MainBoard, *project_->RootPage, project_->Window, false, {});
        writer.FlushBuffer();
    } catch (const std::exception&) {
        return {};  // never equal to a stored fingerprint: the question is asked
    }
    return QCryptographicHash::hash(buffer.data(), QCryptographicHash::Sha256);
}

bool TProjectFiles::Changed() {
    if (frontPanelModified_) return true;
    const QByteArray now = Fingerprint();
    return now.isEmpty() || now != unchanged_;
}

bool TProjectFiles::AskSaveChanges() {
    if (runtimeMode_) return true;
    if (project_->MainBoard->Objects.empty() && !frontPanelModified_) return true;
    if (!Changed()) return true;
    const TProjectHooks::TAnswer answer = hooks_->AskYesNoCancel(
        "Tessoran", ByLanguage("M\xF6" "chten Sie die aktuelle Schaltung speichern?", "Save changes?",
                               "Sauvegarder modifications ?"));
    switch (answer) {
        case TProjectHooks::TAnswer::Yes:
            // Work that could not be saved is not thrown away.
            return SaveCommand();
        case TProjectHooks::TAnswer::No:
            return true;
        default:
            return false;
    }
}

// ---- backup and packaged project

std::string TProjectFiles::BackupFileName() { return ProgramFolder + "Backup.prj"; }

TFileResult TProjectFiles::SaveBackup() {
    if (runtimeMode_) return TFileResult::Done();
    const std::string previous = projectFileName_;
    TValueScope<QByteArray> unchanged(unchanged_, unchanged_);  // a backup saves no changes away
    TValueScope<bool> own(ownFileSave_, true);
    TFileResult result = SaveProject(BackupFileName());
    SetProjectName(previous);
    return result;
}

TFileResult TProjectFiles::SavePackagedProject(const std::string& folder) {
    std::string target = folder;
    if (!target.empty() && target.back() != '/') target += '/';
    const std::string previous = projectFileName_;
    TValueScope<QByteArray> unchanged(unchanged_, unchanged_);
    TValueScope<bool> own(ownFileSave_, true);
    TFileResult result;
    {
        TValueScope<bool> packaged(packagedMode_, true);
        result = SaveProject(target + "comp.mod");
    }
    SetProjectName(previous);
    return result;
}

TFileResult TProjectFiles::LoadPackagedProject(const std::string& folder) {
    std::string target = folder;
    if (!target.empty() && target.back() != '/') target += '/';
    const std::string name = target + "comp.mod";
    TValueScope<bool> packaged(packagedMode_, true);
    // The program's own file in the package: only a regular file in its own place, never what a
    // link there names; a folder, FIFO or device is refused at once.
    const platform::RegularFile place = platform::OpenRegularFile(name, std::numeric_limits<int64_t>::max(),
                                                                  platform::Links::Refuse);
    if (place.fd < 0) return TFileResult::FailedWith(FileOpenMessage(name, OpenRefusalReason(place)));
    ::close(place.fd);
    TValueScope<bool> own(ownFileRead_, true);
    return OpenProject(name, true);
}

TFileResult TProjectFiles::SavePackagedProjectBack(const std::string& folder) {
    std::string target = folder;
    if (!target.empty() && target.back() != '/') target += '/';
    TValueScope<bool> packaged(packagedMode_, true);
    TValueScope<bool> runtime(runtimeMode_, false);
    TValueScope<bool> own(ownFileSave_, true);
    return SaveProject(target + "comp.mod");
}

// ---- history

void TProjectFiles::LoadHistory() {
    for (int i = 0; i < 4; ++i) {
        // This program stores the names as the system's bytes; an older file's are code-page texts.
        history_[i] = settings_ != nullptr ? PathFromStored(settings_->ReadString(kHistorySection, kHistoryKeys[i], ""))
                                           : std::string();
    }
    ShowHistory();
}

void TProjectFiles::ShowHistory() {
    std::array<QString, 4> captions;
    for (int i = 0; i < 4; ++i) captions[i] = QStringLiteral("&%1 ").arg(i + 1) + PathToQ(history_[i]);
    hooks_->ShowHistoryNames(captions);
    if (runtimeMode_ || settings_ == nullptr) return;
    for (int i = 0; i < 4; ++i) settings_->WriteString(kHistorySection, kHistoryKeys[i], history_[i]);
}

void TProjectFiles::AddToHistory(const std::string& fileName) {
    if (projectfile::NameLower(projectfile::FileExt(fileName)) != ".prj" || runtimeMode_) return;
    // The safety copy of the run start is no project of the user's.
    if (SameName(fileName, BackupFileName())) return;
    for (const std::string& entry : history_) {
        if (SameName(entry, fileName)) return;
    }
    history_[3] = history_[2];
    history_[2] = history_[1];
    history_[1] = history_[0];
    history_[0] = fileName;
    ShowHistory();
}

bool TProjectFiles::HistoryEntryShown(int index) const {
    return index >= 0 && index < 4 && history_[index].size() > 1;
}

// ---- commands

bool TProjectFiles::NewCommand() {
    if (!AskSaveChanges()) return false;
    NewProject();
    return true;
}

namespace {

TFileDialogRequest OpenDialogRequest(const std::string& folder) {
    TFileDialogRequest request;
    request.Filter = FormText("OpenDialog1", UiTextKind::Filter, "Projektdatei|*.prj|Makro|*.mak");
    request.FilterIndex = 1;
    request.DefaultExt = "prj";
    request.FileName = "*.prj";
    request.InitialDir = folder;
    return request;
}

}  // namespace

void TProjectFiles::OpenCommand() {
    const std::optional<std::string> name = hooks_->ChooseFile(OpenDialogRequest(ProjectsFolder()));
    if (name) OpenProject(*name);
}

void TProjectFiles::ExamplesCommand() {
    // The examples of the language, or the German ones when there are none of its own.
    std::string folder = ProgramFolder + ByLanguage("Beispiele", "Examples", "Exemples");
    if (!QFileInfo(PathToQ(folder)).isDir()) folder = ProgramFolder + "Beispiele";
    const std::optional<std::string> name = hooks_->ChooseFile(OpenDialogRequest(folder));
    if (name) OpenProject(*name);
}

void TProjectFiles::HistoryCommand(int index) {
    if (index < 0 || index >= 4 || history_[index].empty()) return;
    OpenProject(history_[index]);
}

bool TProjectFiles::SaveCommand() {
    // One of the program's examples is a template: saving it asks for a name of the user's, and
    // the example stays as shipped.
    if (projectFileName_.empty() || IsProgramExample(projectFileName_)) return SaveAsCommand();
    const TFileResult result = SaveProject(projectFileName_);
    if (!result.Ok) {
        hooks_->ShowErrorMessage(result.Message);
        return false;
    }
    frontPanelModified_ = false;
    return true;
}

bool TProjectFiles::SaveAsCommand() {
    TFileDialogRequest request;
    request.Save = true;
    request.Title = FormText("SaveDialog1", UiTextKind::Title, "Projekt speichern");
    request.Filter = FormText("SaveDialog1", UiTextKind::Filter, "Projektdatei|*.prj");
    request.DefaultExt = "prj";
    request.FileName = "*.prj";
    request.InitialDir = ProjectsFolder();
    request.OverwritePrompt = true;
    request.PathMustExist = true;
    const std::optional<std::string> name = hooks_->ChooseFile(request);
    if (!name) return false;
    const TFileResult result = SaveProject(*name);
    if (!result.Ok) {
        hooks_->ShowErrorMessage(result.Message);
        return false;
    }
    frontPanelModified_ = false;
    SetProjectsFolder(projectfile::FileDir(*name));
    hooks_->SaveProjectSettings(*project_, ProjectSettingsFileName(*name));
    return true;
}

}  // namespace nemrix
