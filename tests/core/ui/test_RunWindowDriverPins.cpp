// A driver whose pins a window of the running circuit changes, the user's way: F9, the panel's
// "Anwendung" button, a double click on the driver's entry, and then either a line turned around
// (the pins button "Anschlüsse...", a port, a pin, "Konfigurieren...", "Richtung" to its other
// entry, OK, OK, OK) or a row of its dialog that gives it other pins changed, OK. The roads are
// found by trying, before the run, every driver class's every row and the first pin of each port
// whose dialog offers "Richtung", and keeping those after which the component has other pins. In
// the run every such driver has a wire on every pin, driven at a level no open input reads (1,
// where an open one reads 5) from a probe before it, and read by a probe after it. After the
// window every wire carries its driver's value from the next steps on: the driver's inputs read
// their wires' drivers and hand the device the circuit's level on every line, the inputs its
// outputs feed read its new pins, and nothing reads or writes a pin that was removed (freed pins
// are kept aside holding a mark, TRemovedPins). What they read then is what a new run start gives.
// On the board (each road as it is found) and in the run, the pins that remain keep their wires:
// each wire end follows its pin to where the change moved it, and the pin stays on its net
// (PinWires.h). A Modbus read clocked by a wired clock and given a channel more in the run keeps
// asking its server and shows no register value the server never sent while ERR says valid.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QHostAddress>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/WireChecks.h"
#include "core/model/BauteilPin.h"
#include "core/stream/Codepage.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/DialogRows.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/Dlg_PinPort.h"
#include "core/ui/Dlg_Tree.h"
#include "core/ui/PinProbes.h"
#include "core/ui/PinWires.h"
#include "core/ui/QuietMachine.h"
#include "frontpanel/ui/Frontpl.h"
#include "hardware/boards/DLL_FtLib.h"
#include "hardware/boards/DLL_Oldaapi32.h"
#include "hardware/boards/DLL_meIDS.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DRV_Port.h"
#include "hardware/framework/Io_ports.h"
#include "hardware/framework/ui/Pin_edit.h"
#include "hardware/modules/AdaCardCommon.h"
#include "hardware/protocols/IO_ModbusTCP.h"
#include "hardware/modules/ComLineCommon.h"
#include "platform/Clock.h"
#include "platform/HidDevice.h"
#include "platform/Joystick.h"
#include "platform/MidiDevices.h"
#include "platform/PortAccess.h"
#include "platform/ShellOpen.h"
#include "platform/VendorLibrary.h"
#include "platform/WaveInput.h"

namespace nemrix {
namespace {

using test::ConfirmAny;
using test::DrivesThePortsLines;
using test::PinsOf;
using test::Ready;
using test::SpinUntil;
using test::TPinDriveProbe;
using test::TPinReadProbe;
using test::TQuietMachine;

constexpr long double kDriven = 1.0L;    // what the circuit drives: an open input reads 5 instead
constexpr long double kMoving = -1.0e300L;  // a read that moves on its own, not judged
const QString kDirection = QStringLiteral("Richtung");

// What a user does in a driver's dialog to give it other pins: a row of the dialog changed, or,
// through the pins button, the pin of the port (rows of their lists, from 0) configured with its
// row "Richtung" changed.
struct TRoad {
    std::string name;  // the driver class
    bool line = false;
    test::TRow row;
    int port = 0;
    int pin = 0;

    std::string Text() const {
        if (!line) return name + ": " + ToCp1252(row.caption);
        return name + ": port " + std::to_string(port) + ", pin " + std::to_string(pin) + ", " +
               ToCp1252(row.caption);
    }
};

// A click on an entry of a list or table, where it shows.
void ClickRow(QAbstractItemView& view, const QModelIndex& index) {
    view.scrollTo(index);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
}

// The road worked in a driver's dialog, one window at a time (called with the modal window on top
// whenever it is ready): `confirm` false leaves every window with its "Abbrechen". Finds, on the
// way, the pins whose dialog offers "Richtung" (the first of each port) when `directions` is given.
class TRoadWalk {
public:
    TRoadWalk(const TRoad* road, bool confirm, std::vector<std::pair<int, int>>* directions = nullptr)
        : road_(road), confirm_(confirm), directions_(directions) {}
    // The run's step count: the road's last OK waits for two steps of the run.
    void WaitForSteps(std::function<int64_t()> steps) { steps_ = std::move(steps); }

