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
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/ProjectPackage.h"
#include "common/Watchdog.h"
#include "components/digital/Bt_rsff.h"
#include "core/files/FileErrors.h"
#include "core/files/ProjectFile.h"
#include "core/files/Startup.h"
#include "core/palette/Bibo.h"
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
