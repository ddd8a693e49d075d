// A driver's pin table and its pins' settings on every road that reads or changes them.
//
// The table: a Phidgets device placed while it answers one layout and then gone, or another model
// in its place. On every road that reads the driver's table again (the hardware window's OK, by
// Ctrl+H and by the panel's button during a run; the project saved and opened; the driver's own
// dialog confirmed; the packaged program started) the component takes the driver's pins at once:
// its pins are the table's, the pins that remain keep their wires, the run starts and steps, and a
// layout as placed changes nothing (the comments stay).
//
// The records: every driver class, as placed and after each of its dialog's list and number rows
// changed (the user's keys on the row, the dialog's OK), its every pin given a comment (and a range
// where the pin has one to edit): the pins that remain through the row keep what they had, and
// every pin keeps it through copy and paste with the keys and through the project saved and opened.
#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/ProjectFile.h"
#include "core/files/Startup.h"
#include "core/run/RetainedStates.h"
#include "core/ui/CloseTimer.h"
#include "core/stream/Codepage.h"
#include "core/ui/AllLibraries.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/DialogRows.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/PinProbes.h"
#include "core/ui/PinWires.h"
#include "core/ui/RunWindowTest.h"
#include "frontpanel/ui/Frontpl.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/ui/DLG_Hardware.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using test::Ready;
using test::SpinUntil;

// The pins of the driver's ports with what a user gives them, port by port.
std::vector<std::string> PinSettings(TIOInterface& driver) {
    std::vector<std::string> pins;
    for (const auto& port : driver.SubPorts) {
        for (const auto& pin : port->Pins) {
            std::ostringstream line;
            line << port->Name << " [" << pin->Label << "] \"" << pin->Description << "\" range " << double(pin->RangeMin)
                 << ".." << double(pin->RangeMax) << " factor " << double(pin->Factor) << " offset "
                 << double(pin->Offset) << " direction " << int(pin->Direction);
            pins.push_back(line.str());
        }
    }
    return pins;
}

// Each pin by its port and label: what it has.
std::map<std::string, std::string> PinsByPlace(TIOInterface& driver) {
    std::map<std::string, std::string> pins;
    for (std::size_t p = 0; p < driver.SubPorts.size(); ++p) {
        const auto& port = driver.SubPorts[p];
        for (std::size_t i = 0; i < port->Pins.size(); ++i) {
            const TPin& pin = *port->Pins[i];
            std::ostringstream key;
            key << p << " " << port->Name << " " << i << " [" << pin.Label << "]";
            std::ostringstream value;
            // A range the user does not edit is the driver's to set (a row of a measuring range).
            value << "\"" << pin.Description << "\"";
            if (pin.RangeEditable) value << " range " << double(pin.RangeMin) << ".." << double(pin.RangeMax);
            pins[key.str()] = value.str();
        }
    }
    return pins;
}

// Drivers whose pins' edited range is symmetric: the LabJack U12's analog inputs take the range of
// the channel dialog's choice (plus and minus the same voltage), and a record read gives them so.
bool SymmetricRanges(const TIOInterface& driver) { return driver.ClassName() == "TLabJack_U12"; }

// Every pin a comment of its own (and a range where the pin's range is the user's to edit).
void GiveSettings(TIOInterface& driver, const std::string& mark) {
    const bool symmetric = SymmetricRanges(driver);
    for (std::size_t p = 0; p < driver.SubPorts.size(); ++p) {
        auto& port = driver.SubPorts[p];
        for (std::size_t i = 0; i < port->Pins.size(); ++i) {
            TPin& pin = *port->Pins[i];
            pin.Description = "Kessel " + mark + "." + std::to_string(p) + "." + std::to_string(i);
            if (pin.RangeEditable) {
                pin.RangeMin = symmetric ? -20.0L : -3.0L;
                pin.RangeMax = symmetric ? 20.0L : 77.0L;
            }
        }
    }
}

// The component's pins by their labels, inputs then outputs.
std::vector<std::string> ComponentPins(const TIOBauteil& component) {
    std::vector<std::string> pins;
    for (const auto& pin : component.Inputs) pins.push_back("in " + pin->PinLabel);
    for (const auto& pin : component.Outputs) pins.push_back("out " + pin->PinLabel);
    return pins;
}

