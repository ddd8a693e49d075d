/*
 * Gives a project file test a private world: SetUp points the program and projects folders into a
 * temporary directory, Files() builds the object under test on its first call, and TearDown puts
 * the globals back. That object talks to TFakeProjectHooks, whose queues fix the replies
 * beforehand and whose lists show afterwards what was asked. BuildSmallProject fills a project
 * with fixed content, so that tests can compare saved bytes and object counts. A test that wants
 * another ProgramFolder must set it before its first Files() call, because the settings file name
 * is built there.
 */
#pragma once
// Shared pieces of the project file tests: a component class registered only here, project hooks
// that record what project files ask of the windows and answer the user's questions, and a fixture
// with a program folder, a settings file and the current directory restored afterwards.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/board/BoardTestSupport.h"
#include "core/stream/Codepage.h"
#include "core/files/FrontplWindowBlock.h"
#include "core/model/Globals.h"
#include "core/stream/IniFile.h"
#include "core/files/ProjectFile.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"

namespace nemrix::test {

// A gate with a field of its own after the base record.
class TProjectTestGate : public TGrundBT {
    NEMRIX_CLASS(TProjectTestGate, TGrundBT)

public:
    TProjectTestGate() {
        TypeTag = "PG";
        SetInputCount(2);
        SetOutputCount(1);
    }
    // The default 4 differs from the 7 and 9 that tests set, so a Level that was not read back
    // shows up at once.
    int Level = 4;
    std::string GetTypeName() const override { return "Projektgatter"; }
    // Level goes after the base record, and ReadFromStream takes it in the same order; changing
    // one side alone shifts everything that follows in the stream. A Level of 7 is stored as the
    // bytes 02 07.
    void WriteToStream(QIODevice* stream, TWriter& writer) override {
        TGrundBT::WriteToStream(stream, writer);
        writer.WriteInteger(int32_t{Level});
    }
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override {
        TGrundBT::ReadFromStream(stream, reader, version);
        Level = reader.ReadInteger();
    }
};

// SetUp calls this before each test, so registering a class that is already known must be
// accepted.
inline void RegisterProjectTestClasses() {
    RegisterBoardTestClasses();
    RegisterClass<TProjectTestGate>();
}

// Records the calls and answers with scripted replies.
class TFakeProjectHooks : public TProjectHooks {
public:
    // The save, open and replace hooks share this one list, so a test can check their order
    // relative to each other.
    std::vector<std::string> events;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    std::deque<TAnswer> answers;  // empty: Cancel
    std::vector<TFileDialogRequest> dialogs;
    std::deque<std::optional<std::string>> files;  // empty: cancelled
    std::string caption;
    std::array<std::string, 4> historyCaptions;
    std::vector<std::string> settingsFiles;
    std::vector<std::string> macroFolders;
    TPlatine* shownBoard = nullptr;  // nullptr: the main board
    int replaced = 0;

    // A test that sets shownBoard to a macro's inner board makes a macro save write that board
    // instead of the main one.
    TPlatine* ShownBoard(TProject& project) override {
        return shownBoard != nullptr ? shownBoard : TProjectHooks::ShownBoard(project);
    }
    void BeforeSave(TProject&, bool macro) override { events.push_back(macro ? "before save macro" : "before save"); }
    void AfterSave(TProject&) override { events.push_back("after save"); }
    void MacroSaved(const std::string& folder) override { macroFolders.push_back(folder); }
    void SaveProjectSettings(TProject&, const std::string& file) override { settingsFiles.push_back(file); }
    void BeforeOpen() override { events.push_back("before open"); }
    void ProjectReplaced(TProject&, bool opened) override {
        ++replaced;
        events.push_back(opened ? "replaced opened" : "replaced new");
    }
    void AfterOpen(bool loaded) override { events.push_back(loaded ? "after open ok" : "after open failed"); }
    TAnswer AskYesNoCancel(const std::string& caption, const std::string& text) override {
        // The question is noted before the queue is looked at, so one that gets the fallback
        // Cancel is recorded too.
        questions.push_back(caption + "|" + text);
        if (answers.empty()) return TAnswer::Cancel;
        const TAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    std::optional<std::string> ChooseFile(const TFileDialogRequest& request) override {
        dialogs.push_back(request);
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    void SetCaption(const std::string& text) override { caption = text; }
    void ShowHistory(const std::array<std::string, 4>& captions) override { historyCaptions = captions; }
};

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterProjectTestClasses();
        SetLanguageIndex(0);
        ASSERT_TRUE(dir.isValid());
        // The old values have to be read before the lines below overwrite them: they are shared by
        // the whole process, and TearDown hands them on to the next test.
        savedProgramFolder_ = ProgramFolder;
        savedProjectFolder_ = ProjectFolder;
        savedProjectsFolder_ = TProjectFiles::ProjectsFolder();
        savedCwd_ = QDir::currentPath();
        root = ToCp1252(dir.path());
        QDir().mkpath(dir.filePath("prog/Settings"));
        // The trailing slash matters, because file names are appended directly, as in
        // ProgramFolder + "Backup.prj".
        ProgramFolder = root + "/prog/";
        TProjectFiles::SetProjectsFolder(ProgramFolder);
    }
    void TearDown() override {
        // The project files object holds a plain pointer to the settings, so it has to go first.
        files.reset();
        settings.reset();
        // Opening a project makes its folder the current directory; this leaves the temporary
        // folder before it is deleted.
        QDir::setCurrent(savedCwd_);
        ProgramFolder = savedProgramFolder_;
        TProjectFiles::SetProjectsFolder(savedProjectsFolder_);
        ProjectFolder = savedProjectFolder_;
        SetLanguageIndex(0);
    }

