// File and folder names as the system has them: a project, a macro, the library folder, a user
// library, a packaging target and the program folder itself under names the 8-bit code page of the
// engine's texts cannot hold; the messages that name such files; the stream's file-name strings; a
// project that names only code-page characters saved as before.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/ComponentLibraries.h"
#include "app/Examples.h"
#include "app/ProjectPackage.h"
#include "common/TestSupport.h"
#include "components/digital/Bt_rsff.h"
#include "components/system/BT_EXE.h"
#include "core/board/BoardTestSupport.h"
#include "core/board/Schaltung.h"
#include "core/files/FileErrors.h"
#include "core/files/ProjectFileTestSupport.h"
#include "core/files/SettingsPlace.h"
#include "core/files/Startup.h"
#include "core/model/FilePlaces.h"
#include "core/model/OutsideActions.h"
#include "core/palette/Bibo.h"
#include "core/run/RetainedStates.h"
#include "core/run/RunControl.h"
#include "core/stream/IniFile.h"
#include "core/stream/ObjectStream.h"
#include "core/ui/Main.h"
#include "core/ui/MainWindowTestState.h"
#include "core/ui/OutsideActionsDialog.h"
#include "frontpanel/instruments/ValueTable.h"
#include "frontpanel/instruments/YtRecording.h"
#include "platform/FileName.h"
#include "platform/LibraryApproval.h"
#include "uikit/KitStartup.h"

