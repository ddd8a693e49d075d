// What a user gives a driver's pins in the pin dialog stays through its property dialog's OK, for
// every driver class, the user's way: a double click on the hardware component, the pins button,
// every port chosen in the list and a comment typed into its first and last pin's cell (each taken
// by the next click), the pin dialog's OK, the property dialog's OK; then the dialog again, confirmed untouched. The record
// and every pin's settings are what the first OK left. Then a run, in which the panel's
// configuration window opens every driver's dialog and confirms it untouched: the record, every
// pin's settings and every pin's value (a reading the run holds) stay, and nothing starts again.
// The run's steps are held meanwhile (the step timer off), so that a value is what the OK left.
// Every maker's library the build has a stand-in of is there, so that every driver opens its dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/board/BoardTestSupport.h"
#include "core/run/RunServices.h"
#include "core/run/RunWindow.h"
#include "core/stream/Codepage.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/Dlg_PinPort.h"
#include "core/ui/Dlg_Tree.h"
#include "core/ui/PinProbes.h"
#include "core/ui/AllLibraries.h"
#include "core/ui/RunWindowTest.h"
#include "frontpanel/ui/Frontpl.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/ui/Pin_edit.h"

namespace nemrix {
namespace {

using test::Ready;
using test::SpinUntil;

// The classes whose dialog reaches their device itself: the component stops for the dialog and
// starts again when the window closes, and its readings start afresh.
bool DialogUsesTheDevice(const std::string& name) { return name == "TVOLQUR_CALVIR"; }

// Many drivers wait for their device inside their step (2 to 200 ms with their libraries, for each
// channel), and a wait steps the board: the others' waits in that step step the board in turn, so
// that one step of a board with eight of them takes minutes. The walk holds the run's steps anyway:
// while it lasts, a driver's wait only waits.
class TWaitsStepNothing {
public:
    TWaitsStepNothing() : saved_(HardwareRunHooks()) {
        THardwareRunHooks hooks = saved_;
        hooks.SetWaitCallback = [set = saved_.SetWaitCallback](TBauteil& component, const std::function<void()>&) {
            if (set) set(component, nullptr);
        };
        SetHardwareRunHooks(std::move(hooks));
    }
    ~TWaitsStepNothing() { SetHardwareRunHooks(saved_); }
    TWaitsStepNothing(const TWaitsStepNothing&) = delete;
    TWaitsStepNothing& operator=(const TWaitsStepNothing&) = delete;

private:
    THardwareRunHooks saved_;
};

TIOInterface& DriverOf(TIOBauteil& component) { return *dynamic_cast<TBTHardware&>(component).Driver; }

// Every pin of the driver with everything the pin dialog and the record give it but its value.
std::vector<std::string> PinSettings(TIOInterface& driver) {
    std::vector<std::string> pins;
    for (const auto& port : driver.SubPorts) {
        for (const auto& pin : port->Pins) {
            std::ostringstream line;
            line << port->Name << " [" << pin->Label << "] \"" << pin->Description << "\" range " << double(pin->RangeMin)
                 << ".." << double(pin->RangeMax) << (pin->RangeEditable ? " editable" : "") << " raw " << pin->RawMin
                 << ".." << pin->RawMax << " factor " << double(pin->Factor) << " offset " << double(pin->Offset)
                 << " direction " << int(pin->Direction) << " selectable " << int(pin->DirectionSelectable)
                 << " options " << int(pin->Option1) << "," << int(pin->Option2);
            for (int32_t option : pin->Options) line << "," << option;
            line << " filter " << pin->FilterLength;
            pins.push_back(line.str());
        }
    }
    return pins;
}

// Every pin's value, in the order of PinSettings.
std::vector<long double> PinValues(TIOInterface& driver) {
    std::vector<long double> values;
    for (const auto& port : driver.SubPorts) {
        for (const auto& pin : port->Pins) values.push_back(pin->Value);
    }
    return values;
}

bool Same(long double a, long double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The comment typed into pin `row` of port `port`.
std::string TypedComment(int port, int row) { return "Kessel " + std::to_string(port) + "." + std::to_string(row); }

// What the user does in a driver's property dialog.
enum class TDo { TypeComments, Untouched };

class UntouchedOkKeepsPins : public test::BoardClickTest {
protected:
    // The windows are answered as soon as they are up.
    void AnswerQuickly() {
        quick_.setInterval(1);
        QObject::connect(&quick_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && handler) handler(modal);
        });
        quick_.start();
        handler = [this](QWidget* modal) { return Handle(modal); };
    }

    // The next property dialog is answered by `what`.
    void Answer(TDo what) {
        what_ = what;
        dialogs = 0;
        typed = 0;
        pinsOpened_ = false;
        // The pin dialog is the program's one: it comes up again.
        answered_.clear();
    }