// Where the component's pins differ from its driver's table; empty when they are the table's.
std::string TableMismatch(TBTHardware& component) {
    TIOInterface& driver = *component.Driver;
    // A driver whose every input is a pin of its ports (no clock of its own, as the Phidgets).
    std::size_t inputs = 0;
    std::size_t outputs = 0;
    for (const auto& port : driver.SubPorts) {
        for (const auto& pin : port->Pins) ++(pin->Direction == 1 ? inputs : outputs);
    }
    std::ostringstream text;
    if (component.Inputs.size() != inputs || component.Outputs.size() != outputs) {
        text << "the component has " << component.Inputs.size() << " inputs and " << component.Outputs.size()
             << " outputs, the driver's table " << inputs << " and " << outputs;
    }
    return text.str();
}

// A pin of another component of the board by its component's tag and number, its side and place
// (what a board saved and opened again has, too).
std::string PinOfBoard(TPlatine& board, const TBauteilPin* pin) {
    for (const auto& object : board.Objects) {
        const auto* component = dynamic_cast<const TIOBauteil*>(object.get());
        if (component == nullptr) continue;
        const std::string name = component->TypeTag + std::to_string(component->Number);
        for (std::size_t k = 0; k < component->Inputs.size(); ++k) {
            if (component->Inputs[k].get() == pin) return name + " input " + std::to_string(k);
        }
        for (std::size_t k = 0; k < component->Outputs.size(); ++k) {
            if (component->Outputs[k].get() == pin) return name + " output " + std::to_string(k);
        }
    }
    return "a pin of no component";
}

// Every pin of the component by its side, label and count, with the pins its wires reach.
std::map<std::string, std::set<std::string>> NetsOf(TPlatine& board, TIOBauteil& component) {
    std::map<std::string, std::set<std::string>> nets;
    test::ForEachNamedPin(component, [&](const test::TPinName& name, const TBauteilPin& pin) {
        std::set<std::string>& net = nets[test::Text(name)];
        for (const test::TPinName& reached : test::NetAt(board, component, QPoint(pin.StubX, pin.StubY))) {
            net.insert(reached.other == nullptr ? test::Text(reached) : PinOfBoard(board, reached.other));
        }
    });
    return nets;
}

// The pins that remain (of the same side and label) reach what they reached.
void ExpectRemainingPinsKeepTheirNets(const std::map<std::string, std::set<std::string>>& before,
                                      const std::map<std::string, std::set<std::string>>& after) {
    for (const auto& [pin, net] : after) {
        const auto was = before.find(pin);
        if (was == before.end()) continue;
        EXPECT_EQ(net, was->second) << pin << ": its wires reach other pins";
        EXPECT_FALSE(net.empty()) << pin << ": no wire on it";
    }
}

