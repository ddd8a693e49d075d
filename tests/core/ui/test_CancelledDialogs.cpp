// A dialog closed with "Abbrechen" leaves every setting as it was, for every class a user places
// (every component, each driver in a hardware component), the user's way: a double click on the
// component opens its dialog, every row is changed (a list row to its next entry with the keys, a
// number typed over, a check box clicked), OK; the dialog again, every row changed once more (rows
// that act at once then have acted), "Abbrechen". The record is what the OK left, and the dialog
// opened once more shows every row as it showed before the cancel: settings the record does not
// hold (a driver's analog type and channel) stay too.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/board/BoardTestSupport.h"
#include "core/run/RunWindow.h"
#include "core/stream/Codepage.h"
#include "core/stream/DecimalText.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/QuietMachine.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/Dlg_Tree.h"
#include "frontpanel/ui/Frontpl.h"
#include "hardware/boards/DLL_FtLib.h"
#include "hardware/boards/DLL_Oldaapi32.h"
#include "hardware/boards/DLL_meIDS.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/modules/AdaCardCommon.h"
#include "hardware/modules/ComLineCommon.h"
#include "platform/HidDevice.h"
#include "platform/Joystick.h"
#include "platform/MidiDevices.h"
#include "platform/PortAccess.h"
#include "platform/Clock.h"
#include "platform/ShellOpen.h"
#include "platform/VendorLibrary.h"
#include "platform/WaveInput.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {
namespace cancelled {

using test::DrivesThePortsLines;
using test::SpinUntil;
using test::TQuietMachine;

// A window the user acts in: shown, on the screen and the one that has the keys.
bool Ready(QWidget* window) {
    return window->isVisible() && window->windowHandle() != nullptr && window->windowHandle()->isExposed() &&
           window->isActiveWindow();
}

// The button of a window of its own that the text names ("OK", "Abbrechen"), or a message box's.
QAbstractButton* ButtonOf(QWidget* modal, bool ok) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (QAbstractButton* b = box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)) return b;
        return box->button(QMessageBox::Ok);
    }
    const QString wanted = ok ? QStringLiteral("OK") : QStringLiteral("Abbrechen");
    for (QPushButton* button : modal->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == wanted) return button;
    }
    return nullptr;
}

// Selects what the control holds and types the text over it, as the user does after a click.
void TypeOver(QWidget* control, const QString& text) {
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(6, control->height() / 2));
    QWidget* keys = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : control;
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keys, text);
}

// The number a text holds ("," or "." before the decimals), if it is one.
bool NumberIn(const QString& text, long double& value) {
    std::string t = ToCp1252(text);
    for (char& c : t) {
        if (c == ',') c = '.';
    }
    return !t.empty() && ParseDecimal(t, value);
}

// Every row of the shown property dialog changed the user's way: a list to its next entry with
// the keys, a number typed over with another one, a check box clicked. Texts that are no numbers
// (names, files, hosts) stay: they are no settings a user changes to try a dialog.
// With `devicesStay` the rows that choose a device or port stay: a run would open what they name.
void ChangeEveryRow(TDefault_Dlg& dialog, bool devicesStay) {
    for (std::size_t i = 0; i < dialog.Model().Page().Rows().size(); ++i) {
        TProp* row = dialog.Model().Page().Rows()[i];
        TPropRowWidget* widget = dialog.RowWidget(*row);
        if (widget == nullptr || !widget->isVisible() || !widget->isEnabled()) continue;
        if (devicesStay && (dynamic_cast<TDeviceProp*>(row) != nullptr || row->Caption().find("COM") != std::string::npos)) {
            continue;
        }
        for (QWidget* control : widget->Controls()) {
            if (!control->isVisible() || !control->isEnabled()) continue;
            if (auto* combo = qobject_cast<QComboBox*>(control)) {
                if (combo->isEditable() || combo->count() < 2) continue;
                ASSERT_NO_FATAL_FAILURE(test::PickWithKeys(&dialog, combo, (combo->currentIndex() + 1) % combo->count()));
            } else if (auto* spin = qobject_cast<TKitCustomSpinEdit*>(control)) {
                const int now = spin->Value();
                const int other = now < spin->MaxValue() ? now + 1 : now - 1;
                if (other < spin->MinValue()) continue;
                TypeOver(spin, QString::number(other));
            } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
                QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
            } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                long double value = 0;
                if (edit->isReadOnly() || !NumberIn(edit->text(), value)) continue;
                QString text = QString::number(static_cast<double>(value + 1), 'g', 12);
                if (edit->text().contains(QLatin1Char(','))) text.replace(QLatin1Char('.'), QLatin1Char(','));
                TypeOver(edit, text);
            }
        }
    }
}

