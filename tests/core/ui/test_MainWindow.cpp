// The main window end to end: start-up in a program folder of its own, components taken from the
// palette, placed and wired with the mouse, saved, opened again from the command line, run and
// stopped; the runtime mode of a packaged project; shut-down.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QProcessEnvironment>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTimer>
#include <QWindow>
#include <QTreeView>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/ComponentLibraries.h"
#include "app/Examples.h"
#include "common/ChildProcess.h"
#include "common/TestSupport.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/MainWindowTestState.h"
#include "core/ui/ToolGlyphs.h"
#include "core/palette/Bibo.h"
#include "core/model/ClassRegistry.h"
#include "core/run/CompactRun.h"
#include "core/run/Netze.h"
#include "core/model/Props.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/PanelLook.h"
#include "frontpanel/ui/FP_Designer.h"
#include "frontpanel/ui/FP_Element.h"
#include "frontpanel/ui/Frontpl.h"
#include "core/board/BT_Makro.h"
#include "components/analog/BT_PT1_Glied.h"
#include "frontpanel/elements/BT_7Segment.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/elements/BT_Schalter.h"
#include "frontpanel/elements/BT_Zeigerinstrument.h"
#include "frontpanel/elements/ui/FP_PanelLED.h"
#include "frontpanel/elements/ui/FP_Schalter.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_ports.h"
#include "platform/VendorLibrary.h"
#include "uikit/KitStartup.h"
#include "uikit/ui/KitFileDialog.h"
#include "uikit/ui/KitSpeedButton.h"
#include "core/editor/BoardRender.h"
#include "core/stream/Codepage.h"
#include "core/stream/IniFile.h"
#include "core/model/Iobt.h"
#include "core/files/FileErrors.h"
#include "core/files/ProjectFile.h"
#include "core/run/RetainedStates.h"
#include "core/run/RunServices.h"
#include "hardware/protocols/IO_TCP_Pure.h"
#include "hardware/framework/BT_Hardware.h"
#include "common/CircuitHarness.h"
#include "common/WheelAt.h"
#include "core/run/RunControl.h"
#include "core/board/Schaltung.h"
#include "core/files/Startup.h"
#include "core/ui/BiboBox.h"
#include "core/ui/BoardView.h"
#include "core/ui/CloseTimer.h"
#include "core/ui/Main.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// Closes any modal box that would block the test and fails the test with its text, unless the
// test's handler answers it.
class ModalWatchdog {
public:
    std::function<bool(QWidget*)> handler;

    ModalWatchdog() {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (handler && handler(modal)) return;
                QString text = modal->windowTitle();
                for (QLabel* label : modal->findChildren<QLabel*>()) text += " | " + label->text();
                ADD_FAILURE() << "modal window: " << text.toStdString();
                modal->close();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

void SendMouse(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void MoveTo(QWidget* target, QPoint p) { SendMouse(target, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

void Click(QWidget* target, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    MoveTo(target, p);
    SendMouse(target, QEvent::MouseButtonPress, p, button, button);
    SendMouse(target, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    QCoreApplication::processEvents();
}

std::string Path(const QTemporaryDir& dir, const std::string& name = "") { return ToCp1252(dir.path()) + "/" + name; }

std::unique_ptr<TForm1> StartForm(const std::string& executable, std::vector<std::string> parameters = {}) {
    TForm1::TOptions options;
    options.ExecutablePath = FromCp1252(executable);
    options.Parameters = std::move(parameters);
    options.ShowSplash = false;
    return CreateMainForms(std::move(options));
}

// Shows the form; the libraries are written into its program folder first.
void ShowWithLibraries(TForm1& form) {
    QString error;
    ASSERT_TRUE(WriteComponentLibraries(form.LibraryFolderPath(), &error)) << error.toStdString();
    form.resize(1100, 760);
    form.show();
    ASSERT_TRUE(SpinUntil([&] { return form.Shown(); }));
}

// The palette entry of a class in the group shown, or -1.
int EntryOf(TForm1& form, const std::string& className) {
    const auto& entries = form.Bibo().Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->ClassName() == className) return int(i);
    }
    return -1;
}

template <class Pred>
TIOBauteil* FindComponent(TPlatine& board, Pred pred) {
    for (const auto& object : board.Objects) {
        auto* component = dynamic_cast<TIOBauteil*>(object.get());
        if (component != nullptr && pred(*component)) return component;
    }
    return nullptr;
}

TIOBauteil* ComponentOfClass(TPlatine& board, const std::string& className) {
    return FindComponent(board, [&](TIOBauteil& c) { return c.ClassName() == className; });
}

// Takes an entry from the palette group and places it where the mouse is moved on the board.
TIOBauteil* TakeFromPalette(TForm1& form, int group, const std::string& className, QPoint placeAt) {
    form.ShowLibraryGroup(group);
    const int i = EntryOf(form, className);
    EXPECT_GE(i, 0) << className;
    if (i < 0) return nullptr;
    TBibo& bibo = form.Bibo();
    const QPoint inside(bibo.ToDevice(250), bibo.ToDevice(bibo.BottomMarks()[i] - 30));
    Click(&form.BiboBox(), inside);
    TPlatine& board = form.MainBoard();
    EXPECT_EQ(board.EditMode, TPlatine::kModePlace);
    QWidget* viewport = form.BoardView().viewport();
    const QPoint centre(viewport->width() / 2, viewport->height() / 2);
    MoveTo(viewport, centre);
    MoveTo(viewport, placeAt);
    Click(viewport, placeAt);
    EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
    return ComponentOfClass(board, className);
}

// Draws a wire with the mouse from a pin end through the given board points.
void Wire(TForm1& form, const std::vector<QPoint>& boardPoints) {
    TPlatine& board = form.MainBoard();
    QWidget* viewport = form.BoardView().viewport();
    for (const QPoint& p : boardPoints) Click(viewport, board.BoardToDevice(p));
    const QPoint last = board.BoardToDevice(boardPoints.back());
    Click(viewport, last, Qt::RightButton);  // ends the line
    Click(viewport, last, Qt::RightButton);  // back to the edit mode
    EXPECT_EQ(board.EditMode, TPlatine::kModeEdit);
}

QPoint StubEnd(const TBauteilPin& pin) { return {pin.StubX, pin.StubY}; }

// Puts back the program-wide services and state the main window installs after each test.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { state_.Save(); }
    void TearDown() override { state_.Restore(); }

    ModalWatchdog watchdog;

private:
    test::TMainWindowTestState state_;
};

TEST_F(MainWindowTest, PaletteWireSaveReopenRunStop) {
    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("My Project"));
    const std::string projectFile = Path(program, "My Project/Regelung.prj");
    QTemporaryDir package;

    {
        auto form = StartForm(Path(program, kProductExecutableName));
        EXPECT_FALSE(form->RuntimeMode());
        ShowWithLibraries(*form);
        EXPECT_EQ(form->ShownLibraryGroup(), kDefaultLibraryGroup);
        EXPECT_EQ(form->StatusText(), QStringLiteral("---"));

        // Three components from two palette groups, placed apart on the board.
        QWidget* viewport = form->BoardView().viewport();
        const int w = viewport->width();
        const int h = viewport->height();
        TIOBauteil* gate = TakeFromPalette(*form, 2, "TBTAnd", QPoint(w / 4, h / 3));
        TIOBauteil* inverter = TakeFromPalette(*form, 2, "TBTInverter", QPoint(w / 2, h / 2));
        TIOBauteil* controller = TakeFromPalette(*form, 34, "TBT_PI_Regler", QPoint(3 * w / 4, h / 3));
        ASSERT_NE(gate, nullptr);
        ASSERT_NE(inverter, nullptr);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(gate->Label(), "AND1");

        // Wires: AND output to NOT input, NOT output to the controller's first input, each drawn
        // from the pin end with one corner.
        const QPoint a = StubEnd(*gate->Outputs[0]);
        const QPoint b = StubEnd(*inverter->Inputs[0]);
        Wire(*form, {a, QPoint((a.x() + b.x()) / 2 / 20 * 20, a.y()), QPoint((a.x() + b.x()) / 2 / 20 * 20, b.y()), b});
        const QPoint c = StubEnd(*inverter->Outputs[0]);
        const QPoint d = StubEnd(*controller->Inputs[0]);
        Wire(*form, {c, QPoint((c.x() + d.x()) / 2 / 20 * 20, c.y()), QPoint((c.x() + d.x()) / 2 / 20 * 20, d.y()), d});

        // Saved as a project and as a packaged project for the runtime test below.
        const TFileResult saved = form->Projects().SaveProject(projectFile);
        ASSERT_TRUE(saved.Ok) << saved.Error;
        ASSERT_TRUE(form->Projects().SavePackagedProject(Path(package)).Ok);

        form->Projects().NewProject();
        form->close();
        EXPECT_FALSE(form->isVisible());
    }
    // The main settings file was written at shut-down.
    EXPECT_TRUE(QFile::exists(FromCp1252(Path(program, kMainSettingsName))));
    EXPECT_FALSE(QFile::exists(FromCp1252(Path(program, "Backup.prj"))));

    {
        // Opened again from the command line: the path with its blank arrives as two parameters,
        // "/run" starts the run after loading.
        const std::string folder = Path(program);
        auto form = StartForm(Path(program, kProductExecutableName),
                              {folder + "My", "Project/Regelung.prj", "/run"});
        ShowWithLibraries(*form);
        EXPECT_EQ(form->Projects().ProjectFileName(), projectFile);
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }));

