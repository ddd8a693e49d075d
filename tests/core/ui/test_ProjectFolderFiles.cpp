// The files the program writes or opens beside a project, whatever a project folder from
// elsewhere puts in their place: a link to a file elsewhere, a link to a file that does not exist,
// a FIFO, a device (through a link), a socket, a folder. The program keeps its own files there
// (the state and settings file of the run, the settings of a name saved as, the run's backup, the
// package's files) only as regular files in their own places: anything else is refused with a
// message that names the file, and nothing is written, read or created elsewhere. A project, a
// macro, a library or a settings file the user opens is read only when it is a regular file; the
// program never waits on what stands there.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ProjectPackage.h"
#include "components/system/BT_DLL.h"
#include "components/system/DLG_DLL.h"
#include "components/system/ui/UserLibraryDialog.h"
#include "common/Watchdog.h"
#include "components/digital/Bt_rsff.h"
#include "core/files/FileErrors.h"
#include "core/files/ProjectFile.h"
#include "core/files/Startup.h"
#include "core/palette/Bibo.h"
#include "core/palette/LibraryGroups.h"
#include "core/ui/BoardView.h"
#include "core/ui/DLG_Stueckliste.h"
#include "core/ui/CloseTimer.h"
#include "core/ui/MainFormFixture.h"
#include "platform/FileName.h"
#include "uikit/ui/KitDialogRunner.h"

namespace nemrix {
namespace {

using platform::RegularFileError;

// What a project folder from elsewhere can put in a file's place.
enum class Kind { LinkElsewhere, LinkToNothing, Fifo, Device, Socket, Folder };

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::LinkElsewhere: return "a link to a file elsewhere";
        case Kind::LinkToNothing: return "a link to a file that does not exist";
        case Kind::Fifo: return "a FIFO";
        case Kind::Device: return "a device (through a link)";
        case Kind::Socket: return "a socket";
        case Kind::Folder: return "a folder";
    }
    return "";
}

constexpr Kind kKinds[] = {Kind::LinkElsewhere, Kind::LinkToNothing, Kind::Fifo,
                           Kind::Device,        Kind::Socket,        Kind::Folder};

bool WriteBytes(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file below a folder with its bytes (links as where they lead, FIFOs and sockets by kind).
std::map<QString, QByteArray> Contents(const QString& folder) {
    std::map<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        struct stat st {};
        ::lstat(QFile::encodeName(name).constData(), &st);
        QByteArray content = "mode " + QByteArray::number(st.st_mode & S_IFMT);
        if (S_ISREG(st.st_mode)) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly)) content = file.readAll();
        } else if (S_ISLNK(st.st_mode)) {
            content = "link to " + QFile::encodeName(QFile::symLinkTarget(name));
        }
        contents[name] = content;
    }
    return contents;
}