class DriverTablesAndRecords : public test::BoardClickTest {
protected:
    void SetUp() override {
        BoardClickTest::SetUp();
        quick_.setInterval(1);
        QObject::connect(&quick_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && handler) handler(modal);
        });
        quick_.start();
        handler = [this](QWidget* modal) { return Answer(modal); };
    }
    void TearDown() override {
        quick_.stop();
        handler = nullptr;
        qunsetenv("FAKE_PHIDGET_COUNTS");
        qunsetenv("FAKE_PHIDGET_COUNT_FAIL");
        BoardClickTest::TearDown();
    }

    // The windows as they come up: a message noted and confirmed; the hardware window's OK; the
    // property dialog: the row to change first (when one is asked for), then its OK.
    bool Answer(QWidget* modal) {
        if (std::find(answered_.begin(), answered_.end(), modal) != answered_.end()) return true;
        if (!Ready(modal)) {
            if (modal->isVisible()) QApplication::setActiveWindow(modal);
            return true;
        }
        answered_.emplace_back(modal);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.push_back(ToCp1252(box->text()));
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (ok == nullptr && !box->buttons().isEmpty()) ok = box->buttons().front();
            QTimer::singleShot(0, box, [ok, box] { ok != nullptr ? QTest::mouseClick(ok, Qt::LeftButton) : void(box->close()); });
            return true;
        }
        if (auto* overview = qobject_cast<THardware_Dlg*>(modal)) {
            ++overviews;
            QTimer::singleShot(0, overview->OKBtn, [ok = overview->OKBtn] { QTest::mouseClick(ok, Qt::LeftButton); });
            return true;
        }
        if (auto* dialog = qobject_cast<TDefault_Dlg*>(modal)) {
            ++dialogs;
            if (rows.empty()) rows = test::RowsOf(*dialog);
            if (change != nullptr) changed = test::ChangeRow(*dialog, *change);
            QTimer::singleShot(0, dialog->OKBtn, [ok = dialog->OKBtn] { QTest::mouseClick(ok, Qt::LeftButton); });
            return true;
        }
        if (!test::ConfirmAny(modal)) QTimer::singleShot(0, modal, [modal] { modal->close(); });
        return true;
    }

    // The component's dialog by a double click, with the row changed (or none), its OK.
    void Dialog(TIOBauteil& component, const test::TRow* row) {
        answered_.clear();
        change = row;
        changed = false;
        DoubleClick(component);
        EXPECT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        change = nullptr;
    }

    // The hardware window by Ctrl+H, confirmed untouched.
    void HardwareWindowByKey() {
        answered_.clear();
        const int before = overviews;
        Activate(*form);
        QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
        EXPECT_TRUE(SpinUntil([&] { return overviews > before && QApplication::activeModalWidget() == nullptr; }, 60000));
    }

    // The selected component copied and pasted with the keys: the pasted one.
    TBTHardware* CopyAndPaste(TIOBauteil& component) {
        Activate(*form);
        Board().SelectAll(false);
        QTest::mouseClick(Port(), Qt::LeftButton, {}, BodyCentre(component));
        if (Board().SelectedCount() != 1) return nullptr;
        const std::size_t before = Board().Objects.size();
        QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
        if (Board().Objects.size() != before + 1) return nullptr;
        return dynamic_cast<TBTHardware*>(Board().Objects.back().get());
    }

    // The project saved and opened again: its one hardware component.
    TBTHardware* SavedAndOpened() {
        const std::string project = ToCp1252(folder_.path()) + "/tables.prj";
        if (!form->Projects().SaveProject(project).Ok) return nullptr;
        if (!form->Projects().OpenProject(project).Ok) return nullptr;
        for (const auto& object : Board().Objects) {
            if (auto* hardware = dynamic_cast<TBTHardware*>(object.get())) return hardware;
        }
        return nullptr;
    }

    // F9, some steps, Esc: what went wrong ("" when the run stepped without a message).
    std::string RunSteps() {
        messages.clear();
        StartRunByKey();
        const int64_t until = Board().StepCounter + 3;
        const bool stepped = SpinUntil([&] { return !form->Run().Running() || Board().StepCounter >= until; }, 60000);
        const bool running = form->Run().Running();
        if (running) StopRunByKey();
        SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000);
        std::string said;
        for (const std::string& message : messages) said += " \"" + message + "\"";
        if (!stepped || !running) return "the run did not step:" + said;
        return messages.empty() ? std::string() : "the run said" + said;
    }

    // The component of the class as the palette brings it, its pins given settings, with a wire on
    // every pin: a probe drives each input, one reads each output. Null when one did not come.
    TBTHardware* PlaceWired(const char* name) {
        auto* component = dynamic_cast<TBTHardware*>(PasteByName(name));
        if (component == nullptr) return nullptr;
        GiveSettings(*component->Driver, "p");
        auto* drive = dynamic_cast<test::TPinDriveProbe*>(PasteByName("TPinDriveProbe"));
        auto* read = dynamic_cast<test::TPinReadProbe*>(PasteByName("TPinReadProbe"));
        if (drive == nullptr || read == nullptr) return nullptr;
        test::WireUp(Board(), *drive, *component, *read, 6000, 3000);
        return component;
    }

    std::function<bool(QWidget*)> Answerer() {
        return [this](QWidget* modal) { return Answer(modal); };
    }

    std::vector<std::string> messages;
    std::vector<test::TRow> rows;  // the rows of the last dialog, as it first came up
    const test::TRow* change = nullptr;
    bool changed = false;
    int dialogs = 0;
    int overviews = 0;

private:
    QTimer quick_;
    QTemporaryDir folder_;
    std::vector<QPointer<QWidget>> answered_;
};

const char* const kPhidgets[] = {"TPhidgets_IFK",  "TPhidgets_ACCEL", "TPhidgets_TEMP",
                                 "TPhidgets_RFID", "TPhidgets_Servo", "TPhidgets_Encoder"};