        TPlatine& board = form->MainBoard();
        TIOBauteil* gate = ComponentOfClass(board, "TBTAnd");
        TIOBauteil* inverter = ComponentOfClass(board, "TBTInverter");
        TIOBauteil* controller = ComponentOfClass(board, "TBT_PI_Regler");
        ASSERT_TRUE(gate && inverter && controller);
        // The wires joined the nets.
        EXPECT_EQ(inverter->Inputs[0]->Source, gate->Outputs[0].get());
        EXPECT_EQ(controller->Inputs[0]->Source, inverter->Outputs[0].get());
        // "Backup.prj" in the program folder at run start; the editing interface is locked.
        EXPECT_TRUE(QFile::exists(FromCp1252(Path(program, "Backup.prj"))));
        EXPECT_TRUE(form->UILocked());
        EXPECT_FALSE(form->BiboBox().isEnabled());
        EXPECT_TRUE(form->findChild<QComboBox*>(QStringLiteral("cbSpeed"))->isEnabled());

        // 100 steps; the inverter drives the inverse of the gate's output.
        ASSERT_TRUE(SpinUntil([&] { return board.StepCounter >= 100; }));
        BringPinsUpToDate(board);  // a look at the pins from outside the run's steps
        EXPECT_EQ(inverter->Outputs[0]->Value, gate->Outputs[0]->Value >= 2.5L ? 0.0L : 5.0L);

        form->StopRequest();
        EXPECT_FALSE(form->Run().Running());
        EXPECT_FALSE(form->UILocked());
        EXPECT_TRUE(form->BiboBox().isEnabled());
        EXPECT_EQ(form->StatusText(), QStringLiteral("---"));
        const std::string stateFile = StateFileName(projectFile);
        EXPECT_EQ(stateFile, Path(program, "My Project/REGELUNG_Default.set"));
        TIniFile states(stateFile, false);
        EXPECT_TRUE(states.SectionExists("MAIN." + controller->TypeTag + "1"));

        form->Projects().NewProject();
        form->close();
    }

    {
        // The program under another file name with "comp.mod" beside it starts straight into the run.
        QDir(package.path()).mkpath(QStringLiteral("Settings"));
        QFile stale(FromCp1252(HardwareIniName(Path(package))));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("[7.STALE1]\r\nName=x\r\n");
        stale.close();
        auto form = StartForm(Path(package, "Regelung"));
        EXPECT_TRUE(form->RuntimeMode());
        const auto* panel = form->findChild<TFrontplatte*>();
        ASSERT_NE(panel, nullptr);
        test::EventCounter mainShown(form.get(), QEvent::Show);
        // The run starts once the front-panel window is on the screen.
        const THardwareRunHooks saved = HardwareRunHooks();
        int starts = 0;
        bool exposedAtStart = false;
        THardwareRunHooks watching = saved;
        watching.RunStarting = [&] {
            ++starts;
            exposedAtStart = panel->isVisible() && panel->windowHandle() != nullptr && panel->windowHandle()->isExposed();
            if (saved.RunStarting) saved.RunStarting();
        };
        SetHardwareRunHooks(watching);
        ShowWithLibraries(*form);
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }));
        SetHardwareRunHooks(saved);
        EXPECT_EQ(starts, 1);
        EXPECT_TRUE(exposedAtStart);
        TPlatine& board = form->MainBoard();
        ASSERT_NE(ComponentOfClass(board, "TBT_PI_Regler"), nullptr);
        ASSERT_TRUE(SpinUntil([&] { return board.StepCounter >= 100; }));

        // Only the front-panel window is shown: the main window never shows.
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(mainShown.count, 0);
        EXPECT_TRUE(panel->isVisible());
        // Closing during the run stops it first and closes one second later.
        form->close();
        EXPECT_FALSE(form->Run().Running());
        EXPECT_TRUE(form->CloseTimer().Enabled());
        ASSERT_TRUE(SpinUntil([&] { return !form->CloseTimer().Enabled(); }, 5000));
        // The drivers' settings were written afresh (this circuit has none); the states of the run
        // are in the package.
        TIniFile hardware(HardwareIniName(Path(package)), false);
        EXPECT_FALSE(hardware.SectionExists("7.STALE1"));
        TIniFile states(StateFileName(Path(package, "comp.mod")), false);
        EXPECT_TRUE(states.SectionExists("MAIN.PI-1"));
        // No backup in runtime mode, and the editor's settings are not written.
        EXPECT_FALSE(QFile::exists(FromCp1252(Path(package, "Backup.prj"))));
        EXPECT_FALSE(QFile::exists(FromCp1252(Path(package, kMainSettingsName))));
    }

    {
        // The same with the real program: a copy under another name beside "comp.mod" runs the
        // circuit at once; asked to end, it stops the run (keeping the states) and closes. A plain
        // TCP client beside the circuit says when the run is on: it connects to the test.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QTemporaryDir copy;
        const QString executable = copy.path() + QStringLiteral("/Regelung");
        ASSERT_TRUE(QFile::copy(QStringLiteral(NEMRIX_EXECUTABLE), executable));
        {
            TProjectFiles files;
            ASSERT_TRUE(files.LoadPackagedProject(Path(package)).Ok);
            auto driver = NewObject<TPureTCP>();
            driver->Type = 0;
            driver->Host = "127.0.0.1";
            driver->Port = server.serverPort();
            auto hardware = NewObject<TBTHardware>();
            hardware->SetDriver(std::move(driver));
            test::CircuitHarness().Place(files.MainBoard(), std::move(hardware));
            ASSERT_TRUE(files.SavePackagedProject(Path(copy)).Ok);
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(copy.path());
        process.start(executable, {});
        ASSERT_TRUE(process.waitForStarted(10000));
        bool connected = false;
        for (int i = 0; i < 300 && !connected && process.state() == QProcess::Running; ++i) {
            connected = server.waitForNewConnection(100);
        }
        ASSERT_TRUE(connected) << process.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        TIniFile states(StateFileName(ToCp1252(copy.path()) + "/comp.mod"), false);
        EXPECT_TRUE(states.SectionExists("MAIN.PI-1"));
        EXPECT_FALSE(QFile::exists(copy.path() + QStringLiteral("/Backup.prj")));
    }
}

TEST_F(MainWindowTest, RuntimeWithoutPackagedProjectClosesAndKeepsTheHardwareSettings) {
    QTemporaryDir package;
    QDir(package.path()).mkpath(QStringLiteral("Settings"));
    const QString hardwareIni = FromCp1252(HardwareIniName(Path(package)));
    {
        QFile f(hardwareIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[1.HW1]\r\nName=Shipped\r\n");
    }
    // The box says which file is missing, shown alone: no window of the program is seen with it,
    // the main window never. The program closes once it is confirmed.
    auto form = StartForm(Path(package, "Mixer"));
    ASSERT_TRUE(form->RuntimeMode());
    test::EventCounter shown(form.get(), QEvent::Show);
    test::EventCounter closes(form.get(), QEvent::Close);
    QString said;
    QStringList seenWithIt;
    watchdog.handler = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        if (!box->isVisible()) return true;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != box && window->isVisible()) seenWithIt << window->metaObject()->className();
        }
        said = box->text();
        box->button(QMessageBox::Ok)->click();
        return true;
    };
    ShowWithLibraries(*form);
    ASSERT_TRUE(SpinUntil([&] { return closes.count > 0; }));
    EXPECT_TRUE(seenWithIt.isEmpty()) << seenWithIt.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(shown.count, 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(said.contains(package.path() + QStringLiteral("/comp.mod"))) << said.toStdString();
    EXPECT_EQ(form->ExitStatus(), 1);
    EXPECT_FALSE(form->Run().Running());
    QFile f(hardwareIni);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[1.HW1]\r\nName=Shipped\r\n"));
}

