// The program's save dialogs: every one adds its default suffix to a name typed without one before
// it asks whether to replace an existing file, so typing "daten" never replaces "daten.TXT"
// unasked.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QFileInfo>
#include <QTimer>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/Examples.h"
#include "components/digital/Bt_And.h"
#include "core/ui/DLG_Stueckliste.h"
#include "core/files/ProjectFile.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/instruments/ui/FP_Stiftplotter.h"
#include "frontpanel/instruments/ui/FP_TABELLE.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "uikit/ui/KitDialogRunner.h"
#include "uikit/ui/KitFileDialog.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// The dialog runner for one test: what each dialog was set up to do, then the answer.
class DialogLooker {
public:
    struct TSeen {
        bool Save = false;
        QString Suffix;
        bool AsksBeforeReplacing = false;
    };
    explicit DialogLooker(std::function<int(QFileDialog&)> answer = {}) : answer_(std::move(answer)) {
        SetKitDialogRunner([this](QDialog& dialog) {
            auto* files = dynamic_cast<QFileDialog*>(&dialog);
            if (files == nullptr) return int(QDialog::Rejected);
            seen.push_back({files->acceptMode() == QFileDialog::AcceptSave, files->defaultSuffix(),
                            !files->testOption(QFileDialog::DontConfirmOverwrite)});
            return answer_ ? answer_(*files) : int(QDialog::Rejected);
        });
    }
    ~DialogLooker() { SetKitDialogRunner({}); }

    std::vector<TSeen> seen;

private:
    std::function<int(QFileDialog&)> answer_;
};

class SaveDialogs : public test::MainFormTest {};

TEST_F(SaveDialogs, ANameTypedWithoutSuffixAsksBeforeReplacingTheFileWithTheSuffix) {
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("daten.TXT"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    for (const QMessageBox::StandardButton reply : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        DialogLooker looker([&](QFileDialog& dialog) {
            dialog.setDirectory(folder.path());
            dialog.selectFile(QStringLiteral("daten"));
            // The question comes up inside accept(); it is answered as the user would.
            QTimer::singleShot(0, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    question = box->text();
                    box->button(reply)->click();
                }
            });
            static_cast<QDialog&>(dialog).accept();  // the file dialog's own accept, as its button calls it
            return dialog.result();
        });
        const QString chosen = TKitFileDialog::SaveFileName(nullptr, QString(), QString(),
                                                            QStringLiteral("Text (*.TXT)"), QStringLiteral(".TXT"));
        EXPECT_TRUE(question.contains(QStringLiteral("daten.TXT"))) << question.toStdString();
        EXPECT_EQ(chosen, reply == QMessageBox::Yes ? existing : QString());
    }
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
}

TEST_F(SaveDialogs, EverySaveCommandSetsItsSuffixBeforeTheQuestion) {
    Start();
    struct TCase {
        const char* command;
        std::function<void()> run;
        const char* suffix;
    };
    TTabelle table;
    TStiftplotter plotter;
    TFPGraf recorder;
    TSList partsList;
    const TCase cases[] = {
        {"table export", [&] { table.ExportTextFile(); }, "TXT"},
        {"plotter as JPEG",
         [&] {
             plotter.ExportFormat = TStiftplotter::kJpeg;
             plotter.SaveAs();
         },
         "JPG"},
        {"plotter as bitmap",
         [&] {
             plotter.ExportFormat = TStiftplotter::kBitmap;
             plotter.SaveAs();
         },
         "BMP"},
        {"recorder file", [&] { recorder.Command(7); }, "GRF"},
        {"parts list", [&] { partsList.SB_SaveClick(); }, "TXT"},
        {"panel settings",
         [&] {
             // The window's save button is there during a run when the project shows it.
             Panel()->Options.SaveBtn = true;
             Panel()->SetRunning(true);
             Panel()->SaveBtnClick();
             Panel()->SetRunning(false);
         },
         "EST"},
        {"project", [&] { form->Projects().SaveAsCommand(); }, "prj"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.command);
        DialogLooker looker;
        c.run();
        ASSERT_EQ(looker.seen.size(), 1u);
        EXPECT_TRUE(looker.seen[0].Save);
        EXPECT_EQ(looker.seen[0].Suffix, QString::fromLatin1(c.suffix));
        EXPECT_TRUE(looker.seen[0].AsksBeforeReplacing);
    }
}

