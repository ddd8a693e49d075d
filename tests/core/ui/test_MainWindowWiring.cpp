// What the program's start-up hands the layers it joins: the dialogs and services installed at
// start-up and removed at shut-down, the run's live display in the main window's board view, and
// the program's own settings files (speed, custom colours) in the user's folder when the program
// folder is not writable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <string>

#include "app/AppServices.h"
#include "common/TestSupport.h"
#include "core/ui/MainWindowTestState.h"
#include "core/palette/Bibo.h"
#include "core/board/BoardConfigTree.h"
#include "core/editor/BoardEditor.h"
#include "core/editor/BoardRender.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/Codepage.h"
#include "core/model/Globals.h"
#include "core/stream/IniFile.h"
#include "core/files/ProjectFile.h"
#include "core/model/Props.h"
#include "core/run/RunControl.h"
#include "core/board/Schaltung.h"
#include "core/board/Segment.h"
#include "core/files/Startup.h"
#include "core/text/Translator.h"
#include "core/run/Netze.h"
#include "core/text/formats.h"
#include "core/ui/Dlg_Tree.h"
#include "core/ui/Main.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/PickColor.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_ports.h"
#include "hardware/framework/ui/Dlg_Hersteller40.h"
#include "platform/VendorLibrary.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitSpeedButton.h"

namespace nemrix {
namespace {

using test::SpinUntil;

std::string Folder(const QTemporaryDir& dir) { return ToCp1252(dir.path()) + "/"; }

// Puts back every program-wide service and setting the window or the tests change.
class MainWindowWiring : public ::testing::Test {
protected:
    void SetUp() override { state_.Save(); }
    void TearDown() override { state_.Restore(); }