// The packaged program started without a loadable "comp.mod" beside it (missing, a link, a FIFO, a
// folder, or a file that is no project): it says what is wrong on its standard error stream and in
// a box that names the file, and, once ended, ends with a failing status.
TEST_F(MainWindowTest, APackagedProgramWithoutItsProjectSaysSoAndFails) {
    QTemporaryDir copy;
    QTemporaryDir elsewhere;
    const QString executable = copy.path() + QStringLiteral("/Regelung");
    ASSERT_TRUE(QFile::copy(QStringLiteral(NEMRIX_EXECUTABLE), executable));
    const QString project = copy.path() + QStringLiteral("/comp.mod");
    // A real packaged project elsewhere, for the link to lead to.
    const QString real = elsewhere.path() + QStringLiteral("/comp.mod");
    {
        TProjectFiles files;
        files.SetPackagedMode(true);
        ASSERT_TRUE(files.SavePackagedProject(ToCp1252(elsewhere.path())).Ok);
    }
    struct TCase {
        const char* what;
        std::function<void()> place;
        QString reason;
    };
    const std::vector<TCase> cases = {
        {"missing", [] {}, {}},
        {"a link", [&] { ASSERT_TRUE(QFile::link(real, project)); }, RefusedPlaceReason(platform::RegularFileError::Link)},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(project).constData(), 0600), 0); },
         RefusedPlaceReason(platform::RegularFileError::NotRegular)},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(project)); }, RefusedPlaceReason(platform::RegularFileError::NotRegular)},
        {"zeros", [&] {
             QFile zeros(project);
             ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
             ASSERT_TRUE(zeros.resize(1024 * 1024));
         }, FromCp1252("ist kein g\xFCltiges Projekt")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.place();
        test::ChildProcess program;
        ASSERT_TRUE(program.Start(executable.toStdString(), {}, {"QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"},
                                  copy.path().toStdString()));
        // Said on the standard error stream, naming the file; the box waits for the user.
        ASSERT_TRUE(SpinUntil([&] { return QString::fromLocal8Bit(program.Errors()).contains(project); }, 30000))
            << program.Errors();
        const QString said = QString::fromLocal8Bit(program.Errors());
        EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
        EXPECT_TRUE(program.Running());
        // Asked to end (the box is cancelled as the user would): a failing status.
        program.Signal(SIGTERM);
        ASSERT_TRUE(program.WaitForExit(20000));
        EXPECT_EQ(program.ExitCode(), 1);
        ::unlink(QFile::encodeName(project).constData());
        QDir(project).removeRecursively();
        ASSERT_FALSE(QFileInfo::exists(project));
    }
}

TEST_F(MainWindowTest, TheToolButtonsAreFlatKitButtonsAndTheLibrarySelectorDropsItsMenu) {
    QTemporaryDir program;
    auto form = StartForm(Path(program, kProductExecutableName));
    ShowWithLibraries(*form);
    auto button = [&](const char* name) { return form->findChild<TKitSpeedButton*>(QLatin1String(name)); };
    // A left click where the pointer is on the button: press and release.
    auto click = [](TKitSpeedButton* b, QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(b->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(b->mapToGlobal(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b, &release);
    };
    auto middle = [](TKitSpeedButton* b) { return QPoint(b->width() / 2, b->height() / 2); };
    // The run column's and the palette's buttons: flat kit speed buttons.
    for (const char* name : {"SB_Start", "SB_Stop", "SB_HILO", "StandardBtn", "LineBtn", "ZoomBtn", "SB_Front",
                             "SB_Status", "HintBtn", "CloseBibo", "BiboButton", "sb_BiboPlus", "sb_BiboMinus",
                             "cb_NurText", "SearchBtn"}) {
        TKitSpeedButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->ButtonStyle(), TKitUserButtonStyle::ubsFlat) << name;
        EXPECT_TRUE(b->isVisible()) << name;
    }
    // Flat at rest: no edge, the border is the face.
    for (const char* name : {"LineBtn", "SB_Front", "sb_BiboPlus"}) {
        TKitSpeedButton* b = button(name);
        ASSERT_EQ(b->State(), bfsUp) << name;
        const QImage face = b->grab().toImage();
        const QRgb fill = face.pixel(1, 1);
        const int w = face.width(), h = face.height();
        for (const QPoint edge : {QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 1)})
            EXPECT_EQ(face.pixel(edge), fill) << name << " " << edge.x() << "," << edge.y();
    }

    // The library selector: its arrow after its caption, and a click on the arrow drops the group
    // menu down.
    TKitSpeedButton* selector = button("BiboButton");
    const TKitButtonLayout* layout = selector->ButtonLayout();
    EXPECT_TRUE(layout->Arrow());
    EXPECT_EQ(layout->ArrowSize(), 4);
    EXPECT_EQ(layout->ArrowIndent(), 7);
    EXPECT_EQ(layout->Alignment(), TKitAlignment::agCenterLeft);
    auto* groups = form->findChild<QMenu*>(QStringLiteral("PopupBibo"));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(selector->DropDownMenu(), groups);
    // The arrow is the right-most thing drawn in black.
    const QImage picture = selector->grab().toImage();
    QPoint arrow(-1, -1);
    for (int x = picture.width() - 1; x >= 0 && arrow.x() < 0; --x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (qGray(picture.pixel(x, y)) < 40) {
                arrow = QPoint(x, y);
                break;
            }
        }
    }
    ASSERT_GE(arrow.x(), 0);
    QMenu* dropped = nullptr;
    const int before = form->ShownLibraryGroup();
    ASSERT_TRUE(test::WhileMenuOpen([&] { click(selector, arrow); }, [&](QMenu& menu) {
        dropped = &menu;
        EXPECT_EQ(selector->State(), bfsDropped);
        // The user picks a group of the menu's first heading: the heading clicked, then the group.
        const QList<QAction*> headings = menu.actions();
        ASSERT_FALSE(headings.isEmpty());
        QMenu* first = headings.front()->menu();
        ASSERT_NE(first, nullptr);
        test::OpenSubmenu(menu, headings.front());
        for (QAction* item : first->actions()) {
            if (!item->isSeparator() && item->data().toInt() != form->ShownLibraryGroup()) {
                test::ClickMenuItem(*first, item);
                break;
            }
        }
    }));
    EXPECT_EQ(dropped, groups);
    EXPECT_NE(form->ShownLibraryGroup(), before);
    EXPECT_EQ(selector->Caption(), FromCp1252(form->LibraryGroups()[form->ShownLibraryGroup()].Caption));

    // The buttons keep what they did: next and previous group, text only (latched), the palette
    // hidden and shown.
    const int shown = form->ShownLibraryGroup();
    click(button("sb_BiboPlus"), middle(button("sb_BiboPlus")));
    EXPECT_NE(form->ShownLibraryGroup(), shown);
    click(button("sb_BiboMinus"), middle(button("sb_BiboMinus")));
    EXPECT_EQ(form->ShownLibraryGroup(), shown);
    TKitSpeedButton* textOnly = button("cb_NurText");
    for (const bool on : {true, false}) {
        click(textOnly, middle(textOnly));
        EXPECT_EQ(textOnly->Pressed(), on);
        EXPECT_EQ(form->Bibo().TextOnly, on);
    }
    TKitSpeedButton* hide = button("CloseBibo");
    click(hide, middle(hide));
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("P_Bibo"))->isVisible());
    EXPECT_EQ(hide->Caption(), QStringLiteral(">>>"));
    click(hide, middle(hide));
    EXPECT_TRUE(form->findChild<QWidget*>(QStringLiteral("P_Bibo"))->isVisible());
    EXPECT_EQ(hide->Caption(), QStringLiteral("<<<"));
}

