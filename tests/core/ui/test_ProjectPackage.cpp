// The package builder and its dialog: the proposal, the target folder's questions and errors, the
// package's files and status lines, and the start of the built copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/Compiler.h"
#include "app/ProjectPackage.h"
#include "common/ChildProcess.h"
#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/digital/Bt_ram.h"
#include "components/digital/Bt_rom.h"
#include "components/digital/MemoryCommon.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_FileRead.h"
#include "components/system/BT_FileReadLine.h"
#include "components/system/BT_Sampler.h"
#include "components/system/Bt_sound.h"
#include "components/system/FileCommon.h"
#include "core/board/BoardTestSupport.h"
#include "core/files/ProjectFile.h"
#include "core/files/Startup.h"
#include "core/run/RetainedStates.h"
#include "core/stream/Codepage.h"
#include "core/model/ValueScope.h"
#include "core/stream/IniFile.h"
#include "frontpanel/elements/BT_Projektor.h"
#include "frontpanel/elements/ui/FP_Logo.h"
#include "frontpanel/elements/ui/FP_Projektor.h"
#include "frontpanel/instruments/BT_MediaPlayer.h"
#include "frontpanel/instruments/YtRecording.h"
#include "frontpanel/instruments/ui/FP_MediaPlayer.h"
#include "frontpanel/instruments/ui/FP_TABELLE.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/ui/FP_Designer.h"  // before Frontpl.h, whose inline members use it
#include "frontpanel/ui/Frontpl.h"
#include "hardware/boards/DLL_ETDL.h"
#include "hardware/boards/DLL_FtLib.h"
#include "hardware/boards/DLL_IOWarrior.h"
#include "hardware/boards/DLL_Velleman_K8055d.h"
#include "hardware/boards/DLL_Velleman_K8061.h"
#include "hardware/boards/DLL_Velleman_K8D.h"
#include "hardware/boards/DLL_Wasco.h"
#include "hardware/boards/IO_WASCO_PCI.h"
#include "hardware/boards/Io_Fischertechnik_RoboInterface.h"
#include "hardware/boards/Io_USB_Warrior.h"
#include "hardware/boards/io_Schmidt_ETDL.h"
#include "hardware/boards/io_Velleman_K8000.h"
#include "hardware/boards/io_Velleman_K8000_new.h"
#include "hardware/boards/io_Velleman_K8055_USB.h"
#include "hardware/boards/io_Velleman_K8061_USB.h"
#include "hardware/boards/DLL_DEDITEC_DELIB.h"
#include "hardware/boards/DLL_Phidgets.h"
#include "hardware/boards/Io_Phidgets_IFK.h"
#include "hardware/boards/io_Deditec_ReadDI.h"
#include "hardware/boards/io_TCTEC_Top16.h"
#include "hardware/modules/D2xxBinding.h"
#include "hardware/modules/DLL_CH341.h"
#include "hardware/modules/IO_CH341A.h"
#include "hardware/modules/IO_USBVEXO7.h"
#include "hardware/modules/Io_ELV_UAD8.h"
#include "hardware/modules/DLL_EasyBus.h"
#include "hardware/modules/DLL_HygroSens_USB.h"
#include "hardware/modules/IO_ELV_UIO88.h"
#include "hardware/modules/IO_EasyBus.h"
#include "hardware/modules/IO_HygroSens_USB_32In_32Out.h"
#include "hardware/modules/IO_HygroSens_USB_OUT8_IN8_AD4_DA.h"
#include "hardware/modules/IO_HygroSens_USB_Relaiskarte.h"
#include "hardware/modules/IO_USB_Serai812.h"
#include "hardware/modules/IntelHexRecords.h"
#include "hardware/protocols/IO_TCP_Pure.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/EzUsbController.h"
#include "platform/FileName.h"
#include "platform/VendorLibrary.h"

namespace nemrix {
namespace {

// Creates the missing parent folders first, because QFile::open() does not. A failed mkpath() is
// not reported by itself: it shows as the failed open that follows. A short write also gives
// false, so callers can wrap the call in ASSERT_TRUE. WriteOnly truncates, so writing a shorter
// text over an existing file leaves no tail of the old one.
bool WriteFile(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing or unreadable file gives the same empty array as an empty file. Comparing with
// non-empty bytes therefore also proves that the file exists, but absence needs a separate
// QFile::exists().
QByteArray ReadFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a test its own temporary tree with a program folder and, by name, a user folder. A timer
// answers the modal windows the packager opens. Such a window holds the test inside its nested
// event loop, and the timer still fires there, so the code under test can go on without a person
// at the screen.
class ProjectPackageTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The registrations are process-wide and have to
    // be in place before a test creates page elements by class name or reads a packaged project
    // back.
    static void SetUpTestSuite() {
        RegisterAllClasses();
        // The board's own classes, which the main window registers.
        test::RegisterBoardTestClasses();
    }

    void SetUp() override {
        // A fatal failure in SetUp() makes googletest skip the test body, so no test goes on
        // writing below an empty path.
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + QStringLiteral("/");
        // The running program: a stand-in executable with its program folder.
        program_ = root_ + QStringLiteral("program/");
        ASSERT_TRUE(WriteFile(program_ + QStringLiteral("nemrix"), "program bytes"));
        // A file written through QFile has no execute bits. They are set here because the package
        // test expects the copy to be executable, for others too, and the copy can take that only
        // from this file.
        QFile::setPermissions(program_ + QStringLiteral("nemrix"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // The library folder is a process-wide setting that several tests point into their own
        // tree. TearDown() puts this value back.
        savedLibraries_ = platform::VendorLibraryFolder();
        // Opening a project makes its folder the current one; the packages live in dir_, which
        // goes with the test.
        savedCurrent_ = QDir::currentPath();
        // Boxes: answered by answer_ (the texts are kept); No unless the test says otherwise.
        watchdog_.setInterval(10);
        // Runs on every tick of the timer and handles at most one window per tick, the topmost
        // modal one. With no modal window the cast below yields null and the tick does nothing.
        // Windows opened one after the other are therefore answered in the order they come up.
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The list of the files the project names: noted as offered, confirmed with a click on OK.
            if (modal != nullptr && modal->objectName() == QLatin1String("PackageFiles") && modal->isVisible()) {
                // The two children are found by object name and by type. If either is not there
                // the tick returns and leaves the dialog open, so a renamed list shows up as a
                // test that waits and not as a crash.
                auto* list = modal->findChild<QListWidget*>(QStringLiteral("Files"));
                auto* buttons = modal->findChild<QDialogButtonBox*>();
                if (list == nullptr || buttons == nullptr) return;
                // The list is replaced and not appended to, so it describes one appearance of the
                // chooser even if the dialog comes up again in the same test.
                offered_.clear();
                for (int i = 0; i < list->count(); ++i) {
                    offered_.push_back({list->item(i)->text(), list->item(i)->checkState() == Qt::Checked});
                }
                // The check marks are left as the dialog set them, so the confirmed selection is
                // the dialog's own default. Tests that need another selection set the packager's
                // ChooseFiles hook.
                QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                return;
            }
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) return;
            // Title and text are joined with "|" so that one string comparison checks both. The
            // entry is stored before the box is closed, so boxes_ keeps the order in which they
            // appeared.
            boxes_.push_back(box->windowTitle() + QStringLiteral("|") + box->text());
            // The icon decides the answer: a question gets Yes or No from answerYes_, anything
            // else, such as an error, gets OK. Closing the box ends its event loop and lets the
            // code that opened it continue.
            box->done(box->icon() == QMessageBox::Question ? (answerYes_ ? QMessageBox::Yes : QMessageBox::No)
                                                           : QMessageBox::Ok);
        });
        watchdog_.start();
    }
    // Puts the process-wide folders back for the tests that follow. It runs before the fixture's
    // members are destroyed, so the current folder has already left dir_ when QTemporaryDir
    // deletes that tree.
    void TearDown() override {
        watchdog_.stop();
        platform::SetVendorLibraryFolder(savedLibraries_);
        QDir::setCurrent(savedCurrent_);
    }

    std::unique_ptr<TProjectPackager> Packager(TProjectFiles& files, bool programWritable = true) {
        auto packager = std::make_unique<TProjectPackager>(
            files, program_ + QStringLiteral("nemrix"),
            TSettingsLocation(ToCp1252(program_), ToCp1252(root_ + QStringLiteral("user/")), programWritable));
        // The texts pile up over the whole test and are not cleared per build. A test that builds
        // several packages has to allow for the earlier entries or look at the last one.
        packager->SetStatusText = [this](const std::string& text) { statusTexts_.push_back(text); };
        return packager;
    }