namespace nemrix {
namespace {

// Folders a user meets: a Polish town, the documents folder of a Russian desktop, the data folder
// of a Chinese one, and blanks and a quote.
const char* const kFolderNames[] = {"\xC5\x81\xC3\xB3" "d\xC5\xBA",                          // Łódź
                                    "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B",  // Документы
                                    "\xE6\x95\xB0\xE6\x8D\xAE",                                  // 数据
                                    "a b'c"};

bool WriteBytes(const std::string& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(PathToQ(name)).path());
    QFile file(PathToQ(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const std::string& name) {
    QFile file(PathToQ(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsFile(const std::string& name) { return QFileInfo(PathToQ(name)).isFile(); }

// A gate and a front panel titled "Mixer": what the projects here hold.
void BuildProject(TProject& project) {
    test::PlaceComponent<test::TProjectTestGate>(*project.MainBoard, 300, 300);
    project.MainBoard->CleanUpAll();
    project.Window.Title = "Mixer";
    project.RootPage->SetElementName("Mixer");
}

// The project hooks of the tests, with what the windows are shown whole.
class TNameHooks : public test::TFakeProjectHooks {
public:
    QString title;
    std::array<QString, 4> history;
    std::vector<QString> messages;
    void SetTitle(const QString& text) override { title = text; }
    void ShowHistoryNames(const std::array<QString, 4>& captions) override { history = captions; }
    void ShowErrorMessage(const QString& message) override { messages.push_back(message); }
};

class FileNamesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterAllClasses();
        test::RegisterProjectTestClasses();
    }
    void SetUp() override {
        state_.Save();
        ASSERT_TRUE(dir_.isValid());
        root_ = PathFromQ(dir_.path()) + "/";
        // Message boxes are answered Yes (the package's "folder exists" question) and noted.
        watchdog_.setInterval(10);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            boxes_.push_back(box->text());
            box->done(box->icon() == QMessageBox::Question ? QMessageBox::Yes : QMessageBox::Ok);
        });
        watchdog_.start();
    }
    void TearDown() override {
        watchdog_.stop();
        state_.Restore();
    }

    QTemporaryDir dir_;
    std::string root_;
    std::vector<QString> boxes_;

private:
    QTimer watchdog_;
    test::TMainWindowTestState state_;
};

// Each folder name: the program folder under it finds its palette, examples and settings and
// opens the project named on its command line; a project there is saved, saved as, run (its
// safety copy and its states), reopened and packaged; a macro and a library are written and read
// there, a user library approved there.
TEST_F(FileNamesTest, EverythingOpensSavesAndRunsUnderFolderNamesTheCodePageLacks) {
    for (const char* folderName : kFolderNames) {
        const std::string folder = root_ + folderName + "/";
        SCOPED_TRACE(folder);
        ASSERT_TRUE(QDir().mkpath(PathToQ(folder + "Projekte")));
        const std::string project = folder + "Projekte/Gatter.prj";
        const std::string program = folder + "prog/";
        ASSERT_TRUE(QDir().mkpath(PathToQ(program + "Beispiele")));
        ASSERT_TRUE(QDir().mkpath(PathToQ(program + "Settings")));

        // A project saved by the engine alone, read back under its name.
        {
            ProgramFolder = program;
            TNameHooks hooks;
            TIniFile settings(program + kMainSettingsName);
            TProjectFiles files(&hooks, &settings);
            BuildProject(files.Project());
            const TFileResult saved = files.SaveProject(project);
            ASSERT_TRUE(saved.Ok) << saved.Message.toStdString();
            EXPECT_TRUE(IsFile(project));
            EXPECT_EQ(hooks.title, QStringLiteral("Tessoran Vardex 4.0 - [") + PathToQ(project) + QLatin1Char(']'));
            EXPECT_EQ(hooks.history[0], QStringLiteral("&1 ") + PathToQ(project));
            // The history keeps the name's bytes.
            EXPECT_EQ(TIniFile(program + kMainSettingsName).ReadString("History", "D1", ""), project);

            files.NewProject();
            const TFileResult opened = files.OpenProject(project);
            ASSERT_TRUE(opened.Ok) << opened.Message.toStdString();
            EXPECT_EQ(files.ProjectFileName(), project);
            EXPECT_EQ(TProjectFiles::ProjectsFolder(), folder + "Projekte");
            EXPECT_EQ(files.Project().Window.Title, "Mixer");

            // "Speichern unter" into the folder itself; the project's settings file goes beside it.
            const std::string savedAs = folder + "Kopie.prj";
            hooks.files.push_back(savedAs);
            ASSERT_TRUE(files.SaveAsCommand());
            EXPECT_TRUE(IsFile(savedAs));
            ASSERT_EQ(hooks.settingsFiles.size(), 1u);
            EXPECT_EQ(hooks.settingsFiles[0], folder + "KOPIE_Default.set");
            EXPECT_EQ(ReadBytes(savedAs), ReadBytes(project));

            // The run: the safety copy in the program folder, the components' states beside the project.
            ASSERT_TRUE(files.SaveBackup().Ok);
            EXPECT_TRUE(IsFile(program + "Backup.prj"));
            ASSERT_TRUE(SaveComponentStates(files.MainBoard(), savedAs));

            // A macro file: saved (its folder becomes the macro folder) and opened again.
            const std::string macro = folder + "Filter.mak";
            ASSERT_TRUE(files.SaveProject(macro).Ok);
            ASSERT_EQ(hooks.macroFolders.size(), 1u);
            EXPECT_EQ(hooks.macroFolders[0], folder.substr(0, folder.size() - 1));
            ASSERT_TRUE(files.OpenProject(macro).Ok);
            EXPECT_EQ(files.ProjectFileName(), macro);

            // A file that is not there: the message names it whole.
            hooks.messages.clear();
            EXPECT_FALSE(files.OpenProject(folder + "fehlt.prj").Ok);
            ASSERT_EQ(hooks.messages.size(), 1u);
            EXPECT_TRUE(hooks.messages[0].contains(PathToQ(folder + "fehlt.prj"))) << hooks.messages[0].toStdString();
        }

        // The library files written into a folder under the name and read from there.
        {
            const std::string libraries = folder + "VRX_BIBO/";
            QString error;
            ASSERT_TRUE(WriteComponentLibraries(libraries, &error)) << error.toStdString();
            EXPECT_GT(LibraryEntryCount(libraries + "gatter.bib"), 0);
            TBibo bibo;
            bibo.LayoutOnly = true;
            bibo.LoadFile(libraries + "gatter.bib");
            EXPECT_FALSE(bibo.Entries().empty());
        }

        // A user library approved under its name (the store beside it) and allowed after that.
        {
            const std::string library = folder + "libmine.so";
            ASSERT_TRUE(WriteBytes(library, "not really a library"));
            platform::LibraryApproval approvals(folder + "UserLibraries.txt");
            EXPECT_FALSE(approvals.IsApproved(library));
            ASSERT_TRUE(approvals.Approve(library)) << approvals.LastError();
            EXPECT_TRUE(platform::LibraryApproval(folder + "UserLibraries.txt").IsApproved(library));
        }

        // The program folder under the name: the palette full, the examples and settings found, the
        // project named on the command line opened and shown by its name.
        {
            ASSERT_TRUE(WriteBytes(program + kProductExecutableName, "program bytes"));
            TForm1::TOptions options;
            options.ExecutablePath = PathToQ(program + kProductExecutableName);
            options.Parameters = {project};
            options.ShowSplash = false;
            auto form = CreateMainForms(std::move(options));
            EXPECT_EQ(form->ProgramFolder(), program);
            EXPECT_EQ(ProgramFolder, program);
            QString error;
            ASSERT_TRUE(WriteComponentLibraries(form->LibraryFolderPath(), &error)) << error.toStdString();
            EXPECT_EQ(form->LibraryFolderPath(), program + kLibraryFolderName);
            form->resize(1100, 760);
            form->show();
            ASSERT_TRUE(test::SpinUntil([&] { return form->Shown(); }));
            form->ShowLibraryGroup(2);
            EXPECT_GT(form->Bibo().Entries().size(), 2u) << "the palette of the digital group";
            EXPECT_EQ(form->Projects().ProjectFileName(), project);
            EXPECT_TRUE(form->windowTitle().contains(PathToQ(project))) << form->windowTitle().toStdString();
            // The history (read from the settings under the program folder): the copy saved last
            // first, the project itself second.
            auto* first = form->findChild<QAction*>(QStringLiteral("History1"));
            auto* second = form->findChild<QAction*>(QStringLiteral("History2"));
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(first->text().toStdString(), (QStringLiteral("&1 ") + PathToQ(folder + "Kopie.prj")).toStdString());
            EXPECT_EQ(second->text().toStdString(), (QStringLiteral("&2 ") + PathToQ(project)).toStdString());
            EXPECT_TRUE(IsProgramExample(program + "Beispiele/Ampel.prj"));
            EXPECT_EQ(SettingsLocation().ProgramFolder(), program);

            // A macro saved from the window: the macro palette lists it from its folder.
            ASSERT_TRUE(form->Projects().SaveProject(folder + "Projekte/Regler.mak").Ok);
            EXPECT_EQ(form->MacroFolder(), folder + "Projekte/");

            // The package: a copy of the program with the project, under the name.
            TProjectPackager packager(form->Projects(), PathToQ(program + kProductExecutableName), SettingsLocation());
            const QString built = packager.BuildPackage(PathToQ(folder + "Paket"), QStringLiteral("gatter"));
            ASSERT_FALSE(built.isEmpty()) << packager.StatusLines().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(IsFile(folder + "Paket/comp.mod"));
            EXPECT_TRUE(IsFile(folder + "Paket/gatter"));
            ASSERT_TRUE(form->Projects().LoadPackagedProject(folder + "Paket").Ok);
            form->Projects().NewProject();
            form->close();
        }
        // The settings written at shut-down, under the program folder.
        EXPECT_TRUE(IsFile(program + kMainSettingsName));
        TMainSettings read;
        TIniFile settings(program + kMainSettingsName);
        ReadMainDirectories(settings, program, read);
        EXPECT_EQ(read.Macros, folder + "Projekte/");
    }
}

// Every message a window shows about a file names it as it is: the trust question, the palette's
// library, the states and settings of the run, the libraries and examples written, the recorder
// and table files. Each under a Polish name, a Japanese one and a plain one.
TEST_F(FileNamesTest, MessagesNameTheFileAsItIs) {
    InstallMessageHandlers();  // a fault that escapes goes to the program's message box
    SetSettingsLocation(TSettingsLocation());
    SetOutsideActionsAllowed(true);  // the recorder file is read where the project would read it
    // A fault reported as the program reports it: the text of its message box.
    const auto shown = [this](const std::function<void()>& fail) {
        boxes_.clear();
        try {
            fail();
            return QStringLiteral("(no fault)");
        } catch (...) {
            HandleApplicationException(std::current_exception());
        }
        return boxes_.size() == 1 ? boxes_[0] : QStringLiteral("(%1 message boxes)").arg(boxes_.size());
    };
    // A board whose flip-flop has a state to keep.
    TPlatine board;
    test::PlaceComponent<TBTRSFF>(board, 300, 300);

    struct Case {
        const char* what;
        // The message about the file named in the folder; the file it must name.
        std::function<QString(const std::string& folder, const std::string& name, std::string& file)> message;
    };
    const Case cases[] = {
        {"trust question: a file read",
         [](const std::string& folder, const std::string& name, std::string& file) {
             EXPECT_TRUE(WriteBytes(folder + name + ".dat", "1"));
             TOutsideActions actions;
             ListFileRead(actions, folder + name + ".dat");
             file = name + ".dat";  // in the folder where it really lies
             TOutsideActionsDialog dialog(folder + "Projekt.prj", actions.Descriptions());
             auto* list = dialog.findChild<QListWidget*>(QStringLiteral("Actions"));
             return list != nullptr && list->count() == 1 ? list->item(0)->text() : QString();
         }},
        {"trust question: a program started",
         [](const std::string& folder, const std::string& name, std::string& file) {
             file = folder + name + ".sh -v " + name;
             TBTEXE exe;
             exe.File = folder + name + ".sh";
             exe.Parameters = "-v " + name;
             TOutsideActions actions;
             exe.ListOutsideActions(actions);
             TOutsideActionsDialog dialog(folder + "Projekt.prj", actions.Descriptions());
             auto* list = dialog.findChild<QListWidget*>(QStringLiteral("Actions"));
             return list != nullptr && list->count() == 1 ? list->item(0)->text() : QString();
         }},
        {"palette library that cannot be opened",
         [&](const std::string& folder, const std::string& name, std::string& file) {
             file = folder + name + ".bib";
             return shown([&] {
                 TBibo bibo;
                 bibo.LayoutOnly = true;
                 bibo.LoadFile(file);
             });
         }},
        {"states of the run",
         [&](const std::string& folder, const std::string& name, std::string& file) {
             file = folder + "fehlt/";
             QString error;
             EXPECT_FALSE(SaveComponentStates(board, file + name + ".prj", &error));
             return error;
         }},
        {"speed setting",
         [&](const std::string& folder, const std::string&, std::string& file) {
             file = folder + "fehlt/";
             ProgramFolder = file;
             boxes_.clear();
             TRunControl run;
             run.SetSpeed(false);
             return boxes_.size() == 1 ? boxes_[0] : QString();
         }},
        {"component libraries",
         [](const std::string& folder, const std::string& name, std::string& file) {
             file = folder + name;  // a file, where the folder should go
             EXPECT_TRUE(WriteBytes(file, "x"));
             QString error;
             EXPECT_FALSE(WriteComponentLibraries(file + "/VRX_BIBO/", &error));
             return error;
         }},
        {"example projects",
         [](const std::string& folder, const std::string& name, std::string& file) {
             file = folder + name;
             EXPECT_TRUE(WriteBytes(file, "x"));
             QString error;
             EXPECT_FALSE(WriteExampleProjects(file + "/Beispiele", &error));
             return error;
         }},
        {"recorder file read",
         [&](const std::string& folder, const std::string& name, std::string& file) {
             file = folder + name + ".GRF";
             return shown([&] { ReadGrfFile(file); });
         }},
        {"recorder file written",
         [&](const std::string& folder, const std::string& name, std::string& file) {
             file = folder + "fehlt/" + name + ".GRF";
             return shown([&] { WriteGrfFile(file, TGrfData()); });
         }},
        {"table exported",
         [&](const std::string& folder, const std::string& name, std::string& file) {
             file = folder + "fehlt/" + name + ".txt";
             return shown([&] { WriteTableTextFile(file, {"1\t2"}); });
         }},
    };
    const char* const names[] = {"\xC5\x82\xC3\xB3" "d\xC5\xBA",  // łódź
                                 "\xE6\x97\xA5\xE6\x9C\xAC",      // 日本
                                 "plain"};
    for (const char* name : names) {
        const std::string folder = root_ + name + "/";
        ASSERT_TRUE(QDir().mkpath(PathToQ(folder)));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " under " + name);
            std::string file;
            const QString message = c.message(folder, name, file);
            EXPECT_TRUE(message.contains(PathToQ(file))) << message.toStdString();
        }
    }
}