// What stands at a path (the last link not followed).
mode_t KindAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class ProjectFolderFiles : public test::MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(elsewhere_.isValid());
        victim_ = elsewhere_.filePath(QStringLiteral("victim.txt"));
        ASSERT_TRUE(WriteBytes(victim_, "the user's own file\n"));
        // Boxes: a question (the package's folder exists) is answered Yes, any other is noted.
        handler = [this](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box != nullptr && box->icon() == QMessageBox::Question) {
                box->done(QMessageBox::Yes);
                return true;
            }
            messages_.push_back(ModalText(modal));
            modal->close();
            return true;
        };
    }
    void TearDown() override {
        for (const int fd : sockets_) ::close(fd);
        MainFormTest::TearDown();
    }

    // Puts the kind of thing at path; its folder is made when missing.
    void Place(Kind kind, const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        const QByteArray name = QFile::encodeName(path);
        switch (kind) {
            case Kind::LinkElsewhere: ASSERT_TRUE(QFile::link(victim_, path)); break;
            case Kind::LinkToNothing:
                ASSERT_TRUE(QFile::link(elsewhere_.filePath(QStringLiteral("created.txt")), path));
                break;
            case Kind::Fifo: ASSERT_EQ(::mkfifo(name.constData(), 0600), 0); break;
            case Kind::Device: ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path)); break;
            case Kind::Socket: {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                ASSERT_GE(fd, 0);
                sockets_.push_back(fd);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                ASSERT_LT(name.size(), static_cast<qsizetype>(sizeof address.sun_path));
                std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
                ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
                break;
            }
            case Kind::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
        }
    }
    static void Remove(const QString& path) {
        if (KindAt(path) == S_IFDIR) {
            QDir(path).removeRecursively();
        } else {
            ::unlink(QFile::encodeName(path).constData());
        }
    }

    // A message naming the file, with the reason when one is given; the messages are then cleared.
    ::testing::AssertionResult SaidOf(const QString& path, const QString& reason) {
        std::vector<QString> said = std::exchange(messages_, {});
        QString all;
        for (const QString& m : said) {
            all += m + QStringLiteral(" // ");
            if (m.contains(path) && (reason.isEmpty() || m.contains(reason))) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "no message names " << path.toStdString() << " with \""
                                             << reason.toStdString() << "\"; said: " << all.toStdString();
    }

    QTemporaryDir folder_;     // the project's folder
    QTemporaryDir elsewhere_;  // the user's files outside it
    QString victim_;
    std::vector<QString> messages_;
    std::vector<int> sockets_;
};

// The reason a refusal gives for what stands in the place of a file the program keeps itself.
QString WriteReason(Kind kind) {
    const bool link = kind == Kind::LinkElsewhere || kind == Kind::LinkToNothing || kind == Kind::Device;
    return RefusedPlaceReason(link ? RegularFileError::Link : RegularFileError::NotRegular);
}

TEST_F(ProjectFolderFiles, TheProgramsOwnFilesBesideAProjectAreWrittenOnlyAsRegularFilesThere) {
    ASSERT_TRUE(WriteBytes(program.filePath(QLatin1String(kProductExecutableName)), "program bytes"));
    Start();
    // A flip-flop keeps its state; the panel keeps its settings in the same file (AutoSave).
    Paste<TBTRSFF>(200, 200);
    const QString folder = folder_.path() + QLatin1Char('/');
    const std::string project = PathFromQ(folder + QStringLiteral("zaehler.prj"));
    ASSERT_TRUE(form->Projects().SaveProject(project).Ok);
    // "Letzte Einstellung merken": the panel's settings go into that file too, and into the package.
    form->Projects().Project().Window.AutoSave = true;
    Panel()->Options.AutoSave = true;
    const QString package = folder + QStringLiteral("paket/");

    struct TPlace {
        const char* what;
        QString path;
        std::function<void()> act;
    };
    const std::vector<TPlace> places = {
        {"the state and settings file at the run's start and stop", folder + QStringLiteral("ZAEHLER_Default.set"),
         [&] {
             StartRunByKey();
             StopRunByKey();
         }},
        {"the settings file of a name saved as", folder + QStringLiteral("KOPIE_Default.set"),
         [&] {
             SetKitDialogRunner([&](QDialog& dialog) {
                 auto* files = dynamic_cast<QFileDialog*>(&dialog);
                 if (files == nullptr) return int(QDialog::Rejected);
                 files->selectFile(folder + QStringLiteral("kopie.prj"));
                 static_cast<QDialog&>(*files).accept();
                 return files->result();
             });
             EXPECT_TRUE(form->Projects().SaveAsCommand());
             SetKitDialogRunner({});
             ASSERT_TRUE(form->Projects().SaveProject(project).Ok);
             QFile::remove(folder + QStringLiteral("kopie.prj"));
         }},
        {"the run's backup", program.filePath(QStringLiteral("Backup.prj")),
         [&] {
             StartRunByKey();
             StopRunByKey();
         }},
        {"the package's program", package + QStringLiteral("zaehler"), {}},
        {"the package's project", package + QStringLiteral("comp.mod"), {}},
        {"the package's panel settings", package + QStringLiteral("COMP_Default.set"), {}},
        {"the package's hardware settings", package + QStringLiteral("Settings/HARDWARE.INI"), {}},
    };
    const auto buildPackage = [&](bool built) {
        TProjectPackager packager(form->Projects(), program.filePath(QLatin1String(kProductExecutableName)),
                                  SettingsLocation());
        packager.FrontPanel = Panel();
        packager.Owner = form.get();
        EXPECT_EQ(!packager.BuildPackage(package, QStringLiteral("zaehler")).isEmpty(), built)
            << packager.StatusLines().join(QLatin1Char('\n')).toStdString();
    };

    for (const TPlace& place : places) {
        for (const Kind kind : kKinds) {
            SCOPED_TRACE(std::string(place.what) + ", " + KindName(kind));
            QDir(package).removeRecursively();
            Remove(place.path);  // a file an earlier case wrote there
            Place(kind, place.path);
            const mode_t placed = KindAt(place.path);
            const auto before = Contents(elsewhere_.path());
            {
                test::TWatchdog watchdog(std::chrono::seconds(60), place.what);
                if (place.act) {
                    place.act();
                } else {
                    buildPackage(false);
                }
            }
            EXPECT_TRUE(SaidOf(place.path, WriteReason(kind)));
            EXPECT_EQ(KindAt(place.path), placed) << "replaced";
            EXPECT_EQ(Contents(elsewhere_.path()), before) << "written or created elsewhere";
            Remove(place.path);
        }
    }
    // Without anything in their places the files are written as before.
    QDir(package).removeRecursively();
    StartRunByKey();
    StopRunByKey();
    buildPackage(true);
    EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("ZAEHLER_Default.set")).isFile());
    EXPECT_TRUE(QFileInfo(package + QStringLiteral("comp.mod")).isFile());
}

