// Ending the program by a signal: the main window closes without waiting for the user. An open
// dialog is cancelled and the question whether to save the changed project is answered No, so the
// program ends and nothing is saved that the user did not ask for.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <vector>

#include "app/TerminationClose.h"
#include "common/Watchdog.h"
#include "components/system/BT_DLL.h"
#include "platform/FileName.h"
#include "uikit/ui/KitDialogRunner.h"
#include "core/files/ProjectFile.h"
#include "core/ui/MainFormFixture.h"

namespace nemrix {
namespace {

class TerminationClose : public test::MainFormTest {
protected:
    void TearDown() override {
        // The signals get their default actions back, whatever the test left.
        RemoveTerminationClose();
        test::MainFormTest::TearDown();
    }
};

TEST_F(TerminationClose, ASignalCancelsTheOpenDialogThenClosesTheChangedProjectWithoutSaving) {
    Start();
    ASSERT_NE(Paste<test::TBoardTestGate>(1000, 1000), nullptr);
    ASSERT_TRUE(form->Projects().Changed());
    // Nothing here answers the boxes: the signal's own handling must. The question comes after
    // the dialog is gone, when the window is asked to close. A box that stands for five seconds
    // is one nobody answers: it fails the test and is closed.
    QPointer<QWidget> last;
    int ticks = 0;
    handler = [&](QWidget* modal) {
        ticks = modal == last ? ticks + 1 : 0;
        last = modal;
        return ticks < 50;
    };
    InstallTerminationClose();
    SetTerminationTarget(form.get());
    QDialog open(form.get());
    open.setWindowTitle(QStringLiteral("open dialog"));
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    open.exec();  // the dialog the user left open when the signal came
    EXPECT_EQ(open.result(), QDialog::Rejected);
    EXPECT_TRUE(test::SpinUntil([&] { return !form->isVisible(); }, 30000));
    // The project was not saved: it still has no file, and no project file was written.
    EXPECT_TRUE(form->Projects().ProjectFileName().empty());
    EXPECT_TRUE(QDir(program.path()).entryList({QStringLiteral("*.prj")}, QDir::Files).isEmpty());
}

// The signal comes while a project is read whose user library is long to read (120 MiB, below the
// bound): the read stops at once (its progress window is ended as any modal window), the project
// opens without the library, and the program ends.
TEST_F(TerminationClose, ASignalDuringALongLibraryReadEndsTheProgram) {
    QPointer<QWidget> last;
    int ticks = 0;
    handler = [&](QWidget* modal) {
        // A read's progress asks nothing and stands as long as the read takes (the save below
        // reads the library too, long on a busy machine); any other window is a question.
        if (modal->objectName() == QLatin1String("LibraryReadProgress")) return true;
        ticks = modal == last ? ticks + 1 : 0;
        last = modal;
        return ticks < 50;
    };
    Start();
    QTemporaryDir folder;
    const QString library = folder.filePath(QStringLiteral("gross.so"));
    {
        QFile zeros(library);
        ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
        ASSERT_TRUE(zeros.resize(qint64{120} * 1024 * 1024));
    }
    TBTDLL* component = Paste<TBTDLL>(1000, 1000);
    ASSERT_NE(component, nullptr);
    component->DllPath = PathFromQ(library);
    const QString project = folder.filePath(QStringLiteral("anlage.prj"));
    ASSERT_TRUE(form->Projects().SaveProject(PathFromQ(project)).Ok);

    InstallTerminationClose();
    SetTerminationTarget(form.get());
    // "Öffnen..." (Ctrl+L): the project is chosen, and the signal arrives as its reading begins.
    SetKitDialogRunner([&](QDialog& dialog) {
        auto* files = dynamic_cast<QFileDialog*>(&dialog);
        if (files == nullptr) return int(QDialog::Rejected);
        files->selectFile(project);
        std::raise(SIGTERM);
        static_cast<QDialog&>(*files).accept();
        return files->result();
    });
    {
        test::TWatchdog watchdog(std::chrono::seconds(60), "the open with the signal");
        QTest::keyClick(form.get(), Qt::Key_L, Qt::ControlModifier);
    }
    SetKitDialogRunner({});
    EXPECT_EQ(form->Projects().ProjectFileName(), PathFromQ(project));
    std::vector<TBTDLL*> components;
    for (const auto& object : form->MainBoard().Objects) {
        if (auto* dll = dynamic_cast<TBTDLL*>(object.get())) components.push_back(dll);
    }
    ASSERT_EQ(components.size(), 1u);
    EXPECT_FALSE(components[0]->Loaded());
    EXPECT_TRUE(test::SpinUntil([&] { return !form->isVisible(); }, 30000));
}

}  // namespace
}  // namespace nemrix