// The palette's group menu as the user drops it from the palette button: the five headings, a
// separator, "Makros", a separator and "Makro löschen" (shown only for a macro clicked
// last); every group item shows the library image. The button shows the glyph of the heading of
// the group picked, the macro glyph for "Makros".
TEST_F(MainWindowTest, ThePaletteButtonShowsItsHeadingsGlyphAndTheMenuItsSeparatorsAndImages) {
    // The libraries are there when the program starts: the menu offers their groups.
    RegisterAllClasses();
    QTemporaryDir program;
    QString error;
    ASSERT_TRUE(WriteComponentLibraries(LibraryFolder(Path(program)), &error)) << error.toStdString();
    auto form = StartForm(Path(program, kProductExecutableName));
    ShowWithLibraries(*form);
    auto* selector = form->findChild<TKitSpeedButton*>(QStringLiteral("BiboButton"));
    ASSERT_NE(selector, nullptr);
    const auto image = [](const QImage& i) { return i.convertToFormat(QImage::Format_ARGB32); };
    const auto iconImage = [&image](const QIcon& icon) { return image(icon.pixmap(16, 16).toImage()); };
    // A press on the button drops the menu; `choose` looks at it and may click in it while it is up.
    int drops = 0;
    const auto dropAndPick = [&](const std::function<void(QMenu&)>& choose) {
        const QPoint at(selector->width() / 2, selector->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(selector->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        ASSERT_TRUE(test::WhileMenuOpen([&] { QApplication::sendEvent(selector, &press); }, [&](QMenu& menu) {
            ++drops;
            choose(menu);
        }));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(selector->mapToGlobal(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(selector, &release);
        QCoreApplication::processEvents();
    };

    dropAndPick([&](QMenu& menu) {
        const QList<QAction*> items = menu.actions();
        ASSERT_EQ(items.size(), 9);
        for (int h = 0; h < kLibraryHeadingCount; ++h) {
            QMenu* heading = items[h]->menu();
            ASSERT_NE(heading, nullptr) << h;
            EXPECT_EQ(iconImage(items[h]->icon()), iconImage(ToolGlyphIcon(LibraryHeadingGlyphs()[h]))) << h;
            int groups = 0;
            for (QAction* item : heading->actions()) {
                if (item->isSeparator()) continue;
                ++groups;
                EXPECT_EQ(iconImage(item->icon()), iconImage(ToolGlyphIcon("BIBO"))) << item->text().toStdString();
            }
            EXPECT_GT(groups, 0) << h;
        }
        EXPECT_TRUE(items[5]->isSeparator());
        EXPECT_EQ(items[6]->objectName(), QStringLiteral("Makros1"));
        EXPECT_EQ(iconImage(items[6]->icon()), iconImage(ToolGlyphIcon("MAKRO")));
        EXPECT_TRUE(items[7]->isSeparator());
        EXPECT_EQ(items[8]->objectName(), QStringLiteral("Del1"));
        EXPECT_FALSE(items[8]->isVisible());
    });
    ASSERT_EQ(drops, 1);

    // The first group of each heading, then "Makros".
    const struct {
        int heading;  // -1: "Makros"
        const char* glyph;
    } picks[] = {{1, "GATTER"}, {2, "ANALOG"}, {3, "DIVERSES"}, {4, "HARDWARE"}, {0, "LED"}, {-1, "MAKRO"}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.glyph);
        const int before = drops;
        dropAndPick([&p](QMenu& menu) {
            const QList<QAction*> items = menu.actions();
            if (p.heading < 0) {
                test::ClickMenuItem(menu, items[6]);
                return;
            }
            QMenu* heading = items[p.heading]->menu();
            test::OpenSubmenu(menu, items[p.heading]);
            for (QAction* item : heading->actions()) {
                if (!item->isSeparator()) {
                    test::ClickMenuItem(*heading, item);
                    return;
                }
            }
        });
        ASSERT_EQ(drops, before + 1);
        if (p.heading >= 0) {
            ASSERT_GE(form->ShownLibraryGroup(), 0);
            EXPECT_EQ(form->LibraryGroups()[form->ShownLibraryGroup()].Heading, p.heading);
        } else {
            EXPECT_EQ(form->ShownLibraryGroup(), -1);
        }
        TKitSpeedButton holding;
        holding.SetGlyph(ToolGlyphImage(p.glyph, 16));
        ASSERT_FALSE(holding.Glyph().isNull());
        EXPECT_EQ(image(selector->Glyph()), image(holding.Glyph()));
    }
}

// The wheel over the palette panel, wherever the pointer is on it (the palette, its scroll bar, the
// group selector, the buttons beside it): a notch scrolls the palette by a tenth of its range, and
// with the middle button held a notch up shows the previous group and a notch down the next one
// (the palette then at its top). The search panel's list of hits is not the palette's.
TEST_F(MainWindowTest, TheWheelFollowsThePalettesRuleOverTheWholePalettePanel) {
    QTemporaryDir program;
    auto form = StartForm(Path(program, kProductExecutableName));
    ShowWithLibraries(*form);
    auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("SB_Bibliothek"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    auto* view = form->findChild<TBiboBox*>();
    ASSERT_NE(view, nullptr);
    const int start = form->ShownLibraryGroup();
    // The groups the buttons beside the selector show.
    auto* plus = form->findChild<TKitSpeedButton*>(QStringLiteral("sb_BiboPlus"));
    auto* minus = form->findChild<TKitSpeedButton*>(QStringLiteral("sb_BiboMinus"));
    ASSERT_NE(plus, nullptr);
    ASSERT_NE(minus, nullptr);
    QTest::mouseClick(plus, Qt::LeftButton);
    const int next = form->ShownLibraryGroup();
    QTest::mouseClick(minus, Qt::LeftButton);
    ASSERT_EQ(form->ShownLibraryGroup(), start);
    QTest::mouseClick(minus, Qt::LeftButton);
    const int previous = form->ShownLibraryGroup();
    ASSERT_NE(next, start);
    ASSERT_NE(previous, start);

    struct TPlace {
        const char* what;
        // The widget under the pointer and the point on it, where the palette is scrolled to now.
        std::function<std::pair<QWidget*, QPoint>()> at;
    };
    const auto middleOf = [](QWidget* widget) { return std::make_pair(widget, widget->rect().center()); };
    const auto named = [&](const char* name) { return form->findChild<QWidget*>(QLatin1String(name)); };
    const std::vector<TPlace> places = {
        {"the palette", [&] { return std::make_pair(static_cast<QWidget*>(view),
                                                    view->mapFrom(scroll->viewport(), scroll->viewport()->rect().center())); }},
        {"its scroll bar", [&] { return middleOf(bar); }},
        {"the group selector", [&] { return middleOf(named("BiboButton")); }},
        {"the next group button", [&] { return middleOf(named("sb_BiboPlus")); }},
        {"the text-only button", [&] { return middleOf(named("cb_NurText")); }},
    };
    for (const TPlace& place : places) {
        for (const bool middle : {false, true}) {
            for (const int delta : {-120, 120}) {
                SCOPED_TRACE(testing::Message() << place.what << (middle ? ", middle button held" : "") << ", " << delta);
                form->ShowLibraryGroup(start);
                QCoreApplication::processEvents();
                const int range = bar->maximum() - bar->minimum();
                ASSERT_GE(range, 100);
                bar->setValue(bar->minimum() + range / 2);
                const int before = bar->value();
                const auto [widget, at] = place.at();
                ASSERT_NE(widget, nullptr);
                ASSERT_EQ(form->childAt(widget->mapTo(form.get(), at)), widget);
                ASSERT_TRUE(test::WheelAt(widget, at, delta, middle ? Qt::MiddleButton : Qt::NoButton));
                if (middle) {
                    EXPECT_EQ(form->ShownLibraryGroup(), delta > 0 ? previous : next);
                    EXPECT_EQ(bar->value(), bar->minimum());
                } else {
                    EXPECT_EQ(form->ShownLibraryGroup(), start);
                    EXPECT_EQ(bar->value(), before + (delta > 0 ? -range / 10 : range / 10));
                }
            }
        }
    }

    // The search panel's list: the palette stays as it is.
    form->ShowLibraryGroup(start);
    QTest::mouseClick(named("SearchBtn"), Qt::LeftButton);
    auto* hits = form->findChild<QWidget*>(QStringLiteral("SearchResultListbox"));
    ASSERT_NE(hits, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return hits->isVisible(); }));
    QCoreApplication::processEvents();
    bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) / 2);
    const int before = bar->value();
    for (const bool middle : {false, true}) {
        for (const int delta : {-120, 120}) {
            SCOPED_TRACE(testing::Message() << "the search list" << (middle ? ", middle button held" : "") << ", " << delta);
            ASSERT_TRUE(test::WheelOver(hits, delta, middle ? Qt::MiddleButton : Qt::NoButton));
            EXPECT_EQ(form->ShownLibraryGroup(), start);
            EXPECT_EQ(bar->value(), before);
        }
    }
}