// The stream's file-name strings: any name kept whole; names an older file holds as 8-bit
// code-page strings read as their characters; a code-page-only name written as an engine text of
// the same characters is written.
TEST(FileNameStream, NamesRoundTripAndOldStringsReadAsTheirCharacters) {
    struct Case {
        const char* written;     // what the writer was given
        bool asText;             // written as an engine text (WriteString) rather than a name
        const char* expected;    // the name ReadPath gives
    };
    const Case cases[] = {
        {"/home/\xC5\x81\xC3\xB3" "d\xC5\xBA/Gatter.prj", false, "/home/\xC5\x81\xC3\xB3" "d\xC5\xBA/Gatter.prj"},
        {"/\xE6\x95\xB0\xE6\x8D\xAE/a b'c.mak", false, "/\xE6\x95\xB0\xE6\x8D\xAE/a b'c.mak"},
        {"C:/M\xFCll/\x80uro.prj", true, "C:/M\xC3\xBCll/\xE2\x82\xACuro.prj"},
        {"plain/ascii.prj", true, "plain/ascii.prj"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            TWriter writer(&buffer);
            if (c.asText) {
                writer.WriteString(c.written);
            } else {
                writer.WritePath(c.written);
            }
            writer.FlushBuffer();
        }
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        TReader reader(&buffer);
        EXPECT_EQ(reader.ReadPath(), c.expected);
    }
    // An 8-bit string (tag 6) as the original program wrote it: the code page's characters.
    QByteArray old;
    old.append(char(6)).append(char(5)).append("M\xFCll.");
    QBuffer buffer(&old);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    EXPECT_EQ(reader.ReadPath(), "M\xC3\xBCll.");
}