// What every row of the shown property dialog shows: its caption and the texts and states of its
// controls.
std::vector<std::string> ShownRows(TDefault_Dlg& dialog) {
    std::vector<std::string> shown;
    for (TProp* row : dialog.Model().Page().Rows()) {
        TPropRowWidget* widget = dialog.RowWidget(*row);
        if (widget == nullptr) continue;
        std::string line = row->Caption() + ":";
        for (QWidget* control : widget->Controls()) {
            if (auto* combo = qobject_cast<QComboBox*>(control)) {
                line += " [" + ToCp1252(combo->currentText()) + "]";
            } else if (auto* spin = qobject_cast<TKitCustomSpinEdit*>(control)) {
                line += " " + std::to_string(spin->Value());
            } else if (auto* check = qobject_cast<QCheckBox*>(control)) {
                line += check->isChecked() ? " on" : " off";
            } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                line += " \"" + ToCp1252(edit->text()) + "\"";
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
                line += " \"" + ToCp1252(memo->toPlainText()) + "\"";
            }
        }
        shown.push_back(line);
    }
    return shown;
}

// What the user does in a dialog that comes up.
enum class TDo { Change, LookAndCancel, ChangeAndCancel };

class CancelledDialogs : public test::BoardClickTest {
protected:
    // Answers the windows as soon as they are up: the property dialog by `what`, a window of its
    // own with its OK (or "Abbrechen" where the dialog is cancelled), a message box with its OK.
    void Answer(TDo what) {
        what_ = what;
        handled_ = false;
    }
    bool Handle(QWidget* modal) {
        if (std::find(answered_.begin(), answered_.end(), modal) != answered_.end()) return true;
        if (!Ready(modal)) {
            if (modal->isVisible()) QApplication::setActiveWindow(modal);
            return true;
        }
        answered_.emplace_back(modal);
        const bool cancel = what_ == TDo::LookAndCancel || what_ == TDo::ChangeAndCancel;
        if (auto* dialog = qobject_cast<TDefault_Dlg*>(modal)) {
            handled_ = true;
            if (what_ == TDo::Change || what_ == TDo::ChangeAndCancel) ChangeEveryRow(*dialog, devicesStay);
            shown = ShownRows(*dialog);
            QPushButton* button = cancel ? dialog->CancelBtn : dialog->OKBtn;
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
            return true;
        }
        QAbstractButton* button = ButtonOf(modal, !cancel || qobject_cast<QMessageBox*>(modal) != nullptr);
        if (button == nullptr) button = ButtonOf(modal, true);
        if (button == nullptr) {
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
            return true;
        }
        if (qobject_cast<QMessageBox*>(modal) == nullptr) handled_ = true;
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        return true;
    }
    // The windows are answered as soon as they are up.
    void AnswerQuickly() {
        quick_.setInterval(1);
        QObject::connect(&quick_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && handler) handler(modal);
        });
        quick_.start();
        handler = [this](QWidget* modal) { return Handle(modal); };
    }

    // The component's dialog by a double click, `what` done in it; whether a dialog came up.
    bool Dialog(TIOBauteil& component, TDo what) {
        Answer(what);
        shown.clear();
        DoubleClick(component);
        EXPECT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        return handled_;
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

    std::vector<std::string> shown;  // the rows of the last property dialog as it was closed
    bool devicesStay = false;         // the rows choosing a device or port are left as they are

private:
    TDo what_ = TDo::LookAndCancel;
    bool handled_ = false;
    std::vector<QPointer<QWidget>> answered_;
    QTimer quick_;
};