    std::unique_ptr<TForm1> StartForm(const QTemporaryDir& program) {
        TForm1::TOptions options;
        options.ExecutablePath = program.path() + QStringLiteral("/") + QLatin1String(kProductExecutableName);
        options.ShowSplash = false;
        return CreateMainForms(std::move(options));
    }

private:
    test::TMainWindowTestState state_;
};

TEST_F(MainWindowWiring, StartUpInstallsTheServicesAndShutDownTakesThemBack) {
    QTemporaryDir program;
    {
        auto form = StartForm(program);
        // The dialogs of the property pages: the widget form, the hardware framework's pin dialog,
        // colour and number format.
        EXPECT_NE(PropDialogPresenter(), nullptr);
        const TPropServices& services = PropServices();
        EXPECT_TRUE(services.ShowPinDialog && services.ReleasePinEditor && services.EditSync && services.EditFrame);
        EXPECT_TRUE(services.PickColor && services.EditFormat);
        ASSERT_TRUE(services.RuntimeMode);
        EXPECT_FALSE(services.RuntimeMode());
        // The manufacturer information reads the window's hardware-links file.
        EXPECT_EQ(HardwareLinksIni(), form->HardwareLinks());
        ASSERT_NE(HardwareLinksIni(), nullptr);
        EXPECT_TRUE(PaletteHardwareHooks().ShowManufacturerInfo);
        // Deleting objects brackets the web publishing (nothing to do without a front panel).
        EXPECT_TRUE(WebPublishingHooks().Stop && WebPublishingHooks().Start);
        // The boards' background and grid are the logical palette's entries 1 and 2.
        EXPECT_EQ(BoardColors().Background, QColor(255, 255, 246));
        EXPECT_EQ(BoardColors().Grid, QColor(230, 230, 230));

        // The configuration window shows the main board, also after the project was replaced.
        TPlatine& first = form->MainBoard();
        first.CreateSegment(QPoint(1000, 1000), QPoint(1400, 1000));
        form->Projects().NewProject();
        EXPECT_NE(&form->MainBoard(), &first);
        EXPECT_EQ(form->Objektliste().Board(), nullptr);
        bool shown = false;
        QTimer::singleShot(0, form.get(), [&] {
            shown = form->Objektliste().isVisible() && form->Objektliste().Board() != nullptr;
            form->Objektliste().reject();
        });
        form->ShowConfiguration();
        EXPECT_TRUE(shown);
        form->close();
    }
    // Nothing points into the destroyed window any more.
    EXPECT_EQ(HardwareLinksIni(), nullptr);
    EXPECT_FALSE(PropServices().RuntimeMode);
    EXPECT_FALSE(WebPublishingHooks().Stop || WebPublishingHooks().Start);
}

TEST_F(MainWindowWiring, RunShowsTheWireLevelsInTheBoardView) {
    QTemporaryDir program;
    auto form = StartForm(program);
    form->resize(900, 600);
    form->show();
    ASSERT_TRUE(SpinUntil([&] { return form->Shown(); }));
    // A wire nobody drives counts as high.
    TSegment* loose = form->MainBoard().CreateSegment(QPoint(2000, 2000), QPoint(2600, 2000));
    ASSERT_NE(loose, nullptr);
    EXPECT_FALSE(loose->LiveHigh);

    auto* hilo = form->findChild<TKitSpeedButton*>(QStringLiteral("SB_HILO"));
    ASSERT_NE(hilo, nullptr);
    const auto mouse = [hilo](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(5, 5), QPointF(hilo->mapToGlobal(QPoint(5, 5))), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(hilo, &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_TRUE(hilo->Pressed());
    form->StartRequest();
    ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }));
    // The live display reaches the wire through the view of the board shown.
    EXPECT_TRUE(SpinUntil([&] { return loose->LiveHigh; }, 8000));
    form->StopRequest();
    EXPECT_FALSE(form->Run().Running());
    form->Projects().NewProject();
    form->close();
}

TEST_F(MainWindowWiring, SpeedAndCustomColoursGoToTheUserFolderWhenTheProgramFolderIsReadOnly) {
    QTemporaryDir program;
    QTemporaryDir user;
    ProgramFolder = Folder(program);
    // Shipped files in the program folder: fast, and a custom colour.
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Settings")));
    ASSERT_TRUE(WriteSpeedSetting(Folder(program), true));
    TCustomColors shipped;
    shipped.fill(kNoCustomColor);
    shipped[0] = 0x112233;
    ASSERT_TRUE(SaveCustomColors(FromCp1252(Folder(program) + kColorsName), shipped));
    const QByteArray shippedSpeed = [&] {
        QFile f(FromCp1252(Folder(program) + kSpeedSettingsName));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    SetSettingsLocation(TSettingsLocation(Folder(program), Folder(user), false));
    const std::string userSpeed = Folder(user) + kSpeedSettingsName;
    const std::string userColors = Folder(user) + kColorsName;

    // The speed change is stored in the user's copy, which is read from then on.
    {
        TRunControl run;
        run.SetSpeed(false);
    }
    EXPECT_TRUE(QFile::exists(FromCp1252(userSpeed)));
    EXPECT_FALSE(ReadSpeedSetting(SettingsLocation().ReadBase(kSpeedSettingsName)));
    EXPECT_TRUE(ReadSpeedSetting(Folder(program)));
    QFile speed(FromCp1252(Folder(program) + kSpeedSettingsName));
    ASSERT_TRUE(speed.open(QIODevice::ReadOnly));
    EXPECT_EQ(speed.readAll(), shippedSpeed);

    // The colour dialog starts from the shipped colours while there is no user copy, and its
    // custom colours are then kept in the user's copy.
    TColorValue seen = -1;
    SetColorDialogRunner([&](TColorValue& colour, TCustomColors& custom, QWidget*) {
        seen = custom[0];
        custom[0] = 0x445566;
        colour = 0x0000FF;
        return true;
    });
    EXPECT_EQ(PickColor(0x00FF00), 0x0000FF);
    EXPECT_EQ(seen, 0x112233);
    EXPECT_EQ(CustomColorsPath(), FromCp1252(userColors));
    TCustomColors kept;
    ASSERT_TRUE(LoadCustomColors(FromCp1252(userColors), kept));
    EXPECT_EQ(kept[0], 0x445566);
    TCustomColors programCopy;
    ASSERT_TRUE(LoadCustomColors(FromCp1252(Folder(program) + kColorsName), programCopy));
    EXPECT_EQ(programCopy[0], 0x112233);
    // The next dialog starts from the user's copy.
    EXPECT_EQ(PickColor(0x00FF00), 0x0000FF);
    EXPECT_EQ(seen, 0x445566);

    // A writable program folder keeps both files there.
    QTemporaryDir writable;
    SetSettingsLocation(TSettingsLocation(Folder(writable), Folder(user), true));
    {
        TRunControl run;
        run.SetSpeed(true);
    }
    EXPECT_TRUE(QFile::exists(FromCp1252(Folder(writable) + kSpeedSettingsName)));
    PickColor(0x00FF00);
    EXPECT_TRUE(QFile::exists(FromCp1252(Folder(writable) + kColorsName)));
}

}  // namespace
}  // namespace nemrix
