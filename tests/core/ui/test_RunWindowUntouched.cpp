// Every component and driver class the program registers runs while the run's windows are opened
// and left as they were, the user's way: the panel's "Anwendung" button with every entry's dialog
// confirmed with its OK as it came up; the panel's hardware button with the window cancelled, with
// its OK, and with every line's change dialog confirmed untouched before its OK. Two of each class
// share a board (two of a kind on the same device, port and address, as fresh components bring
// them; a converter on a COM port's lines is one on its port), the components that are no drivers
// in one run, the drivers a few classes at a time. Nothing stops and starts again (but a component
// whose dialog reaches its device), nothing is told or reported, no record of settings changes,
// and the run goes on.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/model/ValueScope.h"
#include "core/run/RunWindow.h"
#include "core/stream/Codepage.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/Dlg_Tree.h"
#include "frontpanel/ui/Frontpl.h"
#include "hardware/boards/DLL_FtLib.h"
#include "hardware/boards/DLL_Oldaapi32.h"
#include "hardware/boards/DLL_meIDS.h"
#include "hardware/boards/IO_BMC_Device.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/modules/AdaCardCommon.h"
#include "hardware/modules/ComLineCommon.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/ui/DLG_Hardware.h"
#include "platform/HidDevice.h"
#include "platform/Joystick.h"
#include "platform/MidiDevices.h"
#include "platform/PortAccess.h"
#include "platform/ShellOpen.h"
#include "platform/VendorLibrary.h"
#include "platform/WaveInput.h"
#include "uikit/ui/KitListBox.h"

namespace nemrix {
namespace {

using test::SpinUntil;

// The classes left out, each with what it waits for.
const std::map<std::string, std::string>& LeftOut() {
    static const std::map<std::string, std::string> left = {
        // The fixture's own.
        {"TBoardTestGate", "the fixture's"},
        {"TBoardTestLamp", "the fixture's"},
    };
    return left;
}

// The classes whose dialog reaches their device itself: the component stops for the dialog and
// starts again when the window closes, confirmed untouched or not.
bool DialogUsesTheDevice(const std::string& name) { return name == "TVOLQUR_CALVIR"; }

// A window the user acts in: shown, on the screen and the one that has the keys.
bool Ready(QWidget* window) {
    return window->isVisible() && window->windowHandle() != nullptr && window->windowHandle()->isExposed() &&
           window->isActiveWindow();
}

// A window the user clicks into once a dialog over it has gone: it takes the keys as the user's
// click gives them (there is no window manager to do it here). Whether it has them.
bool TakesTheKeys(QWidget* window) {
    if (!window->isVisible() || Ready(window)) return Ready(window);
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return Ready(window);
}

// The OK of a window: the property dialog's, a message box's or that of a dialog of its own.
QAbstractButton* OkOf(QWidget* modal) {
    if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("OKBtn")); ok != nullptr && ok->isVisible()) return ok;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) return ok;
    }
    for (QPushButton* button : modal->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QLatin1String("OK")) return button;
    }
    return nullptr;
}

// Where a record differs from the one before, with the bytes from there on; empty when it does not.
std::string RecordChange(const QByteArray& now, const QByteArray& before) {
    if (now == before) return {};
    qsizetype at = 0;
    while (at < now.size() && at < before.size() && now[at] == before[at]) ++at;
    return "from byte " + std::to_string(at) + " of " + std::to_string(before.size()) + ": " +
           before.mid(at, 24).toHex().toStdString() + " became " + now.mid(at, 24).toHex().toStdString() + " (" +
           std::to_string(now.size()) + " bytes)";
}

// How many driver classes run together.
constexpr std::size_t kDriversPerRun = 4;

// A converter driven through a COM port's lines bit by bit waits in every step, and its wait steps
// the circuit: it runs alone, one on its port (the lines of a port drive one device).
bool DrivesThePortsLines(const std::string& name) {
    const TClassInfo& cls = FindClass(name);
    return cls.InheritsFrom(TComRegisterInterface::ClassInfo()) || cls.InheritsFrom(TComLineInterface::ClassInfo()) ||
           cls.InheritsFrom(TAdaCardInterface::ClassInfo());
}

struct TPlaced {
    std::string name;  // the class, a driver's own
    TIOBauteil* component = nullptr;
    QByteArray record;  // its record of settings before a window of the run
};

