// The memory editor's window, offscreen: what it shows of its model, cell edits committed into the
// editor's copy only, the closing commit, and the whole flow from a component's dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include "common/TestSupport.h"
#include "components/digital/Bt_rom.h"
#include "components/digital/DLG_RAM_ROM.h"
#include "components/digital/ui/DigitalDialogs.h"
#include "platform/Help.h"
#include "uikit/ui/KitFileOpenEdit.h"

namespace nemrix {
namespace {

TEST(HexEditorForm, ShowsTheModelAndCommitsCells) {
    test::ScopedLanguage language(1);
    THexEditor editor;
    editor.FormCreate();
    editor.Caption = "My ROM";
    editor.cb_GroesseChange(1);
    editor.Content[9] = 0xAB;
    editor.AutoLoad = true;
    editor.FileName = "rom.txt";
    THexEditorForm form(editor);
    form.ShowModel();
    EXPECT_EQ(form.windowTitle(), QString("My ROM"));
    EXPECT_EQ(form.SizeBox()->currentText(), QString("512"));
    EXPECT_EQ(form.GridModel()->rowCount(), 64);
    EXPECT_EQ(form.GridModel()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QString("$0008"));
    EXPECT_EQ(form.GridModel()->data(form.GridModel()->index(1, 1), Qt::DisplayRole).toString(), QString("AB"));
    EXPECT_TRUE(form.BaseButton(THexEditor::dbHex)->isChecked());
    EXPECT_TRUE(form.AutoLoadCheck()->isChecked());
    EXPECT_EQ(form.FileEdit()->GetText(), QString("rom.txt"));
    EXPECT_TRUE(form.BitsHint()->isHidden());

    // A committed cell changes the editor's copy; a refused one warns and changes nothing.
    std::vector<std::string> warnings;
    editor.Warn = [&](const std::string&, const std::string& text) { warnings.push_back(text); };
    EXPECT_TRUE(form.GridModel()->setData(form.GridModel()->index(0, 2), "7f", Qt::EditRole));
    EXPECT_EQ(editor.Content[2], 0x7F);
    EXPECT_EQ(form.GridModel()->data(form.GridModel()->index(0, 2), Qt::DisplayRole).toString(), QString("7F"));
    EXPECT_FALSE(form.GridModel()->setData(form.GridModel()->index(0, 3), "G1", Qt::EditRole));
    EXPECT_TRUE(form.GridModel()->Refused());
    EXPECT_EQ(warnings, std::vector<std::string>{"Invalid HEX value"});

    // Binary: one row per byte, the hint shown.
    form.BaseButton(THexEditor::dbBinary)->click();
    EXPECT_EQ(editor.DisplayBase(), THexEditor::dbBinary);
    EXPECT_EQ(form.GridModel()->rowCount(), 512);
    EXPECT_FALSE(form.BitsHint()->isHidden());
    EXPECT_EQ(form.GridModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("bit 0"));

    // 64 KiB in binary: 65536 rows, made on demand.
    form.SizeBox()->setCurrentIndex(8);
    editor.cb_GroesseChange(8);
    EXPECT_EQ(form.GridModel()->rowCount(), 65536);
}

// The grid is as wide as its address column, its data columns and its vertical bar: it shows no
// horizontal bar, in each base, with every size, in every language.
TEST(HexEditorForm, TheGridShowsItsColumnsWithoutAHorizontalBar) {
    for (const int language : {0, 1, 2}) {
        test::ScopedLanguage scoped(language);
        THexEditor editor;
        editor.FormCreate();
        THexEditorForm form(editor);
        form.ShowModel();
        form.show();
        ASSERT_TRUE(test::SpinUntil([&] { return form.isVisible(); }, 30000));
        for (const int base : {THexEditor::dbHex, THexEditor::dbBinary, THexEditor::dbDecimal}) {
            for (const int size : {0, 8}) {
                SCOPED_TRACE("language " + std::to_string(language) + ", base " + std::to_string(base) + ", size " +
                             std::to_string(size));
                form.BaseButton(base)->click();
                form.SizeBox()->setCurrentIndex(size);
                editor.cb_GroesseChange(size);
                QApplication::processEvents();
                EXPECT_FALSE(form.Grid()->horizontalScrollBar()->isVisible());
                EXPECT_TRUE(form.Grid()->verticalScrollBar()->isVisible());
                EXPECT_LE(form.Grid()->geometry().right(), form.width());
            }
        }
    }
}

TEST(HexEditorForm, ClosingCommitsTheOpenCellAndDropsAnInvalidOne) {
    for (const bool valid : {true, false}) {
        THexEditor editor;
        editor.FormCreate();
        int warnings = 0;
        editor.Warn = [&](const std::string&, const std::string&) { ++warnings; };
        THexEditorForm form(editor);
        form.ShowModel();
        form.show();
        const QModelIndex cell = form.GridModel()->index(0, 0);
        form.Grid()->setCurrentIndex(cell);
        form.Grid()->edit(cell);
        auto* line = form.Grid()->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        line->setText(valid ? "5a" : "xyz");
        form.accept();
        EXPECT_EQ(editor.Content[0], valid ? 0x5A : 0);
        EXPECT_EQ(warnings, 0);
    }
}

TEST(HexEditorForm, ComponentDialogThroughTheWindow) {
    InstallDigitalDialogs();
    auto rom = NewObject<TBTROM>();
    rom->SetCaption("Table");
    rom->Content[0] = 1;
    THexEditorForm* seen = nullptr;
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<THexEditorForm*>(QApplication::activeModalWidget());
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->windowTitle(), QString("Table"));
        EXPECT_EQ(seen->SizeBox()->currentText(), QString("1k"));
        seen->GridModel()->setData(seen->GridModel()->index(0, 0), "22", Qt::EditRole);
        EXPECT_EQ(rom->Content[0], 1);  // the copy only, until OK
        seen->accept();
    });
    EXPECT_EQ(rom->EditProperties(), 1);
    EXPECT_EQ(rom->Content[0], 0x22);
    SetHexEditorPresenter(nullptr);
}