    // The project files object (created on first use, after the test set the program folder).
    TProjectFiles& Files() {
        if (!files) {
            settings = std::make_unique<TIniFile>(ProgramFolder + "Settings/NEMRIX.INI");
            files = std::make_unique<TProjectFiles>(&hooks, settings.get());
        }
        return *files;
    }

    std::string Path(const std::string& name) const { return root + "/" + name; }

    static QByteArray Bytes(const std::string& path) {
        QFile file(FromCp1252(path));
        // A file that cannot be opened gives the same empty array as an empty file, so tests check
        // the save result before they compare bytes.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }
    static void Put(const std::string& path, const QByteArray& bytes) {
        QFile file(FromCp1252(path));
        // A failed ASSERT leaves this function but not the calling test, which goes on without the
        // file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Two gates, three wires, a text label and a macro with two macro pins and a gate inside; a
    // front panel titled "Mixer" with two tabs.
    static void BuildSmallProject(TProject& project) {
        TPlatine& b = *project.MainBoard;
        auto* gate = PlaceComponent<TProjectTestGate>(b, 300, 300);
        gate->Level = 7;
        gate->SetCaption("Eingang");
        PlaceComponent<TProjectTestGate>(b, 800, 300);
        // The connection starts at (440, 360), runs right to x = 600, steps 20 units to y = 340
        // and goes on to (760, 340). The pieces meet end to end but change direction, so they stay
        // three wires.
        b.CreateSegment({440, 360}, {600, 360});
        b.CreateSegment({600, 360}, {600, 340});
        b.CreateSegment({600, 340}, {760, 340});
        auto text = NewObject<TText>();
        text->X = 100;
        text->Y = 600;
        text->LabelText = "Hallo \xE4";
        b.AppendObject(std::move(text));
        TMakro* macro = PlaceMacro(b, "Filter", {"IN", "OUT"}, 1200, 300);
        PlaceComponent<TProjectTestGate>(*macro->InnerBoard(), 600, 200);
        macro->InnerBoard()->CreateSegment({240, 240}, {560, 240});
        macro->InnerBoard()->CleanUpAll();
        b.Print.PrintHeadline = "Kopf";
        b.CleanUpAll();
        b.SelectAll(false);
        project.Window.Title = "Mixer";
        project.Window.AutoSave = false;  // a panel that does not remember its last settings
        project.Window.TabCaptions = {"Eingang", "Ausgang"};
        project.Window.TabIndex = 1;
        project.Window.Headline = "Panel";
        // Loading names the root page after the window title, so the same name here makes the
        // built project and its reloaded copy agree.
        project.RootPage->SetElementName("Mixer");
    }

    QTemporaryDir dir;
    std::string root;
    TFakeProjectHooks hooks;
    // Declared before files, which points to it: members are destroyed in reverse order, so the
    // pointer stays valid to the end.
    std::unique_ptr<TIniFile> settings;
    std::unique_ptr<TProjectFiles> files;

private:
    std::string savedProgramFolder_;
    std::string savedProjectFolder_;
    std::string savedProjectsFolder_;
    QString savedCwd_;
};

}  // namespace nemrix::test