class RunWindowUntouched : public test::BoardClickTest {
protected:
    // A component of the class as the palette brings it, at (x, y).
    TIOBauteil* PasteAt(const std::string& name, int x, int y) {
        TIOBauteil* component = PasteByName(name);
        if (component != nullptr) component->MoveBy(x - component->X, y - component->Y);
        return component;
    }

    // A click on a button of the shown panel window, which takes the keys as the user's click gives
    // them (there is no window manager to do it here).
    void ClickInPanel(QToolButton& button) {
        QWidget& window = *button.window();
        EXPECT_TRUE(SpinUntil([&] { return button.isVisible(); }, 30000));
        window.raise();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(SpinUntil([&] { return Ready(&window); }, 30000));
        QTest::mouseClick(&button, Qt::LeftButton);
    }

    // The run's steps: `count` more.
    bool Steps(int count) {
        int64_t last = Board().StepCounter;
        int seen = 0;
        return SpinUntil([&] {
            if (Board().StepCounter != last) {
                last = Board().StepCounter;
                ++seen;
            }
            return seen >= count;
        }, 300000);
    }
};

TEST_F(RunWindowUntouched, EveryClassGoesOnWhenTheRunsWindowsAreLeftAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    // This machine as the project's tests see it: no road to the ports, no browser, no sound, no
    // USB, joystick or MIDI device; of the makers' libraries the stand-ins that list boards and
    // devices (Data Translation's, Meilhaus' IDS, fischertechnik's).
    platform::FakePortIoDevice ports;
    ports.openResult = platform::kPortDeviceNotOpen;
    const platform::ScopedPortIoDevice portsScope(ports);
    SetDirectPortAccess(false);
    platform::SetVendorLibraryFolder(NEMRIX_DIALOG_BOARDS_DIR);
    platform::FakeShellOpener opener;
    const platform::ScopedShellOpener openerScope(opener);
    platform::FakeWaveInputSystem sound;
    platform::FakeHid hid;
    const platform::ScopedHid hidScope(hid);
    platform::FakeJoysticks joysticks;
    const platform::ScopedJoysticks joysticksScope(joysticks);
    platform::FakeMidiDevices midi;
    const platform::ScopedMidiDevices midiScope(midi);
    const TScopeExit restore([] {
        Oldaapi32Library().Unload();
        MeIDSLibrary().Unload();
        FtLibLibrary().Unload();
        platform::SetVendorLibraryFolder(std::string());
        SetDirectPortAccess(false);
        FreeTVicPortLibrary();
    });

    // The groups that run together: the components that are no drivers in one run, the drivers a
    // few classes at a time (a driver that waits steps the circuit meanwhile, and so does every
    // other one that waits in those steps).
    std::vector<std::vector<std::string>> groups(1);
    for (const std::string& name : test::PlaceableClasses()) {
        if (LeftOut().count(name) != 0) continue;
        if (!FindClass(name).InheritsFrom(TIOInterface::ClassInfo())) {
            groups.front().push_back(name);
            continue;
        }
        if (DrivesThePortsLines(name)) {
            groups.push_back({name});
            groups.emplace_back();
            continue;
        }
        if (groups.size() == 1 || groups.back().size() == kDriversPerRun) groups.emplace_back();
        groups.back().push_back(name);
    }

    // The boxes a run's start tells, each closed with its OK; a window's dialogs are answered by
    // the road.
    std::vector<std::string> told;
    std::vector<QPointer<QWidget>> answered;
    // A window confirmed with its OK as it came up, once. What a road's dialog says as it opens
    // (a library it lists the devices with is missing) is the dialog's; anything else is told.
    const auto confirm = [&](QWidget* modal, bool dialogOpening, int* confirmed) {
        if (std::find(answered.begin(), answered.end(), modal) != answered.end()) return true;
        if (!Ready(modal)) return true;
        QAbstractButton* ok = OkOf(modal);
        if (ok == nullptr) return false;
        answered.emplace_back(modal);
        if (!dialogOpening) told.push_back(ToCp1252(test::MainFormTest::ModalText(modal)));
        if (confirmed != nullptr) ++*confirmed;
        QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
        return true;
    };
    const auto answer = [&](QWidget* modal) { return confirm(modal, false, nullptr); };
    handler = answer;
    // The windows are answered as soon as they are up.
    QTimer quick;
    quick.setInterval(1);
    QObject::connect(&quick, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && handler) {
            handler(modal);
        }
    });
    quick.start();
    Panel()->Options.InternalBtn = true;
    Panel()->Options.HWBtn = true;
    auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
    auto* hardwareButton = Panel()->findChild<QToolButton*>(QStringLiteral("HWBtn"));
    ASSERT_NE(configuration, nullptr);
    ASSERT_NE(hardwareButton, nullptr);

    std::vector<TPlaced> placed;
    std::size_t walked = 0;
    for (const std::vector<std::string>& group : groups) {
    if (group.empty()) continue;
    SCOPED_TRACE(group.front() + " ... " + group.back());
    // Two of each class, in rows.
    placed.clear();
    int column = 0;
    int row = 0;
    for (const std::string& name : group) {
        for (int copy = 0; copy < (DrivesThePortsLines(name) ? 1 : 2); ++copy) {
            SCOPED_TRACE(name);
            TIOBauteil* component = PasteAt(name, 300 + 613 * column, 300 + 617 * row);
            ASSERT_NE(component, nullptr);
            component->RuntimeAdjustable = true;
            // The USB-AD16f's dialog gives an empty device name the one it opens as it comes up
            // (a setting of its own, as between runs): it holds that one here.
            if (auto* hardware = dynamic_cast<TBTHardware*>(component); hardware != nullptr && name == "TAD16f") {
                dynamic_cast<TBMC_Device&>(*hardware->Driver).OpenName = "usbbase";
            }
            placed.push_back({name, component, {}});
            if (++column == 32) {
                column = 0;
                ++row;
            }
        }
    }
    walked += group.size();

    told.clear();
    test::ScopedErrorReports errors;
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 300000));
    ASSERT_TRUE(Steps(1));
    ASSERT_TRUE(form->Run().Running());
    const std::vector<std::string> toldAtStart = told;
    const std::vector<std::string> errorsAtStart = errors.Texts;

    // The configuration window: every component's entry double-clicked, its dialog confirmed with
    // its OK as it came up, the window closed.
    const auto configurationRoad = [&]() -> std::string {
        int dialogs = 0;
        std::size_t next = 0;
        std::vector<std::string> entries;
        bool pending = false;
        bool closing = false;
        bool closed = false;
        handler = [&](QWidget* modal) {
            auto* tree = qobject_cast<TObjektliste*>(modal);
            if (tree == nullptr) return confirm(modal, pending, &dialogs);
            if (pending || closing || !TakesTheKeys(tree)) return true;
            QTreeWidget* view = tree->VTree();
            if (entries.empty()) {
                for (int i = 0; i < view->topLevelItemCount(); ++i) {
                    const std::string text = ToCp1252(view->topLevelItem(i)->text(0));
                    // The components' entries; the panel elements' entries are the elements'.
                    if (text.find("->") == std::string::npos) entries.push_back(text);
                }
            }
            if (next == entries.size()) {
                closing = true;
                QTimer::singleShot(0, tree, [tree, &closed] {
                    QTest::mouseClick(tree->Button1(), Qt::LeftButton);
                    closed = true;
                });
                return true;
            }
            QTreeWidgetItem* item = nullptr;
            for (int i = 0; i < view->topLevelItemCount() && item == nullptr; ++i) {
                if (ToCp1252(view->topLevelItem(i)->text(0)) == entries[next]) item = view->topLevelItem(i);
            }
            EXPECT_NE(item, nullptr) << entries[next];
            if (item == nullptr) {
                ++next;
                return true;
            }
            // Scrolled to first; the click goes where the entry shows.
            view->scrollToItem(item);
            const QPoint at = view->visualItemRect(item).center();
            if (view->itemAt(at) != item) return true;
            ++next;
            pending = true;
            QWidget* port = view->viewport();
            QTimer::singleShot(0, tree, [port, at, &pending] {
                QTest::mouseClick(port, Qt::LeftButton, {}, at);
                QTest::mouseDClick(port, Qt::LeftButton, {}, at);
                QTest::mouseRelease(port, Qt::LeftButton, {}, at);
                pending = false;
            });
            return true;
        };
        ClickInPanel(*configuration);
        const bool done = SpinUntil([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 600000);
        handler = answer;
        if (!done) return "the configuration window did not close: entry " + std::to_string(next) + " of " +
                          std::to_string(entries.size());
        // Every component with a dialog has its entry, and every entry's dialog came up.
        std::size_t withDialog = 0;
        for (const TPlaced& p : placed) withDialog += p.component->HasDialog ? 1 : 0;
        if (entries.size() != withDialog || dialogs < static_cast<int>(withDialog)) {
            return std::to_string(entries.size()) + " entries and " + std::to_string(dialogs) + " dialogs for " +
                   std::to_string(withDialog) + " components with a dialog";
        }
        return {};
    };

    // The hardware window closed with its button.
    const auto hardwareClosed = [&](bool ok) -> std::string {
        bool closed = false;
        handler = [&](QWidget* modal) {
            auto* overview = qobject_cast<THardware_Dlg*>(modal);
            if (overview == nullptr) return answer(modal);
            if (closed || !Ready(overview)) return true;
            closed = true;
            QPushButton* button = ok ? overview->OKBtn : overview->CancelBtn;
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            return true;
        };
        ClickInPanel(*hardwareButton);
        const bool done = SpinUntil([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 300000);
        handler = answer;
        return done ? std::string() : "the hardware window did not close";
    };

    // The hardware window: every line alone clicked, "Ändern..." and its dialog's OK as it came up;
    // then the window's OK.
    const auto hardwareChanged = [&]() -> std::string {
        int line = 0;
        int changes = 0;
        bool pending = false;
        bool closing = false;
        bool closed = false;
        std::vector<THardwareRow> before;
        std::vector<THardwareRow> after;
        handler = [&](QWidget* modal) {
            auto* overview = qobject_cast<THardware_Dlg*>(modal);
            if (overview == nullptr) return confirm(modal, pending, &changes);
            if (pending || closing || !TakesTheKeys(overview)) return true;
            if (before.empty()) before = overview->Rows();
            if (line == static_cast<int>(overview->Rows().size())) {
                closing = true;
                after = overview->Rows();
                QTimer::singleShot(0, overview, [overview, &closed] {
                    QTest::mouseClick(overview->OKBtn, Qt::LeftButton);
                    closed = true;
                });
                return true;
            }
            TKitMyListBox* list = overview->ListBox1->List();
            list->scrollTo(list->model()->index(line, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(line).center());
            ++line;
            if (overview->ListBox1->SelCount() != 1 || !overview->ChangeBtn->isEnabled()) return true;
            pending = true;
            QTimer::singleShot(0, overview, [overview, &pending] {
                QTest::mouseClick(overview->ChangeBtn, Qt::LeftButton);
                pending = false;
            });
            return true;
        };
        ClickInPanel(*hardwareButton);
        const bool done = SpinUntil([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 600000);
        handler = answer;
        if (!done) return "the hardware window did not close: line " + std::to_string(line);
        for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
            if (after[i] != before[i]) {
                return "the line " + before[i].Section + " " + before[i].Name + " " + before[i].Kind + " " +
                       before[i].Value + " became " + after[i].Value;
            }
        }
        if (after.size() != before.size()) return "the hardware window's lines changed";
        if (changes == 0 && !before.empty() && before.front().Kind != "-") return "no change dialog";
        return {};
    };

    const struct {
        const char* name;
        std::function<std::string()> road;
        bool dialogs;  // the components' dialogs come up
    } roads[] = {
        {"every entry's dialog confirmed untouched in the configuration window", configurationRoad, true},
        {"the hardware window cancelled", [&] { return hardwareClosed(false); }, false},
        {"the hardware window confirmed with its OK", [&] { return hardwareClosed(true); }, false},
        {"every line's change dialog confirmed untouched in the hardware window, and its OK", hardwareChanged, false},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(Steps(1));
        for (TPlaced& p : placed) p.record = TRunWindow::Record(*p.component);
        const int restarts = form->RestartsByRunWindows();
        const std::string failed = road.road();
        EXPECT_EQ(failed, "");
        EXPECT_TRUE(form->Run().Running());
        int expected = 0;
        for (const TPlaced& p : placed) expected += road.dialogs && DialogUsesTheDevice(p.name) ? 1 : 0;
        EXPECT_EQ(form->RestartsByRunWindows(), restarts + expected);
        EXPECT_EQ(told, toldAtStart);
        EXPECT_EQ(errors.Texts, errorsAtStart);
        for (TPlaced& p : placed) {
            EXPECT_EQ(RecordChange(TRunWindow::Record(*p.component), p.record), "") << p.name;
        }
    }
    // The run goes on.
    ASSERT_TRUE(Steps(1));
    ASSERT_NO_FATAL_FAILURE(StopRunByKey());
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 300000));
    for (TPlaced& p : placed) Remove(p.component);
    }
    handler = nullptr;
    EXPECT_EQ(walked, test::PlaceableClasses().size() - LeftOut().size());
    Panel()->Options.InternalBtn = false;
    Panel()->Options.HWBtn = false;
}

}  // namespace
}  // namespace nemrix
