// Every window with a place of its own comes up there, opened the user's way in the started
// program: the parts list, the info box, the configuration, the update window, every component's
// and driver's property dialog and the forms of their own (memory editor, correction table, I2C
// program, user library, OPC client, LCD screen, pins and ports), the switch's, the projector's
// and the time switch's dialogs and a chart note's in the front panel, in the middle of the
// screen; the print preview and the maker's information maximised. The main window stands off the
// middle of the screen, so that a window put over it does not pass for one in the middle. What is
// looked at is what the window system reports once the window is shown: its frame and its state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/DialogPlacement.h"
#include "core/board/BT_Makro.h"
#include "core/model/ClassRegistry.h"
#include "core/stream/IniFile.h"
#include "core/ui/BoardView.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/MainFormFixture.h"
#include "frontpanel/ui/DrawnWidget.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "frontpanel/instruments/ui/Schreiber_Raster.h"
#include "frontpanel/ui/FP_Element.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/Io_ports.h"

namespace nemrix {
namespace {

using test::SpinUntil;

enum class TPlace { ScreenMiddle, Maximised };

// The forms with a place of their own, by their names.
const std::map<std::string, TPlace>& FormPlaces() {
    static const std::map<std::string, TPlace> places = {
        {"SList", TPlace::ScreenMiddle},          {"InfoDlg", TPlace::ScreenMiddle},
        {"Objektliste", TPlace::ScreenMiddle},    {"IUpdater", TPlace::ScreenMiddle},
        {"Default_Dlg", TPlace::ScreenMiddle},    {"HexEditor", TPlace::ScreenMiddle},
        {"I2C_Dlg", TPlace::ScreenMiddle},        {"KorrekturtabelleDlg", TPlace::ScreenMiddle},
        {"DLLDlg", TPlace::ScreenMiddle},         {"OPCclientDlg", TPlace::ScreenMiddle},
        {"LCDDlg", TPlace::ScreenMiddle},         {"PinPortDlg", TPlace::ScreenMiddle},
        {"SchalterDlg", TPlace::ScreenMiddle},    {"Projektor_Dlg", TPlace::ScreenMiddle},
        {"WochenUhr_Dlg", TPlace::ScreenMiddle},  {"KommentarDlg", TPlace::ScreenMiddle},
        {"PreviewDlg", TPlace::Maximised},        {"HerstellerDlg", TPlace::Maximised},
    };
    return places;
}

// A title bar the window system adds above a window may be counted by the program before it is
// known, as the style draws one: the middle may lie that much lower or higher, never more.
constexpr int kTitleBarAllowance = 16;

class WindowPlaces : public test::BoardClickTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // As the program does at its start.
        InstallDialogPlacement();
        // The update window can be opened: a server is named.
        ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Settings")));
        TIniFile ini(program.filePath(QStringLiteral("Settings/NEMRIX.INI")));
        ini.WriteString("UPDATE", "Host", "127.0.0.1");
        ini.UpdateFile();
    }
    void TearDown() override {
        RemoveDialogPlacement();
        MainFormTest::TearDown();
    }

    static QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The main window, not maximised, at the upper left of the screen and smaller than it.
    void MainWindowOffTheMiddle() {
        const auto settle = [] {
            for (int i = 0; i < 20; ++i) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
        };
        form->setWindowState(Qt::WindowNoState);
        ASSERT_TRUE(SpinUntil([&] { return !form->isMaximized(); }, 30000));
        // It goes back to its normal place first.
        settle();
        const QRect area = Area();
        const QRect wanted(area.x() + 8, area.y() + 32, std::min(area.width() - 16, 670), 350);
        form->setGeometry(wanted);
        ASSERT_TRUE(SpinUntil([&] { return form->geometry() == wanted; }, 30000));
        settle();
        ASSERT_EQ(form->geometry(), wanted);
        ASSERT_TRUE(std::abs(form->frameGeometry().center().y() - area.center().y()) > 4 * kTitleBarAllowance);
    }

    // Where the window lies, as the window system tells once it is shown: empty when it lies where
    // its form places it, else what is wrong.
    static std::string Misplaced(QWidget& window, TPlace place) {
        const QRect area = Area();
        const QRect frame = window.frameGeometry();
        const auto rect = [](const QRect& r) {
            return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                   std::to_string(r.height());
        };
        // The state the window system has for the window (not the one the widget asked for).
        const Qt::WindowStates state = window.windowHandle() != nullptr ? window.windowHandle()->windowStates()
                                                                         : Qt::WindowStates(Qt::WindowNoState);
        if (place == TPlace::Maximised) {
            if ((state & Qt::WindowMaximized) == 0) return "not maximised, at " + rect(frame);
            if (frame != area) return "maximised at " + rect(frame) + ", the screen's area " + rect(area);
            return {};
        }
        if ((state & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) != 0)
            return "not in its normal state";
        if (!area.contains(frame)) return "frame " + rect(frame) + " not inside " + rect(area);
        const QPoint off = frame.center() - area.center();
        if (std::abs(off.x()) > 1 || std::abs(off.y()) > kTitleBarAllowance)
            return "frame " + rect(frame) + " off the middle of " + rect(area);
        return {};
    }