TEST_F(MainWindowTest, PaletteGroupsButtonsAndSettings) {
    QTemporaryDir program;
    {
        auto form = StartForm(Path(program, kProductExecutableName));
        ShowWithLibraries(*form);
        // Next group from the last group of "Hardware" goes to the first of "Frontplattenelemente".
        form->ShowLibraryGroup(49);
        form->NextLibraryGroup();
        EXPECT_EQ(form->ShownLibraryGroup(), 16);
        form->PreviousLibraryGroup();
        EXPECT_EQ(form->ShownLibraryGroup(), 49);
        // Every group's library loads (an error would show a message box, which fails the test);
        // every placed class is in the library of its group.
        std::map<std::string, std::size_t> planned;
        for (const TLibraryFileInfo& file : PlanComponentLibraries()) planned[file.FileName] = file.ClassNames.size();
        for (int record = 0; record < kLibraryGroupCount; ++record) {
            form->ShowLibraryGroup(record);
            const std::string& file = form->LibraryGroups()[record].FileName;
            EXPECT_EQ(form->Bibo().Entries().size(), planned[file]) << file;
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(planned["gatter.bib"], 6u);
        form->ShowLibraryGroup(41);
        const auto& velleman = form->Bibo().Entries();
        ASSERT_FALSE(velleman.empty());
        EXPECT_TRUE(TBibo::IsCurrentHardware(*velleman.front()));
        // The palette button shows the group's caption and the palette its file.
        form->ShowLibraryGroup(2);
        EXPECT_EQ(form->findChild<TKitSpeedButton*>(QStringLiteral("BiboButton"))->Caption(), QStringLiteral("Gatter"));
        EXPECT_EQ(form->Bibo().FileName, form->LibraryFolderPath() + "gatter.bib");
        EXPECT_GE(EntryOf(*form, "TBTAnd"), 0);
        // Text only, remembered at shut-down.
        form->SetTextOnly(true);
        EXPECT_EQ(form->Bibo().BottomMarks().front(), 99);
        // "CloseBibo" hides and shows the palette panel.
        auto* closeBibo = form->findChild<TKitSpeedButton*>(QStringLiteral("CloseBibo"));
        form->ToggleLibraryPanel();
        EXPECT_EQ(closeBibo->Caption(), QStringLiteral(">>>"));
        EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("P_Bibo"))->isVisible());
        form->ToggleLibraryPanel();
        EXPECT_EQ(closeBibo->Caption(), QStringLiteral("<<<"));
        // A group whose library file is missing shows an empty palette.
        QFile::remove(FromCp1252(form->LibraryFolderPath() + "Regler.bib"));
        form->ShowLibraryGroup(34);
        EXPECT_TRUE(form->Bibo().Entries().empty());
        // F9 starts the run (once the key has been handled) and presses Start, Esc stops it and
        // presses Stop; the two buttons are one group.
        auto* f9 = form->findChild<QShortcut*>(QStringLiteral("F9"));
        auto* esc = form->findChild<QShortcut*>(QStringLiteral("Esc"));
        auto* start = form->findChild<TKitSpeedButton*>(QStringLiteral("SB_Start"));
        auto* stop = form->findChild<TKitSpeedButton*>(QStringLiteral("SB_Stop"));
        ASSERT_TRUE(f9 && esc && start && stop);
        EXPECT_TRUE(stop->Pressed());
        EXPECT_FALSE(start->Pressed());
        Q_EMIT f9->activated();
        EXPECT_FALSE(form->Run().Running());
        EXPECT_TRUE(start->Pressed());
        EXPECT_FALSE(stop->Pressed());
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }));
        Q_EMIT esc->activated();
        EXPECT_FALSE(form->Run().Running());
        EXPECT_TRUE(stop->Pressed());
        EXPECT_FALSE(start->Pressed());
        // A click on Start starts the run once the click has been handled, without a mouse move.
        Click(start, QPoint(10, 10));
        EXPECT_TRUE(start->Pressed());
        EXPECT_TRUE(form->Run().Running());
        // A click on the pressed Start raises nothing; a click on Stop stops.
        Click(start, QPoint(10, 10));
        EXPECT_FALSE(form->Run().StartRequested());
        Click(stop, QPoint(10, 10));
        EXPECT_FALSE(form->Run().Running());
        EXPECT_TRUE(stop->Pressed());
        // A stop request calls off a start asked for and not yet begun.
        Click(start, QPoint(10, 10));
        Click(stop, QPoint(10, 10));
        EXPECT_FALSE(form->Run().StartRequested());
        MoveTo(start, QPoint(12, 10));
        EXPECT_FALSE(form->Run().Running());
        // The speed box writes its setting.
        form->SetSpeedIndex(1);
        form->close();
    }
    TIniFile ini(Path(program, kMainSettingsName), false);
    EXPECT_TRUE(ini.ReadBool("OPTIONS", "TextOnly", false));
    TIniFile speed(Path(program, kSpeedSettingsName), false);
    EXPECT_FALSE(speed.ReadBool("Speed", "Fast", true));
    {
        auto form = StartForm(Path(program, kProductExecutableName));
        ShowWithLibraries(*form);
        EXPECT_TRUE(form->Bibo().TextOnly);
        EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("cbSpeed"))->currentIndex(), 1);
        form->close();
    }
}

}  // namespace
}  // namespace nemrix

