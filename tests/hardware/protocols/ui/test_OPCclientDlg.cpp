// The OPC client dialog's widgets: captions in the three languages, the servers and items shown
// on opening, the computer browser, the user's server change, a double click, OK, and the notice
// where OPC DA is missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "common/FakeOpcDa.h"
#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "hardware/protocols/IO_OPC.h"
#include "hardware/protocols/ui/OPCclientDlg.h"
#include "uikit/ui/KitDialogRunner.h"

namespace nemrix {
namespace {

// Entries are converted to code page 1252 so that they compare directly with the byte strings used
// by the client and the fake.
std::vector<std::string> Texts(const QListWidget& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i) texts.push_back(ToCp1252(list.item(i)->text()));
    return texts;
}

std::vector<std::string> Texts(const QComboBox& combo) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo.count(); ++i) texts.push_back(ToCp1252(combo.itemText(i)));
    return texts;
}

TEST(OPCclientDlg, CaptionsInEachLanguage) {
    const struct {
        int language;
        const char* host;
        const char* rate;
        const char* used;
        const char* browse;
        const char* add;
        const char* del;
        const char* clear;
        const char* up;
        const char* down;
        const char* cancel;
    } cases[] = {
        {0, "Verbinden mit Host (Name oder IP, leer f\xFCr lokalen PC)", "Update rate",
         "Ausgew\xE4hlte Werte f\xFCr Tessoran", "&Computer suchen...", "&Hinzuf\xFCgen", "&Entfernen",
         "Liste &l\xF6schen", "A&uf", "&Ab", "Abb&rechen"},
        {1, "Connect to host (Name or IP, empty for local host)", "Update rate", "Items selected for Tessoran",
         "&Browse", "&Add", "&Delete", "&Clear", "&Up", "D&own", "&Cancel"},
        {2, "Connexion h\xF4te (Nom ou IP, vide pour h\xF4te local)", "Freq. MAJ",
         "Dispositifs s\xE9lectionn\xE9s pour Tessoran", "&Chercher ordinateur...", "&Ajouter", "&Effacer",
         "&Effacer liste", "&Haut", "&Bas", "&Annuler"},
    };
    for (const auto& c : cases) {
        test::ScopedLanguage language(c.language);
        TOPCclientDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("OPC Data Access 2.0 Client"));
        EXPECT_EQ(dialog.HostGroup->title(), FromCp1252(c.host));
        EXPECT_EQ(dialog.RateGroup->title(), FromCp1252(c.rate));
        EXPECT_EQ(dialog.UsedGroup->title(), FromCp1252(c.used));
        // The OK caption is written out here instead of in the table because it is the same in the
        // three languages.
        const std::vector<std::pair<QPushButton*, const char*>> buttons = {
            {dialog.BrowseBtn, c.browse}, {dialog.AddBtn, c.add}, {dialog.DelBtn, c.del}, {dialog.ClearBtn, c.clear},
            {dialog.UpBtn, c.up}, {dialog.DownBtn, c.down}, {dialog.OKBtn, "&OK"}, {dialog.CancelBtn, c.cancel}};
        for (const auto& [button, text] : buttons) EXPECT_EQ(button->text(), FromCp1252(text)) << text;
        EXPECT_EQ(dialog.size(), QSize(640, 480));
        // The range and step are set up by the dialog itself, as no client has been filled in yet.
        EXPECT_EQ(dialog.seUpdateRate->minimum(), 10);
        EXPECT_EQ(dialog.seUpdateRate->maximum(), 100000);
        EXPECT_EQ(dialog.seUpdateRate->singleStep(), 50);
    }
}

// Puts a fake OPC DA in place for the length of a test and prepares a client with a stored server,
// items and rate. The tests pass that client to Fill and then work the dialog's widgets. The fake
// is declared before scope_, so it is built first and destroyed last, and the scope never refers
// to a dead object.
class OPCclientDlgTest : public ::testing::Test {
protected:
    OPCclientDlgTest() : scope_(fake) {
        fake.AddServer("", "Zeta.Server", "{Z}", {"z1"});
        fake.AddServer("", "Alpha.Server", "{A}", {"a1", "a2", "a3"});
        // This name shares the class id {A} with "Alpha.Server", and the opening test expects just
        // one of the two in the server list.
        fake.AddServer("", "Alpha.Server.1", "{A}");
        // Registered under the host "labpc", so it appears only once that computer has been
        // scanned.
        fake.AddServer("labpc", "Remote.Server", "{R}", {"r1"});
        client.Server = "Zeta.Server";
        // The same item is stored twice on purpose: the list of used items keeps duplicates and
        // must not merge them.
        client.Items.Add("z1");
        client.Items.Add("z1");
        client.UpdateRate = 1500;
    }
    // An empty runner replaces the one a test has installed. Such a runner may hold references to
    // the test's local variables, so it must not outlive the test.
    ~OPCclientDlgTest() override { SetKitDialogRunner({}); }