    // The property dialog: with TypeComments its pins button first (when it has one), the comments
    // typed in the pin dialog, then its OK; untouched its OK. A window of a driver's own and a
    // message box: their OK.
    bool Handle(QWidget* modal) {
        if (std::find(answered_.begin(), answered_.end(), modal) != answered_.end()) return true;
        if (!Ready(modal)) {
            if (modal->isVisible()) QApplication::setActiveWindow(modal);
            return true;
        }
        if (auto* pins = qobject_cast<TPinPortDlg*>(modal)) {
            answered_.emplace_back(modal);
            TypeComments(*pins);
            QTimer::singleShot(0, pins->OKBtn, [ok = pins->OKBtn] { QTest::mouseClick(ok, Qt::LeftButton); });
            return true;
        }
        if (auto* dialog = qobject_cast<TDefault_Dlg*>(modal)) {
            if (what_ == TDo::TypeComments && !pinsOpened_ && dialog->PinBtn->isVisible() && dialog->PinBtn->isEnabled()) {
                // The pin dialog first; the property dialog is answered when it has the keys again.
                pinsOpened_ = true;
                QTimer::singleShot(0, dialog->PinBtn, [pin = dialog->PinBtn] { QTest::mouseClick(pin, Qt::LeftButton); });
                return true;
            }
            answered_.emplace_back(modal);
            ++dialogs;
            QTimer::singleShot(0, dialog->OKBtn, [ok = dialog->OKBtn] { QTest::mouseClick(ok, Qt::LeftButton); });
            return true;
        }
        answered_.emplace_back(modal);
        QAbstractButton* ok = nullptr;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ok = box->button(QMessageBox::Ok);
        } else {
            ++dialogs;
            for (QPushButton* button : modal->findChildren<QPushButton*>()) {
                if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QLatin1String("OK")) ok = button;
            }
        }
        if (ok == nullptr) {
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
        } else {
            QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
        }
        return true;
    }

    // Every port chosen in the pin dialog's list with a click, a comment typed into the first and
    // the last pin's cell.
    void TypeComments(TPinPortDlg& dialog) {
        auto* panel = dialog.findChild<TPinEditPanel*>();
        ASSERT_NE(panel, nullptr);
        QListWidget* list = panel->PortList;
        for (int port = 0; port < list->count(); ++port) {
            list->scrollToItem(list->item(port));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(port)).center());
            EXPECT_EQ(list->currentRow(), port);
            QTableWidget* grid = panel->Grid;
            if (!grid->isEnabled() || grid->rowCount() == 0) continue;
            std::vector<int> rows = {0};
            if (grid->rowCount() > 1) rows.push_back(grid->rowCount() - 1);
            for (int row : rows) {
                QTableWidgetItem* cell = grid->item(row, 1);
                grid->scrollToItem(cell);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(cell).center());
                // The first key opens the cell's editor, which has the keys from then on; the next
                // click (on a cell, a port or the OK) takes the comment.
                for (char c : TypedComment(port, row)) QTest::keyClick(QApplication::focusWidget(), c);
                ++typed;
            }
        }
    }

    // The component's dialog by a double click, answered by `what`.
    void Dialog(TIOBauteil& component, TDo what) {
        Answer(what);
        DoubleClick(component);
        EXPECT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    }

    int dialogs = 0;  // the dialogs of the driver confirmed since Answer
    int typed = 0;    // the comments typed since Answer

private:
    TDo what_ = TDo::Untouched;
    bool pinsOpened_ = false;
    std::vector<QPointer<QWidget>> answered_;
    QTimer quick_;
};

// How many pins of the driver have a comment the pin dialog was given.
int TypedPins(TIOInterface& driver) {
    int count = 0;
    for (const auto& port : driver.SubPorts) {
        for (const auto& pin : port->Pins) count += pin->Description.rfind("Kessel ", 0) == 0 ? 1 : 0;
    }
    return count;
}