    bool Done() const { return stage_ == kDone; }
    // Done, or no dialog came up (a message in its place, as when a maker's library is missing).
    bool Settled() const { return stage_ == kDone || (seen_ && stage_ == kDialog); }
    // The road's row was there and changed.
    bool Offered() const { return offered_; }
    // The rows of the driver's dialog.
    const std::vector<test::TRow>& Rows() const { return rows_; }

    void Step(QWidget* modal) {
        // A click given to the window on top has not yet taken effect.
        if (modal == waitingOn_) return;
        waitingOn_ = nullptr;
        seen_ = true;
        auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
        auto* pins = qobject_cast<TPinPortDlg*>(modal);
        switch (stage_) {
            case kDialog: {
                if (dialog == nullptr) break;
                dialog_ = dialog;
                rows_ = test::RowsOf(*dialog);
                const bool pinsButton = dialog->PinBtn->isVisible() && dialog->PinBtn->isEnabled();
                if ((road_ != nullptr && road_->line) || (directions_ != nullptr && pinsButton)) {
                    if (!pinsButton) return Close(dialog);
                    stage_ = kPins;
                    ClickToOpen(dialog, dialog->PinBtn);
                    return;
                }
                if (road_ == nullptr) return Close(dialog);
                offered_ = test::ChangeRow(*dialog, road_->row);
                return Settle();
            }
            case kPins: {
                if (pins == nullptr) break;
                TPinEditPanel* panel = pins->findChild<TPinEditPanel*>();
                if (road_ != nullptr) {
                    port_ = road_->port;
                    pin_ = road_->pin;
                }
                // The next pin whose "Konfigurieren..." is there, from the pin at hand on.
                while (panel != nullptr && port_ < panel->PortList->count()) {
                    if (panel->PortList->currentRow() != port_) {
                        ClickRow(*panel->PortList, panel->PortList->model()->index(port_, 0));
                    }
                    if (pin_ < panel->Grid->rowCount()) {
                        ClickRow(*panel->Grid, panel->Grid->model()->index(pin_, 0));
                        if (panel->ConfigureBtn->isEnabled() && panel->PinBox->isVisible()) {
                            stage_ = kPin;
                            ClickToOpen(pins, panel->ConfigureBtn);
                            return;
                        }
                    }
                    if (road_ != nullptr) break;
                    if (++pin_ >= panel->Grid->rowCount()) {
                        ++port_;
                        pin_ = 0;
                    }
                }
                stage_ = kDialogAgain;
                return Close(pins);
            }
            case kPin: {
                if (pins != nullptr) {
                    // The pin's window was no row dialog: the next pin, or the road not offered.
                    if (road_ == nullptr) ++pin_;
                    stage_ = road_ == nullptr ? kPins : kPinsAgain;
                    return Step(modal);
                }
                if (dialog == nullptr || dialog == dialog_) break;
                if (road_ != nullptr) {
                    offered_ = test::ChangeRow(*dialog, road_->row);
                } else {
                    bool direction = false;
                    for (const test::TRow& row : test::RowsOf(*dialog)) direction |= row.caption == kDirection;
                    if (direction) {
                        directions_->emplace_back(port_, pin_);
                        ++port_;
                        pin_ = 0;
                    } else {
                        ++pin_;
                    }
                }
                stage_ = road_ != nullptr ? kPinsAgain : kPins;
                return Close(dialog);
            }
            case kPinsAgain:
                if (pins == nullptr) break;
                stage_ = kDialogAgain;
                return Close(pins);
            case kDialogAgain:
                if (dialog == nullptr || dialog != dialog_) break;
                if (road_ != nullptr) return Settle();
                stage_ = kDone;
                return Close(dialog);
            case kSettle:
                if (dialog == nullptr || dialog != dialog_) break;
                if (steps_ && steps_() < settleFrom_ + 2) return;
                stage_ = kDone;
                return Close(dialog);
            case kDone:
                break;
        }
        // A window of its own or a message: its OK.
        waitingOn_ = modal;
        if (!ConfirmAny(modal)) QTimer::singleShot(0, modal, [modal] { modal->close(); });
    }

private:
    enum { kDialog, kPins, kPin, kPinsAgain, kDialogAgain, kSettle, kDone };

