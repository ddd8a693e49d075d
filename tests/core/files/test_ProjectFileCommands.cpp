#include <gtest/gtest.h>

#include "core/files/ProjectFileTestSupport.h"

using namespace nemrix;
using namespace nemrix::test;

namespace {

using TAnswer = TProjectHooks::TAnswer;

const std::string kQuestion = "Tessoran|M\xF6" "chten Sie die aktuelle Schaltung speichern?";

TEST_F(ProjectFixture, TheQuestionComesOnlyWhenSomethingCouldBeLost) {
    // Empty board, panel unchanged: no question.
    Files().NewCommand();
    EXPECT_TRUE(hooks.questions.empty());
    EXPECT_EQ(hooks.replaced, 1);

    // A changed front panel asks even on an empty board.
    Files().SetFrontPanelModified(true);
    EXPECT_FALSE(Files().AskSaveChanges());
    ASSERT_EQ(hooks.questions, std::vector<std::string>{kQuestion});
    Files().NewProject();
    EXPECT_FALSE(Files().FrontPanelModified());

    // An object on the board asks; Cancel keeps everything, No discards.
    PlaceComponent<TProjectTestGate>(Files().MainBoard(), 300, 300);
    TProject* before = &Files().Project();
    hooks.answers = {TAnswer::Cancel};
    Files().NewCommand();
    EXPECT_EQ(&Files().Project(), before);
    hooks.answers = {TAnswer::No};
    Files().NewCommand();
    EXPECT_NE(&Files().Project(), before);
    EXPECT_TRUE(Files().MainBoard().Objects.empty());

    // Runtime mode never asks.
    PlaceComponent<TProjectTestGate>(Files().MainBoard(), 300, 300);
    hooks.questions.clear();
    Files().SetRuntimeMode(true);
    EXPECT_TRUE(Files().AskSaveChanges());
    EXPECT_TRUE(hooks.questions.empty());

    SetLanguageIndex(1);
    Files().SetRuntimeMode(false);
    Files().AskSaveChanges();
    EXPECT_EQ(hooks.questions.back(), "Tessoran|Save changes?");
}

TEST_F(ProjectFixture, YesSavesAndWorkThatCouldNotBeSavedIsKept) {
    PlaceComponent<TProjectTestGate>(Files().MainBoard(), 300, 300);
    TProject* before = &Files().Project();

    // Yes without a file name: the save dialog; cancelling it keeps the project.
    hooks.answers = {TAnswer::Yes};
    Files().NewCommand();
    EXPECT_EQ(&Files().Project(), before);
    ASSERT_EQ(hooks.dialogs.size(), 1u);
    const TFileDialogRequest& d = hooks.dialogs[0];
    EXPECT_TRUE(d.Save);
    EXPECT_EQ(d.Title, "Projekt speichern");
    EXPECT_EQ(d.Filter, "Projektdatei|*.prj");
    EXPECT_EQ(d.DefaultExt, "prj");
    EXPECT_EQ(d.FileName, "*.prj");
    EXPECT_EQ(d.InitialDir, ProgramFolder);
    EXPECT_TRUE(d.OverwritePrompt);
    EXPECT_TRUE(d.PathMustExist);

    // Yes, and the save fails: kept as well, the message shown.
    QDir().mkpath(dir.filePath("ordner.prj"));
    hooks.answers = {TAnswer::Yes};
    hooks.files = {Path("ordner.prj")};
    Files().NewCommand();
    EXPECT_EQ(&Files().Project(), before);
    EXPECT_EQ(hooks.errors.size(), 1u);

    // Yes, and the save works: the new project follows; the settings file was written.
    QDir().mkpath(dir.filePath("projekte"));
    hooks.answers = {TAnswer::Yes};
    hooks.files = {Path("projekte/Mixer.prj")};
    Files().NewCommand();
    EXPECT_NE(&Files().Project(), before);
    EXPECT_TRUE(QFile::exists(dir.filePath("projekte/Mixer.prj")));
    EXPECT_EQ(TProjectFiles::ProjectsFolder(), Path("projekte"));
    EXPECT_EQ(hooks.settingsFiles, std::vector<std::string>{Path("projekte/MIXER_Default.set")});
    EXPECT_EQ(Files().ProjectFileName(), "");
    EXPECT_EQ(hooks.caption, "Tessoran Vardex 4.0");
}

TEST_F(ProjectFixture, SaveUsesTheProjectNameAndOpenCommandsUseTheirDialogs) {
    QDir().mkpath(dir.filePath("projekte"));
    PlaceComponent<TProjectTestGate>(Files().MainBoard(), 300, 300);
    Files().SetProjectName(Path("projekte/a.prj"));
    EXPECT_TRUE(Files().SaveCommand());
    EXPECT_TRUE(hooks.dialogs.empty());
    EXPECT_TRUE(QFile::exists(dir.filePath("projekte/a.prj")));

    // "Öffnen...": projects folder, both filters; the chosen file opens.
    hooks.answers = {TAnswer::No};
    hooks.files = {Path("projekte/a.prj")};
    TProjectFiles::SetProjectsFolder(Path("projekte"));
    Files().OpenCommand();
    ASSERT_EQ(hooks.dialogs.size(), 1u);
    EXPECT_FALSE(hooks.dialogs[0].Save);
    EXPECT_EQ(hooks.dialogs[0].Filter, "Projektdatei|*.prj|Makro|*.mak");
    EXPECT_EQ(hooks.dialogs[0].FilterIndex, 1);
    EXPECT_EQ(hooks.dialogs[0].InitialDir, Path("projekte"));
    EXPECT_EQ(Files().ProjectFileName(), Path("projekte/a.prj"));

    // "&Beispiele...": the examples folder of the language, else the German one.
    SetLanguageIndex(2);
    hooks.answers = {TAnswer::No};
    Files().ExamplesCommand();
    EXPECT_EQ(hooks.dialogs.back().InitialDir, ProgramFolder + "Beispiele");
    ASSERT_TRUE(QDir().mkpath(FromCp1252(ProgramFolder + "Exemples")));
    Files().ExamplesCommand();
    EXPECT_EQ(hooks.dialogs.back().InitialDir, ProgramFolder + "Exemples");
    EXPECT_EQ(hooks.dialogs.back().Filter, "Projet|*.prj|Macro|*.mak");
}

// One of the program's examples, opened, is looked up in for its data files, but a save of the
// user's (a new project's first, or the example saved under another name) starts in the user's
// projects folder; a project of the user's opened elsewhere makes that the projects folder.
TEST_F(ProjectFixture, AnExampleLeavesTheSaveDialogInTheProjectsFolder) {
    QDir().mkpath(dir.filePath("projekte"));
    QDir().mkpath(dir.filePath("anderswo"));
    QDir().mkpath(FromCp1252(ProgramFolder + "Beispiele"));
    PlaceComponent<TProjectTestGate>(Files().MainBoard(), 300, 300);
    const std::string example = ProgramFolder + "Beispiele/Zwei Gatter.prj";
    ASSERT_TRUE(Files().SaveProject(example).Ok);
    ASSERT_TRUE(Files().SaveProject(Path("anderswo/Eigen.prj")).Ok);
    TProjectFiles::SetProjectsFolder(Path("projekte"));

    hooks.answers = {TAnswer::No};
    ASSERT_TRUE(Files().OpenProject(example).Ok);
    EXPECT_EQ(ProjectFolder, ProgramFolder + "Beispiele");
    EXPECT_EQ(TProjectFiles::ProjectsFolder(), Path("projekte"));
    hooks.answers = {TAnswer::No};
    Files().NewCommand();
    PlaceComponent<TProjectTestGate>(Files().MainBoard(), 300, 300);
    hooks.dialogs.clear();
    EXPECT_FALSE(Files().SaveCommand());  // the dialog is cancelled
    ASSERT_EQ(hooks.dialogs.size(), 1u);
    EXPECT_EQ(hooks.dialogs[0].InitialDir, Path("projekte"));

    hooks.answers = {TAnswer::No};
    ASSERT_TRUE(Files().OpenProject(Path("anderswo/Eigen.prj")).Ok);
    EXPECT_EQ(TProjectFiles::ProjectsFolder(), Path("anderswo"));
    EXPECT_EQ(ProjectFolder, Path("anderswo"));
}

TEST_F(ProjectFixture, HistoryKeepsFourNamesOncePerName) {
    settings = std::make_unique<TIniFile>(ProgramFolder + "Settings/NEMRIX.INI");
    settings->WriteString("History", "D1", "/p/Alt.prj");
    settings.reset();
    Files().LoadHistory();
    EXPECT_EQ(Files().History()[0], "/p/Alt.prj");
    EXPECT_EQ(hooks.historyCaptions[0], "&1 /p/Alt.prj");  // as written: Linux names keep their case
    EXPECT_EQ(hooks.historyCaptions[1], "&2 ");
    EXPECT_TRUE(Files().HistoryEntryShown(0));
    EXPECT_FALSE(Files().HistoryEntryShown(1));

    Files().AddToHistory("/p/b.prj");
    Files().AddToHistory("/p/C.PRJ");
    Files().AddToHistory("/p/m.mak");      // not a project
    Files().AddToHistory("/p/ALT.prj");    // already there: keeps its place
    Files().AddToHistory("/p/d.prj");
    Files().AddToHistory("/p/e.prj");
    EXPECT_EQ(Files().History(), (std::array<std::string, 4>{"/p/e.prj", "/p/d.prj", "/p/C.PRJ", "/p/b.prj"}));
    EXPECT_EQ(settings->ReadString("History", "D3", ""), "/p/C.PRJ");
    EXPECT_EQ(hooks.historyCaptions[2], "&3 /p/C.PRJ");

    // Runtime mode neither adds nor writes.
    Files().SetRuntimeMode(true);
    Files().AddToHistory("/p/f.prj");
    EXPECT_EQ(Files().History()[0], "/p/e.prj");

    // A history entry opens its file.
    Files().SetRuntimeMode(false);
    ASSERT_TRUE(Files().SaveProject(Path("Backup.prj")).Ok);
    Files().NewProject();
    EXPECT_EQ(hooks.historyCaptions[0], "&1 " + Path("Backup.prj"));
    Files().HistoryCommand(0);
    EXPECT_EQ(Files().ProjectFileName(), Path("Backup.prj"));
    EXPECT_EQ(hooks.caption, "Tessoran Vardex 4.0 - [" + Path("Backup.prj") + "]");
}

TEST_F(ProjectFixture, NewProjectResetsTheFrontPanelValuesItNames) {
    TFrontplWindowBlock& w = Files().Project().Window;
    w.Title = "Alt";
    w.TabCaptions = {"a", "b"};
    w.TabIndex = 1;
    w.OpenBtn = false;
    w.AutoSave = false;
    w.HelpBtn = true;
    w.Skalierbar = true;
    w.HelpFile = "x.chm";
    w.Color = 5;
    w.WebMode = 2;
    w.PrintBtn = false;
    w.ToolbarMode = 2;
    Files().SetProjectName(Path("a.prj"));
    Files().NewProject();
    const TFrontplWindowBlock& n = Files().Project().Window;
    EXPECT_EQ(n.Title, "Frontplatte");
    EXPECT_EQ(n.TabCaptions, std::vector<std::string>{"Frontplatte 1"});
    EXPECT_EQ(n.TabIndex, 0);
    EXPECT_TRUE(n.OpenBtn && n.SaveBtn && n.AutoSave);
    EXPECT_FALSE(n.HelpBtn || n.ToolTitel || n.Skalierbar);
    EXPECT_EQ(n.HelpFile, "");
    EXPECT_EQ(n.Color, 14215660);
    EXPECT_EQ(n.WebMode, 0);
    EXPECT_FALSE(n.PrintBtn);      // not named: kept
    EXPECT_EQ(n.ToolbarMode, 2);
    EXPECT_EQ(Files().Project().RootPage->GetElementName(), "Frontplatte");
    EXPECT_EQ(Files().ProjectFileName(), "");
    EXPECT_EQ(hooks.caption, "Tessoran Vardex 4.0");
    EXPECT_EQ(hooks.events.back(), "replaced new");
}

TEST_F(ProjectFixture, SettingsFileNameIsTheUpperCaseTitle) {
    EXPECT_EQ(ProjectSettingsFileName("/a/b/Mixer.prj"), "/a/b/MIXER_Default.set");
    // File names are the system's bytes (UTF-8): "mäx" becomes "MÄX"; "łódź" letters the code page lacks too.
    EXPECT_EQ(ProjectSettingsFileName("/a/b/m\xC3\xA4x.v2.prj"), "/a/b/M\xC3\x84X.V2_Default.set");
    EXPECT_EQ(ProjectSettingsFileName("/a/b/\xC5\x82\xC3\xB3" "d\xC5\xBA.prj"), "/a/b/\xC5\x81\xC3\x93" "D\xC5\xB9_Default.set");
    EXPECT_EQ(projectfile::FileDir("/x.prj"), "/");
    EXPECT_EQ(projectfile::FileDir("x.prj"), "");
    EXPECT_EQ(projectfile::FileExt("/a.b/c"), "");
}

}  // namespace