TEST_F(DriverTablesAndRecords, APhidgetsDeviceGoneOrAnotherModelGivesTheComponentItsTableOnEveryRoad) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::TQuietMachine machine;
    test::TAllLibraries libraries;
    RegisterClass<test::TPinDriveProbe>();
    RegisterClass<test::TPinReadProbe>();
    form->Run().SetSpeed(false);
    Panel()->Options.HWBtn = true;
    auto* hardwareButton = Panel()->findChild<QToolButton*>(QStringLiteral("HWBtn"));
    ASSERT_NE(hardwareButton, nullptr);

    enum class TRoad { HardwareWindow, HardwareWindowInARun, SavedAndOpened, OwnDialog };
    const struct {
        TRoad road;
        const char* text;
    } roads[] = {{TRoad::HardwareWindow, "Ctrl+H, OK"},
                 {TRoad::HardwareWindowInARun, "the panel's hardware window in a run, OK"},
                 {TRoad::SavedAndOpened, "saved and opened"},
                 {TRoad::OwnDialog, "its dialog, OK"}};
    const struct {
        const char* text;
        const char* counts;
        bool fail;
    } devices[] = {{"as placed", "8,8,8", false}, {"gone", "8,8,8", true}, {"another model", "4,2,6", false}};

    for (const char* name : kPhidgets) {
        for (const auto& road : roads) {
            for (const auto& device : devices) {
                SCOPED_TRACE(std::string(name) + ", " + road.text + ", device " + device.text);
                form->Projects().NewProject();
                // A new project's panel shows the buttons its options give.
                Panel()->Options.HWBtn = true;
                qputenv("FAKE_PHIDGET_COUNTS", "8,8,8");
                qunsetenv("FAKE_PHIDGET_COUNT_FAIL");
                TBTHardware* component = PlaceWired(name);
                ASSERT_NE(component, nullptr);
                component->RuntimeAdjustable = true;
                const std::vector<std::string> placed = PinSettings(*component->Driver);
                ASSERT_EQ(TableMismatch(*component), "");
                const std::vector<test::TPinWires> wires = test::NotePinWires(Board(), *component);
                const std::map<std::string, std::set<std::string>> nets = NetsOf(Board(), *component);

                qputenv("FAKE_PHIDGET_COUNTS", device.counts);
                if (device.fail) qputenv("FAKE_PHIDGET_COUNT_FAIL", "1");
                switch (road.road) {
                    case TRoad::HardwareWindow:
                        HardwareWindowByKey();
                        break;
                    case TRoad::HardwareWindowInARun: {
                        messages.clear();
                        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
                        ASSERT_TRUE(SpinUntil([&] { return Board().StepCounter >= 1; }, 60000));
                        const int before = overviews;
                        test::ClickInPanelWindow(*hardwareButton);
                        EXPECT_TRUE(SpinUntil([&] { return overviews > before && QApplication::activeModalWidget() == nullptr; }, 60000));
                        EXPECT_EQ(TableMismatch(*component), "") << "in the run";
                        test::ExpectRemainingPinsKeepTheirWires(Board(), *component, wires, true);
                        const int64_t until = Board().StepCounter + 3;
                        EXPECT_TRUE(SpinUntil([&] { return !form->Run().Running() || Board().StepCounter >= until; }, 60000));
                        EXPECT_TRUE(form->Run().Running()) << "the run goes on";
                        if (form->Run().Running()) StopRunByKey();
                        SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000);
                        EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
                        break;
                    }
                    case TRoad::SavedAndOpened:
                        component = SavedAndOpened();
                        ASSERT_NE(component, nullptr);
                        break;
                    case TRoad::OwnDialog:
                        Dialog(*component, nullptr);
                        break;
                }
                EXPECT_EQ(TableMismatch(*component), "");
                if (road.road != TRoad::SavedAndOpened) {
                    test::ExpectRemainingPinsKeepTheirWires(Board(), *component, wires, false);
                }
                ExpectRemainingPinsKeepTheirNets(nets, NetsOf(Board(), *component));
                if (!device.fail && std::string(device.counts) == "8,8,8") {
                    EXPECT_EQ(PinSettings(*component->Driver), placed) << "a layout as placed changes nothing";
                }
                // The next start runs on the table the component has.
                EXPECT_EQ(RunSteps(), "");
                EXPECT_EQ(TableMismatch(*component), "");
                ExpectRemainingPinsKeepTheirNets(nets, NetsOf(Board(), *component));
            }
        }
    }
    form->Projects().NewProject();
    Panel()->Options.HWBtn = false;
}