    // The user looks at the changed dialog before the OK: a run behind it steps meanwhile.
    void Settle() {
        stage_ = kSettle;
        settleFrom_ = steps_ ? steps_() : 0;
    }

    // A click on a button of the window that opens another one above it (the click returns once
    // that one has closed; if none opened, the window on top is looked at again).
    void ClickToOpen(QWidget* window, QAbstractButton* button) {
        waitingOn_ = window;
        QPointer<QWidget> clicked(window);
        QTimer::singleShot(0, button, [this, button, clicked] {
            QTest::mouseClick(button, Qt::LeftButton);
            if (waitingOn_ == clicked) waitingOn_ = nullptr;
        });
    }

    void Close(QWidget* window) {
        if (window == dialog_ && stage_ == kDialog) stage_ = kDone;
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        if (auto* dialog = qobject_cast<TDefault_Dlg*>(window)) {
            ok = dialog->OKBtn;
            cancel = dialog->CancelBtn;
        } else if (auto* pins = qobject_cast<TPinPortDlg*>(window)) {
            ok = pins->OKBtn;
            cancel = pins->CancelBtn;
        }
        // What was only looked at is left with "Abbrechen".
        QPushButton* button = confirm_ && road_ != nullptr ? ok : cancel;
        waitingOn_ = window;
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    }

    const TRoad* road_;
    bool confirm_;
    std::vector<std::pair<int, int>>* directions_;
    int stage_ = kDialog;
    QPointer<TDefault_Dlg> dialog_;
    QPointer<QWidget> waitingOn_;
    std::vector<test::TRow> rows_;
    bool offered_ = false;
    bool seen_ = false;
    std::function<int64_t()> steps_;
    int64_t settleFrom_ = 0;
    int port_ = 0;
    int pin_ = 0;
};

// One driver walked in the run with its road.
struct TWalked {
    TRoad road;
    TBTHardware* component = nullptr;
    TPinDriveProbe* drive = nullptr;
    TPinReadProbe* read = nullptr;
    bool offered = false;
};

class RunWindowDriverPins : public test::BoardClickTest {
protected:
    void SetUp() override {
        test::BoardClickTest::SetUp();
        TRemovedPins::Keep(true);
    }
    void TearDown() override {
        test::BoardClickTest::TearDown();
        TRemovedPins::Keep(false);
    }

    void ClickInPanel(QToolButton& button) {
        QWidget& window = *button.window();
        EXPECT_TRUE(SpinUntil([&] { return button.isVisible(); }, 30000));
        window.raise();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(SpinUntil([&] { return Ready(&window); }, 30000));
        QTest::mouseClick(&button, Qt::LeftButton);
    }

    // The walk answers every window above the board or the configuration window once it is ready.
    bool Walk(TRoadWalk& walk, QWidget* modal) {
        if (!Ready(modal)) {
            if (modal->isVisible()) QApplication::setActiveWindow(modal);
            return true;
        }
        walk.Step(modal);
        return true;
    }

    // The driver's dialog by a double click on the board, the walk worked in it.
    void OnTheBoard(TIOBauteil& component, TRoadWalk& walk) {
        handler = [&](QWidget* modal) { return Walk(walk, modal); };
        DoubleClick(component);
        EXPECT_TRUE(SpinUntil([&] { return walk.Settled() && QApplication::activeModalWidget() == nullptr; }, 60000))
            << component.ClassName();
        handler = nullptr;
    }