    // The package dialog for the project file with its folder proposed below base (folder: the
    // proposal), shown and active, and its "Compilieren" clicked as the user clicks it, until its
    // last status line is "Fertig.".
    void CompileWithDialog(TProjectPackager& packager, const std::string& project, const QString& base, QString& folder) {
        // The dialog is a local of this helper, so the wait for the last line has to happen in
        // here: after the return its list no longer exists. The ASSERTs leave just the helper,
        // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        TCompiler dialog(packager);
        dialog.Prepare(project, base, program_);
        // Handed out before the click, so the caller knows the target folder even when the build
        // fails and the ASSERT at the end returns early.
        folder = dialog.CompilePath->text();
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // Emptied right before the click, so a list left from an earlier package cannot pass for
        // this one. If no chooser comes up, offered_ stays empty and a comparison with the
        // expected files fails.
        offered_.clear();
        QTest::mouseClick(dialog.CompileBtn, Qt::LeftButton);
        // The count is tested first because item(-1) of an empty list is null and would be
        // dereferenced. On a timeout the packager's lines are printed, which shows where the build
        // stopped.
        ASSERT_TRUE(test::SpinUntil([&] { return dialog.StatusLines->count() > 0 &&
                                                 dialog.StatusLines->item(dialog.StatusLines->count() - 1)->text() ==
                                                     QStringLiteral("Fertig."); }, 30000))
            << packager.StatusLines().join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir dir_;
    QString root_;
    QString program_;
    std::string savedLibraries_;
    QString savedCurrent_;
    QTimer watchdog_;
    // A plain member read at the moment a question box is closed, so a test has to set it before
    // the call that asks. The default No means an unexpected question stops a build instead of
    // overwriting files.
    bool answerYes_ = false;
    // Collected for the whole test. Tests that count the boxes of one step clear it themselves
    // before that step.
    std::vector<QString> boxes_;
    std::vector<std::string> statusTexts_;
    // The files the chooser offered (as listed, ticked or not) the last time it came up.
    std::vector<std::pair<QString, bool>> offered_;
};

TEST_F(ProjectPackageTest, ProposalAndBrowsing) {
    // The expected folder is the projects folder, "compilation_", the project's base name in lower
    // case and a slash: "/data/Lab/Mixer.prj" gives "/data/Lab/compilation_mixer/". A missing end
    // slash is added. Without a project the folder ends in "compilation_/" while the program is
    // called "compilation". The Windows path shows that "\" separates folders too and that ".PRJ"
    // is cut off like ".prj".
    struct Case {
        std::string project;
        QString projectsFolder;
        QString folder;
        QString name;
    };
    // Shows up in a result just where the projects folder is empty: then the proposal falls back
    // to the program folder.
    const QString programFolder = QStringLiteral("/opt/Nemrix/");
    const std::vector<Case> cases = {
        {"/data/Lab/Mixer.prj", QStringLiteral("/data/Lab/"), QStringLiteral("/data/Lab/compilation_mixer/"),
         QStringLiteral("mixer")},
        {"/data/Lab/Mixer.prj", QStringLiteral("/data/Lab"), QStringLiteral("/data/Lab/compilation_mixer/"),
         QStringLiteral("mixer")},
        {"", QStringLiteral("/data/Lab/"), QStringLiteral("/data/Lab/compilation_/"), QStringLiteral("compilation")},
        {"/data/Lab/Mixer.prj", QString(), QStringLiteral("/opt/Nemrix/compilation_mixer/"), QStringLiteral("mixer")},
        {"C:\\Work\\Mixer.PRJ", QStringLiteral("/data/Lab/"), QStringLiteral("/data/Lab/compilation_mixer/"),
         QStringLiteral("mixer")},
    };
    TProjectFiles files;
    auto packager = Packager(files);
    for (const Case& c : cases) {
        TCompiler dialog(*packager);
        // A line from an imagined earlier build. The count of 0 below shows that Prepare() empties
        // the list, so old results do not stand above the new ones.
        dialog.StatusLines->addItem(QStringLiteral("left over"));
        dialog.Prepare(c.project, c.projectsFolder, programFolder);
        EXPECT_EQ(dialog.CompilePath->text(), c.folder) << c.project;
        EXPECT_EQ(dialog.FileEdit->text(), c.name) << c.project;
        EXPECT_EQ(dialog.StatusLines->count(), 0);
        // Browsing swaps the base and keeps the last folder name: "/srv/Out" becomes
        // "/srv/Out/compilation_mixer/". The chosen path comes without an end slash and gets one.
        if (c.project == "/data/Lab/Mixer.prj") {
            dialog.ApplyBrowsedFolder(QStringLiteral("/srv/Out"));
            EXPECT_EQ(dialog.CompilePath->text(), QStringLiteral("/srv/Out/compilation_mixer/"));
        }
    }
    // A dialog on which Prepare() was not called, so these properties come from its construction
    // alone. The empty extension label fits the program copies of the other tests, which are named
    // "mixer" without an ending.
    TCompiler dialog(*packager);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Compiler"));
    EXPECT_TRUE(dialog.CompileBtn->isDefault());
    EXPECT_TRUE(dialog.ExtensionLabel->text().isEmpty());
}

// The dialog's texts beside its fields, in each language.
TEST_F(ProjectPackageTest, TheFieldsTextsInEachLanguage) {
    const struct {
        int language;
        const char* folder;
        const char* name;
    } cases[] = {
        {0, "Das Projekt wird in diesen Ordner compiliert. Der Ordner wird ggf. angelegt.",
         "Name der ausf\u00fchrbaren Datei: (ohne Endung)"},
        {1, "The project is compiled to this directory. The directory will be created, if necessary.",
         "Name of executable file. (without extension)"},
        {2, "Le projet est compil\u00e9 dans ce r\u00e9pertoire. Le r\u00e9pertoire sera cr\u00e9\u00e9, si n\u00e9cessaire.",
         "Nom du fichier ex\u00e9cutable. (sans extension)"},
    };
    TProjectFiles files;
    auto packager = Packager(files);
    for (const auto& c : cases) {
        // The language has to be set before the dialog is constructed: the labels are compared
        // straight after construction, with no call in between that could translate them. The
        // scope object is declared first and so also outlives the dialog.
        test::ScopedLanguage scoped(c.language);
        TCompiler dialog(*packager);
        EXPECT_EQ(dialog.Label1->text().toStdString(), c.folder) << c.language;
        // toStdString() gives UTF-8, so the accented letters of the French and German texts are
        // compared as UTF-8 bytes.
        EXPECT_EQ(dialog.Label2->text().toStdString(), c.name) << c.language;
    }
}

TEST_F(ProjectPackageTest, TargetFolderQuestionAndCreationError) {
    // Goes through German, English and French. The language number is also the index into the
    // arrays of expected texts below, so their order has to stay German, English, French.
    for (int language : {0, 1, 2}) {
        test::ScopedLanguage scoped(language);
        boxes_.clear();
        TProjectFiles files;
        auto packager = Packager(files);
        // An existing folder asks once; No copies and writes nothing.
        const QString existing = root_ + QStringLiteral("existing%1/").arg(language);
        ASSERT_TRUE(QDir().mkpath(existing));
        answerYes_ = false;
        // The empty result is how the packager reports that no program copy was made; callers tell
        // success from refusal by it alone.
        EXPECT_TRUE(packager->BuildPackage(existing, QStringLiteral("mixer")).isEmpty());
        ASSERT_EQ(boxes_.size(), 1u);
        const QString question[] = {
            QStringLiteral("Compiler|Das Zielerzeichnis existiert schon. Darin enthaltene Dateien werden überschrieben.\n"
                           "Möchten Sie das Projekt trotzdem compilieren?"),
            QStringLiteral("Compiler|The destination directory already exists! Existing files will be overwritten.\n"
                           "Continue compilation?"),
            QStringLiteral("Compiler|Le dossier de destination existe déjà ! Les fichiers existants seront écrasés.\n"
                           "Continuer la compilation?")};
        EXPECT_EQ(boxes_[0], question[language]);
        // "." and ".." are filtered out because every folder lists them. What is left must be
        // nothing at all, neither files nor an empty "Settings" folder.
        EXPECT_TRUE(QDir(existing).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        const QString notCreated[] = {QStringLiteral(" ... *** NICHT ERSTELLT ***"), QStringLiteral(" ... *** NOT CREATED ***"),
                                      QStringLiteral(" ... *** NON CREE ***")};
        // A refused overwrite is reported with the same "not created" line as a folder that could
        // not be made, although the folder exists. It is the single line: the packager stops
        // before the program copy.
        EXPECT_EQ(packager->StatusLines(), QStringList{existing + notCreated[language]});

        // A folder that cannot be created (below a file, which no user can create folders in).
        boxes_.clear();
        // Running as root would get round a folder without write permission, but not round a plain
        // file in the middle of the path.
        ASSERT_TRUE(WriteFile(root_ + QStringLiteral("plain"), "x"));
        const QString impossible = root_ + QStringLiteral("plain/out/");
        EXPECT_TRUE(packager->BuildPackage(impossible, QStringLiteral("mixer")).isEmpty());
        const QString error[] = {QStringLiteral("Compiler|Zielverzeichnis konnte nicht angelegt werden."),
                                 QStringLiteral("Compiler|Error in creation of destination directory."),
                                 QStringLiteral("Compilateur|Erreur dans la création du dossier de destination.")};
        // One box and no question before it, since the target does not exist. The French title
        // differs between the two boxes, "Compiler" on the question and "Compilateur" on the
        // error, so the titles cannot be shared.
        EXPECT_EQ(boxes_, std::vector<QString>{error[language]});
        EXPECT_EQ(packager->StatusLines(), QStringList{impossible + notCreated[language]});
        // statusTexts_ is not cleared between the rounds, so this covers the refused and the
        // failed build of the languages tried so far.
        EXPECT_TRUE(statusTexts_.empty()) << "nothing was packaged";
    }
}

TEST_F(ProjectPackageTest, PackageOfAProjectWithMacrosDriversAndFiles) {
    // The language file in the program folder; the colours there too; the speed only as the user's
    // copy (the program folder is not writable).
    ASSERT_TRUE(WriteFile(program_ + QStringLiteral("SPRACHE.INI"), "[Sprache]\r\nSprache=0\r\n"));
    ASSERT_TRUE(WriteFile(program_ + QStringLiteral("Settings/Colors.dat"), "colours"));
    ASSERT_TRUE(WriteFile(root_ + QStringLiteral("user/Settings/SPEED.INI"), "user speed"));
    // Two different texts for one settings file, so the content found in the package tells which
    // of the two places it was read from.
    ASSERT_TRUE(WriteFile(program_ + QStringLiteral("Settings/SPEED.INI"), "shipped speed"));
    // The vendor library the K8055 driver loads, in the program's library folder.
    platform::SetVendorLibraryFolder(ToCp1252(root_ + QStringLiteral("libs/")));
    ASSERT_TRUE(WriteFile(root_ + QStringLiteral("libs/libK8055D.so"), "k8055 library"));
    // Two memory files of one name in two folders, and a third one that is not there.
    ASSERT_TRUE(WriteFile(root_ + QStringLiteral("a/data.txt"), "first"));
    ASSERT_TRUE(WriteFile(root_ + QStringLiteral("b/data.txt"), "second"));
    ASSERT_TRUE(WriteFile(root_ + QStringLiteral("c/unused.txt"), "not read at the start"));

    TProjectFiles files;
    test::CircuitHarness h;
    TPlatine& main = files.MainBoard();
    // Places a hardware component with a K8055 driver on the given board. Each one adds a library
    // line to the status list and a section to HARDWARE.INI, which is how the order of the boards
    // becomes visible.
    const auto hardware = [&h](TPlatine& board) {
        auto component = NewObject<TBTHardware>();
        component->SetDriver(NewObject<TK8055>());
        return &h.Place(board, std::move(component));
    };
    // Adds a memory that names a file. autoLoad decides whether it reads the file at the run
    // start, and with it whether the file belongs in the package.
    const auto rom = [&h](TPlatine& board, const QString& file, bool autoLoad) {
        TBTROM& memory = h.AddOn<TBTROM>(board);
        memory.FileName = ToCp1252(file);
        memory.AutoLoad = autoLoad;
    };
    // The order of these calls fixes the expected results. The walk takes a board's objects in
    // turn and enters a macro where it meets it: main board 1 with its driver, first macro 2, the
    // macro inside it 3 with a/data.txt, second macro 4 with b/data.txt, and then the main board's
    // own memories.
    hardware(main);
    TMakro& first = h.AddMacro(main);
    hardware(*first.InnerBoard());
    TMakro& inner = h.AddMacro(*first.InnerBoard());
    hardware(*inner.InnerBoard());
    rom(*inner.InnerBoard(), root_ + QStringLiteral("a/data.txt"), true);
    TMakro& second = h.AddMacro(main);
    hardware(*second.InnerBoard());
    rom(*second.InnerBoard(), root_ + QStringLiteral("b/data.txt"), true);
    rom(main, root_ + QStringLiteral("a/data.txt"), true);
    rom(main, root_ + QStringLiteral("c/unused.txt"), false);
    rom(main, root_ + QStringLiteral("missing/gone.txt"), true);

    // With a program folder that is not writable the settings are looked up in the user's folder
    // first. The colours exist just in the program folder, so they also show the fallback to the
    // shipped file.
    auto packager = Packager(files, false);
    const QString folder = root_ + QStringLiteral("Out/compilation_mixer/");
    // Two seconds are taken off because file systems may store times more coarsely than the clock
    // gives them; without this a copy made in the same instant could look older than the test.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const QString copy = packager->BuildPackage(folder, QStringLiteral("mixer"));
    EXPECT_TRUE(boxes_.empty());
    ASSERT_EQ(copy, folder + QStringLiteral("mixer"));

    // The folders and the program copy, executable and dated now.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Settings")).isDir());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("Data")).isDir());
    const QFileInfo program(copy);
    EXPECT_EQ(ReadFile(copy), "program bytes");
    EXPECT_TRUE(program.isExecutable());
    EXPECT_TRUE(program.permissions().testFlag(QFile::ExeOther));
    EXPECT_GE(program.lastModified(), before);
    // The settings files from where the program reads them.
    EXPECT_EQ(ReadFile(folder + QStringLiteral("SPRACHE.INI")), "[Sprache]\r\nSprache=0\r\n");
    EXPECT_EQ(ReadFile(folder + QStringLiteral("Settings/Colors.dat")), "colours");
    EXPECT_EQ(ReadFile(folder + QStringLiteral("Settings/SPEED.INI")), "user speed");
    // The vendor library under the loader's name, the memory file read at the run start (the first
    // one of its name), and nothing of the memory that does not read its file.
    EXPECT_EQ(ReadFile(folder + QStringLiteral("lib/libK8055D.so")), "k8055 library");
    EXPECT_EQ(ReadFile(folder + QStringLiteral("data.txt")), "first");
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("unused.txt")));