// The packaged program started while the device answers as placed, is gone or is another model:
// the project read and the settings file read at the run's start both read the device's layout.
// The run steps on the driver's table, and the pins that remain keep their wires.
TEST_F(DriverTablesAndRecords, APackagedStartOnAnotherDeviceGivesTheComponentItsTableAndKeepsTheWires) {
    test::ScopedLanguage german(0);
    test::TQuietMachine machine;
    test::TAllLibraries libraries;
    RegisterClass<test::TPinDriveProbe>();
    RegisterClass<test::TPinReadProbe>();
    const struct {
        const char* text;
        const char* counts;
        bool fail;
    } devices[] = {{"as placed", "8,8,8", false}, {"gone", "8,8,8", true}, {"another model", "4,2,6", false}};
    QTemporaryDir packages;
    ASSERT_TRUE(packages.isValid());
    int n = 0;
    for (const char* name : kPhidgets) {
        for (const auto& device : devices) {
            SCOPED_TRACE(std::string(name) + ", device " + device.text);
            qputenv("FAKE_PHIDGET_COUNTS", "8,8,8");
            qunsetenv("FAKE_PHIDGET_COUNT_FAIL");
            form.reset();
            ASSERT_NO_FATAL_FAILURE(Start());
            TBTHardware* component = PlaceWired(name);
            ASSERT_NE(component, nullptr);
            const std::vector<std::string> placed = PinSettings(*component->Driver);
            const std::map<std::string, std::set<std::string>> nets = NetsOf(Board(), *component);

            // The package: the project and the drivers' settings file beside the program.
            const QString package = packages.path() + QStringLiteral("/p%1/").arg(++n);
            ASSERT_TRUE(QDir().mkpath(package));
            form->Projects().SetPackagedMode(true);
            ASSERT_TRUE(form->Projects().SavePackagedProject(PathFromQ(package)).Ok);
            form->Projects().SetPackagedMode(false);
            ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("Settings")));
            ASSERT_TRUE(WriteHardwareSettings(Board(), HardwareIniName(PathFromQ(package))));
            form.reset();

            qputenv("FAKE_PHIDGET_COUNTS", device.counts);
            if (device.fail) qputenv("FAKE_PHIDGET_COUNT_FAIL", "1");
            messages.clear();
            TForm1::TOptions options;
            options.ExecutablePath = package + QStringLiteral("anlage");
            options.ShowSplash = false;
            form = CreateMainForms(std::move(options));
            ASSERT_TRUE(form->RuntimeMode());
            form->show();
            ASSERT_TRUE(SpinUntil([&] { return form->Run().Running(); }, 60000));
            ASSERT_TRUE(SpinUntil([&] { return !form->Run().Running() || Board().StepCounter >= 3; }, 60000));
            EXPECT_TRUE(form->Run().Running()) << "the run goes on";
            TBTHardware* started = nullptr;
            for (const auto& object : Board().Objects) {
                if (auto* hardware = dynamic_cast<TBTHardware*>(object.get())) started = hardware;
            }
            ASSERT_NE(started, nullptr);
            EXPECT_EQ(TableMismatch(*started), "");
            ExpectRemainingPinsKeepTheirNets(nets, NetsOf(Board(), *started));
            if (!device.fail && std::string(device.counts) == "8,8,8") {
                EXPECT_EQ(PinSettings(*started->Driver), placed) << "a layout as placed changes nothing";
            }
            EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages.front());
            form->close();
            ASSERT_TRUE(SpinUntil([&] { return !form->isVisible() && !form->CloseTimer().Enabled(); }, 30000));
        }
    }
}

// Rows that give the port pins of another kind under the labels of the old ones (their pins are
// not the pins that were there), and drivers whose pins' ranges follow a setting of their own at
// their dialog's OK (the pins keep their settings through the records).
struct TOtherKind {
    const char* name;
    const char* row;  // nullptr: every round; "": every row changed
    const char* why;
};
const TOtherKind kOtherKinds[] = {
    {"TPMD1008", "Modus", "differential inputs are pins of another kind (range and coupling)"},
    {"TPMD1208FS", "Modus", "differential inputs are pins of another kind (range and coupling)"},
    {"TPMD1208LS", "Modus", "differential inputs are pins of another kind (range and coupling)"},
    {"TPMD1408FS", "Modus", "differential inputs are pins of another kind (range and coupling)"},
    {"TWettersensor", "Adresse", "another address is another sensor with its own measurand"},
    {"TIDSInterface", "Device", "another device leaves the port standing for no subdevice"},
    {"TDAC416", "", "every OK of its dialog gives the outputs the range of the card's range and mode rows"},
};