    // The configuration window of the run: the component's entry double-clicked, the walk worked
    // in its dialog, the window closed with its button.
    void InTheRun(QToolButton& configuration, TIOBauteil& component, TRoadWalk& walk) {
        const std::string entry =
            component.GetCaption() + " (" + component.TypeTag + std::to_string(component.Number) + ")";
        int stage = 0;
        handler = [&](QWidget* modal) {
            auto* tree = qobject_cast<TObjektliste*>(modal);
            if (tree == nullptr) return Walk(walk, modal);
            if (!test::TakesTheKeys(tree)) return true;
            if (stage == 0) {
                QTreeWidget* view = tree->VTree();
                QTreeWidgetItem* item = nullptr;
                for (int i = 0; i < view->topLevelItemCount(); ++i) {
                    if (ToCp1252(view->topLevelItem(i)->text(0)) == entry) item = view->topLevelItem(i);
                }
                if (item == nullptr) {
                    ADD_FAILURE() << "no entry " << entry;
                    stage = 2;
                    return true;
                }
                view->scrollToItem(item);
                const QPoint at = view->visualItemRect(item).center();
                if (view->itemAt(at) != item) return true;
                stage = 1;
                QWidget* port = view->viewport();
                QTimer::singleShot(0, tree, [port, at] {
                    QTest::mouseClick(port, Qt::LeftButton, {}, at);
                    QTest::mouseDClick(port, Qt::LeftButton, {}, at);
                    QTest::mouseRelease(port, Qt::LeftButton, {}, at);
                });
            } else if (stage == 1 && walk.Settled()) {
                stage = 2;
            }
            if (stage == 2) {
                stage = 3;
                QTimer::singleShot(0, tree, [tree] { QTest::mouseClick(tree->Button1(), Qt::LeftButton); });
            }
            return true;
        };
        ClickInPanel(configuration);
        EXPECT_TRUE(SpinUntil([&] { return stage == 3 && QApplication::activeModalWidget() == nullptr; }, 60000))
            << "stage " << stage;
        handler = [](QWidget* modal) { return ConfirmAny(modal); };
    }

    // What a walked driver's device is handed and its readers read now: for each input of the
    // component the value of the driver's pin, then what the read probe read.
    static std::vector<long double> Reads(const TWalked& w) {
        std::vector<long double> r;
        for (int k = 0; k < static_cast<int>(w.component->Inputs.size()); ++k) {
            r.push_back(w.component->Driver->GetPinValue(k));
        }
        r.insert(r.end(), w.read->Last.begin(), w.read->Last.end());
        return r;
    }