    test::FakeOpcDa fake;
    TOPC_DA2_ReadClient client;

private:
    platform::ScopedOpcDa scope_;
};

TEST_F(OPCclientDlgTest, OpeningShowsTheServersAndTheStoredChoice) {
    TOPCclientDlg dialog;
    dialog.Fill(client);
    dialog.show();
    // The list is sorted by name, not by registration: Zeta was added to the fake first but comes
    // second, so the stored server has index 1.
    EXPECT_EQ(Texts(*dialog.cbServers), (std::vector<std::string>{"Alpha.Server", "Zeta.Server"}));
    EXPECT_EQ(dialog.cbServers->currentIndex(), 1);
    EXPECT_EQ(Texts(*dialog.lbItems), std::vector<std::string>{"z1"});
    EXPECT_EQ(Texts(*dialog.lbUsedItems), (std::vector<std::string>{"z1", "z1"}));
    EXPECT_EQ(dialog.seUpdateRate->value(), 1500);
    // isVisibleTo tells whether the label would show with its dialog, regardless of whether the
    // window is really on screen.
    EXPECT_FALSE(dialog.NoticeLabel->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.ClearBtn->isEnabled());
    // Adding needs a current row among the server's items, and none is chosen yet. Clearing needs
    // only a filled list of used items.
    EXPECT_FALSE(dialog.AddBtn->isEnabled());

    // A double click adds; the user's choice of another server empties the selection.
    Q_EMIT dialog.lbItems->itemDoubleClicked(dialog.lbItems->item(0));
    EXPECT_EQ(Texts(*dialog.lbUsedItems), (std::vector<std::string>{"z1", "z1", "z1"}));
    // Setting the index from code does not emit activated, which Qt sends only for a choice made
    // by the user. The test emits it by hand to act as that user.
    dialog.cbServers->setCurrentIndex(0);
    Q_EMIT dialog.cbServers->activated(0);
    EXPECT_EQ(Texts(*dialog.lbItems), (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(dialog.lbUsedItems->count(), 0);
    dialog.lbItems->setCurrentRow(2);
    EXPECT_TRUE(dialog.AddBtn->isEnabled());
    dialog.AddBtn->click();
    // The only entry is also the first, so it can be deleted but not moved up.
    dialog.lbUsedItems->setCurrentRow(0);
    EXPECT_TRUE(dialog.DelBtn->isEnabled());
    EXPECT_FALSE(dialog.UpBtn->isEnabled());
    // The public fields follow the widgets while the dialog is open, without OK having been
    // pressed.
    EXPECT_EQ(dialog.UsedItems, std::vector<std::string>{"a3"});
    EXPECT_EQ(dialog.ServerText, "Alpha.Server");
    dialog.hide();
}

TEST_F(OPCclientDlgTest, BrowseTakesTheComputerAndListsItsServers) {
    // The runner takes the place of the browser's modal loop: it receives the dialog, fills it in,
    // presses OK and returns the result that the caller acts on.
    SetKitDialogRunner([](QDialog& browser) {
        auto* name = browser.findChild<QLineEdit*>(QStringLiteral("ComputerEdit"));
        EXPECT_NE(name, nullptr);
        // The cast gives both return statements the type int, which the lambda needs for its
        // deduced return type.
        if (name == nullptr) return static_cast<int>(QDialog::Rejected);
        name->setText(QStringLiteral("labpc"));
        browser.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(QDialogButtonBox::Ok)->click();
        return browser.result();
    });
    TOPCclientDlg dialog;
    dialog.Fill(client);
    dialog.show();
    // Empties the fake's log, so that the scan counted below can only come from the browse and not
    // from the filling of the dialog.
    fake.TakeLog();
    dialog.BrowseBtn->click();
    EXPECT_EQ(dialog.HostEdit->text(), QStringLiteral("labpc"));
    EXPECT_EQ(dialog.HostText, "labpc");
    EXPECT_EQ(Texts(*dialog.cbServers), std::vector<std::string>{"Remote.Server"});
    EXPECT_EQ(fake.Calls("Scan"), std::vector<std::string>{"Scan labpc"});
    // The items stay until the user chooses a server.
    EXPECT_EQ(dialog.lbUsedItems->count(), 2);
    dialog.hide();
}

// The computer browser opened and ended untouched, by OK or by Return: it stays open with no
// computer named, and once it is closed the host the user typed stays.
TEST_F(OPCclientDlgTest, AnUntouchedBrowseKeepsTheHost) {
    TOPCclientDlg dialog;
    dialog.Fill(client);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(test::SpinUntil([&] { return dialog.isActiveWindow(); }));
    QTest::mouseClick(dialog.HostEdit, Qt::LeftButton);
    QTest::keyClicks(dialog.HostEdit, QStringLiteral("labpc"));
    for (const bool byReturn : {false, true}) {
        SCOPED_TRACE(byReturn);
        bool stayed = false;
        // The runner is set anew in each pass because it captures byReturn and stayed, which live
        // for one pass only.
        SetKitDialogRunner([&](QDialog& browser) {
            // Nothing else shows the browser here, since the runner stands in for its modal loop.
            // It must be visible and active before it can take keys and before isVisible() means
            // anything.
            browser.show();
            browser.activateWindow();
            EXPECT_TRUE(test::SpinUntil([&] { return QApplication::activeWindow() == &browser; }));
            auto* ok = browser.findChild<QDialogButtonBox*>(QStringLiteral("Buttons"))->button(QDialogButtonBox::Ok);
            if (byReturn) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            } else {
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            // Visibility is read before Escape is sent, as Escape closes the browser whether or
            // not OK had left it open.
            stayed = browser.isVisible();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            return browser.result();
        });
        QTest::mouseClick(dialog.BrowseBtn, Qt::LeftButton);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(dialog.HostEdit->text(), QStringLiteral("labpc"));
        // Both the edit field and the text kept for the caller must hold the typed host. An empty
        // result from the browser would show up in either.
        EXPECT_EQ(dialog.HostText, "labpc");
    }
    dialog.hide();
}

TEST_F(OPCclientDlgTest, OkAndCancelEndTheDialog) {
    // Runs the same steps once for each button, picked through a pointer to member.
    for (QPushButton* TOPCclientDlg::*button : {&TOPCclientDlg::OKBtn, &TOPCclientDlg::CancelBtn}) {
        TOPCclientDlg dialog;
        dialog.Fill(client);
        // Queued before ShowModal blocks, the timer fires inside its event loop, changes the rate
        // and presses the button.
        QTimer::singleShot(0, [&dialog, button] {
            dialog.seUpdateRate->setValue(800);
            (dialog.*button)->click();
        });
        EXPECT_EQ(dialog.ShowModal(), button == &TOPCclientDlg::OKBtn ? 1 : 2);
        // The field holds the new rate after Cancel too. Only the result of ShowModal, 1 or 2,
        // tells the caller whether to take it over.
        EXPECT_EQ(dialog.UpdateRate, 800);
    }
}

// A plain test without the fixture, so no fake is installed and the dialog meets a system without
// OPC DA.
TEST(OPCclientDlgWithoutOpcDa, ShowsAnEmptyListAndTheNotice) {
    for (int language : {0, 1, 2}) {
        test::ScopedLanguage scope(language);
        TOPC_DA2_ReadClient client;
        client.Server = "Lab.Sim";
        client.Items.Add("Tag");
        TOPCclientDlg dialog;
        dialog.Fill(client);
        dialog.show();
        EXPECT_EQ(dialog.cbServers->count(), 0);
        // With no entry in the list, the stored server can only stand in the combo box's edit
        // text. The stored choice thus stays visible although it cannot be looked up.
        EXPECT_EQ(dialog.cbServers->currentText(), QStringLiteral("Lab.Sim"));
        EXPECT_TRUE(dialog.NoticeLabel->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.NoticeLabel->text(), FromCp1252(OpcNotAvailableText()));
        EXPECT_EQ(Texts(*dialog.lbUsedItems), std::vector<std::string>{"Tag"});
        dialog.hide();
    }
}

}  // namespace
}  // namespace nemrix
