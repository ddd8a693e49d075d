// Ending the program by a signal: the main window closes without waiting for the user. An open
// dialog is cancelled and the question whether to save the changed project is answered No, so the
// program ends and nothing is saved that the user did not ask for.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <csignal>

#include "app/TerminationClose.h"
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

}  // namespace
}  // namespace nemrix