    // Waits until the window is shown and lies where its form places it (a window placed at its
    // showing may be moved once more when its frame is known); records what is wrong otherwise.
    void Check(QWidget& window) {
        const std::string name = window.objectName().toStdString();
        const auto place = FormPlaces().find(name);
        if (place == FormPlaces().end()) return;
        ++seen[name];
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << name;
        SpinUntil([&] { return Misplaced(window, place->second).empty(); }, 5000);
        const std::string wrong = Misplaced(window, place->second);
        EXPECT_TRUE(wrong.empty()) << name << ": " << wrong << " (" << opening << ")";
    }

    // Every modal window is looked at once and then closed as Esc closes it; a property dialog
    // with the pin button of a driver opens the pins and ports first (once).
    void AnswerEveryModal() {
        handler = [](QWidget*) { return true; };
        closer_.setInterval(0);
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            // The dialog whose link was clicked stays until the link's form has come up.
            if (modal == linkedFrom_) return;
            if (std::find(looked_.begin(), looked_.end(), modal) == looked_.end()) {
                looked_.push_back(modal);
                linkedFrom_ = nullptr;
                Check(*modal);
                // A dialog row's link (a form of the driver's own) clicked where asked for.
                if (modal->objectName() == QLatin1String("Default_Dlg") && openLinks) {
                    for (QLabel* link : modal->findChildren<QLabel*>(QStringLiteral("ValueLabel"))) {
                        if (!link->isVisible() || !link->font().underline()) continue;
                        QTimer::singleShot(0, link, [link] { QTest::mouseClick(link, Qt::LeftButton); });
                        linkedFrom_ = modal;
                        return;
                    }
                }
                if (modal->objectName() == QLatin1String("Default_Dlg") && seen.count("PinPortDlg") == 0) {
                    auto* pins = modal->findChild<QToolButton*>(QStringLiteral("PinBtn"));
                    if (pins != nullptr && pins->isVisible()) {
                        QTimer::singleShot(0, pins, [pins] { QTest::mouseClick(pins, Qt::LeftButton); });
                        return;
                    }
                }
            }
            modal->close();
        });
        closer_.start();
    }
    void AnswerNothing() {
        closer_.stop();
        QObject::disconnect(&closer_, nullptr, nullptr, nullptr);
        handler = nullptr;
    }
    // The windows looked at are forgotten once closed (another may take the same address).
    void ForgetClosed() { looked_.clear(); }

    // The panel window made active, and a double click through it on the widget at `inWidget`
    // of `target` (a part of the element or the element itself).
    void DoubleClickInPanel(QWidget& target, std::optional<QPoint> inWidget = std::nullopt) {
        TFrontplatte& panel = *Panel();
        panel.show();
        panel.raise();
        panel.activateWindow();
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(SpinUntil([&] { return panel.isActiveWindow(); }, 30000));
        std::optional<QPoint> at;
        if (inWidget) {
            at = target.mapTo(&panel, *inWidget);
        } else {
            for (int y = 1; y < target.height() && !at; y += 3) {
                for (int x = 1; x < target.width() && !at; x += 3) {
                    const QPoint inPanel = target.mapTo(&panel, QPoint(x, y));
                    QWidget* under = test::DrawnWidgetAt(panel, inPanel);
                    if (under == &target || target.isAncestorOf(under)) at = inPanel;
                }
            }
        }
        ASSERT_TRUE(at.has_value()) << target.metaObject()->className();
        QTest::mouseDClick(panel.windowHandle(), Qt::LeftButton, Qt::NoModifier, *at);
        QApplication::processEvents();
    }

    std::map<std::string, int> seen;
    std::string opening;
    bool openLinks = false;

private:
    QTimer closer_;
    std::vector<QPointer<QWidget>> looked_;
    QPointer<QWidget> linkedFrom_;
};