// The title bar's "?" and F1 on the grid open the editor's help page.
TEST(HexEditorForm, HelpFromTheTitleBarAndF1) {
    struct RecordingHelp : platform::HelpService {
        void ShowContext(const QString&, int context) override { contexts.push_back(context); }
        std::vector<int> contexts;
    } help;
    platform::ScopedHelpService guard(help);
    InstallDigitalDialogs();
    auto rom = NewObject<TBTROM>();
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<THexEditorForm*>(QApplication::activeModalWidget());
        if (form == nullptr) {
            ADD_FAILURE() << "no memory editor";
            return;
        }
        QWhatsThis::enterWhatsThisMode();
        QWhatsThis::leaveWhatsThisMode();
        auto* grid = form->findChild<QTableView*>();
        if (grid != nullptr) {
            grid->setFocus(Qt::TabFocusReason);
            QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QApplication::sendEvent(grid, &f1);
        }
        form->reject();
    });
    rom->EditProperties();
    const int context = rom->HelpContext;
    EXPECT_NE(context, 0);
    EXPECT_EQ(help.contexts, (std::vector<int>{context, context}));
    SetHexEditorPresenter(nullptr);
}

// An invalid entry stays in its cell for correction: "G1" typed into a cell, then a move away (a
// click on another cell, an arrow key, Tab, Enter) warns once, and the cell keeps its editor, the
// typed text and the focus; a second move warns no more and moves nowhere either. The corrected
// entry is taken and the move goes on (Tab to the next control, Enter to the default button).
TEST(HexEditorForm, AnInvalidEntryStaysInItsCellWhateverTheMove) {
    test::ScopedLanguage english(1);
    enum class TMove { Click, Down, Tab, Enter };
    for (const TMove move : {TMove::Click, TMove::Down, TMove::Tab, TMove::Enter}) {
        SCOPED_TRACE(static_cast<int>(move));
        THexEditor editor;
        editor.FormCreate();
        THexEditorForm form(editor);
        int warnings = 0;
        editor.Warn = [&](const std::string& caption, const std::string& text) {
            ++warnings;
            QMessageBox::warning(&form, QString::fromLatin1(caption), QString::fromLatin1(text));
        };
        QTimer closer;  // the user answers the warning
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        });
        closer.start();
        form.ShowModel();
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 30000));
        QTableView* grid = form.Grid();
        const QModelIndex cell = form.GridModel()->index(0, 0);
        const QModelIndex other = form.GridModel()->index(2, 3);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        ASSERT_EQ(QApplication::focusWidget(), grid);
        QTest::keyClick(QApplication::focusWidget(), 'G');
        QTest::keyClick(QApplication::focusWidget(), '1');
        QPointer<QLineEdit> line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line.data(), nullptr);
        ASSERT_EQ(line->text(), QStringLiteral("G1"));

        const auto moveAway = [&] {
            switch (move) {
                case TMove::Click:
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(other).center());
                    break;
                case TMove::Down: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); break;
                case TMove::Tab: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); break;
                case TMove::Enter: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
            }
            QApplication::processEvents();
            // The warning gone, its window is the active one again (a window manager's part).
            QApplication::setActiveWindow(&form);
        };
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            moveAway();
            EXPECT_EQ(warnings, 1);
            EXPECT_EQ(grid->currentIndex(), cell);
            EXPECT_EQ(QApplication::focusWidget(), line.data());
            EXPECT_EQ(grid->findChild<QLineEdit*>(), line.data());
            EXPECT_EQ(line->text(), QStringLiteral("G1"));
            EXPECT_EQ(form.GridModel()->data(cell, Qt::DisplayRole).toString(), QStringLiteral("00"));
        }

        // Corrected, the entry is taken and the cell left; Tab leaves the grid for the next control
        // and Enter presses the window's default button (OK), both from the cell.
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("a5"));
        moveAway();
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(editor.Content[0], 0xA5);
        EXPECT_EQ(form.GridModel()->data(cell, Qt::DisplayRole).toString(), QStringLiteral("A5"));
        EXPECT_TRUE(line.isNull() || !line->isVisible());
        EXPECT_EQ(grid->currentIndex() == cell, move == TMove::Enter || move == TMove::Tab);
        if (move == TMove::Tab) {
            EXPECT_EQ(QApplication::focusWidget(), form.BaseButton(THexEditor::dbHex));
        }
        EXPECT_EQ(form.isVisible(), move != TMove::Enter);
        if (move == TMove::Enter) {
            EXPECT_EQ(form.result(), QDialog::Accepted);
        }
        form.reject();
    }
}

