// The pin editor's panel and the pin dialog "Pins & Ports" as the user works them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "common/TestSupport.h"
#include "common/TextFit.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/Dlg_PinPort.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/protocols/ui/DLG_Byte.h"
#include "hardware/framework/ui/Dlg_Pin_Port.h"
#include "hardware/framework/ui/Pin_edit.h"
#include "platform/VendorLibrary.h"

namespace nemrix::hwtest {
namespace {

// The dialogs' installation changes program-wide services and hooks; each test gets them back as
// they were, so no test sees what another installed.
class PinPanelTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        savedServices_ = PropServices();
        savedPresenter_ = PropDialogPresenter();
    }
    void TearDown() override {
        PropServices() = savedServices_;
        SetPropDialogPresenter(savedPresenter_);
        SetDriverMessageHook(nullptr);
        platform::SetMissingLibraryHook(nullptr);
        HardwareTest::TearDown();
    }

private:
    TPropServices savedServices_;
    TPropDialogPresenter* savedPresenter_ = nullptr;
};

TEST_F(PinPanelTest, PanelMirrorsTheEditorAndReportsClicksAndEdits) {
    TTestDriver driver;
    TPinEdit edit;
    TPinEditPanel panel(edit);
    edit.SetPortliste(driver.PortPointers());
    ASSERT_EQ(panel.PortList->count(), 2);
    EXPECT_EQ(panel.PortList->item(1)->text(), QStringLiteral("Eingang"));
    EXPECT_EQ(panel.PortList->currentRow(), 0);
    ASSERT_EQ(panel.Grid->rowCount(), 8);
    EXPECT_EQ(panel.Grid->horizontalHeaderItem(0)->text(), QStringLiteral("Anschluss"));
    EXPECT_EQ(panel.Grid->item(7, 0)->text(), QStringLiteral("DO7"));
    EXPECT_TRUE(panel.Grid->isEnabled());
    EXPECT_FALSE(panel.PinBox->isHidden());
    EXPECT_EQ(panel.PinBox->title(), QStringLiteral("Bit 0 [DO0]"));
    EXPECT_FALSE(panel.ConfigureBtn->isEnabled());
    EXPECT_EQ(panel.ConfigureBtn->text(), QStringLiteral("&Konfigurieren..."));

    panel.Grid->item(1, 1)->setText(QString::fromUtf8("Lüfter"));
    panel.Grid->setCurrentCell(3, 1);  // a click on another row takes the comments back
    EXPECT_EQ(driver.Out().Pins[1]->Description, "L\xFC" "fter");
    EXPECT_EQ(panel.PinBox->title(), QStringLiteral("Bit 3 [DO3]"));

    panel.PortList->setCurrentRow(1);
    EXPECT_EQ(panel.Grid->rowCount(), 4);
    EXPECT_TRUE(panel.ConfigureBtn->isEnabled());
    EXPECT_EQ(panel.RangeLabel->text(), QStringLiteral("0.000 ... 10.000 (Eingang)"));

    TAOutPort empty;
    edit.SetPortliste({&empty});
    EXPECT_EQ(panel.Grid->rowCount(), 0);
    EXPECT_FALSE(panel.Grid->isEnabled());
    EXPECT_TRUE(panel.PinBox->isHidden());
}

