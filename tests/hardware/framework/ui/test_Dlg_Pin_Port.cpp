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
