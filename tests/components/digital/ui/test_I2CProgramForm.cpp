// The I2C master's program window, offscreen: the list follows the command buttons, the loop
// count and the clock check come back on OK, and the whole flow from the component's dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "common/TestSupport.h"
#include "components/digital/BT_I2C_Master.h"
#include "components/digital/Dlg_I2C_Programm.h"
#include "components/digital/ui/DigitalDialogs.h"
#include "components/digital/ui/I2CProgramForm.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {
namespace {

using M = TBT_I2C_Master;

QStringList Lines(const QListWidget& list) {
    QStringList lines;
    for (int k = 0; k < list.count(); ++k) lines << list.item(k)->text();
    return lines;
}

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
    form.List()->setCurrentRow(1);
    form.Button(TI2C_Dlg::kTagDown)->click();
    EXPECT_EQ(Lines(*form.List()), (QStringList{"START", "STOP", "  SEND WRITE ADDRESS"}));
    EXPECT_EQ(form.List()->currentRow(), 2);
    form.Button(TI2C_Dlg::kTagDelete)->click();
    EXPECT_EQ(Lines(*form.List()), (QStringList{"START", "STOP"}));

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
    for (const bool confirm : {false, true}) {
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
    SetI2CDlgPresenter(nullptr);
}

}  // namespace
}  // namespace nemrix