TEST_F(PinPanelTest, PinDialogTakesCommentsBackOnCancelToo) {
    InstallPropertyDialogs();
    InstallHardwareDialogs();
    TTestDriver driver;
    driver.ShowPortsInPinEditor();
    PinEdit().PortListClick(1);  // the dialog starts at the first port again
    bool checked = false;
    QTimer::singleShot(0, [&] {
        TPinPortDlg* dialog = PinPortDlg();
        TPinEditPanel* panel = PinEditPanel(*dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Treiber\r1"));
        EXPECT_EQ(panel->PortList->currentRow(), 0);
        panel->Grid->item(0, 1)->setText(QStringLiteral("Ventil"));
        // A comment still in its editor when the dialog closes is taken too.
        panel->Grid->setCurrentCell(2, 1);
        panel->Grid->editItem(panel->Grid->item(2, 1));
        auto* editor = panel->Grid->viewport()->findChild<QLineEdit*>();
        EXPECT_NE(editor, nullptr);
        if (editor) editor->setText(QStringLiteral("Heizung"));
        checked = true;
        dialog->CancelBtn->click();
    });
    PropServices().ShowPinDialog(QStringLiteral("Treiber\r1"));
    EXPECT_TRUE(checked);
    EXPECT_EQ(driver.Out().Pins[0]->Description, "Ventil");
    EXPECT_EQ(driver.Out().Pins[2]->Description, "Heizung");

    // Freeing any property dialog clears the drivers' handlers.
    PinEdit().OnPinSettings = [](TPin&) {};
    { TPropDialog dialog; }
    EXPECT_FALSE(PinEdit().OnPinSettings);
}

// The shown pin's caption follows its comment as soon as the user commits it in the cell, however
// he opens and commits the cell's editor; a comment left with Esc changes nothing.
TEST_F(PinPanelTest, TheShownPinsCaptionFollowsACommittedComment) {
    InstallPropertyDialogs();
    InstallHardwareDialogs();
    TTestDriver driver;
    driver.ShowPortsInPinEditor();
    enum class TOpen { Typing, F2, DoubleClick };
    struct TCase {
        const char* what;
        int row;  // grid row, pin row - 1
        TOpen open;
        Qt::Key commit;
        const char* typed;
        const char* caption;  // empty: the caption as before
    };
    const TCase cases[] = {
        {"typed into the first pin's cell, Return", 0, TOpen::Typing, Qt::Key_Return, "Ventil", "Ventil [DO0]"},
        {"typed into the first pin's cell, Enter", 0, TOpen::Typing, Qt::Key_Enter, "Pumpe", "Pumpe [DO0]"},
        {"another pin's cell after F2, Return", 2, TOpen::F2, Qt::Key_Return, "Heizung", "Heizung [DO2]"},
        {"another pin's cell after a double click, Enter", 5, TOpen::DoubleClick, Qt::Key_Enter, "L\u00fcfter",
         "L\u00fcfter [DO5]"},
        {"a cell left with Esc", 3, TOpen::Typing, Qt::Key_Escape, "Nichts", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        bool checked = false;
        QTimer::singleShot(0, [&] {
            TPinPortDlg* dialog = PinPortDlg();
            TPinEditPanel* panel = PinEditPanel(*dialog);
            QTableWidget* grid = panel->Grid;
            EXPECT_TRUE(nemrix::test::SpinUntil([&] { return dialog->isActiveWindow(); }));
            // The pin's row clicked (its comment cell), then its editor opened and the text typed.
            const QRect cell = grid->visualItemRect(grid->item(c.row, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            EXPECT_EQ(grid->currentRow(), c.row);
            const QString before = panel->PinBox->title();
            EXPECT_EQ(before.toStdString(), FromCp1252(driver.Out().Pins[static_cast<std::size_t>(c.row)]->Description +
                                                       " [" + driver.Out().Pins[static_cast<std::size_t>(c.row)]->Label + "]")
                                                 .toStdString());
            const QString typed = QString::fromUtf8(c.typed);
            // Each key to the widget that has the focus (the grid's editor once a key opened it).
            const auto type = [](const QString& text) {
                for (const QChar ch : text) {
                    QWidget* focus = QApplication::focusWidget();
                    if (focus == nullptr) return;
                    if (ch.unicode() < 128) QTest::keyClick(focus, ch.toLatin1());
                    else QTest::sendKeyEvent(QTest::Click, focus, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
                }
            };
            if (c.open == TOpen::Typing) {
                type(typed);
            } else {
                if (c.open == TOpen::F2) QTest::keyClick(grid, Qt::Key_F2);
                else QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                QWidget* editor = QApplication::focusWidget();
                EXPECT_NE(editor, grid);
                if (editor != nullptr) {
                    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                    type(typed);
                }
            }
            if (QWidget* editor = QApplication::focusWidget()) QTest::keyClick(editor, c.commit);
            // The editor closes once the cell has taken (or left) the text.
            EXPECT_TRUE(nemrix::test::SpinUntil([&] { return QApplication::focusWidget() == grid; }));
            const QString expected = *c.caption == '\0' ? before : QString::fromUtf8(c.caption);
            EXPECT_EQ(panel->PinBox->title().toStdString(), expected.toStdString());
            EXPECT_EQ(grid->currentRow(), c.row);
            checked = true;
            dialog->OKBtn->click();
        });
        PropServices().ShowPinDialog(QStringLiteral("Treiber"));
        EXPECT_TRUE(checked);
        // The dialog opened again shows the pin with what was committed.
        if (*c.caption != '\0') {
            EXPECT_EQ(driver.Out().Pins[static_cast<std::size_t>(c.row)]->Description, ToCp1252(QString::fromUtf8(c.typed)));
        }
    }
}

// The fixed-size dialogs of the drivers show every text whole in the program's dialog font, in
// every language.
TEST_F(PinPanelTest, FixedDialogsShowTheirTextsWhole) {
    for (int language : {0, 1, 2}) {
        nemrix::test::ScopedLanguage scope(language);
        TTestDriver driver;
        PinEdit().SetPortliste(driver.PortPointers());
        TPinPortDlg pins;
        PinEditPanel(pins);
        EXPECT_EQ(nemrix::test::ClippedTexts(pins), std::vector<std::string>{}) << "Pins & Ports, language " << language;
        PinEdit().SetPortliste({});
        TByte_Dlg bytes;
        EXPECT_EQ(nemrix::test::ClippedTexts(bytes), std::vector<std::string>{}) << "byte sequence, language " << language;
    }
}

TEST_F(PinPanelTest, DriverRequiredMessageBox) {
    InstallHardwareDialogs();
    QString title, text;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    ShowDriverRequiredMessage("K8055");
    EXPECT_EQ(title, QStringLiteral("K8055"));
    EXPECT_EQ(text, QString::fromUtf8("Für dieses Gerät ist der Treiber des Herstellers erforderlich.\n"
                                      "Installieren Sie die Software des Geräteherstellers"));
    SetDriverMessageHook(nullptr);
}

}  // namespace
}  // namespace nemrix::hwtest