TEST_F(WindowPlaces, EveryWindowWithAPlaceOfItsOwnComesUpThere) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The main window as the settings store it by default: maximised over the screen's area.
    ASSERT_TRUE(SpinUntil([&] { return Misplaced(*form, TPlace::Maximised).empty(); }, 30000))
        << Misplaced(*form, TPlace::Maximised);
    ASSERT_NO_FATAL_FAILURE(MainWindowOffTheMiddle());
    test::ScopedErrorReports errors;
    AnswerEveryModal();

    // The main window's menu: the parts list (a window beside the main window), the
    // configuration, the update window, the info box, the board's print preview.
    // Something on the board to print.
    TIOBauteil* gate = PasteByName("TBTAnd");
    ASSERT_NE(gate, nullptr);
    const struct {
        const char* item;
        const char* form;
    } commands[] = {
        {"Anwendung1", "Objektliste"}, {"InternetUpdate1", "IUpdater"}, {"Info", "InfoDlg"}, {"Drucken1", "PreviewDlg"},
    };
    for (const auto& c : commands) {
        opening = c.item;
        SCOPED_TRACE(c.item);
        const int before = seen[c.form];
        ASSERT_NO_FATAL_FAILURE(test::ChooseFromMenuBar(*form->menuBar(), form->Action(QLatin1String(c.item))));
        ASSERT_TRUE(SpinUntil([&] { return seen[c.form] > before && QApplication::activeModalWidget() == nullptr; },
                              30000));
        ForgetClosed();
    }
    Remove(gate);
    // Shown again after it was closed: in the middle again, also when the user had moved it.
    auto* partsList = form->findChild<QWidget*>(QStringLiteral("SList"));
    ASSERT_NE(partsList, nullptr);
    for (int time = 0; time < 2; ++time) {
        opening = "Stueckliste";
        ASSERT_NO_FATAL_FAILURE(test::ChooseFromMenuBar(*form->menuBar(), form->Action(QStringLiteral("Stueckliste"))));
        ASSERT_TRUE(SpinUntil([&] { return partsList->isVisible(); }, 30000));
        Check(*partsList);
        partsList->move(partsList->pos() + QPoint(40, 30));
        partsList->close();
        ASSERT_TRUE(SpinUntil([&] { return !partsList->isVisible(); }, 30000));
    }

    // Every component's and driver's dialog by a double click on the board; the pins and ports
    // from the first driver's dialog.
    const std::vector<std::string> names = test::PlaceableClasses();
    ASSERT_GT(names.size(), 200u);
    TBTHardware* firstHardware = nullptr;
    for (const std::string& name : names) {
        if (name == "TBoardTestGate" || name == "TBoardTestLamp") continue;  // this fixture's own
        opening = "double click on " + name;
        SCOPED_TRACE(name);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        DoubleClick(*component);
        ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        ForgetClosed();
        if (firstHardware == nullptr && dynamic_cast<TBTHardware*>(component) != nullptr) {
            firstHardware = static_cast<TBTHardware*>(component);
            continue;
        }
        Remove(component);
    }
    // The maker's information on a driver, from the component menu.
    ASSERT_NE(firstHardware, nullptr);
    opening = "maker's information";
    ASSERT_NO_FATAL_FAILURE(MenuCommand(*firstHardware, "HerstellerDatenblattVertrieb1"));
    ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
    ForgetClosed();
    Remove(firstHardware);
    // The LCD's screens, from the link of its dialog.
    {
        opening = "the LCD's screens";
        TIOBauteil* lcd = PasteByName("TLCD");
        ASSERT_NE(lcd, nullptr);
        openLinks = true;
        DoubleClick(*lcd);
        ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        openLinks = false;
        ForgetClosed();
        Remove(lcd);
    }

    // The front panel's elements with dialogs of their own, by a double click in the panel window.
    for (const char* name : {"TBTSchalter", "TBTProjektor", "TBTWochenSchaltuhr"}) {
        opening = std::string("double click on the element of ") + name;
        SCOPED_TRACE(name);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        auto* element = dynamic_cast<TFP_Element*>(component->FrontElement);
        ASSERT_NE(element, nullptr);
        ASSERT_NO_FATAL_FAILURE(DoubleClickInPanel(*element));
        ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        ForgetClosed();
        Remove(component);
    }
    // A note on a Y(t) recorder's chart during a run: a double click on the grid makes it, one on
    // the note opens its dialog.
    {
        opening = "a chart note";
        TIOBauteil* component = PasteByName("TBTGraf");
        ASSERT_NE(component, nullptr);
        auto* recorder = dynamic_cast<TFPGraf*>(component->FrontElement);
        ASSERT_NE(recorder, nullptr);
        ASSERT_NE(recorder->Chart, nullptr);
        TRaster* grid = recorder->Chart->Raster;
        ASSERT_NE(grid, nullptr);
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_NO_FATAL_FAILURE(DoubleClickInPanel(*grid, QPoint(grid->width() / 3, grid->height() / 2)));
        ASSERT_TRUE(SpinUntil([&] { return grid->Comments.size() == 1; }, 30000));
        ASSERT_NO_FATAL_FAILURE(DoubleClickInPanel(*grid->Comments.front()));
        ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        ForgetClosed();
        StopRunByKey();
        Remove(component);
    }
    AnswerNothing();

    // Every form was walked.
    for (const auto& [name, place] : FormPlaces()) EXPECT_GE(seen[name], 1) << name << " never came up";
}

}  // namespace
}  // namespace nemrix