    // The boards numbered depth-first from 1.
    TIniFile ini(HardwareIniName(ToCp1252(folder)));
    // A section name starts with the board number and a dot. Cutting at the first dot leaves the
    // number, so four boards with one driver each give exactly "1" to "4", in the order they were
    // written.
    std::vector<std::string> sections = ini.ReadSections();
    std::vector<std::string> boards;
    for (const std::string& s : sections) boards.push_back(s.substr(0, s.find('.')));
    EXPECT_EQ(boards, (std::vector<std::string>{"1", "2", "3", "4"}));

    // "comp.mod" reads back into an equal project (as the packaged copy reads it: the editor's
    // project folder stays the project's own, where its files are looked up).
    TProjectFiles back;
    const std::string projectFolder = ProjectFolder;
    const std::string projectsFolder = TProjectFiles::ProjectsFolder();
    const TFileResult loaded = back.LoadPackagedProject(ToCp1252(folder));
    // Both folders are put back before the ASSERT below. A failed ASSERT leaves the test at once,
    // and the later tests would then look for project files in a package that is already deleted.
    TProjectFiles::SetProjectsFolder(projectsFolder);
    ProjectFolder = projectFolder;
    ASSERT_TRUE(loaded.Ok) << loaded.Error;
    // An ASSERT, because the loop indexes both lists with the count of the original. The class
    // names are compared position by position, so a changed order fails as well as a lost
    // component.
    ASSERT_EQ(back.MainBoard().Objects.size(), main.Objects.size());
    for (std::size_t i = 0; i < main.Objects.size(); ++i) {
        EXPECT_EQ(back.MainBoard().Objects[i]->ClassName(), main.Objects[i]->ClassName());
    }
    EXPECT_TRUE(files.ProjectFileName().empty()) << "the project keeps its name";

    // The status lines: every destination by its real name; the second data.txt and the missing
    // file fail, packaging goes on; no kernel driver; an empty line and "Fertig." at the end.
    const QStringList lines = packager->StatusLines();
    const QString ok = QStringLiteral(" ... OK");
    const QString failed = QStringLiteral(" ... *** FEHLER ***");
    const QStringList expected = {
        folder + ok,
        folder + QStringLiteral("mixer") + ok,
        folder + QStringLiteral("SPRACHE.INI") + ok,
        folder + QStringLiteral("Settings/Colors.dat") + ok,
        folder + QStringLiteral("Settings/SPEED.INI") + ok,
        folder + QStringLiteral("comp.mod") + ok,
        folder + QStringLiteral("lib/libK8055D.so") + ok,
        folder + QStringLiteral("lib/libK8055D.so") + ok,
        folder + QStringLiteral("lib/libK8055D.so") + ok,
        folder + QStringLiteral("data.txt") + ok,
        folder + QStringLiteral("lib/libK8055D.so") + ok,
        folder + QStringLiteral("data.txt") + failed,
        folder + QStringLiteral("data.txt") + ok,
        folder + QStringLiteral("gone.txt") + failed,
        folder + QStringLiteral("Settings/HARDWARE.INI") + ok,
        QString(),
        QStringLiteral("Fertig."),
    };
    // Compared as a whole, so a missing, extra or moved line fails too, and with it a line for
    // unused.txt.
    EXPECT_EQ(lines, expected);
    for (const QString& line : lines) EXPECT_FALSE(line.contains(QStringLiteral("gwiopm"), Qt::CaseInsensitive));
    // One pair for the whole build: a text at the start and "---" at the end, even though two of
    // the files failed.
    EXPECT_EQ(statusTexts_, (std::vector<std::string>{"Compilation...", "---"}));

    // Packaging again into the same folder asks once and overwrites every file.
    ASSERT_TRUE(WriteFile(program_ + QStringLiteral("nemrix"), "new program"));
    ASSERT_TRUE(WriteFile(root_ + QStringLiteral("a/data.txt"), "first, changed"));
    // A section for a board 9 that the project does not have. If the packager merely updated the
    // existing file, this section would survive and the count below would be 5 instead of 4.
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("Settings/HARDWARE.INI"), "[9.OLD1]\r\nA=1\r\n"));
    answerYes_ = true;
    {
        // The new language applies to a packager made earlier, so the texts are looked up during
        // the build. The end line is read inside the scope, next to the build that wrote it.
        test::ScopedLanguage english(1);
        EXPECT_EQ(packager->BuildPackage(folder, QStringLiteral("mixer")), copy);
        EXPECT_EQ(packager->StatusLines().back(), QStringLiteral("Completed."));
    }
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(ReadFile(copy), "new program");
    // data.txt was already there from the first build, and yet a/data.txt replaces it while
    // b/data.txt is refused again. What counts is the source that took the name in this build, not
    // whether a file of that name lies in the folder.
    EXPECT_EQ(ReadFile(folder + QStringLiteral("data.txt")), "first, changed");
    EXPECT_EQ(TIniFile(HardwareIniName(ToCp1252(folder))).ReadSections().size(), 4u) << "written afresh";
    // The lines keep the language they were written in, although the English scope has ended. The
    // two errors are b/data.txt and gone.txt, as in the first build.
    EXPECT_EQ(packager->StatusLines().filter(QStringLiteral("*** ERROR ***")).size(), 2);
}