const TOtherKind* OtherKind(const std::string& name, const test::TRow* row) {
    for (const TOtherKind& kind : kOtherKinds) {
        if (name != kind.name) continue;
        if (kind.row == nullptr || (row != nullptr && ToCp1252(row->caption).rfind(kind.row, 0) == 0)) return &kind;
    }
    return nullptr;
}

TEST_F(DriverTablesAndRecords, EveryPinThatRemainsKeepsItsSettingsThroughEveryRowAndEveryRecordRoad) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::TQuietMachine machine;
    test::TAllLibraries libraries;
    qputenv("FAKE_PHIDGET_COUNTS", "8,8,8");

    std::size_t walked = 0;
    int rowsWalked = 0;
    for (const std::string& name : test::PlaceableClasses()) {
        if (!FindClass(name).InheritsFrom(TIOInterface::ClassInfo())) continue;
        ++walked;
        SCOPED_TRACE(name);
        form->Projects().NewProject();
        auto* component = dynamic_cast<TBTHardware*>(PasteByName(name));
        EXPECT_NE(component, nullptr);
        if (component == nullptr) continue;
        // The dialog's rows, as it comes up first.
        rows.clear();
        dialogs = 0;
        Dialog(*component, nullptr);
        const std::vector<test::TRow> shown = rows;

        // Round 0 as placed, then one round after each list and number row changed.
        for (std::size_t round = 0; round <= shown.size(); ++round) {
            const test::TRow* row = round == 0 ? nullptr : &shown[round - 1];
            if (row != nullptr && row->kind != test::TRowKind::List && row->kind != test::TRowKind::Number) continue;
            SCOPED_TRACE(row == nullptr ? std::string("as placed") : "row " + ToCp1252(row->caption));
            const TOtherKind* kind = OtherKind(name, row);
            const bool otherKind = kind != nullptr;
            // The settings given after the dialog's OK go through the records all the same.
            const bool otherRecords = otherKind && (kind->row == nullptr || *kind->row != '\0');
            GiveSettings(*component->Driver, std::to_string(round));
            if (row != nullptr) {
                const std::map<std::string, std::string> before = PinsByPlace(*component->Driver);
                Dialog(*component, row);
                if (!changed) continue;
                ++rowsWalked;
                // A pin at its place with its label remains: it keeps what it had.
                for (const auto& [place, settings] : PinsByPlace(*component->Driver)) {
                    const auto was = before.find(place);
                    if (was == before.end()) continue;
                    if (!otherKind) {
                        EXPECT_EQ(settings, was->second) << place;
                    } else if (!otherRecords) {
                        // A range the row gives: the comment stays.
                        EXPECT_EQ(settings.substr(0, settings.find(" range")), was->second.substr(0, was->second.find(" range")))
                            << place;
                    }
                }
                GiveSettings(*component->Driver, std::to_string(round));
            }
            const std::vector<std::string> settings = PinSettings(*component->Driver);
            const std::vector<std::string> pins = ComponentPins(*component);

            TBTHardware* pasted = CopyAndPaste(*component);
            EXPECT_NE(pasted, nullptr) << "copied and pasted";
            if (pasted != nullptr) {
                if (!otherRecords) {
                    EXPECT_EQ(PinSettings(*pasted->Driver), settings) << "copied and pasted";
                }
                EXPECT_EQ(ComponentPins(*pasted), pins) << "copied and pasted";
                Remove(pasted);
            }

            component = SavedAndOpened();
            EXPECT_NE(component, nullptr) << "saved and opened";
            if (component == nullptr) break;
            if (!otherRecords) {
                EXPECT_EQ(PinSettings(*component->Driver), settings) << "saved and opened";
            }
            EXPECT_EQ(ComponentPins(*component), pins) << "saved and opened";
        }
    }
    form->Projects().NewProject();
    EXPECT_GT(walked, 200u);
    EXPECT_GT(rowsWalked, 100);
}

}  // namespace
}  // namespace nemrix