namespace nemrix {
namespace {

// Presses the key with its modifiers in the application's active window; true when a shortcut
// took it.
bool PressShortcut(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* window = QApplication::activeWindow();
    if (window == nullptr) return false;
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
    return qt_sendShortcutOverrideEvent(target, 0, key, modifiers);
}

// The main window's shortcuts answer after a run stopped with Esc in the front-panel window or
// with the main window's own stop button (the panel comes to the front without the keys), after
// a dialog, and with the board focused.
TEST_F(MainWindowTest, ShortcutsAnswerAfterARunADialogAndOnTheBoard) {
    QTemporaryDir program;
    auto form = StartForm(Path(program, kProductExecutableName));
    ShowWithLibraries(*form);
    auto* panel = form->findChild<TFrontplatte*>();
    ASSERT_NE(panel, nullptr);
    QAction* newProject = form->findChild<QAction*>(QStringLiteral("DateiNeuBtn"));
    ASSERT_NE(newProject, nullptr);
    int triggered = 0;
    QObject::connect(newProject, &QAction::triggered, [&] { ++triggered; });
    const auto activate = [](QWidget* window) {
        window->activateWindow();
        return SpinUntil([&] { return QApplication::activeWindow() == window; });
    };
    const auto mainWindowActive = [&] { return SpinUntil([&] { return QApplication::activeWindow() == form.get(); }); };
    ASSERT_TRUE(activate(form.get()));
    EXPECT_TRUE(PressShortcut(Qt::Key_N, Qt::ControlModifier));
    EXPECT_EQ(triggered, 1);

    auto* f9 = form->findChild<QShortcut*>(QStringLiteral("F9"));
    ASSERT_NE(f9, nullptr);
    const auto startRun = [&] {
        Q_EMIT f9->activated();
        return SpinUntil([&] { return form->Run().Running(); }) && panel->isVisible();
    };
    // Started with F9, stopped with Esc in the front-panel window.
    ASSERT_TRUE(startRun());
    ASSERT_TRUE(activate(panel));
    ASSERT_TRUE(panel->OnStopRequest);
    panel->OnStopRequest();
    EXPECT_FALSE(form->Run().Running());
    EXPECT_TRUE(mainWindowActive());
    EXPECT_TRUE(PressShortcut(Qt::Key_N, Qt::ControlModifier));
    EXPECT_EQ(triggered, 2);

    // Stopped with the main window's stop button: the keys stay here.
    ASSERT_TRUE(startRun());
    ASSERT_TRUE(activate(form.get()));
    auto* stop = form->findChild<TKitSpeedButton*>(QStringLiteral("SB_Stop"));
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(stop->OnClick);
    stop->OnClick(stop);
    EXPECT_FALSE(form->Run().Running());
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(mainWindowActive());
    EXPECT_TRUE(PressShortcut(Qt::Key_N, Qt::ControlModifier));
    EXPECT_EQ(triggered, 3);

    // After a dialog, and with the board focused.
    {
        QDialog dialog(form.get());
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
    }
    EXPECT_TRUE(mainWindowActive());
    EXPECT_TRUE(PressShortcut(Qt::Key_N, Qt::ControlModifier));
    EXPECT_EQ(triggered, 4);
    form->BoardView().setFocus();
    EXPECT_TRUE(PressShortcut(Qt::Key_N, Qt::ControlModifier));
    EXPECT_EQ(triggered, 5);
    form->close();
}

// Chooses "Beenden" from the window's file menu as a user does: the menu opened from the menu
// bar, the command clicked. Returns whether the application's event loop ended within the time.
bool QuitFromTheMenu(TForm1& form) {
    QApplication::setQuitOnLastWindowClosed(false);  // the window itself must end the loop
    QMenuBar* bar = form.menuBar();
    auto* menu = form.findChild<QMenu*>(QStringLiteral("Datei1MenuPopup"));
    QAction* quit = form.findChild<QAction*>(QStringLiteral("Beenden1"));
    if (menu == nullptr || quit == nullptr) return false;
    bool ended = false;
    QTimer::singleShot(0, [&] {
        const QPoint title = bar->actionGeometry(menu->menuAction()).center();
        Click(bar, title);
        if (!SpinUntil([&] { return menu->isVisible(); })) return;
        Click(menu, menu->actionGeometry(quit).center());
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(8000);
    ended = QApplication::exec() == 0;
    QApplication::setQuitOnLastWindowClosed(true);
    return ended;
}

TEST_F(MainWindowTest, QuittingFromTheMenuEndsTheProgram) {
    QTemporaryDir program;
    const std::string projectFile = Path(program, "Gates.prj");
    int questions = 0;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    watchdog.handler = [&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        ++questions;
        box->button(answer)->click();
        // Refused: the loop goes on; ended here once the close has been handled.
        if (answer == QMessageBox::Cancel) QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
        return true;
    };
    {
        // Placed and saved: nothing changed since, so no question; the program ends.
        auto form = StartForm(Path(program, kProductExecutableName));
        ShowWithLibraries(*form);
        QWidget* viewport = form->BoardView().viewport();
        ASSERT_NE(TakeFromPalette(*form, 2, "TBTAnd", QPoint(viewport->width() / 3, viewport->height() / 3)), nullptr);
        ASSERT_TRUE(form->Projects().SaveProject(projectFile).Ok);
        EXPECT_TRUE(QuitFromTheMenu(*form));
        EXPECT_EQ(questions, 0);
        EXPECT_FALSE(form->isVisible());
    }
    const auto settingsWritten = [&] {
        return TIniFile(Path(program, kMainSettingsName), false).SectionExists("HAUPTFENSTER");
    };
    EXPECT_TRUE(settingsWritten());
    QFile::remove(FromCp1252(Path(program, kMainSettingsName)));
    {
        // Changed after loading: asked once; "Abbrechen" keeps the window and the circuit.
        auto form = StartForm(Path(program, kProductExecutableName), {projectFile});
        ShowWithLibraries(*form);
        QWidget* viewport = form->BoardView().viewport();
        ASSERT_NE(TakeFromPalette(*form, 2, "TBTInverter", QPoint(viewport->width() / 2, viewport->height() / 2)), nullptr);
        const std::size_t objects = form->MainBoard().Objects.size();
        answer = QMessageBox::Cancel;
        EXPECT_FALSE(QuitFromTheMenu(*form));
        EXPECT_EQ(questions, 1);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->MainBoard().Objects.size(), objects);
        EXPECT_FALSE(settingsWritten());
        // "Nein" ends the program without saving.
        answer = QMessageBox::No;
        EXPECT_TRUE(QuitFromTheMenu(*form));
        EXPECT_EQ(questions, 2);
        EXPECT_FALSE(form->isVisible());
    }
    EXPECT_TRUE(settingsWritten());
}

// The last object of a class on a board (nullptr when there is none).
template <class T>
T* LastOf(TPlatine& board) {
    T* found = nullptr;
    for (const auto& o : board.Objects) {
        if (auto* t = dynamic_cast<T*>(o.get())) found = t;
    }
    return found;
}

// Whether the board's Y(t) recorder holds a curve on a channel that settles at `settled` (within
// `tolerance`), with every point inside the recorder's y range, where the chart shows it.
bool RecorderDraws(TPlatine& board, int channel, double settled, double tolerance) {
    TBTGraf* recorder = LastOf<TBTGraf>(board);
    auto* chart = recorder != nullptr ? dynamic_cast<TFPGraf*>(recorder->FrontElement) : nullptr;
    if (chart == nullptr) return false;
    return SpinUntil([&] {
        const int count = chart->PointCount(channel);
        if (count < 2 || std::fabs(chart->Point(channel, count - 1).Y - settled) > tolerance) return false;
        for (int i = 0; i < count; ++i) {
            const double y = chart->Point(channel, i).Y;
            if (y < double(chart->YRangeLow) || y > double(chart->YRangeHigh)) return false;
        }
        return true;
    }, 30000);
}

// Looking into a macro ("Makro bearbeiten", then back to the main board) changes nothing to save:
// the macro's page, shown alone in the front-panel window meanwhile, keeps its place on the page
// that holds it.
TEST_F(MainWindowTest, ViewingAMacroLeavesNothingToSave) {
    QTemporaryDir program;
    auto form = StartForm(Path(program, kProductExecutableName));
    ShowWithLibraries(*form);
    QString error;
    ASSERT_TRUE(WriteExampleProjects(Path(program, "Beispiele"), &error)) << error.toStdString();
    auto* panel = form->findChild<TFrontplatte*>();
    ASSERT_NE(panel, nullptr);
    for (const std::string name : {"Makro.prj", "Makro mit Frontplatte.prj"}) {
        const TFileResult opened = form->Projects().OpenProject(Path(program, "Beispiele/" + name));
        ASSERT_TRUE(opened.Ok) << name << ": " << opened.Error;
        TMakro* macro = nullptr;
        for (const auto& object : form->MainBoard().Objects) {
            if (auto* m = dynamic_cast<TMakro*>(object.get())) macro = m;
        }
        ASSERT_NE(macro, nullptr) << name;
        auto* page = dynamic_cast<TDesign*>(macro->MacroPage);
        ASSERT_NE(page, nullptr) << name;
        ASSERT_FALSE(form->Projects().Changed()) << name;
        const QRect place = page->geometry();
        QWidget* const parent = page->parentWidget();
        const bool hidden = page->isHidden();

        form->MainBoard().SelectObject(macro, true);
        form->EditMacroCommand();
        ASSERT_EQ(form->ShownBoard(), macro->InnerBoard()) << name;
        EXPECT_EQ(panel->ActivePage(), page) << name;
        EXPECT_FALSE(form->Projects().Changed()) << name;
        form->ShowBoardTab(0);
        EXPECT_EQ(panel->ActivePage(), panel->RootPage()) << name;
        EXPECT_EQ(page->geometry(), place) << name;
        EXPECT_EQ(page->parentWidget(), parent) << name;
        EXPECT_EQ(page->isHidden(), hidden) << name;
        EXPECT_FALSE(form->Projects().Changed()) << name;
    }
    form->Projects().NewProject();
    form->close();
}

TEST_F(MainWindowTest, ExamplesOpenRunAndShowWhatTheyState) {
    QTemporaryDir program;
    // The user's settings folder of this test.
    QTemporaryDir user;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", user.path().toLocal8Bit());
    auto form = StartForm(Path(program, kProductExecutableName));
    ShowWithLibraries(*form);
    QString error;
    ASSERT_TRUE(WriteExampleProjects(Path(program, "Beispiele"), &error)) << error.toStdString();
    // What each example states on its board, checked while it runs (bounded waits).
    const auto ledOf = [](TIOBauteil* led) {
        auto* element = led != nullptr ? dynamic_cast<TPLED*>(led->FrontElement) : nullptr;
        return element != nullptr && element->GetEingeschaltet();
    };
    std::set<uint8_t> patterns;
    const std::map<std::string, std::function<bool(TPlatine&)>> states = {
        // S1 starts switched on; switching S2 on lights the LED.
        {"Schalter und LED.prj",
         [&](TPlatine& board) {
             std::vector<TBTSchalter*> switches;
             for (const auto& o : board.Objects) {
                 if (auto* s = dynamic_cast<TBTSchalter*>(o.get())) switches.push_back(s);
             }
             if (switches.size() != 2 || ledOf(LastOf<TBTLed>(board))) return false;
             if (auto* s2 = dynamic_cast<TSchalter*>(switches[1]->FrontElement)) s2->SetEingeschaltet(true);
             return SpinUntil([&] { return ledOf(LastOf<TBTLed>(board)); }, 30000);
         }},
        // The pointer and the recorder follow the knob's 5 through the PT1.
        {"Drehknopf PT1.prj",
         [](TPlatine& board) {
             TBTZeiger* meter = LastOf<TBTZeiger>(board);
             return meter != nullptr && SpinUntil([&] {
                        const long double v = meter->GetInputValue(0);
                        return v > 4.5L && v <= 5.0L;
                    }, 30000) && RecorderDraws(board, 0, 5.0, 0.3);
         }},
        // The digit counts: several patterns appear on the display, and the display refresh
        // paints the digit while the circuit runs.
        {"Zaehler Siebensegment.prj",
         [&](TPlatine& board) {
             TBT7Segment* display = LastOf<TBT7Segment>(board);
             const long long paints = TFP_Element::PaintCount();
             return display != nullptr && SpinUntil([&] {
                        patterns.insert(display->LastPattern);
                        return patterns.size() >= 4 && TFP_Element::PaintCount() >= paints + 4;
                    }, 30000);
         }},
        // The PI loop's actual value runs up to the set point 5 and stays there; the pointer shows it.
        {"PI-Regelkreis.prj",
         [](TPlatine& board) {
             TBTPT1* plant = LastOf<TBTPT1>(board);
             TBTZeiger* meter = LastOf<TBTZeiger>(board);
             return plant != nullptr && meter != nullptr && SpinUntil([&] {
                        const double y = double(plant->Outputs[0]->Value);
                        return std::fabs(y - 5.0) < 0.1 && std::fabs(double(meter->GetInputValue(0)) - y) < 0.2;
                    }, 60000);
         }},
        // The actual value settles at the slider's 50; the recorder draws it and the set point.
        {"PID-Regelkreis.prj",
         [](TPlatine& board) {
             TBTPT1* plant = LastOf<TBTPT1>(board);
             return plant != nullptr &&
                    SpinUntil([&] { return std::fabs(double(plant->Outputs[0]->Value) - 50.0) < 2.0; }, 60000) &&
                    RecorderDraws(board, 0, 50.0, 2.0) && RecorderDraws(board, 1, 50.0, 0.01);
         }},
        // The LED on the macro's own page is lit while the macro's switch is off.
        {"Makro mit Frontplatte.prj",
         [&](TPlatine& board) {
             TMakro* macro = LastOf<TMakro>(board);
             if (macro == nullptr || macro->InnerBoard() == nullptr || macro->MacroPage == nullptr) return false;
             TBTLed* led = LastOf<TBTLed>(*macro->InnerBoard());
             return led != nullptr && led->FrontElement != nullptr &&
                    led->FrontElement->parentWidget() == dynamic_cast<QWidget*>(macro->MacroPage) &&
                    SpinUntil([&] { return ledOf(led); }, 30000);
         }},
    };
    ASSERT_GE(ExampleProjectNames().size(), 8u);
    for (const std::string& name : ExampleProjectNames()) {
        const TFileResult opened = form->Projects().OpenProject(Path(program, "Beispiele/" + name));
        ASSERT_TRUE(opened.Ok) << name << ": " << opened.Error;
        TPlatine& board = form->MainBoard();
        EXPECT_GE(board.Components.size() + board.Objects.size(), 4u) << name;
        // The front-panel window as stored shows every element whole between its tool bar (25)
        // and its editing tools (24).
        if (auto* root = dynamic_cast<TDesign*>(form->Projects().Project().RootPage.get())) {
            const QRect used = root->GetElementsBounds();
            const TFrontplWindowBlock& window = form->Projects().Project().Window;
            EXPECT_LE(used.right() + 1, window.Width) << name;
            EXPECT_LE(used.bottom() + 1 + 25 + 24, window.Height) << name;
        }
        form->StartRequest();
        ASSERT_TRUE(SpinUntil([&] { return form->Run().Running() && board.StepCounter >= 300; }, 30000)) << name;
        if (const auto it = states.find(name); it != states.end()) { EXPECT_TRUE(it->second(board)) << name; }
        form->StopRequest();
        EXPECT_FALSE(form->Run().Running()) << name;
        EXPECT_FALSE(form->Projects().Changed()) << name;  // running changes nothing to save
    }
    form->Projects().NewProject();
    form->close();
    // The examples' folder holds the examples alone; their settings went to the user's folder.
    QStringList shipped;
    for (const std::string& name : ExampleProjectNames()) shipped << FromCp1252(name);
    shipped.sort();
    QStringList present = QDir(FromCp1252(Path(program, "Beispiele"))).entryList(QDir::Files, QDir::Name);
    present.sort();
    EXPECT_EQ(present, shipped);
    EXPECT_FALSE(QDir(user.path() + QStringLiteral("/NEMRIX/Beispiele")).entryList(QDir::Files).isEmpty());
    if (savedConfig.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }
}

TEST_F(MainWindowTest, PaletteShowsGroupsThatHoldComponentsAndModbusHasItsOwn) {
    // The Modbus components sit in their own groups, TCP and RTU apart.
    RegisterAllClasses();
    std::map<std::string, std::vector<std::string>> byFile;
    for (const TLibraryFileInfo& file : PlanComponentLibraries()) byFile[file.FileName] = file.ClassNames;
    ASSERT_FALSE(byFile["ModbusTCP.bib"].empty());
    ASSERT_FALSE(byFile["ModbusRTU.bib"].empty());
    for (const std::string& name : byFile["ModbusTCP.bib"]) EXPECT_EQ(name.rfind("TModbus_", 0), 0u) << name;
    for (const std::string& name : byFile["ModbusRTU.bib"]) EXPECT_EQ(name.rfind("TModbusRTU_", 0), 0u) << name;
    for (const std::string& name : byFile["hardware.bib"]) EXPECT_EQ(name.find("Modbus"), std::string::npos) << name;

    // Every group that holds a class is reachable from the palette menu.
    std::set<std::string> inMenu;
    const TLibraryGroupTable table = BuildLibraryGroupTable();
    for (int record : LibraryMenuOrder()) {
        if (record >= 0) inMenu.insert(table[record].FileName);
    }
    for (const auto& [file, names] : byFile) {
        if (!names.empty()) { EXPECT_EQ(inMenu.count(file), 1u) << file << " holds " << names.front(); }
    }

    // With the libraries written, the palette menu offers only groups that hold something.
    QTemporaryDir program;
    QString error;
    ASSERT_TRUE(WriteComponentLibraries(LibraryFolder(Path(program)), &error)) << error.toStdString();
    auto form = StartForm(Path(program, kProductExecutableName));
    std::set<int> offered;
    for (const auto& heading : form->LibraryMenu().Headings()) {
        for (int record : heading) {
            if (record >= 0) offered.insert(record);
        }
    }
    ASSERT_FALSE(offered.empty());
    const TLibraryGroupTable& groups = form->LibraryGroups();
    for (int record : LibraryMenuOrder()) {
        if (record < 0) continue;
        const int32_t count = LibraryEntryCount(LibraryFolder(Path(program)) + groups[record].FileName);
        EXPECT_EQ(offered.count(record) == 1, count != 0) << groups[record].FileName << " holds " << count;
    }
    EXPECT_EQ(offered.count(51), 1u);  // "Modbus/TCP"
    EXPECT_EQ(offered.count(52), 1u);  // "Modbus/RTU"
    form->close();
}

TEST(MainWindowLanguage, QtDialogsSpeakTheProgramsLanguage) {
    const struct {
        int language;
        const char* save;
        const char* cancel;
    } cases[] = {{0, "Speichern", "Abbrechen"}, {1, "Save", "Cancel"}, {2, "Enregistrer", "Annuler"}, {0, "Speichern", "Abbrechen"}};
    for (const auto& c : cases) {
        InstallQtLanguage(c.language);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        const auto text = [&](QDialogButtonBox::StandardButton b) {
            QAbstractButton* button = buttons->button(b);
            return button != nullptr ? button->text().remove(QLatin1Char('&')) : QString();
        };
        EXPECT_EQ(text(QDialogButtonBox::Save), QString::fromLatin1(c.save)) << c.language;
        EXPECT_EQ(text(QDialogButtonBox::Cancel), QString::fromLatin1(c.cancel)) << c.language;
    }
    InstallQtLanguage(1);
}

TEST(MainWindowLanguage, TheLocaleFollowsTheProgramsLanguage) {
    const struct {
        int language;
        QLocale system;
        QLocale expected;
    } cases[] = {
        {0, QLocale::c(), QLocale(QLocale::German, QLocale::Germany)},
        {0, QLocale(QLocale::German, QLocale::Switzerland), QLocale(QLocale::German, QLocale::Switzerland)},
        {0, QLocale(QLocale::French, QLocale::France), QLocale(QLocale::German, QLocale::Germany)},
        {1, QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)},
        {1, QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::English, QLocale::UnitedKingdom)},
        {2, QLocale::c(), QLocale(QLocale::French, QLocale::France)},
        {2, QLocale(QLocale::French, QLocale::Canada), QLocale(QLocale::French, QLocale::Canada)},
        {7, QLocale::c(), QLocale(QLocale::German, QLocale::Germany)},  // unknown index: German
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramLocale(c.language, c.system).name(), c.expected.name()) << c.language << " " << c.system.name().toStdString();
    }
}