    // Every object of the board removed: the components and their wires.
    void ClearBoard() {
        Board().SelectAll(false);
        std::vector<TBauteil*> objects;
        for (const auto& object : Board().Objects) objects.push_back(object.get());
        Board().RemoveObjects(objects);
    }
};

TEST_F(RunWindowDriverPins, EveryWireOnADriverWhosePinsARunsWindowChangedWorksAsAfterARunStart) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    TQuietMachine machine;
    RegisterClass<TPinDriveProbe>();
    RegisterClass<TPinReadProbe>();
    // The windows are answered as soon as they are up.
    QTimer quick;
    quick.setInterval(1);
    QObject::connect(&quick, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && handler) handler(modal);
    });
    quick.start();

    // The roads that give a driver other pins, each tried on a driver of its own as the palette
    // brings it.
    std::vector<TRoad> roads;
    std::size_t drivers = 0;
    // On the board each has a wire on every pin: the pins that remain keep theirs.
    const auto givesOtherPins = [&](const TRoad& road) {
        auto* drive = dynamic_cast<TPinDriveProbe*>(PasteByName("TPinDriveProbe"));
        TIOBauteil* component = PasteByName(road.name);
        auto* read = dynamic_cast<TPinReadProbe*>(PasteByName("TPinReadProbe"));
        if (component == nullptr || drive == nullptr || read == nullptr) {
            ClearBoard();
            return false;
        }
        test::WireUp(Board(), *drive, *component, *read, component->X, component->Y);
        const std::vector<test::TPinWires> wires = test::NotePinWires(Board(), *component);
        const std::vector<const TBauteilPin*> before = PinsOf(*component);
        TRoadWalk walk(&road, true);
        OnTheBoard(*component, walk);
        const bool other = walk.Offered() && PinsOf(*component) != before;
        if (other) {
            SCOPED_TRACE(road.Text() + ", on the board");
            test::ExpectRemainingPinsKeepTheirWires(Board(), *component, wires, false);
        }
        ClearBoard();
        return other;
    };
    for (const std::string& name : test::PlaceableClasses()) {
        if (!FindClass(name).InheritsFrom(TIOInterface::ClassInfo())) continue;
        SCOPED_TRACE(name);
        ++drivers;
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        std::vector<std::pair<int, int>> directions;
        TRoadWalk look(nullptr, false, &directions);
        OnTheBoard(*component, look);
        Remove(component);
        for (const test::TRow& row : look.Rows()) {
            TRoad road{name, false, row};
            if (givesOtherPins(road)) roads.push_back(road);
        }
        for (const auto& [port, pin] : directions) {
            TRoad road{name, true, {kDirection, test::TRowKind::List}, port, pin};
            if (givesOtherPins(road)) roads.push_back(road);
        }
    }
    EXPECT_GT(drivers, 90U);
    std::string found;
    for (const TRoad& road : roads) found += road.Text() + "\n";
    // The Oak's digital lines at least.
    EXPECT_NE(found.find("TOak_DIO: port 1"), std::string::npos) << found;

    Panel()->Options.InternalBtn = true;
    auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
    ASSERT_NE(configuration, nullptr);
    const auto stepsPass = [&](int n) {
        const int64_t from = Board().StepCounter;
        return SpinUntil([&] { return Board().StepCounter >= from + n; }, 60000);
    };

    // The roads a few at a time (a driver that waits steps the circuit meanwhile); one that drives a
    // port's lines alone.
    constexpr std::size_t kPerRun = 8;
    std::vector<std::vector<TRoad>> groups(1);
    for (const TRoad& road : roads) {
        if (DrivesThePortsLines(road.name)) {
            groups.push_back({road});
            groups.emplace_back();
            continue;
        }
        if (groups.back().size() == kPerRun) groups.emplace_back();
        groups.back().push_back(road);
    }
    std::size_t changed = 0;
    for (const std::vector<TRoad>& group : groups) {
        if (group.empty()) continue;
        SCOPED_TRACE(group.front().Text() + " ...");
        // Each driver with a probe driving every input and one reading every output, far enough
        // apart that no wire meets another group.
        std::vector<TWalked> walked;
        for (const TRoad& road : group) {
            TWalked w;
            w.road = road;
            w.drive = dynamic_cast<TPinDriveProbe*>(PasteByName("TPinDriveProbe"));
            w.component = dynamic_cast<TBTHardware*>(PasteByName(road.name));
            w.read = dynamic_cast<TPinReadProbe*>(PasteByName("TPinReadProbe"));
            ASSERT_TRUE(w.drive != nullptr && w.component != nullptr && w.read != nullptr) << road.name;
            w.drive->Level = kDriven;
            w.component->RuntimeAdjustable = true;
            test::WireUp(Board(), *w.drive, *w.component, *w.read, 3000 + 9000 * static_cast<int>(walked.size() % 4),
                         300 + 9000 * static_cast<int>(walked.size() / 4));
            walked.push_back(std::move(w));
        }
        handler = [](QWidget* modal) { return ConfirmAny(modal); };
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        ASSERT_TRUE(stepsPass(3));
        test::ExpectWiresJoinTheirPins(Board());

        for (TWalked& w : walked) {
            SCOPED_TRACE(w.road.Text());
            const std::vector<const TBauteilPin*> before = PinsOf(*w.component);
            const std::vector<test::TPinWires> wires = test::NotePinWires(Board(), *w.component);
            TRoadWalk walk(&w.road, true);
            walk.WaitForSteps([this] { return Board().StepCounter; });
            ASSERT_NO_FATAL_FAILURE(InTheRun(*configuration, *w.component, walk));
            ASSERT_TRUE(form->Run().Running());
            w.offered = walk.Offered();
            // The road offered in the run gives other pins there too; one not offered changes
            // nothing.
            if (w.offered) {
                EXPECT_NE(PinsOf(*w.component), before);
            } else {
                EXPECT_EQ(PinsOf(*w.component), before);
            }
            if (PinsOf(*w.component) != before) ++changed;
            // From the next steps on every wire carries its driver's value, and the driver hands
            // the device what its wire carries.
            ASSERT_TRUE(stepsPass(2));
            test::ExpectWiresJoinTheirPins(Board());
            test::ExpectRemainingPinsKeepTheirWires(Board(), *w.component, wires, true);
            for (int k = 0; k < static_cast<int>(w.component->Inputs.size()); ++k) {
                const TBauteilPin& input = *w.component->Inputs[static_cast<std::size_t>(k)];
                if (input.Source != nullptr && !input.IsTextPin()) {
                    EXPECT_EQ(w.component->Driver->GetPinValue(k), kDriven) << "input " << k;
                }
            }
        }
        // What they read, where it stays from step to step.
        const auto steadyReads = [&] {
            EXPECT_TRUE(stepsPass(3));
            std::vector<std::vector<long double>> reads;
            for (const TWalked& w : walked) reads.push_back(Reads(w));
            EXPECT_TRUE(stepsPass(3));
            for (std::size_t i = 0; i < walked.size(); ++i) {
                const std::vector<long double> again = Reads(walked[i]);
                for (std::size_t k = 0; k < reads[i].size() && k < again.size(); ++k) {
                    if (reads[i][k] != again[k]) reads[i][k] = kMoving;
                }
            }
            return reads;
        };
        const std::vector<std::vector<long double>> afterTheWindows = steadyReads();
        for (const TWalked& w : walked) EXPECT_EQ(w.read->MarkReads, 0) << w.road.Text();

        // A new run start reads the same.
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        ASSERT_TRUE(stepsPass(3));
        const std::vector<std::vector<long double>> afterAStart = steadyReads();
        for (std::size_t i = 0; i < walked.size(); ++i) {
            ASSERT_EQ(afterTheWindows[i].size(), afterAStart[i].size()) << walked[i].road.Text();
            for (std::size_t k = 0; k < afterAStart[i].size(); ++k) {
                if (afterTheWindows[i][k] == kMoving || afterAStart[i][k] == kMoving) continue;
                EXPECT_EQ(afterTheWindows[i][k], afterAStart[i][k]) << walked[i].road.Text() << ", read " << k;
            }
        }
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        ClearBoard();
    }
    handler = nullptr;
    // Most roads are there in a run's window too.
    EXPECT_GE(changed, roads.size() / 2);
    EXPECT_EQ(TRemovedPins::Written(), 0U);
    Panel()->Options.InternalBtn = false;
}