TEST_F(CancelledDialogs, EveryClassKeepsEverySettingWhenItsDialogIsCancelled) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    TQuietMachine machine;
    test::ScopedErrorReports errors;
    AnswerQuickly();
    int walked = 0;
    for (const std::string& name : test::PlaceableClasses()) {
        if (name == "TBoardTestGate" || name == "TBoardTestLamp") continue;  // this fixture's own
        SCOPED_TRACE(name);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        if (!Dialog(*component, TDo::Change)) {
            Remove(component);
            continue;
        }
        ++walked;
        // The dialog again, looked at and cancelled; changed and cancelled; looked at again.
        const QByteArray confirmed = test::RecordOf(*component);
        ASSERT_TRUE(Dialog(*component, TDo::LookAndCancel));
        const std::vector<std::string> before = shown;
        EXPECT_EQ(test::RecordOf(*component).toHex().toStdString(), confirmed.toHex().toStdString());
        ASSERT_TRUE(Dialog(*component, TDo::ChangeAndCancel));
        EXPECT_EQ(test::RecordOf(*component).toHex().toStdString(), confirmed.toHex().toStdString());
        ASSERT_TRUE(Dialog(*component, TDo::LookAndCancel));
        EXPECT_EQ(shown, before);
        EXPECT_EQ(test::RecordOf(*component).toHex().toStdString(), confirmed.toHex().toStdString());
        Remove(component);
    }
    handler = nullptr;
    EXPECT_GT(walked, 250);
}

// The classes whose dialog reaches their device itself: the component stops for the dialog and
// starts again when the window closes, confirmed or cancelled.
bool DialogUsesTheDevice(const std::string& name) { return name == "TVOLQUR_CALVIR"; }

// What of a running driver does not work as the run started it: the driver or a port stopped, a
// port without the run's step for its waits, or a wait that returns at once. A wait is timed on a
// clock of the test's whose every reading moves it on a microsecond; the wait spins without
// stepping the circuit.
std::vector<std::string> NotAtWork(TIOInterface& driver) {
    std::vector<std::string> found;
    if (!driver.Running) found.push_back("the driver stopped");
    for (std::size_t n = 0; n < driver.SubPorts.size(); ++n) {
        TIOPort& port = *driver.SubPorts[n];
        const std::string name = "port " + std::to_string(n) + " (" + port.Name + ")";
        if (!port.Running) found.push_back(name + " stopped");
        if (!port.WaitCallback) found.push_back(name + " without the run's step");
        platform::FakeClock clock;
        clock.SetStepPerReading(1000);
        int64_t waited = 0;
        {
            const platform::ScopedClock scoped(clock);
            const int64_t from = clock.PerformanceCounter();
            port.Delay(-0.05);
            waited = clock.PerformanceCounter() - from;
        }
        if (waited < 50000) found.push_back(name + " waited " + std::to_string(waited) + " ns for 0.05 ms");
    }
    return found;
}