// The file dialog lists files in the program's language whatever the process's locale is: its
// column heads, the program's own file type, sizes and dates.
TEST(MainWindowLanguage, FileDialogListsFilesInTheProgramsLanguage) {
    const QLocale before;
    QTemporaryDir folder;
    const QDateTime modified(QDate(2026, 12, 13), QTime(10, 5));
    {
        QFile file(folder.filePath(QStringLiteral("Anlage.prj")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A");
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const struct {
        int language;
        QStringList heads;
        const char* filter;
        const char* type;
        const char* size;
        const char* date;
    } cases[] = {
        {0, {"Name", "Gr\u00F6\u00DFe", "Typ", "\u00C4nderungsdatum"}, "Projekt (*.prj *.PRJ)", "Projekt", "10 Bytes",
         "13.12.26 10:05"},
        {1, {"Name", "Size", "Type", "Date Modified"}, "Project (*.prj *.PRJ)", "Project", "10 bytes", "12/13/26 10:05 AM"},
        {2, {"Nom", "Taille", "Type", "Derni\u00E8re modification"}, "Projet (*.prj *.PRJ)", "Projet", "10 octets",
         "13/12/2026 10:05"},
    };
    for (const auto& c : cases) {
        InstallQtLanguage(c.language);
        TKitFileDialog dialog(nullptr, QString(), folder.path(), QString::fromUtf8(c.filter));
        dialog.setViewMode(QFileDialog::Detail);
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        const QAbstractItemModel* model = view->model();
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), c.heads[column]) << c.language;
        }
        const auto cell = [&](int column) {
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row) {
                if (model->index(row, 0, root).data().toString() == QLatin1String("Anlage.prj"))
                    return model->index(row, column, root).data().toString();
            }
            return QString();
        };
        EXPECT_TRUE(SpinUntil([&] { return !cell(3).isEmpty(); })) << c.language;
        EXPECT_EQ(cell(1), QString::fromUtf8(c.size)) << c.language;
        EXPECT_EQ(cell(2), QString::fromUtf8(c.type)) << c.language;
        EXPECT_EQ(cell(3), QString::fromUtf8(c.date)) << c.language;
    }
    InstallQtLanguage(1);
    QLocale::setDefault(before);
}