// A loopback Modbus TCP server that answers every "Read Holding Registers" with the registers
// 101, 102, ... (never 0), counting the requests.
class TRegisterServer {
public:
    TRegisterServer() {
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* peer = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(peer, &QTcpSocket::readyRead, peer, [this, peer, buffer] {
                    buffer->append(peer->readAll());
                    while (buffer->size() >= 12) {
                        const auto byte = [&](int i) { return static_cast<uint8_t>((*buffer)[i]); };
                        const int count = byte(10) << 8 | byte(11);
                        QByteArray answer;
                        for (const int b : {int(byte(0)), int(byte(1)), 0, 0, 0, 3 + 2 * count, int(byte(6)), 3, 2 * count}) {
                            answer.append(static_cast<char>(b));
                        }
                        for (int k = 0; k < count; ++k) {
                            answer.append(static_cast<char>(0));
                            answer.append(static_cast<char>(101 + k));
                        }
                        buffer->remove(0, 12);
                        ++Requests;
                        peer->write(answer);
                    }
                });
            }
        });
    }
    uint16_t Port() const { return server_.serverPort(); }
    int Requests = 0;

private:
    QTcpServer server_;
};

TEST_F(RunWindowDriverPins, AModbusReadGivenAChannelMoreInTheRunKeepsAskingAndClaimsNoValueNeverSent) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    RegisterClass<TPinReadProbe>();
    QTimer quick;
    quick.setInterval(1);
    QObject::connect(&quick, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && handler) handler(modal);
    });
    quick.start();
    TRegisterServer server;

    // Two channels, given on the board the user's way; the clock's wire straight into CLK, every
    // output read.
    const TRoad channels{"TModbus_ReadRegs", false, {QStringLiteral("Kan\u00E4le"), test::TRowKind::Number}};
    TIOBauteil* clock = PasteByName("TBTTaktgeber");
    auto* component = dynamic_cast<TBTHardware*>(PasteByName(channels.name));
    auto* read = dynamic_cast<TPinReadProbe*>(PasteByName("TPinReadProbe"));
    ASSERT_TRUE(clock != nullptr && component != nullptr && read != nullptr);
    auto& driver = dynamic_cast<TModbusTCP&>(*component->Driver);
    driver.Host = "127.0.0.1";
    driver.Port = server.Port();
    component->RuntimeAdjustable = true;
    TRoadWalk two(&channels, true);
    OnTheBoard(*component, two);
    ASSERT_EQ(driver.DataPort().PinCount(), 2);
    ASSERT_EQ(component->Inputs.size(), 1U);
    const TBauteilPin& clk = *component->Inputs[0];
    ASSERT_EQ(clk.PinLabel.str(), "|CLK");
    clock->MoveBy(clk.StubX - 2000 - clock->Outputs[0]->StubX, clk.StubY - clock->Outputs[0]->StubY);
    Board().CreateSegment(QPoint(clock->Outputs[0]->StubX, clock->Outputs[0]->StubY), QPoint(clk.StubX, clk.StubY));
    read->SetInputCount(static_cast<int>(component->Outputs.size()));
    read->MoveBy(component->BodyRect.Right + 2000 - read->X, component->Y - read->Y);
    std::vector<std::string> readsLabel;
    for (std::size_t k = 0; k < component->Outputs.size(); ++k) {
        const TBauteilPin& output = *component->Outputs[k];
        readsLabel.push_back(output.PinLabel.str());
        Board().CreateSegment(QPoint(output.StubX, output.StubY), QPoint(read->Inputs[k]->StubX, read->Inputs[k]->StubY));
    }
    Board().CleanUpAll();
    const std::vector<test::TPinWires> wires = test::NotePinWires(Board(), *component);

    // What the circuit reads and what the component's outputs hold: while ERR says valid, every
    // register holds what the server sent.
    int claims = 0;
    const auto judge = [&] {
        std::map<std::string, long double> circuit;
        for (std::size_t k = 0; k < readsLabel.size() && k < read->Last.size(); ++k) circuit[readsLabel[k]] = read->Last[k];
        std::map<std::string, long double> outputs;
        for (const auto& output : component->Outputs) outputs[output->PinLabel.str()] = output->Value;
        for (const auto* values : {&circuit, &outputs}) {
            const auto err = values->find("ERR");
            if (err == values->end() || err->second != 0.0L) continue;
            for (const auto& [label, value] : *values) {
                if (label.rfind("REG", 0) == 0 && value != 100.0L + std::stoi(label.substr(3))) ++claims;
            }
        }
    };
    Panel()->Options.InternalBtn = true;
    auto* configuration = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
    ASSERT_NE(configuration, nullptr);
    handler = [](QWidget* modal) { return ConfirmAny(modal); };
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeModalWidget() == nullptr; }, 60000));
    ASSERT_TRUE(SpinUntil([&] { return server.Requests >= 2 && read->Last.size() == readsLabel.size(); }, 60000));
    const int64_t from = Board().StepCounter;
    ASSERT_TRUE(SpinUntil([&] { return Board().StepCounter >= from + 3; }, 60000));

    // "Kanäle" 3 in the run's window.
    TRoadWalk three(&channels, true);
    three.WaitForSteps([this] { return Board().StepCounter; });
    ASSERT_NO_FATAL_FAILURE(InTheRun(*configuration, *component, three));
    ASSERT_TRUE(three.Offered());
    ASSERT_EQ(driver.DataPort().PinCount(), 3);
    const int asked = server.Requests;
    // The server keeps getting requests, and the circuit gets the third register.
    const bool asking = SpinUntil(
        [&] {
            judge();
            return server.Requests >= asked + 3;
        },
        60000);
    EXPECT_TRUE(asking) << server.Requests - asked << " requests after the window";
    test::ExpectRemainingPinsKeepTheirWires(Board(), *component, wires, true);
    EXPECT_EQ(claims, 0) << "a register read a value the server never sent while ERR said valid";
    for (const auto& output : component->Outputs) {
        const std::string label = output->PinLabel.str();
        if (label.rfind("REG", 0) == 0) {
            EXPECT_EQ(output->Value, 100.0L + std::stoi(label.substr(3))) << label;
        }
    }
    ASSERT_NO_FATAL_FAILURE(StopRunByKey());
    handler = nullptr;
    Panel()->Options.InternalBtn = false;
}

}  // namespace
}  // namespace nemrix
