// The I2C master's program window, offscreen: the list follows the command buttons, the loop
// count and the clock check come back on OK, and the whole flow from the component's dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <QWhatsThis>

#include "common/TestSupport.h"
#include "components/digital/BT_I2C_Master.h"
#include "components/digital/Dlg_I2C_Programm.h"
#include "components/digital/ui/DigitalDialogs.h"
#include "components/digital/ui/I2CProgramForm.h"
#include "platform/Help.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {
namespace {

using M = TBT_I2C_Master;

// Compares the shown texts and not the command codes, so the two spaces that indent an address
// command in the list count as well.
QStringList Lines(const QListWidget& list) {
    QStringList lines;
    for (int k = 0; k < list.count(); ++k) lines << list.item(k)->text();
    return lines;
}

// The form works on the caller's TI2C_Dlg: ShowModel brings its values into the controls, and
// accept writes the loop count and clock check back to it. No modal loop runs here, so each click
// can be checked at once.
TEST(I2CProgramForm, ButtonsEditTheListAndOkTakesTheSettings) {
    test::ScopedLanguage language(2);
    TI2C_Dlg dialog;
    dialog.Commands = {M::cmdStart, M::cmdStop};
    dialog.Loops = 7;
    dialog.InternalClk = false;
    dialog.Selected = 1;
    TI2CProgramForm form(dialog);
    form.ShowModel();
    EXPECT_EQ(form.windowTitle(), QString("I2C MASTER"));
    EXPECT_EQ(form.size(), QSize(431, 382));
    EXPECT_EQ(form.findChild<QPushButton*>("CancelBtn")->text(), QString("&Annuler"));
    EXPECT_EQ(form.findChild<QGroupBox*>()->title(), QString("I2C COMMAND SEQUENCE"));
    EXPECT_EQ(dialog.Selected, -1);  // nothing selected on showing
    EXPECT_EQ(Lines(*form.List()), (QStringList{"START", "STOP"}));
    EXPECT_EQ(form.LoopSpin()->GetIntProp(TKitCustomSpinEdit::ipValue), 7);
    EXPECT_FALSE(form.InternalClkCheck()->isChecked());
    EXPECT_EQ(form.Button(M::cmdWriteAddress)->text(), QString("SEND WRITE ADRESS"));

    // Selecting STOP and inserting the address before it, then moving it down.
    form.List()->setCurrentRow(1);
    form.Button(M::cmdWriteAddress)->click();
    EXPECT_EQ(Lines(*form.List()), (QStringList{"START", "  SEND WRITE ADDRESS", "STOP"}));
    // Picks the row again, so that the move down does not depend on which row the insertion left
    // selected.
    form.List()->setCurrentRow(1);
    form.Button(TI2C_Dlg::kTagDown)->click();
    EXPECT_EQ(Lines(*form.List()), (QStringList{"START", "STOP", "  SEND WRITE ADDRESS"}));
    // The selection goes along with the moved entry; the delete that follows therefore takes the
    // address away and not STOP.
    EXPECT_EQ(form.List()->currentRow(), 2);
    form.Button(TI2C_Dlg::kTagDelete)->click();
    EXPECT_EQ(Lines(*form.List()), (QStringList{"START", "STOP"}));

    // Above the upper limit on purpose: 200000 goes in, and 100000 is what arrives in Loops after
    // accept.
    form.LoopSpin()->SetIntProp(TKitCustomSpinEdit::ipValue, 200000);
    form.InternalClkCheck()->setChecked(true);
    form.accept();
    EXPECT_EQ(dialog.Loops, 100000);
    EXPECT_TRUE(dialog.InternalClk);
}

TEST(I2CProgramForm, ComponentDialogThroughTheWindow) {
    InstallDigitalDialogs();
    auto master = NewObject<M>();
    master->Program = {M::cmdStart};
    // Cancel comes first on the same component. If the rejected pass leaked its STOP into Program,
    // the second pass would end with START, STOP, STOP. Loops is 3 in both passes and cannot show
    // such a leak.
    for (const bool confirm : {false, true}) {
        // Queued before EditProperties, which blocks in the window's own event loop; that loop
        // then runs the lambda. One of the two branches has to close the window, or the call would
        // not return.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TI2CProgramForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->Button(M::cmdStop)->click();
            form->LoopSpin()->SetIntProp(TKitCustomSpinEdit::ipValue, 3);
            if (confirm) {
                form->accept();
            } else {
                form->reject();
            }
        });
        EXPECT_EQ(master->EditProperties(), confirm ? 1 : 2);
    }
    EXPECT_EQ(master->Program, (std::vector<int>{M::cmdStart, M::cmdStop}));
    EXPECT_EQ(master->Loops, 3);
    // The presenter is global, so it is taken out again for the tests that run after this one.
    SetI2CDlgPresenter(nullptr);
}

// The title bar's "?" and F1 on the command list open the dialog's help page.
TEST(I2CProgramForm, HelpFromTheTitleBarAndF1) {
    struct RecordingHelp : platform::HelpService {
        void ShowContext(const QString&, int context) override { contexts.push_back(context); }
        std::vector<int> contexts;
    } help;
    platform::ScopedHelpService guard(help);
    InstallDigitalDialogs();
    auto master = NewObject<M>();
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TI2CProgramForm*>(QApplication::activeModalWidget());
        // Returning ends just the lambda; the test body goes on after it.
        if (form == nullptr) {
            ADD_FAILURE() << "no program dialog";
            return;
        }
        // Stands for a click on the title bar's "?". The mode is left at once so that it does not
        // catch the events sent below.
        QWhatsThis::enterWhatsThisMode();
        QWhatsThis::leaveWhatsThisMode();
        auto* list = form->findChild<QListWidget*>();
        if (list != nullptr) {
            list->setFocus(Qt::TabFocusReason);
            QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            // sendEvent delivers the key before it returns, so the help request is recorded while
            // the window is still open.
            QApplication::sendEvent(list, &f1);
        }
        form->reject();
    });
    master->EditProperties();
    // One entry comes from the "?" and one from F1; a list with a single entry means that one of
    // the two ways opened nothing.
    EXPECT_EQ(help.contexts, (std::vector<int>{M::kHelpContext, M::kHelpContext}));
    SetI2CDlgPresenter(nullptr);
}

}  // namespace
}  // namespace nemrix