// Tab goes on from the grid to the next control of the window and Shift+Tab back, from the grid
// and from a cell being edited (whose entry is taken, the cell staying the current one).
TEST(HexEditorForm, TabGoesFromTheGridToTheNextControl) {
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "a cell being edited" : "the grid");
        THexEditor editor;
        editor.FormCreate();
        THexEditorForm form(editor);
        form.ShowModel();
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 30000));
        QTableView* grid = form.Grid();
        const QModelIndex cell = form.GridModel()->index(1, 2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        ASSERT_EQ(QApplication::focusWidget(), grid);
        if (editing) {
            QTest::keyClick(QApplication::focusWidget(), '3');
            ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
            QTest::keyClick(QApplication::focusWidget(), 'c');
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form.BaseButton(THexEditor::dbHex));
        EXPECT_EQ(grid->currentIndex(), cell);
        EXPECT_EQ(editor.Content[10], editing ? 0x3C : 0x00);
        EXPECT_EQ(grid->findChild<QLineEdit*>() == nullptr || !grid->findChild<QLineEdit*>()->isVisible(), true);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        EXPECT_EQ(grid->currentIndex(), cell);
        form.reject();
    }
}

// In the binary display a double click on a cell toggles its bit, also on the cell being edited
// (where the editor lies under the pointer), and the cell shows the new bit.
TEST(HexEditorForm, ADoubleClickTogglesTheBitOfTheCellBeingEditedToo) {
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "a cell being edited" : "a cell");
        THexEditor editor;
        editor.FormCreate();
        THexEditorForm form(editor);
        form.ShowModel();
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 30000));
        QRadioButton* binary = form.BaseButton(THexEditor::dbBinary);
        QTest::mouseClick(binary, Qt::LeftButton, {}, QPoint(4, binary->height() / 2));  // on its circle
        ASSERT_EQ(editor.DisplayBase(), THexEditor::dbBinary);
        QTableView* grid = form.Grid();
        const QModelIndex cell = form.GridModel()->index(3, 2);  // address 3, bit 2
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(QApplication::focusWidget(), grid);
        if (editing) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
        }
        const auto pointed = [&] {
            QWidget* under = grid->viewport()->childAt(at);
            return under != nullptr ? under : grid->viewport();
        };
        EXPECT_EQ(pointed() != grid->viewport(), editing);
        for (const uint8_t expected : {uint8_t{0x04}, uint8_t{0x00}}) {
            // The double click goes to what lies under the pointer: the cell's editor or the grid.
            QWidget* under = pointed();
            QTest::mouseDClick(under, Qt::LeftButton, {}, under->mapFrom(grid->viewport(), at));
            EXPECT_EQ(editor.Content[3], expected);
            const QString shown = expected != 0 ? QStringLiteral("1") : QStringLiteral("0");
            EXPECT_EQ(form.GridModel()->data(cell, Qt::DisplayRole).toString(), shown);
            if (auto* line = qobject_cast<QLineEdit*>(under)) {
                EXPECT_EQ(line->text(), shown);
            }
        }
        form.reject();
    }
}

}  // namespace
}  // namespace nemrix