TEST(MainWindowPlacement, StoredBoundsFitIntoTheScreens) {
    const std::vector<QRect> one = {QRect(0, 0, 1600, 1000)};
    const std::vector<QRect> two = {QRect(0, 0, 1600, 1000), QRect(1600, 0, 1920, 1080)};
    const struct {
        QRect wanted;
        std::vector<QRect> screens;
        QRect fitted;
    } cases[] = {
        {QRect(0, 0, 2048, 1400), one, QRect(0, 0, 1600, 1000)},         // too large
        {QRect(100, 50, 800, 600), one, QRect(100, 50, 800, 600)},       // fits as it is
        {QRect(1200, 700, 800, 600), one, QRect(800, 400, 800, 600)},    // reaches beyond
        {QRect(-5000, 4000, 800, 600), one, QRect(0, 400, 800, 600)},    // off every screen
        {QRect(3000, 100, 1000, 700), two, QRect(2520, 100, 1000, 700)}, // mostly on the second
        {QRect(-50, -20, 640, 480), two, QRect(0, 0, 640, 480)},
    };
    for (const auto& c : cases) EXPECT_EQ(FitIntoScreens(c.wanted, c.screens), c.fitted) << c.wanted.x() << "," << c.wanted.y();
}

TEST_F(MainWindowTest, TextsInTheLanguageOfSprache) {
    QTemporaryDir program;
    {
        QFile f(program.path() + QStringLiteral("/SPRACHE.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Sprache]\r\nSprache=2\r\n");
    }
    auto form = StartForm(Path(program, kProductExecutableName));
    ShowWithLibraries(*form);
    EXPECT_EQ(LanguageIndex(), 2);
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("Datei1"))->text(), QStringLiteral("&Fichier"));
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("cbSpeed"))->itemText(0), QStringLiteral("Rapide"));
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("SB_Start"))->toolTip(), QString::fromUtf8("D\u00e9but (F9)"));
    EXPECT_EQ(form->findChild<TKitSpeedButton*>(QStringLiteral("BiboButton"))->Caption(), QStringLiteral("Afficheurs"));
    EXPECT_EQ(form->findChild<QMenu*>(QStringLiteral("Hardware1"))->title(), QString::fromUtf8("Mat\u00e9riel"));
    form->close();
    SetLanguageIndex(0);
}

// The project's root page is a front-panel page named by the window title, shown in the front-panel
// window; a macro read
// onto the main board gets a page of its own on it, which goes with the macro.
TEST_F(MainWindowTest, RootPageAndMacroPages) {
    QTemporaryDir program;
    auto form = StartForm(Path(program, kProductExecutableName));
    auto* root = dynamic_cast<TDesign*>(form->Projects().Project().RootPage.get());
    ASSERT_NE(root, nullptr);
    // The front-panel window shows it.
    EXPECT_NE(dynamic_cast<TFrontplatte*>(root->window()), nullptr);
    EXPECT_EQ(root->ElementName, "Frontplatte");
    TPlatine& board = form->MainBoard();
    EXPECT_EQ(board.Page, root);

    // A macro record written by a board without front panel, read onto the main board.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TPlatine source(nullptr);
        auto macro = NewObject<TMakro>();
        auto inner = std::make_unique<TPlatine>(nullptr);
        inner->OwnerMacro = macro.get();
        inner->ParentBoard = &source;
        macro->SetInnerBoard(std::move(inner));
        macro->SetPinTotal(0);
        source.AppendObject(std::move(macro));
        TWriter writer(&buffer);
        source.WriteObjects(&buffer, writer, false);
    }
    buffer.seek(0);
    {
        TReader reader(&buffer);
        board.ReadObjects(&buffer, reader, 45);
    }
    auto* macro = dynamic_cast<TMakro*>(board.Objects.back().get());
    ASSERT_NE(macro, nullptr);
    auto* page = dynamic_cast<TDesign*>(macro->MacroPage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->HolderPage(), root);
    EXPECT_EQ(macro->HoldingPage, root);
    EXPECT_EQ(macro->InnerBoard()->Page, page);
    EXPECT_FALSE(page->GetisVisible());  // nothing on it yet
    ASSERT_EQ(root->Elements.size(), 1u);

    board.RemoveObject(macro);
    EXPECT_TRUE(root->Elements.empty());

    // An edit on the page marks the project changed.
    root->resize(400, 300);
    root->AddElement(NewObject<TFP_Element>())->setGeometry(40, 40, 30, 30);
    root->SelectElement(0);
    EXPECT_FALSE(form->Projects().FrontPanelModified());
    root->Nudge(-4, 0);
    EXPECT_TRUE(form->Projects().FrontPanelModified());
    root->DeleteElement(root->Elements[0]->Element);

    form->Projects().NewProject();
    auto* fresh = dynamic_cast<TDesign*>(form->Projects().Project().RootPage.get());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(form->MainBoard().Page, fresh);
    EXPECT_EQ(fresh->BorderWidth(), 0);
    EXPECT_EQ(fresh->BevelOuter(), TFP_Element::bvNone);
    EXPECT_EQ(fresh->Color(), 0xD8E9EC);
}

// Every palette entry of every group (but the hardware, which asks for its driver first) placed
// on the main board of a fresh main window, before any project was opened or made, and again on
// the board of a new project: each component with a front-panel element gets it on the root page
// the window shows.
TEST_F(MainWindowTest, EveryPaletteEntryOnAFreshMainBoardGetsItsElement) {
    QTemporaryDir program;
    auto form = StartForm(Path(program, kProductExecutableName));
    ShowWithLibraries(*form);
    QWidget* viewport = form->BoardView().viewport();
    TFrontplatte* panel = form->findChild<TFrontplatte*>();
    ASSERT_NE(panel, nullptr);
    // A component that asks for its settings when placed (a TCP channel, a joystick) is answered
    // with the dialog's close.
    watchdog.handler = [](QWidget* modal) { return modal->close(); };
    for (const bool newProject : {false, true}) {
        SCOPED_TRACE(newProject ? "new project" : "fresh window");
        if (newProject) form->Projects().NewProject();
        std::size_t entries = 0;
        for (int record = 0; record < kLibraryGroupCount; ++record) {
            form->ShowLibraryGroup(record);
            for (std::size_t i = 0; i < form->Bibo().Entries().size(); ++i) {
                const TBauteil& entry = *form->Bibo().Entries()[i];
                if (TBibo::IsCurrentHardware(entry) || TBibo::IsOlderHardware(entry)) continue;
                QBuffer stream;
                stream.open(QIODevice::ReadWrite);
                form->Bibo().WriteEntryStream(int(i), &stream);
                stream.seek(0);
                form->PastePaletteItem(&stream);
                const QPoint at(40 + int(entries % 12) * 40, 40 + int(entries / 12 % 10) * 40);
                Click(viewport, at);
                ASSERT_EQ(form->MainBoard().EditMode, TPlatine::kModeEdit) << form->Bibo().Entries()[i]->ClassName();
                ++entries;
            }
        }
        TPlatine& board = form->MainBoard();
        ASSERT_GT(entries, 100u);
        EXPECT_GT(board.Objects.size(), 100u);
        TDesign* root = panel->RootPage();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(board.Page, root);
        std::size_t elements = 0;
        for (const auto& object : board.Objects) {
            auto* component = dynamic_cast<TIOBauteil*>(object.get());
            if (component == nullptr || component->ElementClassName.empty()) continue;
            ASSERT_NE(component->FrontElement, nullptr) << component->ClassName();
            EXPECT_EQ(component->FrontElement->OwnerDesign, root) << component->ClassName();
            ++elements;
        }
        EXPECT_GT(elements, 40u);
        EXPECT_EQ(root->Elements.size(), elements);
    }
    form->Projects().NewProject();
}

}  // namespace
}  // namespace nemrix
