// The manufacturer information window: links per driver class in the hardware-links file, opened
// only on the user's click and only as web addresses.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include "core/stream/IniFile.h"
#include "core/ui/ScreenFit.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/framework/ui/Dlg_Hersteller40.h"
#include "platform/ShellOpen.h"

namespace nemrix::hwtest {
namespace {

class ManufacturerTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ini = std::make_unique<TIniFile>((dir.path() + "/HardwareLinks.ini").toStdString());
        SetHardwareLinksIni(ini.get());
    }
    void TearDown() override {
        SetHardwareLinksIni(nullptr);
        SetManufacturerDlgAfterShow(nullptr);
        HardwareTest::TearDown();
    }
    QTemporaryDir dir;
    std::unique_ptr<TIniFile> ini;
    platform::FakeShellOpener opener;
    platform::ScopedShellOpener openerScope{opener};
};

TEST_F(ManufacturerTest, LinksOpenOnlyOnClickAndOnlyAsWebAddresses) {
    ini->WriteString("TTestDriver", "Link1", "https://example.com/datenblatt.pdf");
    ini->WriteString("TTestDriver", "Link2", "file:///etc/passwd");
    ini->WriteString("TTestDriver", "Link3", "javascript:alert(1)");
    TTestDriver driver;
    driver.Name = "Test\rGer\xE4t";
    std::vector<bool> results;
    std::size_t openedAtShow = 99;
    SetManufacturerDlgAfterShow([&](THerstellerDlg& dialog) {
        openedAtShow = opener.opened.size();
        // Built without the web view (as this test program is): the window says so in its place.
        EXPECT_EQ(dialog.Browser, nullptr);
        ASSERT_NE(dialog.NoBrowserNote, nullptr);
        EXPECT_TRUE(dialog.NoBrowserNote->isVisible());
        EXPECT_TRUE(dialog.NoBrowserNote->text().contains(QStringLiteral("Web-Ansicht")));
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Test Gerät"));
        EXPECT_EQ(dialog.LinkEdit1->text(), QStringLiteral("https://example.com/datenblatt.pdf"));
        for (int n = 1; n <= 3; ++n) results.push_back(dialog.OpenLink(n));
        dialog.Link1Btn->click();
        dialog.LinkEdit2->setText(QStringLiteral("www.example.org"));
        dialog.close();  // closing confirms
    });
    EXPECT_EQ(ShowManufacturerInfo(driver), 1);
    EXPECT_EQ(openedAtShow, 0u);  // nothing opened by itself
    EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0], QUrl(QStringLiteral("https://example.com/datenblatt.pdf")));
    EXPECT_EQ(ini->ReadString("TTestDriver", "Link2", ""), "www.example.org");
    EXPECT_EQ(ini->ReadString("TTestDriver", "Link3", ""), "javascript:alert(1)");
}

TEST_F(ManufacturerTest, AMissingSectionIsCreatedWithThreeEmptyKeys) {
    TTestMeterDriver driver;
    SetManufacturerDlgAfterShow([](THerstellerDlg& dialog) {
        EXPECT_TRUE(dialog.LinkEdit1->text().isEmpty());
        dialog.reject();  // Esc closes like the window's close button
    });
    EXPECT_FALSE(ini->SectionExists("TTestMeterDriver"));
    EXPECT_EQ(ShowManufacturerInfo(driver), 1);
    EXPECT_EQ(ini->ReadSection("TTestMeterDriver"), (std::vector<std::string>{"Link1", "Link2", "Link3"}));
    EXPECT_TRUE(opener.opened.empty());

    // A cancelled window writes nothing; without a links file the window still works.
    SetManufacturerDlgAfterShow([](THerstellerDlg& dialog) {
        dialog.LinkEdit1->setText(QStringLiteral("http://x"));
        dialog.done(2);
    });
    EXPECT_EQ(ShowManufacturerInfo(driver), 2);
    EXPECT_EQ(ini->ReadString("TTestMeterDriver", "Link1", "?"), "");
    SetHardwareLinksIni(nullptr);
    EXPECT_EQ(ShowManufacturerInfo(driver), 2);
}

// A driver with no page stored says so where the page would be; one with a page (in any of the
// three links) shows no such note. The window, frame and all, lies inside the screen's free area.
TEST_F(ManufacturerTest, NoStoredPageIsSaidAndTheFrameStaysOnTheScreen) {
    for (const char* link2 : {"", "https://example.com/handbuch"}) {
        SCOPED_TRACE(link2);
        ini->WriteString("TTestDriver", "Link2", link2);
        TTestDriver driver;
        bool shown = false;
        SetManufacturerDlgAfterShow([&](THerstellerDlg& dialog) {
            shown = true;
            ASSERT_NE(dialog.NoLinkNote, nullptr);
            EXPECT_EQ(dialog.NoLinkNote->isVisible(), *link2 == '\0');
            EXPECT_TRUE(dialog.NoLinkNote->text().contains(QStringLiteral("keine Herstellerseite hinterlegt")));
            const QRect area = dialog.screen()->availableGeometry();
            EXPECT_TRUE(area.contains(dialog.geometry().marginsAdded(FrameRoom(dialog))))
                << dialog.geometry().x() << "," << dialog.geometry().y() << " " << dialog.geometry().width() << "x"
                << dialog.geometry().height();
            EXPECT_GE(dialog.width(), area.width() - 40);
            dialog.close();
        });
        EXPECT_EQ(ShowManufacturerInfo(driver), 1);
        EXPECT_TRUE(shown);
    }
}

}  // namespace
}  // namespace nemrix::hwtest