TEST_F(ProjectPackageTest, FilesTheComponentsUse) {
    // Pairs a source path with the component that names it. The file's own relative path serves as
    // its content, so a wrong file in the package is recognised by what it contains.
    struct Case {
        const char* file;  // below the test folder; empty: the component names none
        std::function<void(test::CircuitHarness& h, TPlatine& board, const std::string& file)> place;
    };
    const std::vector<Case> cases = {
        {"sounds/Ding.wav", [](test::CircuitHarness& h, TPlatine& b, const std::string& f) { h.AddOn<TBTSound>(b).FileName = f; }},
        {"libs/libuser.so", [](test::CircuitHarness& h, TPlatine& b, const std::string& f) { h.AddOn<TBTDLL>(b).DllPath = f; }},
        {"in/bytes.bin", [](test::CircuitHarness& h, TPlatine& b, const std::string& f) { h.AddOn<TBTFileRead>(b).FileName = f; }},
        {"in/lines.txt", [](test::CircuitHarness& h, TPlatine& b, const std::string& f) { h.AddOn<TBTFileReadLine>(b).FileName = f; }},
        {"samples/take.wav", [](test::CircuitHarness& h, TPlatine& b, const std::string& f) {
             TBTSampler& sampler = h.AddOn<TBTSampler>(b);
             sampler.SampleFileName = f;
             sampler.RecordToFile = true;
         }},
        {"", [](test::CircuitHarness& h, TPlatine& b, const std::string&) { h.AddOn<TBTFileRead>(b).FileName.clear(); }},
    };
    for (const Case& c : cases) {
        TProjectFiles files;
        test::CircuitHarness h;
        const QString source = root_ + QString::fromLatin1(c.file);
        if (*c.file != 0) { ASSERT_TRUE(WriteFile(source, c.file)); }
        // On a macro's board, which the walk enters.
        TMakro& macro = h.AddMacro(files.MainBoard());
        c.place(h, *macro.InnerBoard(), *c.file != 0 ? ToCp1252(source) : std::string());
        auto packager = Packager(files);
        // c is a reference into the vector, so its address minus the start of the array is the
        // case's index: pkg0/, pkg1/ and so on. A loop variable taken by value would break this.
        const QString folder = root_ + QStringLiteral("pkg%1/").arg(&c - cases.data());
        // CopyComponentFiles() is called directly here, without BuildPackage() in front of it, so
        // the test makes the target folder itself and expects no lines for the program or the
        // settings.
        ASSERT_TRUE(QDir().mkpath(folder));
        packager->CopyComponentFiles(files.MainBoard(), folder);
        if (*c.file == 0) {
            // An empty file name is no file at all: it gives neither a copy nor an error line.
            EXPECT_TRUE(packager->StatusLines().isEmpty());
            continue;
        }
        // The source's folders are dropped, so "sounds/Ding.wav" arrives as "Ding.wav" directly in
        // the package folder.
        const QString name = QFileInfo(source).fileName();
        EXPECT_EQ(packager->StatusLines(), QStringList{folder + name + QStringLiteral(" ... OK")}) << c.file;
        EXPECT_EQ(ReadFile(folder + name), c.file);
    }
}

TEST_F(ProjectPackageTest, DriversCarryTheirVendorLibraries) {
    // Each driver's libraries go to lib/ of the package under the names given here, and the
    // driver's loader, pointed at that folder, tries exactly those files: the copy is found there.
    // The library folder holds every library but the 64-bit Wasco one, which then fails alone.
    struct Case {
        // Used in the trace of a failure; it does not take part in the comparison.
        const char* driver;
        std::function<std::unique_ptr<TIOInterface>()> make;
        std::vector<const char*> libraries;
        // A function and not a stored list, so that the loaders are asked after the library folder
        // has been pointed at the package.
        std::function<std::vector<platform::VendorLibrary*>()> loaders;
    };
    // Wraps one loader in the list type the cases use. The case lambdas capture it by reference,
    // so it has to stay declared before them and live as long as they are called.
    const auto one = [](platform::VendorLibrary& library) { return std::vector<platform::VendorLibrary*>{&library}; };
    const std::vector<Case> cases = {
        {"ROBO Interface", [] { return NewObject<TRoboInterface>(); }, {"libFTLib.so"}, [&] { return one(FtLibLibrary()); }},
        {"K8055", [] { return NewObject<TK8055>(); }, {"libK8055D.so"}, [&] { return one(K8055Library()); }},
        {"K8061", [] { return NewObject<TK8061>(); }, {"libK8061.so"}, [&] { return one(K8061Library()); }},
        {"UIO88", [] { return NewObject<TUIO88>(); }, {"libUIO88.so"}, [&] { return one(UIO88Library()); }},
        {"EasyBus", [] { return NewObject<TEasyBus>(); }, {"libB32E.so"}, [&] { return one(EasyBusLibrary()); }},
        {"ETDL read DI", [] { return NewObject<TETDL_ReadDI>(); }, {"libETDL.so"}, [&] { return one(ETDLLibrary()); }},
        {"ETDL read AI", [] { return NewObject<TETDL_ReadAI>(); }, {"libETDL.so"}, [&] { return one(ETDLLibrary()); }},
        {"H-TRONIC 32 in 32 out", [] { return NewObject<THT_USB_32In32Out>(); }, {"libUSB32IO.so"},
         [&] { return one(USB32IO().Library); }},
        {"H-TRONIC 8841", [] { return NewObject<THT_USB_8841>(); }, {"libUSB8IOADD.so"},
         [&] { return one(USB8IOADD().Library); }},
        {"H-TRONIC relays", [] { return NewObject<THT_USB_REL>(); }, {"libUSB8IO.so"}, [&] { return one(USB8IO().Library); }},
        {"IO-Warrior", [] { return NewObject<TWarrior>(); }, {"libiowkit.so"}, [&] { return one(IowKitLibrary()); }},
        {"IO-Warrior 56", [] { return NewObject<TWarrior56>(); }, {"libiowkit.so"}, [&] { return one(IowKitLibrary()); }},
        {"Wasco", [] { return NewObject<TWasco>(); }, {"libWasco.so", "libWasco64.so"},
         [] { return std::vector<platform::VendorLibrary*>{&WascoLibrary(), &Wasco64Library()}; }},
        {"K8000", [] { return NewObject<TK8000>(); }, {"libK8D.so"}, [&] { return one(K8DLibrary()); }},
        {"K8000N", [] { return NewObject<TK8000N>(); }, {"libK8D.so"}, [&] { return one(K8DLibrary()); }},
        // The program's own libraries over libusb and libftdi1.
        {"CH341A", [] { return NewObject<TCH341A>(); }, {"libCH341DLL.so"}, [&] { return one(CH341Library()); }},
        {"USB-VEXO7", [] { return NewObject<TUSBVEXO7>(); }, {"libUVEXO7DLL.so"}, [&] { return one(UVEXO7Library()); }},
        {"TC-TEC Top16 (D2XX)", [] { return NewObject<TTop16>(); }, {"libFTD2XX.so"}, [&] { return one(FTD2XXLibrary()); }},
        {"ELV UAD 8 (D2XX)", [] { return NewObject<TUAD8>(); }, {"libFTD2XX.so"}, [&] { return one(FTD2XXLibrary()); }},
        {"DELIB digital in", [] { return NewObject<TDEDITEC_ReadDI>(); }, {"libdelib.so"}, [&] { return one(DelibLibrary()); }},
        {"Phidgets servo", [] { return NewObject<TPhidgets_Servo>(); }, {"libphidget20.so"},
         [&] { return one(Phidget20Library()); }},
        {"TCP client (no library)", [] { return NewObject<TPureTCP>(); }, {}, [] { return std::vector<platform::VendorLibrary*>{}; }},
    };
    const QString libraries = root_ + QStringLiteral("libs/");
    // The libraries are written before the first case runs, and each file contains its own name.
    // Drivers that share a library write it more than once with the same bytes.
    for (const Case& c : cases) {
        for (const char* library : c.libraries) {
            if (std::strcmp(library, "libWasco64.so") != 0) {
                ASSERT_TRUE(WriteFile(libraries + QString::fromLatin1(library), library));
            }
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        // Set again for every case, because the end of the case before left the setting on that
        // case's package folder.
        platform::SetVendorLibraryFolder(ToCp1252(libraries));
        TProjectFiles files;
        test::CircuitHarness h;
        auto component = NewObject<TBTHardware>();
        component->SetDriver(c.make());
        // On a macro's board, which the walk enters.
        h.Place(*h.AddMacro(files.MainBoard()).InnerBoard(), std::move(component));
        auto packager = Packager(files);
        const QString folder = root_ + QStringLiteral("pkg%1/").arg(&c - cases.data());
        ASSERT_TRUE(QDir().mkpath(folder));
        packager->CopyComponentFiles(files.MainBoard(), folder);

        // Built from the same list that describes the driver, in its order. For Wasco this gives
        // an OK line for the first library and an error line for the 64-bit one, which shows that
        // a missing library does not keep the other from being copied.
        QStringList expected;
        for (const char* library : c.libraries) {
            const QString name = QString::fromLatin1(library);
            const bool present = name != QLatin1String("libWasco64.so");
            expected << folder + QStringLiteral("lib/") + name +
                            (present ? QStringLiteral(" ... OK") : QStringLiteral(" ... *** FEHLER ***"));
            EXPECT_EQ(ReadFile(folder + QStringLiteral("lib/") + name), present ? QByteArray(library) : QByteArray()) << library;
        }
        EXPECT_EQ(packager->StatusLines(), expected);
        // The "lib" folder is made for a first library and not in advance, so a driver without one
        // leaves no trace in the package.
        if (c.libraries.empty()) {
            EXPECT_FALSE(QFile::exists(folder + QStringLiteral("lib"))) << "no empty library folder";
        }

        // The loaders look for these very files in the package's library folder.
        platform::SetVendorLibraryFolder(ToCp1252(folder + QStringLiteral("lib/")));
        const std::vector<platform::VendorLibrary*> loaders = c.loaders();
        // Guards the loop, which uses one index for both lists. The loaders have to come in the
        // order in which the case names its libraries.
        ASSERT_EQ(loaders.size(), c.libraries.size());
        for (std::size_t i = 0; i < loaders.size(); ++i) {
            // Compares the last path the loader would try. The earlier candidates are left open,
            // so the test pins the library folder and the file name but not what a loader looks
            // for before them.
            EXPECT_EQ(loaders[i]->Candidates().back(), ToCp1252(folder + QStringLiteral("lib/")) + c.libraries[i]);
        }
    }
}

TEST_F(ProjectPackageTest, OnlyTheTickedFilesTheProjectNamesGoAlong) {
    TProjectFiles files;
    test::CircuitHarness h;
    const QString sound = root_ + QStringLiteral("sounds/Ding.wav");
    const QString key = root_ + QStringLiteral("keys/id_ed25519");
    ASSERT_TRUE(WriteFile(sound, "ding"));
    ASSERT_TRUE(WriteFile(key, "secret"));
    // The sound is placed before the readers, and the chooser's list is expected in that order.
    // The packager has to collect the names in the order of the walk and drop a repeated one at
    // its second appearance.
    h.AddOn<TBTSound>(files.MainBoard()).FileName = ToCp1252(sound);
    // Named twice (on a macro's board too): offered once.
    h.AddOn<TBTFileRead>(files.MainBoard()).FileName = ToCp1252(key);
    h.AddOn<TBTFileRead>(*h.AddMacro(files.MainBoard()).InnerBoard()).FileName = ToCp1252(key);
    auto packager = Packager(files);
    const QString folder = root_ + QStringLiteral("pkg/");
    std::vector<std::string> offered;
    QStringList presentWhenAsked;
    // Stands in for the user: it notes what was offered and returns the sound alone, as if the
    // other file had been unticked. The returned names must be spelled as they were offered, since
    // they are what the packager has to match.
    packager->ChooseFiles = [&](const std::vector<std::string>& named) {
        offered = named;
        // Listed while the packager waits for the answer. Reading the folder after the build could
        // not tell whether the question came first.
        presentWhenAsked = QDir(folder).entryList(QDir::Files);
        return std::vector<std::string>{ToCp1252(sound)};
    };
    // Leaving a file out is a choice and not a failure, so the build still returns the path of the
    // program copy.
    ASSERT_FALSE(packager->BuildPackage(folder, QStringLiteral("mixer")).isEmpty());
    EXPECT_EQ(offered, (std::vector<std::string>{ToCp1252(sound), ToCp1252(key)}));
    EXPECT_EQ(presentWhenAsked, QStringList{}) << "asked before anything was copied";
    EXPECT_EQ(ReadFile(folder + QStringLiteral("Ding.wav")), "ding");
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("id_ed25519")));
    const QStringList keyLines = packager->StatusLines().filter(QStringLiteral("id_ed25519"));
    // The loop below would pass without looking at anything if there were no lines. A file left
    // out must be reported, and with a text of its own instead of the error text.
    ASSERT_FALSE(keyLines.isEmpty());
    for (const QString& line : keyLines) EXPECT_TRUE(line.endsWith(QStringLiteral(" ... nicht gewählt"))) << line.toStdString();
}

