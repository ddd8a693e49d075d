// Ending the program by a signal: the main window closes without waiting for the user. An open
// dialog is cancelled and the question whether to save the changed project is answered No, so the
// program ends and nothing is saved that the user did not ask for.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <csignal>

#include "app/TerminationClose.h"
#include "core/files/ProjectFile.h"
#include "core/ui/MainFormFixture.h"

namespace nemrix {
namespace {

class TerminationClose : public test::MainFormTest {};

TEST_F(TerminationClose, ASignalClosesTheChangedProjectWithoutSavingOverAnOpenDialog) {
    Start();
    ASSERT_NE(Paste<test::TBoardTestGate>(1000, 1000), nullptr);
    ASSERT_TRUE(form->Projects().Changed());
    // Nothing here answers the boxes: the signal's own handling must.
    std::vector<QString> seen;
    handler = [&seen](QWidget* modal) {
        seen.push_back(ModalText(modal));
        return true;
    };
    InstallTerminationClose();
    SetTerminationTarget(form.get());
    QDialog open(form.get());
    open.setWindowTitle(QStringLiteral("open dialog"));
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    open.exec();  // the dialog the user left open when the signal came
    EXPECT_TRUE(test::SpinUntil([&] { return !form->isVisible(); }, 30000));
    SetTerminationTarget(nullptr);
    EXPECT_EQ(open.result(), QDialog::Rejected);
    // The question came and went without a save: no project file anywhere in the program folder.
    EXPECT_TRUE(QDir(program.path()).entryList({QStringLiteral("*.prj")}, QDir::Files).isEmpty());
}

}  // namespace
}  // namespace nemrix
