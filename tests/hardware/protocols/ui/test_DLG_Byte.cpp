// The byte-sequence dialog: texts in the three languages, the row labels, the preview of the
// current row (following what is typed into a cell), and the hand-over of the 256 texts to and
// from its owner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "hardware/protocols/ByteSequences.h"
#include "hardware/protocols/ui/DLG_Byte.h"

namespace nemrix {
namespace {

// Some caption literals are split in two because a hex escape takes in as many hex digits as
// follow it. Without the break after \xDC, the "b" of "bertragungsvorschau" would become part of
// the escape.
TEST(ByteDlg, TextsInEachLanguageAndRowLabels) {
    const struct {
        int language;
        const char* caption;
        const char* monitor;
        const char* firstLine;
        const char* cancel;
    } cases[] = {
        {0, "Bytefolgen definieren", "\xDC" "bertragungsvorschau (HEX)",
         "Sie k\xF6nnen 256 Bytefolgen definieren. Verwenden Sie", "&Abbrechen"},
        {1, "Byte sequences", "Preview [HEX]", "You may define 256 byte sequences. Format:", "&Cancel"},
        {2, "S\xE9quence d\xB4octets", "Pr\xE9-visualisation [HEX]",
         "Vous pouvez d\xE9" "finir une s\xE9quence de 256 octets. Format:", "&Annuler"},
    };
    for (const auto& c : cases) {
        // The language is set before the dialog is built, so the captions are those the dialog
        // takes on during construction.
        test::ScopedLanguage language(c.language);
        TByte_Dlg dialog;
        EXPECT_EQ(dialog.windowTitle(), FromCp1252(c.caption));
        EXPECT_EQ(dialog.Monitor->text(), FromCp1252(c.monitor));
        EXPECT_EQ(dialog.Memo1->toPlainText().split(QLatin1Char('\n')).first(), FromCp1252(c.firstLine));
        EXPECT_EQ(dialog.Memo1->toPlainText().split(QLatin1Char('\n')).size(), 7);
        EXPECT_EQ(dialog.Button1->text(), FromCp1252(c.cancel));
    }
    TByte_Dlg dialog;
    // Row 0 holds the headings and row r belongs to byte r - 1, hence 257 rows: row 11 is labelled
    // $0A (10) and row 256 is $FF (255).
    ASSERT_EQ(dialog.Grid->rowCount(), 257);
    EXPECT_EQ(dialog.Grid->item(0, 0)->text(), QStringLiteral(" Nr."));
    EXPECT_EQ(dialog.Grid->item(1, 0)->text(), QStringLiteral(" $00"));
    EXPECT_EQ(dialog.Grid->item(11, 0)->text(), QStringLiteral(" $0A"));
    EXPECT_EQ(dialog.Grid->item(256, 0)->text(), QStringLiteral(" $FF"));
}

TEST(ByteDlg, PreviewOfTheCurrentRow) {
    TByte_Dlg dialog;
    std::vector<std::string> texts(256);
    texts[0] = "1 2";
    // Quoted characters become their codes and a bare number is read as decimal: "AB" gives 41 42
    // and 13 gives 0D.
    texts[5] = "\"AB\" 13";
    dialog.SetSequences(texts);
    dialog.show();
    // No row has been chosen yet, so this also checks that the dialog opens on row 1, the row of
    // texts[0].
    EXPECT_EQ(dialog.MonitorMemo->toPlainText(), QStringLiteral(" 01 02"));
    // Row 6 shows texts[5], one further down because of the heading row.
    dialog.Grid->setCurrentCell(6, 1);
    dialog.UpdatePreview();
    EXPECT_EQ(dialog.MonitorMemo->toPlainText(), QStringLiteral(" 41 42 0D"));
    dialog.hide();
}

// Keys typed into a cell show in the preview as they are typed, before the cell is left; Return
// takes the text into the cell and the preview stays.
TEST(ByteDlg, PreviewFollowsWhatIsTypedIntoACell) {
    TByte_Dlg dialog;
    std::vector<std::string> texts(256);
    texts[2] = "9";
    dialog.SetSequences(texts);
    dialog.show();
    // Simulated keys go to the focus widget, and a widget has the focus only while its window is
    // active, so the test waits for activation before it types.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(test::SpinUntil([&] { return dialog.isActiveWindow(); }, 30000));
    QTableWidget* grid = dialog.Grid;
    const QModelIndex cell = grid->model()->index(3, 1);
    // The cell must be scrolled into view first, as the click below is aimed at its rectangle
    // within the viewport.
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(cell).center());
    QApplication::processEvents();
    ASSERT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(dialog.MonitorMemo->toPlainText(), QStringLiteral(" 09"));
    // Each key is paired with the preview expected right after it. The first key replaces the old
    // "9". "2" followed by "0" turns 02 into 14, as 20 is decimal. A lone "$" already counts as a
    // byte 00, and "$4" and "$41" then read as hex 04 and 41.
    const struct {
        char key;
        const char* preview;
    } steps[] = {{'1', " 01"}, {' ', " 01"}, {'2', " 01 02"}, {'0', " 01 14"}, {' ', " 01 14"}, {'$', " 01 14 00"},
                 {'4', " 01 14 04"}, {'1', " 01 14 41"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        // The focus widget is fetched anew for each key: the first key goes to the grid, which
        // opens an editor in the cell, and the later ones go to that editor.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(dialog.MonitorMemo->toPlainText(), QString::fromLatin1(step.preview));
    }
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("1 20 $41"));
    EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("9"));  // not yet in the cell
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(dialog.MonitorMemo->toPlainText(), QStringLiteral(" 01 14 04"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Qt queues the commit that Return starts in an item editor, so events must run before the
    // cell holds the new text.
    QApplication::processEvents();
    EXPECT_EQ(grid->item(3, 1)->text(), QStringLiteral("1 20 $4"));
    EXPECT_EQ(dialog.MonitorMemo->toPlainText(), QStringLiteral(" 01 14 04"));
    EXPECT_TRUE(dialog.isVisible());  // Return in the grid ends the cell's editing only
    dialog.hide();
}

TEST(ByteDlg, OwnerTakesTheTextsOnlyOnOk) {
    InstallByteDialog();
    // The form registered for byte sequences must be the very dialog that ByteDlg() returns.
    ASSERT_EQ(ByteSequenceForm(), ByteDlg());
    // 1 ends the dialog by Button2, which hands the texts over, and 2 by Button1, the cancel
    // button.
    for (int result : {1, 2}) {
        std::vector<std::string> texts(256, "0");
        // The timer is queued before the modal call below and fires once that call runs its event
        // loop. It therefore finds the open dialog through activeModalWidget().
        QTimer::singleShot(0, [result] {
            auto* dialog = qobject_cast<TByte_Dlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Abfolgen"));
            EXPECT_EQ(dialog->Grid->item(256, 1)->text(), QStringLiteral("0"));
            // The edit is made in both runs, so only the button decides whether it reaches the
            // owner. Row 3 belongs to texts[2].
            dialog->Grid->item(3, 1)->setText(QStringLiteral("$0D $0A"));
            (result == 1 ? dialog->Button2 : dialog->Button1)->click();
        });
        const bool taken = EditByteSequences("Abfolgen", texts);
        EXPECT_EQ(taken, result == 1);
        ASSERT_EQ(texts.size(), 256u);
        EXPECT_EQ(texts[2], result == 1 ? "$0D $0A" : "0");
        EXPECT_EQ(texts[3], "0");
    }
}

}  // namespace
}  // namespace nemrix