TEST_F(ProjectPackageTest, FileNamesThatWouldLeaveThePackageAreRefused) {
    TProjectFiles files;
    test::CircuitHarness h;
    // Names whose last part is no usable file name: empty after "/tmp/", ".", and ".." with either
    // separator. Qt does not treat "\" as a separator on Linux, so the backslash case holds only
    // if the packager splits such names itself. Joined to "pkg/", a ".." would point at the folder
    // above the package.
    for (const char* name : {"/tmp/", "/tmp/.", "/tmp/..", "C:\\Daten\\..", ""}) {
        TBTROM& memory = h.AddOn<TBTROM>(files.MainBoard());
        memory.FileName = name;
        memory.AutoLoad = true;
    }
    auto packager = Packager(files);
    const QString folder = root_ + QStringLiteral("pkg/");
    ASSERT_TRUE(QDir().mkpath(folder));
    packager->CopyComponentFiles(files.MainBoard(), folder);
    // Five memories but four errors: the entry without a name is skipped silently, as in the test
    // of the components' files.
    EXPECT_EQ(packager->StatusLines().filter(QStringLiteral("*** FEHLER ***")).size(), 4) << "the empty name is no file";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    // The folder above the package, where a ".." would lead. The test's own entries there are
    // folders, so any plain file in it would have come from the packager.
    EXPECT_EQ(QDir(root_).entryList(QDir::Files), QStringList{});
}

TEST_F(ProjectPackageTest, FrontPanelFilesAndSettings) {
    // Each file contains its own relative path, so the checks below also tell which source a copy
    // came from. "Panel.ico" exists, but the panel names "Missing.ico".
    for (const char* name : {"pictures/Logo.png", "records/Run.grf", "help/Panel.pdf", "icons/Panel.ico",
                             "templates/Report.dot", "templates/Sheet.xlt"}) {
        ASSERT_TRUE(WriteFile(root_ + QString::fromLatin1(name), name));
    }
    // Two builds that differ in AutoSave alone, so the settings file is the one thing that may
    // change between them.
    for (bool autoSave : {true, false}) {
        // Declared before the window and therefore destroyed after it, since the window shows this
        // page and does not own it.
        TDesign page;
        auto window = std::make_unique<TFrontplatte>();
        window->SetRootPage(&page);
        // AddElement() works by class name and hands back a base pointer. The cast checks that the
        // name produced the expected class before its fields are set.
        auto* logo = dynamic_cast<TLogo*>(page.AddElement("TLogo"));
        auto* recorder = dynamic_cast<TFPGraf*>(page.AddElement("TFPGraf"));
        ASSERT_TRUE(logo != nullptr && recorder != nullptr);
        auto* table = dynamic_cast<TTabelle*>(page.AddElement("TTabelle"));
        ASSERT_NE(table, nullptr);
        table->WordTemplate = ToCp1252(root_ + QStringLiteral("templates/Report.dot"));
        table->ExcelTemplate = ToCp1252(root_ + QStringLiteral("templates/Sheet.xlt"));
        logo->FileName = ToCp1252(root_ + QStringLiteral("pictures/Logo.png"));
        recorder->SetImportFile(ToCp1252(root_ + QStringLiteral("records/Run.grf")));
        window->Options.AutoSave = autoSave;
        window->Options.HelpFile = ToCp1252(root_ + QStringLiteral("help/Panel.pdf"));
        window->Options.IconFile = ToCp1252(root_ + QStringLiteral("icons/Missing.ico"));
        window->ShowDesign(&page);

        TProjectFiles files;
        auto packager = Packager(files);
        packager->FrontPanel = window.get();
        const QString folder = root_ + (autoSave ? QStringLiteral("with/") : QStringLiteral("without/"));
        ASSERT_FALSE(packager->BuildPackage(folder, QStringLiteral("panel")).isEmpty());
        EXPECT_EQ(ReadFile(folder + QStringLiteral("Logo.png")), "pictures/Logo.png");
        EXPECT_EQ(ReadFile(folder + QStringLiteral("Run.grf")), "records/Run.grf");
        EXPECT_EQ(ReadFile(folder + QStringLiteral("Panel.pdf")), "help/Panel.pdf");
        EXPECT_EQ(ReadFile(folder + QStringLiteral("Report.dot")), "templates/Report.dot");
        EXPECT_EQ(ReadFile(folder + QStringLiteral("Sheet.xlt")), "templates/Sheet.xlt");
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Missing.ico"))) << "a missing icon is left out";
        // The file must be there exactly when AutoSave is on, so one comparison covers both
        // rounds. The message adds the project's own AutoSave flag, to tell a lost option from a
        // failed write.
        EXPECT_EQ(QFile::exists(folder + QStringLiteral("COMP_Default.set")), autoSave)
            << packager->StatusLines().join(QLatin1Char('\n')).toStdString() << files.Project().Window.AutoSave;
        // The lines name the files written by their names, and only those: no drivers, no
        // hardware settings.
        EXPECT_EQ(packager->StatusLines().filter(folder + QStringLiteral("COMP_Default.set ... OK")).size(), autoSave ? 1 : 0);
        EXPECT_TRUE(packager->StatusLines().filter(QStringLiteral("HARDWARE.INI"), Qt::CaseInsensitive).isEmpty());
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Settings/HARDWARE.INI")));
        // The window is back in edit mode on its page.
        EXPECT_TRUE(window->EditingLook());
        EXPECT_EQ(window->ShownPage(), &page);
        // No error although the icon is missing: a panel document that is not found is left out
        // without a line, unlike a missing file of a component.
        EXPECT_EQ(packager->StatusLines().filter(QStringLiteral("FEHLER")).size(), 0) << packager->StatusLines().join('\n').toStdString();
        // The window goes while the page it shows still exists.
        window.reset();
    }
}

TEST_F(ProjectPackageTest, StartButtonHandsTheCopyToTheLaunchHook) {
    TProjectFiles files;
    auto packager = Packager(files);
    TCompiler dialog(*packager);
    std::vector<QString> launched;
    dialog.Launch = [&launched](const QString& program) {
        launched.push_back(program);
        return true;
    };
    dialog.Prepare("/data/Lab/Mixer.prj", root_, program_);
    // click() runs the connected slot before it returns, so the finished package and its last line
    // can be checked directly after it. Compiling alone must not start anything.
    dialog.CompileBtn->click();
    EXPECT_TRUE(launched.empty());
    const QString folder = root_ + QStringLiteral("compilation_mixer/");
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("mixer")));
    EXPECT_EQ(dialog.StatusLines->item(dialog.StatusLines->count() - 1)->text(), QStringLiteral("Fertig."));

    // The Start button builds the package again before it starts it. The folder now exists, so the
    // packager asks, and with the default No it would return an empty path and there would be
    // nothing to launch.
    answerYes_ = true;
    dialog.StartBtn->click();
    // Comparing the whole list shows that the copy is started once and by its full path.
    EXPECT_EQ(launched, std::vector<QString>{folder + QStringLiteral("mixer")});
    EXPECT_EQ(QFileInfo(launched[0]).path() + QStringLiteral("/"), folder);
}