// During a run, the drivers' dialogs of the panel's configuration window: every driver's dialog
// changed and confirmed before the run (its device and port left: the run opens them); in the run
// every entry's dialog looked at and cancelled, changed and cancelled, looked at and cancelled.
// Each pass goes over every entry of the window, and the window is closed after it. What a run
// learns (a Modbus RTU unit id from its pin, the prefix a Teracom box answers to) is no setting.
// Every driver goes on at work as the run started it: every port running, with its waits (a
// driver whose device this machine lacks stops at the run's start, and stays so).
TEST_F(CancelledDialogs, EveryDriverKeepsEverySettingWhenItsDialogIsCancelledDuringARun) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    TQuietMachine machine;
    AnswerQuickly();
    devicesStay = true;
    Panel()->Options.InternalBtn = true;
    auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
    ASSERT_NE(configuration, nullptr);

    // The drivers a few classes at a time.
    constexpr std::size_t kDriversPerRun = 8;
    std::vector<std::vector<std::string>> groups(1);
    std::size_t drivers = 0;
    for (const std::string& name : test::PlaceableClasses()) {
        if (!FindClass(name).InheritsFrom(TIOInterface::ClassInfo())) continue;
        ++drivers;
        if (DrivesThePortsLines(name)) {
            groups.push_back({name});
            groups.emplace_back();
            continue;
        }
        if (groups.back().size() == kDriversPerRun) groups.emplace_back();
        groups.back().push_back(name);
    }

    // One pass: every entry's dialog, `what` done in it; the rows it showed, by entry.
    const auto pass = [&](TDo what, std::map<std::string, std::vector<std::string>>* rows) -> std::string {
        std::size_t next = 0;
        std::vector<std::string> entries;
        bool pending = false;
        bool closing = false;
        bool closed = false;
        std::string current;
        handler = [&](QWidget* modal) {
            auto* tree = qobject_cast<TObjektliste*>(modal);
            if (tree == nullptr) {
                const bool mine = Handle(modal);
                if (rows != nullptr && !current.empty() && qobject_cast<TDefault_Dlg*>(modal) != nullptr) {
                    (*rows)[current] = shown;
                }
                return mine;
            }
            if (!Ready(tree)) {
                if (tree->isVisible()) QApplication::setActiveWindow(tree);
                return true;
            }
            if (pending || closing) return true;
            QTreeWidget* view = tree->VTree();
            if (entries.empty()) {
                for (int i = 0; i < view->topLevelItemCount(); ++i) {
                    const std::string text = ToCp1252(view->topLevelItem(i)->text(0));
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
            if (item == nullptr) {
                ++next;
                return true;
            }
            view->scrollToItem(item);
            const QPoint at = view->visualItemRect(item).center();
            if (view->itemAt(at) != item) return true;
            current = entries[next] + " #" + std::to_string(next);
            ++next;
            pending = true;
            Answer(what);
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
        handler = [this](QWidget* modal) { return Handle(modal); };
        if (!done) return "the configuration window did not close: entry " + std::to_string(next);
        return {};
    };

    std::size_t walked = 0;
    std::size_t atWork = 0;
    for (const std::vector<std::string>& group : groups) {
        if (group.empty()) continue;
        SCOPED_TRACE(group.front() + " ... " + group.back());
        std::vector<std::pair<std::string, TIOBauteil*>> placed;
        int column = 0;
        for (const std::string& name : group) {
            TIOBauteil* component = PasteByName(name);
            ASSERT_NE(component, nullptr) << name;
            component->MoveBy(300 + 613 * (column % 32) - component->X, 300 + 617 * (column / 32) - component->Y);
            placed.emplace_back(name, component);
            ++column;
        }
        walked += group.size();
        // The drivers whose dialog comes up on this machine (a maker's library that is missing
        // answers with a message instead).
        std::size_t withDialog = 0;
        for (const auto& [name, component] : placed) {
            SCOPED_TRACE(name);
            Dialog(*component, TDo::Change);
            if (!shown.empty()) ++withDialog;
            // Its dialog's rows changed all but this one: the run's window lists it.
            component->RuntimeAdjustable = true;
        }
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 300000));
        ASSERT_TRUE(form->Run().Running());

        std::map<const TIOBauteil*, QByteArray> confirmed;
        for (const auto& [name, component] : placed) confirmed[component] = TRunWindow::Record(*component);
        // What the run started (a driver whose device this machine lacks stops at once).
        std::map<const TIOBauteil*, std::vector<std::string>> started;
        for (const auto& [name, component] : placed) {
            auto* hardware = dynamic_cast<TBTHardware*>(component);
            ASSERT_TRUE(hardware != nullptr && hardware->Driver) << name;
            started[component] = NotAtWork(*hardware->Driver);
            if (started[component].empty()) ++atWork;
            // The Kolter card, whose range row acts at once, runs on this machine.
            if (name == "TPCIAnalogkarte") {
                EXPECT_EQ(started[component], std::vector<std::string>{});
            }
        }
        int expected = 0;
        for (const auto& [name, component] : placed) expected += DialogUsesTheDevice(name) ? 1 : 0;
        const int restarts = form->RestartsByRunWindows();
        std::map<std::string, std::vector<std::string>> before;
        std::map<std::string, std::vector<std::string>> after;
        EXPECT_EQ(pass(TDo::LookAndCancel, &before), "");
        EXPECT_EQ(pass(TDo::ChangeAndCancel, nullptr), "");
        EXPECT_EQ(pass(TDo::LookAndCancel, &after), "");
        EXPECT_EQ(form->RestartsByRunWindows(), restarts + 3 * expected) << "a cancelled dialog starts nothing again";
        EXPECT_TRUE(form->Run().Running());
        EXPECT_EQ(before.size(), withDialog);
        EXPECT_EQ(after.size(), withDialog);
        for (const auto& [entry, rows] : before) EXPECT_EQ(after[entry], rows) << entry;
        for (const auto& [name, component] : placed) {
            EXPECT_EQ(TRunWindow::Record(*component).toHex().toStdString(), confirmed[component].toHex().toStdString())
                << name;
            EXPECT_EQ(NotAtWork(*dynamic_cast<TBTHardware&>(*component).Driver), started[component]) << name;
        }
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 300000));
        for (const auto& [name, component] : placed) Remove(component);
    }
    handler = nullptr;
    EXPECT_EQ(walked, drivers);
    EXPECT_GT(atWork, walked / 2);
    Panel()->Options.InternalBtn = false;
}

}  // namespace cancelled
}  // namespace nemrix