// A project that names only code-page characters is written byte for byte as the old rule (the
// name as a code-page engine text) wrote it.
TEST_F(FileNamesTest, ProjectNamingCodePageCharactersIsSavedAsBefore) {
    ProgramFolder = root_;
    const auto save = [&](const std::string& helpFile, const std::string& target) {
        TNameHooks hooks;
        TProjectFiles files(&hooks);
        BuildProject(files.Project());
        files.Project().Window.HelpFile = helpFile;
        files.Project().Window.IconFile = helpFile;
        EXPECT_TRUE(files.SaveProject(target).Ok);
        return ReadBytes(target);
    };
    // The name as this program keeps it (UTF-8) and a stand-in of the same length in ASCII.
    const std::string name = "C:/M\xC3\xBCll/\xC3\x9C" "bersicht.chm";
    const QByteArray now = save(name, root_ + "now.prj");
    QByteArray before = save("C:/Mxll/Xbersicht.chm", root_ + "before.prj");
    // The stand-in replaced by what the old rule wrote: WriteString of the code-page text.
    QBuffer asText;
    asText.open(QIODevice::WriteOnly);
    {
        TWriter writer(&asText);
        writer.WriteString("C:/M\xFCll/\xDC" "bersicht.chm");
        writer.FlushBuffer();
    }
    QBuffer standIn;
    standIn.open(QIODevice::WriteOnly);
    {
        TWriter writer(&standIn);
        writer.WriteString("C:/Mxll/Xbersicht.chm");
        writer.FlushBuffer();
    }
    ASSERT_EQ(before.count(standIn.data()), 2);
    before.replace(standIn.data(), asText.data());
    EXPECT_EQ(now, before);
}

}  // namespace
}  // namespace nemrix