// The package's "Settings" folder itself as a link to a folder elsewhere, or as something that is
// no folder: the refusal names that folder (not the hardware settings file that would lie in it),
// when the package is built and when the packaged program starts its run.
TEST_F(ProjectFolderFiles, ALinkInPlaceOfThePackagesSettingsFolderIsNamedItself) {
    ASSERT_TRUE(WriteBytes(program.filePath(QLatin1String(kProductExecutableName)), "program bytes"));
    Start();
    Paste<TBTRSFF>(200, 200);
    const QString folder = folder_.path() + QLatin1Char('/');
    ASSERT_TRUE(form->Projects().SaveProject(PathFromQ(folder + QStringLiteral("zaehler.prj"))).Ok);
    const QString package = folder + QStringLiteral("paket/");
    const QString settings = package + QStringLiteral("Settings");
    const QString elsewhereSettings = elsewhere_.filePath(QStringLiteral("einstellungen"));
    ASSERT_TRUE(QDir().mkpath(elsewhereSettings));
    struct TCase {
        Kind kind;
        RegularFileError refusal;
    };
    for (const TCase& c : {TCase{Kind::LinkElsewhere, RegularFileError::Link}, TCase{Kind::Fifo, RegularFileError::NotRegular}}) {
        SCOPED_TRACE(KindName(c.kind));
        QDir(package).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(package));
        if (c.kind == Kind::LinkElsewhere) {
            ASSERT_TRUE(QFile::link(elsewhereSettings, settings));
        } else {
            Place(c.kind, settings);
        }
        const auto before = Contents(elsewhere_.path());
        TProjectPackager packager(form->Projects(), program.filePath(QLatin1String(kProductExecutableName)),
                                  SettingsLocation());
        packager.FrontPanel = Panel();
        packager.Owner = form.get();
        EXPECT_TRUE(packager.BuildPackage(package, QStringLiteral("zaehler")).isEmpty());
        const QString lines = packager.StatusLines().join(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(settings + QStringLiteral(" ... ")) && lines.contains(RefusedFolderReason(c.refusal)))
            << lines.toStdString();
        EXPECT_FALSE(lines.contains(QStringLiteral("HARDWARE.INI"))) << lines.toStdString();
        ASSERT_FALSE(messages_.empty());
        EXPECT_TRUE(messages_.back().contains(settings)) << messages_.back().toStdString();
        EXPECT_FALSE(messages_.back().contains(QStringLiteral("HARDWARE.INI"))) << messages_.back().toStdString();
        messages_.clear();
        EXPECT_EQ(Contents(elsewhere_.path()), before) << "written or created elsewhere";
        Remove(settings);
    }

    // The packaged program: its run starts at once and reads the drivers' settings from there.
    QDir(package).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(package));
    form->Projects().SetPackagedMode(true);
    ASSERT_TRUE(form->Projects().SavePackagedProject(PathFromQ(package)).Ok);
    form->Projects().SetPackagedMode(false);
    form.reset();
    ASSERT_TRUE(QFile::link(elsewhereSettings, settings));
    const auto before = Contents(elsewhere_.path());
    TForm1::TOptions options;
    options.ExecutablePath = package + QStringLiteral("zaehler");
    options.ShowSplash = false;
    form = CreateMainForms(std::move(options));
    ASSERT_TRUE(form->RuntimeMode());
    form->show();
    ASSERT_TRUE(test::SpinUntil([&] { return form->Run().Running(); }, 30000));
    EXPECT_TRUE(test::SpinUntil([&] { return !messages_.empty(); }, 30000));
    EXPECT_TRUE(SaidOf(settings, RefusedFolderReason(RegularFileError::Link)));
    form->close();
    ASSERT_TRUE(test::SpinUntil([&] { return !form->isVisible() && !form->CloseTimer().Enabled(); }, 10000));
    EXPECT_TRUE(messages_.empty() || !messages_.front().contains(QStringLiteral("HARDWARE.INI")))
        << messages_.front().toStdString();
    messages_.clear();
    EXPECT_EQ(Contents(elsewhere_.path()), before) << "written or created elsewhere";
}

