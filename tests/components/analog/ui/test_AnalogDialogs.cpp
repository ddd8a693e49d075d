// The correction-table editor's widgets follow its model: grid, edits, button states, and the
// buttons act through the model's handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "common/TestSupport.h"
#include "common/TextFit.h"
#include "components/analog/DLG_Korrekturtabelle.h"
#include "components/analog/ui/AnalogDialogs.h"
#include "platform/Help.h"
#include "platform/Locale.h"

namespace nemrix {
namespace {

// Builds the correction table editor as a model and a Qt form over it, drives the widgets as a
// user would, and compares what the form shows with what the model holds. Each test prepares the
// model first, calls FormShow on it, builds the form on that model and then calls ShowModel, which
// brings the model's state into the widgets. From there the edits and buttons change the model,
// and the grid is read back to see the result.
TEST(CorrectionTableForm, WidgetsFollowTheModel) {
    test::ScopedLanguage english(1);
    platform::ScopedLocale locale(platform::LocaleSettings::EnglishUS());
    TKorrekturtabelleDlg model;
    model.Caption = "Linear";
    model.RuntimeEditVisible = false;
    model.FormShow();
    TKorrekturtabelleForm form(model);
    form.ShowModel();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Linear"));
    EXPECT_EQ(form.Grid()->rowCount(), 2);
    EXPECT_EQ(form.Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Input"));
    EXPECT_EQ(form.Grid()->item(1, 1)->text(), QStringLiteral("1"));
    EXPECT_FALSE(form.DeleteButton()->isEnabled());
    EXPECT_FALSE(form.AddButton()->isEnabled());
    // The form is never shown in this test, so isVisible() would be false for every widget;
    // isHidden() tells whether the box itself was hidden.
    EXPECT_TRUE(form.RuntimeEditBox()->isHidden());

    form.EEdit()->setFocus();
    // Selecting the whole text first makes the insert replace it; otherwise "5" would be joined to
    // the text already there.
    form.EEdit()->selectAll();
    form.EEdit()->insert(QStringLiteral("5"));  // as typed: textEdited reaches the model
    EXPECT_EQ(model.EText(), "5");
    // click() does nothing on a disabled button, so the enabled state is checked before the click
    // that has to add the third pair.
    EXPECT_TRUE(form.AddButton()->isEnabled());
    form.AddButton()->click();
    EXPECT_EQ(model.Table.Count(), 3);
    EXPECT_EQ(form.Grid()->rowCount(), 3);
    EXPECT_EQ(form.Grid()->item(2, 0)->text(), QStringLiteral("5"));
    EXPECT_TRUE(form.DeleteButton()->isEnabled());
}

// The correction table keeps its fixed size; every text shows whole in the dialog font.
TEST(CorrectionTableForm, TextsShowWholeInEveryLanguage) {
    for (int language : {0, 1, 2}) {
        // The language is set before the model and the form exist, so texts taken while they are
        // built are in that language too.
        test::ScopedLanguage scope(language);
        TKorrekturtabelleDlg model;
        model.Caption = "Linear";
        model.FormShow();
        TKorrekturtabelleForm form(model);
        form.ShowModel();
        EXPECT_EQ(test::ClippedTexts(form), std::vector<std::string>{}) << language;
    }
}

// The title bar's "?" and F1 on the table open the editor's help page.
TEST(CorrectionTableForm, HelpFromTheTitleBarAndF1) {
    struct RecordingHelp : platform::HelpService {
        void ShowContext(const QString&, int context) override { contexts.push_back(context); }
        std::vector<int> contexts;
    } help;
    // The recorder is declared before the guard and so outlives it.
    platform::ScopedHelpService guard(help);
    TKorrekturtabelleDlg model;
    model.FormShow();
    TKorrekturtabelleForm form(model);
    form.ShowModel();
    form.show();
    QEvent whatsThis(QEvent::EnterWhatsThisMode);
    // sendEvent delivers at once, so the context number is already recorded when the call returns.
    QApplication::sendEvent(&form, &whatsThis);
    form.Grid()->setFocus(Qt::TabFocusReason);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(form.Grid(), &f1);
    // One entry for each way of asking, in order: a request that opened no page or opened it twice
    // would change the length.
    EXPECT_EQ(help.contexts, (std::vector<int>{18410, 18410}));
}

// The row the grid shows selected is the one the buttons act on, however it was selected: a click,
// then the arrow keys on the grid, which has the focus.
TEST(CorrectionTableForm, TheRowSelectedByTheKeysIsTheOneDeletedAndChanged) {
    test::ScopedLanguage english(1);
    platform::ScopedLocale locale(platform::LocaleSettings::EnglishUS());
    TKorrekturtabelleDlg model;
    model.Table.AddPair(5, 50);
    model.Table.AddPair(9, 90);
    model.FormShow();
    TKorrekturtabelleForm form(model);
    form.ShowModel();
    form.show();
    QApplication::setActiveWindow(&form);
    // Without an active window focusWidget() is null, and the clicks and keys below would have no
    // receiver.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 30000));
    QTableWidget* grid = form.Grid();
    // Reads the first column from the cells at each call, so it gives what the grid shows now and
    // not what the table holds.
    const auto inputs = [&] {
        std::vector<std::string> shown;
        for (int r = 0; r < grid->rowCount(); ++r) shown.push_back(grid->item(r, 0)->text().toStdString());
        return shown;
    };
    ASSERT_EQ(inputs(), (std::vector<std::string>{"0", "1", "5", "9"}));

    // Item views take mouse input on their viewport, and visualItemRect() is in viewport
    // coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // The keys go to whichever widget has the focus, not to the grid by name, so a selection that
    // moved the focus away would show up here.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(form.EEdit()->text(), QStringLiteral("5"));
    EXPECT_EQ(form.AEdit()->text(), QStringLiteral("50"));
    ASSERT_TRUE(form.DeleteButton()->isEnabled());
    QTest::mouseClick(form.DeleteButton(), Qt::LeftButton);
    // Row 0 was clicked and two Down keys led to row 2, so "5" has to go. Had the button kept to
    // the clicked row, "0" would be missing instead.
    EXPECT_EQ(inputs(), (std::vector<std::string>{"0", "1", "9"}));

    // Row "1" by the keys, a new output typed, "Change".
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(form.EEdit()->text(), QStringLiteral("1"));
    form.AEdit()->setFocus();
    form.AEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    ASSERT_TRUE(form.ChangeButton()->isEnabled());
    QTest::mouseClick(form.ChangeButton(), Qt::LeftButton);
    EXPECT_EQ(inputs(), (std::vector<std::string>{"0", "1", "9"}));
    // The clicked row 0 keeps its output 0; only row 1, reached by the key, takes the typed 7.
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("0"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("7"));
}

}  // namespace
}  // namespace nemrix