TEST_F(ProjectPackageTest, AFileOfThePackageThatCannotBeWrittenStopsThereAndStartsNothing) {
    // The files are written in the order program, "comp.mod", "Settings/HARDWARE.INI". Each case
    // blocks one of them and names its successor, whose absence proves that the build stopped
    // there. The last one has no successor, hence the null.
    struct Case {
        const char* blocked;  // made a folder, so that the file cannot be written there
        const char* after;    // written after it when packaging goes on
    };
    const Case cases[] = {
        {"mixer", "comp.mod"},
        {"comp.mod", "Settings/HARDWARE.INI"},
        {"Settings/HARDWARE.INI", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        TProjectFiles files;
        test::CircuitHarness h;
        // The driver is needed for the third case: a project without hardware writes no
        // HARDWARE.INI, so there would be nothing to block.
        auto hardware = NewObject<TBTHardware>();
        hardware->SetDriver(NewObject<TK8055>());
        h.Place(files.MainBoard(), std::move(hardware));
        auto packager = Packager(files);
        TCompiler dialog(*packager);
        std::vector<QString> launched;
        dialog.Launch = [&launched](const QString& program) {
            launched.push_back(program);
            return true;
        };
        dialog.Prepare("/data/Lab/Mixer.prj", root_ + QStringLiteral("case%1/").arg(&c - cases), program_);
        const QString folder = dialog.CompilePath->text();
        const QString blocked = folder + QString::fromLatin1(c.blocked);
        // Puts a folder with a folder inside it where the file belongs, so it can neither be
        // opened for writing nor removed as an empty folder. This also creates the target folder,
        // so the packager asks its overwrite question first.
        ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
        // The question has to be answered Yes, otherwise the build would end there and not reach
        // the blocked file.
        answerYes_ = true;
        boxes_.clear();
        // Start is used and not Compile, because the point is that an incomplete package is not
        // launched.
        dialog.StartBtn->click();
        EXPECT_TRUE(launched.empty());
        // One box after the folder question names the file; its line ends in the error and why.
        ASSERT_EQ(boxes_.size(), 2u);
        EXPECT_TRUE(boxes_[1].startsWith(QStringLiteral("Compiler|Das Compilieren wurde abgebrochen"))) << boxes_[1].toStdString();
        EXPECT_TRUE(boxes_[1].contains(blocked)) << boxes_[1].toStdString();
        const QStringList lines = packager->StatusLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.back().startsWith(blocked + QStringLiteral(" ... *** FEHLER *** "))) << lines.back().toStdString();
        // The prefix alone would satisfy the check above. The greater length shows that a reason
        // follows it, without pinning a text that depends on the system.
        EXPECT_GT(lines.back().size(), (blocked + QStringLiteral(" ... *** FEHLER *** ")).size()) << "the reason";
        EXPECT_TRUE(lines.filter(QStringLiteral("Fertig.")).isEmpty());
        if (c.after != nullptr) { EXPECT_FALSE(QFile::exists(folder + QString::fromLatin1(c.after))); }
        // The closing text is sent after an aborted build too, so a status display does not stay
        // at "Compilation...".
        EXPECT_EQ(statusTexts_.back(), "---");
    }
}

// What one package of the file kinds is made of: the project, its panel, and the components
// coupled to elements of the panel.
struct TPackageScene {
    TProjectFiles files;
    test::CircuitHarness h;
    TDesign page;
    std::unique_ptr<TFrontplatte> window = std::make_unique<TFrontplatte>();
    std::vector<TIOBauteil*> coupled;
    // The components live on the project's board and outlast the page's elements, since page is
    // declared after files and h. Their pointers to elements are cleared here first, while both
    // sides exist. A component coupled by a test has to be entered in coupled for this to work.
    ~TPackageScene() {
        for (TIOBauteil* component : coupled) component->SetFrontElement(nullptr);
        window.reset();
    }
};

template <class T>
T* FirstOf(TProjectFiles& project) {
    for (const auto& object : project.MainBoard().Objects) {
        if (auto* found = dynamic_cast<T*>(object.get())) return found;
    }
    return nullptr;
}

// A memory that reads the stored name at the run start; the packaged run reads its first two bytes.
template <class TMemory>
std::pair<std::function<void(TPackageScene&, const std::string&)>,
          std::function<std::string(TProjectFiles&, const std::string&)>>
MemoryKind(uint8_t a, uint8_t b) {
    // The first function places the memory when the package is built, the second examines the one
    // read back. Both are called long after this function has returned, which is why a and b are
    // captured by value.
    return {[](TPackageScene& s, const std::string& stored) {
                TMemory& m = s.h.AddOn<TMemory>(s.files.MainBoard());
                m.FileName = stored;
                m.AutoLoad = true;
            },
            [a, b](TProjectFiles& p, const std::string&) {
                TMemory* m = FirstOf<TMemory>(p);
                if (m == nullptr) return std::string();
                // Starting the run makes the memory read its file. For the ROM the text "A5", "3C"
                // on two lines must give Content[0] = 0xA5 and Content[1] = 0x3C. The path
                // returned afterwards lets the caller check that it was the package's file.
                m->SimStart();
                EXPECT_EQ(m->Content[0], a);
                EXPECT_EQ(m->Content[1], b);
                return MemoryFilePath(m->FileName);
            }};
}