// An example is a template: "Speichern" (Ctrl+S) on an example opened with "Beispiele..." asks for
// a name in the user's projects folder, and the program's example keeps its bytes; once it has a
// name of the user's, Ctrl+S saves there without asking. Cancelled, nothing is written.
TEST_F(SaveDialogs, TheFirstSaveOfAnOpenedExampleAsksForANameAndLeavesTheExampleAsShipped) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string examples = Folder(program) + "Beispiele";
    QString error;
    ASSERT_TRUE(WriteExampleProjects(examples, &error)) << error.toStdString();
    QTemporaryDir own;
    TProjectFiles::SetProjectsFolder(ToCp1252(own.path()));
    const auto bytesOf = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // A Ctrl key typed where the keys are.
    const auto ctrl = [this](Qt::Key key) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form.get();
        if (!qt_sendShortcutOverrideEvent(target, 0, key, Qt::ControlModifier, QString(), false, 1)) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, Qt::ControlModifier);
                QApplication::sendEvent(target, &event);
            }
        }
        QApplication::processEvents();
    };
    const auto ctrlS = [&] { ctrl(Qt::Key_S); };
    const struct {
        const char* example;
        const char* typed;  // the name typed into the save dialog; empty: cancelled
    } cases[] = {
        {"Zaehler Siebensegment.prj", "Mein Zaehler"},
        {"Schalter und LED.prj", "Meine LED"},
        {"Schalter und LED.prj", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.example) + " -> " + c.typed);
        const QString example = QString::fromStdString(examples) + QStringLiteral("/") + QLatin1String(c.example);
        const QByteArray shipped = bytesOf(example);
        ASSERT_FALSE(shipped.isEmpty());
        // "Beispiele..." (Ctrl+B): the example chosen in its dialog.
        {
            DialogLooker looker([&](QFileDialog& dialog) {
                dialog.selectFile(example);
                static_cast<QDialog&>(dialog).accept();
                return dialog.result();
            });
            ctrl(Qt::Key_B);
            ASSERT_TRUE(SpinUntil([&] { return form->Projects().ProjectFileName() == ToCp1252(example); }));
        }
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }));
        // The user adds a gate, then saves.
        ASSERT_NE(Paste<TBTAnd>(2000, 2000), nullptr);
        QString folderSeen;
        const QString mine = own.filePath(QLatin1String(c.typed) + QStringLiteral(".prj"));
        {
            DialogLooker looker([&](QFileDialog& dialog) {
                folderSeen = dialog.directory().absolutePath();
                if (*c.typed == '\0') return int(QDialog::Rejected);
                dialog.selectFile(QLatin1String(c.typed));
                static_cast<QDialog&>(dialog).accept();
                return dialog.result();
            });
            ctrlS();
            ASSERT_EQ(looker.seen.size(), 1u) << "no dialog asked for a name";
            EXPECT_TRUE(looker.seen[0].Save);
            EXPECT_EQ(looker.seen[0].Suffix, QStringLiteral("prj"));
        }
        EXPECT_EQ(folderSeen, QDir(own.path()).absolutePath());
        EXPECT_EQ(bytesOf(example), shipped) << "the example was written over";
        if (*c.typed == '\0') {
            EXPECT_EQ(form->Projects().ProjectFileName(), ToCp1252(example));
            EXPECT_EQ(QDir(own.path()).entryList(QDir::Files).filter(QStringLiteral(".prj")).size(),
                      qsizetype(2));  // the two saved before
            form->Projects().NewProject();  // the change is dropped
            continue;
        }
        ASSERT_TRUE(QFileInfo(mine).isFile());
        EXPECT_EQ(form->Projects().ProjectFileName(), ToCp1252(mine));
        EXPECT_TRUE(form->windowTitle().contains(QLatin1String(c.typed))) << form->windowTitle().toStdString();
        // From now on it is the user's project: Ctrl+S saves it there, without a dialog.
        ASSERT_NE(Paste<TBTAnd>(2200, 2000), nullptr);
        const QByteArray first = bytesOf(mine);
        {
            DialogLooker looker;
            ctrlS();
            EXPECT_TRUE(looker.seen.empty());
        }
        EXPECT_NE(bytesOf(mine), first);
        EXPECT_EQ(bytesOf(example), shipped);
    }
}

// The panel settings during a run: F2 saving onto a FIFO named "x.EST" (the replace question
// answered "Ja") says that the file cannot be written, naming it; F3 loading a settings file larger
// than any (2 GiB, sparse) says which file it refused. A save to a plain file says nothing.
TEST_F(SaveDialogs, PanelSettingsThatCannotBeSavedOrLoadedAreSaidByTheFilesName) {
    Start();
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("x.EST"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = folder.filePath(QStringLiteral("gross.EST"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(2) * 1024 * 1024 * 1024));
    }
    Panel()->Options.SaveBtn = true;
    Panel()->Options.OpenBtn = true;
    StartRunByKey();
    QStringList said;
    handler = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        said << box->text();
        box->done(QMessageBox::Ok);
        return true;
    };
    struct TCase {
        const char* what;
        int key;
        QString typed;
        QString file;
        const char* reason;
    };
    const TCase cases[] = {
        {"a save onto a FIFO", Qt::Key_F2, QStringLiteral("x"), fifo, "kann nicht geschrieben werden"},
        {"a load of 2 GiB", Qt::Key_F3, large, large, "zu gro\xDF"},
        {"a save onto a plain file", Qt::Key_F2, QStringLiteral("gut"), folder.filePath(QStringLiteral("gut.EST")),
         nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        said.clear();
        QString question;
        DialogLooker looker([&](QFileDialog& dialog) {
            dialog.setDirectory(folder.path());
            dialog.selectFile(c.typed);
            if (c.key == Qt::Key_F2) {
                // The replace question comes up inside accept(); it is answered "Ja".
                QTimer::singleShot(0, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (box != nullptr && box->button(QMessageBox::Yes) != nullptr) {
                        question = box->text();
                        box->button(QMessageBox::Yes)->click();
                    }
                });
            }
            static_cast<QDialog&>(dialog).accept();
            return dialog.result();
        });
        QTest::keyClick(Panel(), static_cast<Qt::Key>(c.key));
        ASSERT_EQ(looker.seen.size(), 1u);
        QApplication::processEvents();
        if (c.reason == nullptr) {
            EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
            EXPECT_TRUE(QFileInfo(c.file).isFile());
            continue;
        }
        if (c.key == Qt::Key_F2) {
            EXPECT_TRUE(question.contains(QStringLiteral("x.EST"))) << question.toStdString();
        }
        ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
        EXPECT_TRUE(said[0].contains(c.file)) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QString::fromLatin1(c.reason))) << said[0].toStdString();
    }
    // The FIFO is still one: nothing replaced it.
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    StopRunByKey();
}

}  // namespace
}  // namespace nemrix