// The reason a refusal gives for what stands where a file is read (a FIFO, a device, a socket, a
// folder).
QString ReadReason(Kind kind) {
    return kind == Kind::LinkElsewhere || kind == Kind::LinkToNothing ? QString()
                                                                     : RefusedPlaceReason(RegularFileError::NotRegular);
}

TEST_F(ProjectFolderFiles, WhatTheUserOpensIsReadOnlyAsARegularFileAndNeverWaitedOn) {
    Start();
    const QString folder = folder_.path() + QLatin1Char('/');
    struct TOpened {
        const char* what;
        QString path;
        std::function<void(const QString&)> open;
    };
    const std::vector<TOpened> opened = {
        {"a project", folder + QStringLiteral("anlage.prj"),
         [&](const QString& path) { EXPECT_FALSE(form->Projects().OpenProject(PathFromQ(path)).Ok); }},
        {"a macro", folder + QStringLiteral("filter.mak"),
         [&](const QString& path) { EXPECT_EQ(form->ImportMacro(PathFromQ(path), false, Board()), nullptr); }},
        {"a library", folder + QStringLiteral("gatter.bib"),
         [&](const QString& path) {
             TBibo library;
             library.LayoutOnly = true;
             try {
                 library.LoadFile(PathFromQ(path));
             } catch (const std::exception& e) {
                 messages_.push_back(ShownErrorMessage(e));
             }
         }},
        {"a settings file", folder + QStringLiteral("werte.EST"),
         [&](const QString& path) { EXPECT_FALSE(Panel()->LoadSettingsFile(PathFromQ(path))); }},
    };
    for (const TOpened& file : opened) {
        for (const Kind kind : kKinds) {
            SCOPED_TRACE(std::string(file.what) + ", " + KindName(kind));
            Place(kind, file.path);
            const auto before = Contents(elsewhere_.path());
            {
                test::TWatchdog watchdog(std::chrono::seconds(60), file.what);
                file.open(file.path);
            }
            if (kind == Kind::LinkElsewhere) {
                messages_.clear();  // a file of the user's, read as any other
            } else if (kind == Kind::LinkToNothing) {
                // No file: said as the reader says it (a settings file: no valid settings in it).
                EXPECT_FALSE(std::exchange(messages_, {}).empty());
            } else {
                EXPECT_TRUE(SaidOf(file.path, ReadReason(kind)));
            }
            EXPECT_EQ(Contents(elsewhere_.path()), before);
            Remove(file.path);
        }
    }
}