// Every kind of file the package carries, named as a project may name it: exactly as it lies, in
// other letters, as a data-folder name with Windows separators, and a name no run finds. The user
// builds the package with the dialog's "Compilieren" and confirms the files offered; the package
// holds each file the run finds, byte for byte under its own name, and the packaged copy (the
// package its program and project folder, the original files gone) finds and reads it there. Only
// a file that the run does not find either gives an error line.
TEST_F(ProjectPackageTest, EveryFileTheRunFindsGoesWhereThePackagedRunFindsIt) {
    struct TKind {
        // Goes into the trace, so a failure in the nested loops names the kind and the naming it
        // belongs to.
        const char* what;
        const char* disk;  // in the program's data folder
        QByteArray bytes;
        // The panel's help or icon file: one that is not found is left out without a line.
        bool panelDocument;
        // The packaged run reads the project back from the package (else it takes the stored name).
        bool readBack;
        // Puts the user of the stored name into the project or onto its panel.
        std::function<void(TPackageScene&, const std::string& stored)> place;
        // The packaged run: the file it takes, having read it where the run reads it.
        std::function<std::string(TProjectFiles& packaged, const std::string& stored)> taken;
    };
    // A real PNG, because the picture kind decodes its file in the packaged run and arbitrary
    // bytes would show the placeholder. The projector and icon kinds reuse the same bytes.
    QByteArray png;
    {
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, "PNG"));
    }
    // The two memories get different byte pairs, so a mix-up of their files would show in the
    // contents.
    const auto rom = MemoryKind<TBTROM>(0xA5, 0x3C);
    const auto ram = MemoryKind<TBTRAM>(0x5A, 0xC3);
    const auto element = [](TPackageScene& s, const char* className) { return s.page.AddElement(className); };
    const std::vector<TKind> kinds = {
        {"ROM read at the run start", "Rom.hex", "A5\r\n3C\r\n", false, true, rom.first, rom.second},
        {"RAM read at the run start", "Ram.hex", "5A\r\nC3\r\n", false, true, ram.first, ram.second},
        {"sound", "Ding.wav", "RIFF ding", false, true,
         [](TPackageScene& s, const std::string& stored) { s.h.AddOn<TBTSound>(s.files.MainBoard()).FileName = stored; },
         [](TProjectFiles& p, const std::string&) {
             // The read-back component supplies the stored name, so this also covers the name's
             // way through "comp.mod". A component that was lost gives an empty path, which fails
             // the comparison in the loop.
             TBTSound* sound = FirstOf<TBTSound>(p);
             return sound != nullptr ? TBTSound::SoundFilePath(sound->FileName) : std::string();
         }},
        {"user library", "libUser.so", "user library", false, false,
         [](TPackageScene& s, const std::string& stored) { s.h.AddOn<TBTDLL>(s.files.MainBoard()).DllPath = stored; },
         [](TProjectFiles&, const std::string& stored) { return ResolveUserLibrary(stored); }},
        {"byte reader", "Bytes.txt", "bytes", false, true,
         [](TPackageScene& s, const std::string& stored) { s.h.AddOn<TBTFileRead>(s.files.MainBoard()).FileName = stored; },
         [](TProjectFiles& p, const std::string&) {
             TBTFileRead* reader = FirstOf<TBTFileRead>(p);
             return reader != nullptr ? ReadTargetOf(reader->FileName) : std::string();
         }},
        {"line reader", "Lines.txt", "first\r\nsecond\r\n", false, true,
         [](TPackageScene& s, const std::string& stored) { s.h.AddOn<TBTFileReadLine>(s.files.MainBoard()).FileName = stored; },
         [](TProjectFiles& p, const std::string&) {
             TBTFileReadLine* reader = FirstOf<TBTFileReadLine>(p);
             if (reader == nullptr) return std::string();
             // The start of the run reads the file. The two entries must come without their line
             // ends, although the file uses "\r\n".
             reader->SimStart();
             EXPECT_EQ(reader->Lines, (std::vector<std::string>{"first", "second"}));
             return ReadTargetOf(reader->FileName);
         }},
        {"sampler recording to its file", "Take.wav", "RIFF take", false, true,
         [](TPackageScene& s, const std::string& stored) {
             TBTSampler& sampler = s.h.AddOn<TBTSampler>(s.files.MainBoard());
             sampler.SampleFileName = stored;
             sampler.RecordToFile = true;
         },
         [](TProjectFiles& p, const std::string&) {
             TBTSampler* sampler = FirstOf<TBTSampler>(p);
             return sampler != nullptr ? ReadTargetOf(sampler->SampleFileName) : std::string();
         }},
        {"media player", "Clip.avi", "RIFF clip", false, false,
         [element](TPackageScene& s, const std::string& stored) {
             auto* player = dynamic_cast<TMediPlayer*>(element(s, "TMediPlayer"));
             // This ASSERT leaves the lambda alone and not the test. A failed cast is still
             // recorded as a failure, and the missing file then shows in the checks on the
             // package.
             ASSERT_NE(player, nullptr);
             player->MediaFile = stored;
             TBTMediaPlayer& component = s.h.AddOn<TBTMediaPlayer>(s.files.MainBoard());
             // The player element holds the file name and the component on the board refers to the
             // element. The component is noted in coupled so that the scene can separate them
             // before the page goes.
             component.SetFrontElement(player);
             s.coupled.push_back(&component);
         },
         [](TProjectFiles&, const std::string& stored) { return MediaFilePath(stored); }},
        {"projector", "Slide.png", png, false, false,
         [element](TPackageScene& s, const std::string& stored) {
             auto* projector = dynamic_cast<TProjektor*>(element(s, "TProjektor"));
             ASSERT_NE(projector, nullptr);
             // The element holds a list of pictures; one entry is enough here, and it must appear
             // in the package like a single file name.
             projector->Bilderliste = {stored};
             TBTProjektor& component = s.h.AddOn<TBTProjektor>(s.files.MainBoard());
             component.SetFrontElement(projector);
             s.coupled.push_back(&component);
         },
         [](TProjectFiles&, const std::string& stored) { return ProjectorPicturePath(stored); }},
        {"picture", "Logo.png", png, false, false,
         [element](TPackageScene& s, const std::string& stored) {
             auto* logo = dynamic_cast<TLogo*>(element(s, "TLogo"));
             ASSERT_NE(logo, nullptr);
             logo->FileName = stored;
         },
         [](TProjectFiles&, const std::string& stored) {
             // A logo of its own, outside any page. Loading must find the stored name in the
             // package, and the logo's file name after that is what the loop compares with the
             // packaged file.
             TLogo logo;
             logo.FileName = stored;
             logo.LoadPicture();
             EXPECT_FALSE(logo.ShowsPlaceholder()) << "the picture is read";
             return logo.FileName;
         }},
        {"Y(t) recorder file", "Run.grf", "recorder file", false, false,
         [element](TPackageScene& s, const std::string& stored) {
             auto* recorder = dynamic_cast<TFPGraf*>(element(s, "TFPGraf"));
             ASSERT_NE(recorder, nullptr);
             recorder->SetImportFile(stored);
         },
         [](TProjectFiles&, const std::string& stored) { return RecorderImportPath(stored); }},
        {"table's word-processor template", "Report.dot", "word template", false, false,
         [element](TPackageScene& s, const std::string& stored) {
             auto* table = dynamic_cast<TTabelle*>(element(s, "TTabelle"));
             ASSERT_NE(table, nullptr);
             table->WordTemplate = stored;
         },
         [](TProjectFiles&, const std::string& stored) { return TTabelle::TemplatePath(stored); }},
        {"table's spreadsheet template", "Sheet.xlt", "spreadsheet template", false, false,
         [element](TPackageScene& s, const std::string& stored) {
             auto* table = dynamic_cast<TTabelle*>(element(s, "TTabelle"));
             ASSERT_NE(table, nullptr);
             table->ExcelTemplate = stored;
         },
         [](TProjectFiles&, const std::string& stored) { return TTabelle::TemplatePath(stored); }},
        {"panel's help file", "Hilfe.pdf", "%PDF help", true, false,
         [](TPackageScene& s, const std::string& stored) { s.window->Options.HelpFile = stored; },
         [](TProjectFiles&, const std::string& stored) { return TFrontplatte::PanelFilePath(stored); }},
        {"panel's icon file", "Panel.ico", png, true, false,
         [](TPackageScene& s, const std::string& stored) { s.window->Options.IconFile = stored; },
         [](TProjectFiles&, const std::string& stored) { return TFrontplatte::PanelFilePath(stored); }},
    };
    // Turns the name on disk into the name the project stores, and says whether a run finds the
    // file by it.
    struct TNaming {
        const char* what;
        std::function<QString(const QString& disk)> stored;
        bool found;
    };
    const QString data = program_ + QStringLiteral("Data/");
    // For "Rom.hex" the stored names are the full path ".../Data/Rom.hex", ".../DATA/ROM.HEX",
    // "DATA\ROM.HEX" and "DATA\NOTROM.HEX". On a file system that tells upper from lower case the
    // second and third can be found only by a lookup that ignores case.
    const std::vector<TNaming> namings = {
        {"as it lies", [&](const QString& disk) { return data + disk; }, true},
        {"in other letters", [&](const QString& disk) { return program_ + QStringLiteral("DATA/") + disk.toUpper(); }, true},
        {"as a data-folder name with \\", [](const QString& disk) { return QStringLiteral("DATA\\") + disk.toUpper(); }, true},
        {"a name no run finds", [](const QString& disk) { return QStringLiteral("DATA\\NOT") + disk.toUpper(); }, false},
    };

    // The loop below assigns these two globals freely. Passing a global as its own value leaves it
    // unchanged at the start.
    const TValueScope<std::string> savedProgram(ProgramFolder, ProgramFolder);
    const TValueScope<std::string> savedProject(ProjectFolder, ProjectFolder);
    const std::string savedProjects = TProjectFiles::ProjectsFolder();
    const TScopeExit restoreProjects([savedProjects] { TProjectFiles::SetProjectsFolder(savedProjects); });
    const QString projectFolder = root_ + QStringLiteral("project/");
    ASSERT_TRUE(QDir().mkpath(projectFolder));
    int number = 0;
    // 15 kinds with 4 namings each make 60 packages, in the folders case1/ to case60/. A fresh
    // folder each time means that no overwrite question comes up.
    for (const TKind& kind : kinds) {
        const QString disk = QString::fromLatin1(kind.disk);
        for (const TNaming& naming : namings) {
            SCOPED_TRACE(std::string(kind.what) + ", named " + naming.what);
            // Set again in every round, because the packaged run at the end of a round points the
            // program folder at the package.
            ProgramFolder = PathFromQ(program_);
            TProjectFiles::SetProjectsFolder(PathFromQ(projectFolder));
            ASSERT_TRUE(WriteFile(data + disk, kind.bytes));
            const std::string stored = PathFromQ(naming.stored(disk));
            QString folder;
            {
                TPackageScene scene;
                scene.window->SetRootPage(&scene.page);
                // With AutoSave on, the panel's settings file would join the package and break the
                // exact list of files below.
                scene.window->Options.AutoSave = false;
                kind.place(scene, stored);
                scene.window->ShowDesign(&scene.page);
                auto packager = Packager(scene.files);
                packager->FrontPanel = scene.window.get();
                ASSERT_NO_FATAL_FAILURE(
                    CompileWithDialog(*packager, "/data/Lab/Kinds.prj", root_ + QStringLiteral("case%1/").arg(++number), folder));
                const QStringList lines = packager->StatusLines();
                const QStringList errors = lines.filter(QStringLiteral("FEHLER"));
                // Plain files directly in the package folder, without "Settings" and "Data". Both
                // lists are sorted before the comparison, so it depends on the names and not on
                // the order.
                QStringList packaged = QDir(folder).entryList(QDir::Files);
                packaged.sort();
                QStringList expectedFiles = {QStringLiteral("comp.mod"), QStringLiteral("kinds")};
                if (naming.found) {
                    // Offered where the run takes it, ticked, and copied under its own name.
                    EXPECT_EQ(offered_, (std::vector<std::pair<QString, bool>>{{data + disk, true}}));
                    EXPECT_TRUE(errors.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
                    EXPECT_EQ(lines.filter(folder + disk + QStringLiteral(" ... OK")).size(), 1)
                        << lines.join(QLatin1Char('\n')).toStdString();
                    EXPECT_EQ(ReadFile(folder + disk), kind.bytes);
                    expectedFiles << disk;
                } else if (kind.panelDocument) {
                    EXPECT_TRUE(errors.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
                    // The stored name begins with "NOT" in capitals, so any line about the missing
                    // document would be caught here.
                    EXPECT_TRUE(lines.filter(QStringLiteral("NOT"), Qt::CaseSensitive).isEmpty());
                } else {
                    // With no file on disk to take the real letters from, the line keeps the
                    // stored spelling, without its "DATA\" part: "DATA\NOTROM.HEX" is reported as
                    // "NOTROM.HEX" in the package folder.
                    EXPECT_EQ(errors, QStringList{folder + QStringLiteral("NOT") + disk.toUpper() +
                                                  QStringLiteral(" ... *** FEHLER ***")});
                }
                expectedFiles.sort();
                EXPECT_EQ(packaged, expectedFiles);
            }
            if (!naming.found) continue;

            // The packaged run: the package is its program and its project folder; the program's
            // data folder with the original is gone.
            ASSERT_TRUE(QDir().rename(data, program_ + QStringLiteral("Gone")));
            ProgramFolder = PathFromQ(folder);
            {
                TProjectFiles packaged;
                // Reading the project back sets the project folder on the way. Kinds that work
                // from the stored name alone skip that and set it by hand.
                if (kind.readBack) {
                    const TFileResult loaded = packaged.LoadPackagedProject(PathFromQ(folder));
                    ASSERT_TRUE(loaded.Ok) << loaded.Error;
                } else {
                    ProjectFolder = PathFromQ(folder);
                }
                const QString taken = PathToQ(kind.taken(packaged, stored));
                // Canonical paths make two spellings of one file equal. They are empty for a file
                // that does not exist, so two missing files would compare equal; the check of the
                // bytes that follows rules this out.
                EXPECT_EQ(QFileInfo(taken).canonicalFilePath(), QFileInfo(folder + disk).canonicalFilePath())
                    << taken.toStdString();
                EXPECT_EQ(ReadFile(taken), kind.bytes);
            }
            // The data folder is needed again by the next naming. The file itself is removed, and
            // the next round writes it afresh.
            ASSERT_TRUE(QDir().rename(program_ + QStringLiteral("Gone"), data));
            QFile::remove(data + disk);
        }
    }
    // The message is evaluated only when the check fails, and then there is at least one box, so
    // front() has an element.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().toStdString();
}

// The program folder's own files a driver opens in a run (the SERAI 8/12 USB's device program in
// "Firmware/", the file of its port C direction), for each direction, present and missing: the
// user builds the package with the dialog's "Compilieren"; a file that is there goes to the same
// place below the package's folder, and the packaged run (the package its program folder, the
// original gone) downloads that program to the controller at its start; a file that is missing
// gives its error line before "Fertig.", as a missing project file does.
TEST_F(ProjectPackageTest, TheProgramFolderFilesADriverOpensGoWhereThePackagedRunOpensThem) {
    // The settings location is process-wide and is changed twice in each case with a program. The
    // saved copy is put back at the end, also when an ASSERT leaves the test early.
    const TSettingsLocation savedLocation = SettingsLocation();
    const TScopeExit restoreLocation([savedLocation] { SetSettingsLocation(savedLocation); });
    // Takes the place of the USB controller and keeps a log of the requests, so the download can
    // be checked without a device.
    platform::FakeEzUsb usb;
    const platform::ScopedEzUsb usbScope(usb);
    std::vector<std::string> driverMessages;
    // Collects the captions instead of showing a message. The hook refers to the local vector, so
    // the guard that removes it is declared later and therefore runs before the vector is
    // destroyed.
    SetDriverMessageHook([&driverMessages](const std::string& caption, const std::string&) {
        driverMessages.push_back(caption);
    });
    const TScopeExit restoreHook([] { SetDriverMessageHook(nullptr); });
    const struct {
        const char* what;
        bool output;
        bool present;
    } cases[] = {{"port C as inputs", false, true},
                 {"port C as outputs", true, true},
                 {"port C as inputs, program missing", false, false},
                 {"port C as outputs, program missing", true, false}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file name depends on the direction of port C, and so does its content. Testing both
        // directions shows that the package carries the program that belongs to the driver's
        // setting.
        const QString relative = QString::fromLatin1(SeraiProgramFile(c.output));
        const QByteArray program = QByteArray::fromStdString(hwtest::JoinLines(hwtest::ProgramRecords(c.output)));
        // Removes what the case before left, so the cases without a program really have none.
        QDir(program_ + QStringLiteral("Firmware")).removeRecursively();
        if (c.present) {
            ASSERT_TRUE(WriteFile(program_ + relative, program));
        }
        // The run of the program folder.
        SetSettingsLocation(TSettingsLocation(PathFromQ(program_), PathFromQ(root_ + QStringLiteral("user/")), true));
        QString folder;
        {
            TPackageScene scene;
            auto component = NewObject<TBTHardware>();
            auto driver = NewObject<TSerai812_USB>();
            driver->BaseAddress = 1;
            driver->SetPortCOutput(c.output);
            // The driver names its file relative to the program folder. That is what lets the
            // packager put it at the same place below the package.
            EXPECT_EQ(driver->ProgramFiles(), std::vector<std::string>{PathFromQ(relative)});
            component->SetDriver(std::move(driver));
            scene.h.Place(scene.files.MainBoard(), std::move(component));
            auto packager = Packager(scene.files);
            ASSERT_NO_FATAL_FAILURE(
                CompileWithDialog(*packager, "/data/Lab/Serai.prj", root_ + QStringLiteral("serai%1/").arg(++number), folder));
            const QStringList lines = packager->StatusLines();
            const QString line = folder + relative + QStringLiteral(" ... ");
            if (c.present) {
                EXPECT_EQ(lines.filter(QStringLiteral("FEHLER")), QStringList{}) << lines.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(lines.filter(line + QStringLiteral("OK")).size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(ReadFile(folder + relative), program);
            } else {
                // The whole list of errors is compared: the missing program is reported once,
                // under its place in the package, and nothing else fails. The helper has already
                // seen "Fertig.", so the build went on to its end.
                EXPECT_EQ(lines.filter(QStringLiteral("FEHLER")), QStringList{line + QStringLiteral("*** FEHLER ***")})
                    << lines.join(QLatin1Char('\n')).toStdString();
                EXPECT_FALSE(QFile::exists(folder + relative));
            }
        }
        if (!c.present) continue;

        // The packaged run: the package is its program folder; the program folder's firmware is gone.
        QDir(program_ + QStringLiteral("Firmware")).removeRecursively();
        // The package becomes the program folder while the user's folder stays the same. That
        // folder holds no firmware, so the program can come from the package alone.
        SetSettingsLocation(TSettingsLocation(PathFromQ(folder), PathFromQ(root_ + QStringLiteral("user/")), true));
        TProjectFiles packaged;
        const TFileResult loaded = packaged.LoadPackagedProject(PathFromQ(folder));
        ASSERT_TRUE(loaded.Ok) << loaded.Error;
        TBTHardware* hardware = FirstOf<TBTHardware>(packaged);
        ASSERT_NE(hardware, nullptr);
        auto* serai = dynamic_cast<TSerai812_USB*>(hardware->Driver.get());
        ASSERT_NE(serai, nullptr);
        // The direction has to survive the way through "comp.mod", as it selects the file the
        // driver opens.
        EXPECT_EQ(serai->PortCOutput(), c.output);
        // Requests of an earlier case would otherwise be counted as downloads of this one.
        usb.log.clear();
        usb.AddController();
        driverMessages.clear();
        serai->SimStart();
        EXPECT_TRUE(driverMessages.empty()) << "the driver-required message";
        const auto downloads = usb.Requests(platform::FakeEzUsb::RequestKind::Download);
        ASSERT_EQ(downloads.size(), 1u);
        // Makes sure the loop below does not read past the end. A longer download is accepted.
        ASSERT_GE(downloads[0].data.size(), 250u);
        // The expected byte depends on the address and on the direction, so the other direction's
        // program would not pass. ASSERT stops at the first wrong byte and prints its address,
        // instead of up to 250 failures.
        for (std::size_t a = 0; a < 250; ++a) ASSERT_EQ(downloads[0].data[a], hwtest::ProgramByte(a, c.output)) << a;
        serai->SimStop();
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().toStdString();
}

#ifdef NEMRIX_EXECUTABLE
TEST_F(ProjectPackageTest, PackagedCopyRunsTheProjectWithItsHardwareSettings) {
    // A plain TCP client on a macro's board; the project names an address nobody answers on, the
    // package's hardware settings name the loopback server of the test. The copy connecting to it
    // shows that it loaded "comp.mod", that the macro's driver read section 2 of HARDWARE.INI and
    // that the run started.
    QTcpServer server;
    // Port 0 lets the system pick a free port, so test runs side by side do not collide. The
    // chosen number is read back for the driver below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QString folder = root_ + QStringLiteral("runner/");
    {
        TProjectFiles files;
        test::CircuitHarness h;
        TMakro& macro = h.AddMacro(files.MainBoard());
        auto driver = NewObject<TPureTCP>();
        driver->Type = 0;
        driver->Host = "192.0.2.1";
        // The project already holds the right port; just the address has to be changed in the
        // package's settings.
        driver->Port = server.serverPort();
        auto hardware = NewObject<TBTHardware>();
        hardware->SetDriver(std::move(driver));
        h.Place(*macro.InnerBoard(), std::move(hardware));
        // Not the fixture's helper, whose program is a text file: this copy has to run, so the
        // packager gets the path of the built program.
        TProjectPackager packager(files, QStringLiteral(NEMRIX_EXECUTABLE),
                                  TSettingsLocation(ToCp1252(program_), ToCp1252(root_ + QStringLiteral("user/")), true));
        ASSERT_EQ(packager.BuildPackage(folder, QStringLiteral("runner")), folder + QStringLiteral("runner"));
    }
    {
        TIniFile ini(HardwareIniName(ToCp1252(folder)));
        const std::vector<std::string> sections = ini.ReadSections();
        ASSERT_EQ(sections.size(), 1u);
        // The main board is number 1 and the macro's board number 2. There is a single section
        // because the main board has no hardware of its own.
        EXPECT_EQ(sections[0].substr(0, 2), "2.");
        // Reads the old value first. This proves that the packager wrote the project's address
        // under this key, so the change below replaces a value the program uses and does not add
        // an unrelated one.
        EXPECT_EQ(ini.ReadString(sections[0], "ADDRESS", ""), "192.0.2.1");
        ASSERT_TRUE(ini.WriteString(sections[0], "ADDRESS", "127.0.0.1"));
    }
    test::ChildProcess process;
    // The offscreen platform lets the copy run without a display, and it is started with the
    // package as its current folder.
    ASSERT_TRUE(process.Start((folder + QStringLiteral("runner")).toStdString(), {}, {"QT_QPA_PLATFORM=offscreen"},
                              folder.toStdString()))
        << std::strerror(process.error());
    bool connected = false;
    // Waits in steps of 100 ms, at most 300 of them, so about 30 seconds. The loop ends early on a
    // connection or when the copy has exited, which keeps a crash at the start from costing the
    // full time.
    for (int i = 0; i < 300 && !connected && process.Running(); ++i) connected = server.waitForNewConnection(100);
    EXPECT_TRUE(connected) << process.Errors();
    // The copy would run on by itself, so it is asked to end. The wait after it checks that it
    // does, and that no process is left using the temporary folder when the fixture deletes it.
    process.Signal(SIGTERM);
    EXPECT_TRUE(process.WaitForExit(20000));
}
#endif

}  // namespace
}  // namespace nemrix