TEST_F(UntouchedOkKeepsPins, EveryDriverKeepsItsPinsThroughAnUntouchedOkAtDesignTimeAndInARun) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::TQuietMachine machine;
    // Every maker's library the build has: each driver's dialog and pins as on a machine with them.
    test::TAllLibraries libraries;
    TWaitsStepNothing waits;
    AnswerQuickly();
    // The slow speed: the run steps on its step timer, which the walk holds.
    form->Run().SetSpeed(false);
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
        if (test::DrivesThePortsLines(name)) {
            groups.push_back({name});
            groups.emplace_back();
            continue;
        }
        if (groups.back().size() == kDriversPerRun) groups.emplace_back();
        groups.back().push_back(name);
    }

    // The configuration window of the run: every entry's dialog confirmed untouched, the window
    // closed with its button.
    const auto configurationWindow = [&]() -> std::string {
        std::size_t next = 0;
        std::vector<std::string> entries;
        bool pending = false;
        bool closing = false;
        bool closed = false;
        handler = [&](QWidget* modal) {
            auto* tree = qobject_cast<TObjektliste*>(modal);
            if (tree == nullptr) return Handle(modal);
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
        Answer(TDo::Untouched);
        test::ClickInPanelWindow(*configuration);
        const bool done = SpinUntil([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 600000);
        handler = [this](QWidget* modal) { return Handle(modal); };
        if (!done) return "the configuration window did not close: entry " + std::to_string(next);
        return {};
    };
    // Counts the run's steps (the board's own count starts again with every reading of the rate).
    RegisterClass<test::TPinReadProbe>();
    auto* tally = dynamic_cast<test::TPinReadProbe*>(PasteByName("TPinReadProbe"));
    ASSERT_NE(tally, nullptr);
    tally->MoveBy(300 - tally->X, 5000 - tally->Y);
    // The run's steps: `count` more.
    const auto steps = [&](int count) {
        const int64_t until = tally->Steps + count;
        return SpinUntil([&] { return tally->Steps >= until; }, 300000);
    };

    std::size_t walked = 0;
    int typedDrivers = 0;
    for (const std::vector<std::string>& group : groups) {
        if (group.empty()) continue;
        SCOPED_TRACE(group.front() + " ... " + group.back());
        struct TPlaced {
            std::string name;
            TIOBauteil* component;
            std::vector<std::string> pins;
            QByteArray record;
        };
        std::vector<TPlaced> placed;
        int column = 0;
        for (const std::string& name : group) {
            TIOBauteil* component = PasteByName(name);
            ASSERT_NE(component, nullptr) << name;
            component->MoveBy(300 + 613 * (column % 32) - component->X, 300 + 617 * (column / 32) - component->Y);
            // The run's configuration window lists it.
            component->RuntimeAdjustable = true;
            placed.push_back({name, component, {}, {}});
            ++column;
        }
        walked += group.size();

        // Design time: the comments typed and confirmed; the dialog again, confirmed untouched.
        int withDialog = 0;  // the drivers whose dialog comes up on this machine
        for (TPlaced& p : placed) {
            SCOPED_TRACE(p.name);
            TIOInterface& driver = DriverOf(*p.component);
            Dialog(*p.component, TDo::TypeComments);
            withDialog += dialogs > 0 ? 1 : 0;
            EXPECT_EQ(TypedPins(driver), typed) << "the comments typed are what the OK left";
            typedDrivers += typed > 0 ? 1 : 0;
            const QByteArray record = test::RecordOf(*p.component);
            const std::vector<std::string> pins = PinSettings(driver);
            Dialog(*p.component, TDo::Untouched);
            EXPECT_EQ(test::RecordOf(*p.component).toHex().toStdString(), record.toHex().toStdString());
            EXPECT_EQ(PinSettings(driver), pins);
        }

        // The run. Its steps are held while the window is open, so that what a step reads or a
        // wire drives does not cover what the OK did; every driver pin holds a value of its own (as
        // if a device had delivered it).
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 300000));
        ASSERT_TRUE(form->Run().Running());
        ASSERT_FALSE(form->Run().FastLoopActive());
        ASSERT_TRUE(steps(1));
        form->Run().SimTimer().SetEnabled(false);
        long double seed = 100.0L;
        std::map<const TIOBauteil*, std::vector<long double>> values;
        for (TPlaced& p : placed) {
            for (const auto& port : DriverOf(*p.component).SubPorts) {
                for (const auto& pin : port->Pins) pin->SetValue(seed += 1.0L);
            }
            values[p.component] = PinValues(DriverOf(*p.component));
            p.record = TRunWindow::Record(*p.component);
            p.pins = PinSettings(DriverOf(*p.component));
        }
        int expected = 0;
        for (const TPlaced& p : placed) expected += DialogUsesTheDevice(p.name) ? 1 : 0;
        const int restarts = form->RestartsByRunWindows();
        const int64_t step = tally->Steps;

        EXPECT_EQ(configurationWindow(), "");
        EXPECT_EQ(dialogs, withDialog);
        EXPECT_TRUE(form->Run().Running());
        EXPECT_EQ(form->RestartsByRunWindows(), restarts + expected) << "an untouched OK starts nothing again";
        for (TPlaced& p : placed) {
            SCOPED_TRACE(p.name);
            TIOInterface& driver = DriverOf(*p.component);
            EXPECT_EQ(TRunWindow::Record(*p.component).toHex().toStdString(), p.record.toHex().toStdString());
            EXPECT_EQ(PinSettings(driver), p.pins);
            // A driver started again reads afresh.
            if (DialogUsesTheDevice(p.name) || tally->Steps != step) continue;
            const std::vector<long double> now = PinValues(driver);
            const std::vector<long double>& held = values[p.component];
            ASSERT_EQ(now.size(), held.size());
            for (std::size_t i = 0; i < now.size(); ++i) {
                EXPECT_TRUE(Same(now[i], held[i])) << p.pins[i] << ": " << double(held[i]) << " became " << double(now[i]);
            }
        }
        EXPECT_EQ(tally->Steps, step) << "the steps were held";
        // The run goes on.
        form->Run().SimTimer().SetEnabled(true);
        ASSERT_TRUE(steps(1));
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 300000));
        for (TPlaced& p : placed) Remove(p.component);
    }
    handler = nullptr;
    Remove(tally);
    EXPECT_EQ(walked, drivers);
    // The pins button of most drivers: the walk typed comments.
    EXPECT_GT(typedDrivers, 60);
    Panel()->Options.InternalBtn = false;
}

}  // namespace
}  // namespace nemrix