// A left click where the pointer is on the button: press and release.
void ClickButton(QWidget* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() / 2, button->height() / 2));
}

// A file of the given size that holds only zeros, made sparse (nothing of it is written).
void Zeros(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

constexpr qint64 kTwoGiB = qint64{2} * 1024 * 1024 * 1024;

QString TooLargeReason() {
    platform::RegularFile tooLarge;
    tooLarge.error = RegularFileError::TooLarge;
    return OpenRefusalReason(tooLarge);
}

// A palette library that is no regular file (a FIFO, a device through a link, a socket, a folder),
// or a file of 2 GiB of zeros: choosing its group says so, naming the file, and the palette is empty.
TEST_F(ProjectFolderFiles, APaletteLibraryThatIsNoLibraryIsRefusedByItsName) {
    Start();
    ASSERT_EQ(form->ShownLibraryGroup(), kDefaultLibraryGroup);
    EXPECT_TRUE(messages_.empty());  // no library there at all: an empty palette, nothing said
    const QString library = PathToQ(form->LibraryFolderPath()) + QStringLiteral("bedien_a.bib");
    auto* next = form->findChild<QWidget*>(QStringLiteral("sb_BiboPlus"));
    auto* previous = form->findChild<QWidget*>(QStringLiteral("sb_BiboMinus"));
    const auto showGroup = [&] {
        ClickButton(next);
        EXPECT_EQ(form->ShownLibraryGroup(), 1);
        EXPECT_TRUE(form->Bibo().Entries().empty());
    };
    for (const Kind kind : {Kind::Fifo, Kind::Device, Kind::Socket, Kind::Folder}) {
        SCOPED_TRACE(KindName(kind));
        Place(kind, library);
        {
            test::TWatchdog watchdog(std::chrono::seconds(60), "the library group");
            showGroup();
        }
        EXPECT_TRUE(test::SpinUntil([&] { return !messages_.empty(); }));
        EXPECT_TRUE(SaidOf(library, ReadReason(kind)));
        ClickButton(previous);
        Remove(library);
    }
    {
        SCOPED_TRACE("2 GiB of zeros");
        Zeros(library, kTwoGiB);
        {
            test::TWatchdog watchdog(std::chrono::seconds(60), "the library group");
            showGroup();
        }
        EXPECT_TRUE(test::SpinUntil([&] { return !messages_.empty(); }));
        EXPECT_TRUE(SaidOf(library, FromCp1252("ist keine g\xFCltige Bibliothek")));
        Remove(library);
    }
}

// A project or macro of 2 GiB of zeros, opened from the command line or the menu: the message names
// the file and says it is no valid project (macro), then gives the reader's own word.
TEST_F(ProjectFolderFiles, AFileOfZerosIsSaidToBeNoValidProjectOrMacro) {
    const QString project = folder_.filePath(QStringLiteral("null.prj"));
    const QString macro = folder_.filePath(QStringLiteral("null.mak"));
    Zeros(project, kTwoGiB);
    Zeros(macro, kTwoGiB);
    {
        test::TWatchdog watchdog(std::chrono::seconds(60), "the program's start with the project");
        Start({PathFromQ(project)});
    }
    EXPECT_TRUE(test::SpinUntil([&] { return !messages_.empty(); }));
    EXPECT_TRUE(messages_.size() == 1 && messages_[0].contains(FromCp1252("Ung\xFCltiger Eigenschaftswert")))
        << (messages_.empty() ? std::string() : messages_[0].toStdString());
    EXPECT_TRUE(SaidOf(project, FromCp1252("ist kein g\xFCltiges Projekt")));
    EXPECT_TRUE(form->Projects().ProjectFileName().empty());

    // "Makro importieren..." (Ctrl+J), the file chosen in its dialog.
    SetKitDialogRunner([&](QDialog& dialog) {
        auto* files = dynamic_cast<QFileDialog*>(&dialog);
        if (files == nullptr) return int(QDialog::Rejected);
        files->selectFile(macro);
        static_cast<QDialog&>(*files).accept();
        return files->result();
    });
    const std::size_t objects = Board().Objects.size();
    {
        test::TWatchdog watchdog(std::chrono::seconds(60), "the macro import");
        QTest::keyClick(form.get(), Qt::Key_J, Qt::ControlModifier);
    }
    SetKitDialogRunner({});
    EXPECT_TRUE(test::SpinUntil([&] { return !messages_.empty(); }));
    EXPECT_TRUE(SaidOf(macro, FromCp1252("ist kein g\xFCltiges Makro")));
    EXPECT_EQ(Board().Objects.size(), objects);
}

// A user library a project names that is no regular file (a FIFO, a device through a link, a
// socket, a folder) or larger than any library (2 GiB): opening the project says so at once,
// naming the library, and the component has no pins; nothing waits and nothing is read.
TEST_F(ProjectFolderFiles, AUserLibraryThatIsNoLibraryIsRefusedByItsNameWhenTheProjectOpens) {
    Start();
    const QString library = folder_.filePath(QStringLiteral("eigen.so"));
    TBTDLL* component = Paste<TBTDLL>(300, 300);
    ASSERT_NE(component, nullptr);
    component->DllPath = PathFromQ(library);
    const QString project = folder_.filePath(QStringLiteral("anlage.prj"));
    ASSERT_TRUE(form->Projects().SaveProject(PathFromQ(project)).Ok);
    struct TCase {
        const char* what;
        std::function<void()> place;
        QString reason;
    };
    const std::vector<TCase> cases = {
        {KindName(Kind::Fifo), [&] { Place(Kind::Fifo, library); }, ReadReason(Kind::Fifo)},
        {KindName(Kind::Device), [&] { Place(Kind::Device, library); }, ReadReason(Kind::Device)},
        {KindName(Kind::Socket), [&] { Place(Kind::Socket, library); }, ReadReason(Kind::Socket)},
        {KindName(Kind::Folder), [&] { Place(Kind::Folder, library); }, ReadReason(Kind::Folder)},
        {"2 GiB", [&] { Zeros(library, kTwoGiB); }, TooLargeReason()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.place();
        {
            test::TWatchdog watchdog(std::chrono::seconds(60), "the program's start with the project");
            form.reset();
            Start({PathFromQ(project)});
        }
        EXPECT_TRUE(test::SpinUntil([&] { return !messages_.empty(); }));
        EXPECT_TRUE(SaidOf(library, c.reason));
        EXPECT_EQ(form->Projects().ProjectFileName(), PathFromQ(project));
        std::vector<TBTDLL*> components;
        for (const auto& object : form->MainBoard().Objects) {
            if (auto* dll = dynamic_cast<TBTDLL*>(object.get())) components.push_back(dll);
        }
        ASSERT_EQ(components.size(), 1u);
        EXPECT_FALSE(components[0]->Loaded());
        EXPECT_TRUE(components[0]->Inputs.empty() && components[0]->Outputs.empty());
        Remove(library);
    }
}

// A user-library component copied and pasted again (Ctrl+C, Ctrl+V) whose library is no regular
// file or larger than any library: the paste says so, naming the library, as opening the project
// and the component's dialog do; a paste of one whose library is simply missing says nothing.
TEST_F(ProjectFolderFiles, APastedUserLibraryComponentSaysItsRefusedLibraryByItsName) {
    Start();
    const QString library = folder_.filePath(QStringLiteral("eigen.so"));
    struct TCase {
        const char* what;
        std::function<void()> place;
        QString reason;
    };
    const std::vector<TCase> cases = {
        {"missing", [] {}, QString()},
        {KindName(Kind::Fifo), [&] { Place(Kind::Fifo, library); }, ReadReason(Kind::Fifo)},
        {"2 GiB", [&] { Zeros(library, kTwoGiB); }, TooLargeReason()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TBTDLL* component = Paste<TBTDLL>(300, 300);
        ASSERT_NE(component, nullptr);
        component->DllPath = PathFromQ(library);
        c.place();
        messages_.clear();
        // The keys go to the main window, active again once the last box has gone.
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(test::SpinUntil([&] { return form->isActiveWindow(); }));
        Board().SelectAll(false);
        Board().SelectObject(component, true);
        const std::size_t objects = Board().Objects.size();
        {
            test::TWatchdog watchdog(std::chrono::seconds(60), "the paste");
            Key(Qt::Key_C, Qt::ControlModifier);
            Release(Qt::Key_C, Qt::ControlModifier);
            Key(Qt::Key_V, Qt::ControlModifier);
            Release(Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(Board().Objects.size(), objects + 1);  // the control: the paste took place
        form->BoardView().Editor().FinishMove(TMouseButton::Left);
        if (c.reason.isEmpty()) {
            QApplication::processEvents();
            EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
        } else {
            EXPECT_TRUE(test::SpinUntil([&] { return !messages_.empty(); }));
            EXPECT_TRUE(SaidOf(library, c.reason));
        }
        Remove(library);
    }
}

// Palette libraries that are there but cannot be read (a FIFO, 2 GiB of zeros): the quick search's
// index, made at the start, says once which ones it could not read; the parts list says so once
// too, and making the list again says nothing more. Libraries that are not installed say nothing.
TEST_F(ProjectFolderFiles, TheQuickSearchAndThePartsListSayOnceWhichLibrariesTheyCouldNotRead) {
    const TLibraryGroupTable groups = BuildLibraryGroupTable();
    std::vector<QString> unread;
    for (int g = 0; g < kLibraryGroupCount && unread.size() < 2; ++g) {
        if (g == kDefaultLibraryGroup || groups[static_cast<std::size_t>(g)].FileName.empty()) continue;
        unread.push_back(program.path() + QStringLiteral("/VRX_BIBO/") +
                         PathToQ(groups[static_cast<std::size_t>(g)].FileName));
    }
    ASSERT_EQ(unread.size(), 2u);
    Place(Kind::Fifo, unread[0]);
    Zeros(unread[1], kTwoGiB);
    {
        test::TWatchdog watchdog(std::chrono::seconds(60), "the start");
        Start();
    }
    const auto saidBoth = [&](const char* who) {
        std::vector<QString> said = std::exchange(messages_, {});
        ASSERT_EQ(said.size(), 1u) << who;
        for (const QString& file : unread) EXPECT_TRUE(said[0].contains(file)) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(RefusedPlaceReason(RegularFileError::NotRegular))) << said[0].toStdString();
    };
    EXPECT_TRUE(test::SpinUntil([&] { return !messages_.empty(); }));
    saidBoth("the quick search");

    auto* partsList = form->findChild<QWidget*>(QStringLiteral("ToolButton17"));
    {
        test::TWatchdog watchdog(std::chrono::seconds(60), "the parts list");
        ClickButton(partsList);
    }
    EXPECT_TRUE(test::SpinUntil([&] { return !messages_.empty(); }));
    saidBoth("the parts list");
    EXPECT_TRUE(form->PartsListWindow().isVisible());  // the control: the list was made
    {
        test::TWatchdog watchdog(std::chrono::seconds(60), "the parts list again");
        ClickButton(partsList);
    }
    QApplication::processEvents();
    EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
    form->PartsListWindow().close();
    for (const QString& file : unread) Remove(file);
}

// The user-library component's dialog: a FIFO picked as its library is said by its name, not only
// by the empty list of functions.
TEST_F(ProjectFolderFiles, AFifoPickedInTheUserLibraryDialogIsRefusedByItsName) {
    Start();
    const QString fifo = folder_.filePath(QStringLiteral("rohr.so"));
    Place(Kind::Fifo, fifo);
    TBTDLL::ExtendedArray extended{};
    TBTDLL::DoubleArray doubles{};
    TDLLDlg model(std::string(), extended, doubles);
    model.ChooseFile = [&](const std::string&) -> std::optional<std::string> { return PathFromQ(fifo); };
    TDLLForm dialog(model, form.get());
    model.FormShow();
    dialog.ShowModel();
    dialog.show();
    {
        test::TWatchdog watchdog(std::chrono::seconds(60), "the library picked");
        ClickButton(dialog.ImportButton());
    }
    EXPECT_TRUE(SaidOf(fifo, ReadReason(Kind::Fifo)));
    EXPECT_TRUE(dialog.Memo()->toPlainText().contains(FromCp1252(TDLLDlg::NoFunctionsText())));
    dialog.close();
    model.FormClose();
}

// A user library of 120 MiB (below the bound) that a project names is read with its progress
// shown; the window's cancel button stops the read, and the library is not loaded.
TEST_F(ProjectFolderFiles, ALongLibraryReadShowsItsProgressAndCanBeCancelled) {
    const auto previous = handler;
    handler = [&](QWidget* modal) { return qobject_cast<QProgressDialog*>(modal) != nullptr || previous(modal); };
    Start();
    const QString library = folder_.filePath(QStringLiteral("gross.so"));
    Zeros(library, qint64{120} * 1024 * 1024);
    TBTDLL* component = Paste<TBTDLL>(300, 300);
    ASSERT_NE(component, nullptr);
    component->DllPath = PathFromQ(library);
    const QString project = folder_.filePath(QStringLiteral("anlage.prj"));
    ASSERT_TRUE(form->Projects().SaveProject(PathFromQ(project)).Ok);
    form.reset();

    int progressShown = 0;
    QTimer cancel;
    cancel.setInterval(0);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress == nullptr || !progress->isVisible() || progress->wasCanceled()) return;
        ++progressShown;
        EXPECT_TRUE(progress->labelText().contains(library)) << progress->labelText().toStdString();
        // The heading's umlaut is one character, not an escape that ran on into the letters after it.
        EXPECT_TRUE(progress->labelText().startsWith(QStringLiteral(u"Bibliothek wird gepr\u00FCft:\n")))
            << progress->labelText().toStdString();
        ClickButton(progress->findChild<QPushButton*>());
    });
    cancel.start();
    {
        test::TWatchdog watchdog(std::chrono::seconds(60), "the program's start with the project");
        Start({PathFromQ(project)});
    }
    cancel.stop();
    EXPECT_GE(progressShown, 1);
    EXPECT_EQ(form->Projects().ProjectFileName(), PathFromQ(project));
    std::vector<TBTDLL*> components;
    for (const auto& object : form->MainBoard().Objects) {
        if (auto* dll = dynamic_cast<TBTDLL*>(object.get())) components.push_back(dll);
    }
    ASSERT_EQ(components.size(), 1u);
    EXPECT_FALSE(components[0]->Loaded());
    EXPECT_TRUE(test::SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
}

// "nemrix x.prj" with a FIFO, a device, a socket or a folder in the project's place: the message
// at once, and the program goes on.
TEST_F(ProjectFolderFiles, AProjectNamedOnTheCommandLineThatIsNoFileIsRefusedAtOnce) {
    for (const Kind kind : {Kind::Fifo, Kind::Device, Kind::Socket, Kind::Folder}) {
        SCOPED_TRACE(KindName(kind));
        const QString path = folder_.filePath(QStringLiteral("x.prj"));
        Place(kind, path);
        {
            test::TWatchdog watchdog(std::chrono::seconds(60), "the program's start with the project");
            form.reset();
            Start({PathFromQ(path)});
        }
        EXPECT_TRUE(test::SpinUntil([&] { return !messages_.empty(); }));
        EXPECT_TRUE(SaidOf(path, ReadReason(kind)));
        EXPECT_TRUE(form->Projects().ProjectFileName().empty());
        Remove(path);
    }
}

}  // namespace
}  // namespace nemrix
