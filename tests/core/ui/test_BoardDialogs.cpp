// The properties of what lies on the board, opened the user's way in the main window: a double
// click on a component and the component menu's "Eigenschaften" open its dialog exactly when the
// component has one (every registered component class, each driver in a hardware component), the
// LED's and the Y(t) recorder's dialogs switch on their pins, "Weitere Informationen..." opens
// the maker's information for a hardware component of every driver age, the Calvir module's
// configuration confirmed unchanged keeps its COM port, every component's dialog confirmed with OK
// untouched leaves its record as it was (a device or board this machine lacks too, in every
// driver with a device or board row, while what the user chooses in that row, "Kein" included, is
// taken; a stored value a list row does not offer too, shown as an entry of its own that says what
// it is: a meter's device name, a port by the list's numbering, "NONE" for the IDS's subdevice
// without a device, an EasyBus address beyond the bus's), the hardware overview's change dialog
// shows every list line's value so and keeps it, Enter in a field confirms the dialog, and every
// COM number a COM row offers is kept on every road.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>
#include <set>

#include "app/ComponentLibraries.h"
#include "core/board/BT_Makro.h"
#include "core/stream/IniFile.h"
#include "core/ui/BoardView.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/MainFormFixture.h"
#include "components/analog/BT_Mittelwert.h"
#include "components/system/BT_Audio_Trigger.h"
#include "components/system/BT_EXE.h"
#include "components/system/Bt_sendmessage.h"
#include "components/system/HotkeyCommon.h"
#include "frontpanel/elements/BT_LED.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/boards/IO_ELV_BAT.h"
#include "hardware/boards/DLL_FtLib.h"
#include "hardware/boards/DLL_Oldaapi32.h"
#include "hardware/boards/DLL_meIDS.h"
#include "hardware/boards/io_DT_OpenLayer.h"
#include "hardware/boards/io_Meilhaus_IDS.h"
#include "hardware/boards/io_Velleman_K8000.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/IO_srial.h"
#include "hardware/framework/ui/DLG_Hardware.h"
#include "hardware/modules/DLL_EasyBus.h"
#include "hardware/modules/IO_EasyBus.h"
#include "hardware/modules/IO_HID_OAK.h"
#include "hardware/meters/Io_HID_dmm.h"
#include "hardware/meters/Io_dmm.h"
#include "hardware/protocols/IO_MIDI.h"
#include "platform/FakeSerialDevice.h"
#include "platform/FileName.h"
#include "platform/HidDevice.h"
#include "platform/Joystick.h"
#include "platform/MidiDevices.h"
#include "platform/VendorLibrary.h"
#include "uikit/ui/KitListBox.h"
#include "uikit/ui/KitSpinEdit.h"

namespace nemrix {
namespace {

using test::PickWithKeys;
using test::SpinUntil;

// The OK of a modal window: the property dialog's, a message box's, or that of a window of the
// driver's own (a note that what it needs is missing).
QAbstractButton* OkOf(QWidget* modal) {
    if (modal->objectName() == QLatin1String("Default_Dlg")) {
        if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("OKBtn"))) return ok;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) return ok;
    }
    for (QPushButton* button : modal->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QLatin1String("OK")) return button;
    }
    return nullptr;
}

// The component classes that have a property dialog. A component of a class not named here (and
// no hardware component) has none: its double click and its "Eigenschaften" open nothing.
const std::set<std::string>& ClassesWithDialogs() {
    static const std::set<std::string> classes = {
        // Gates (not the inverter), clocks, timing, memories, bus components.
        "TBTAnd", "TBTOr", "TBTNand", "TBTNor", "TBTExor", "TBTTaktgeber", "TBTHiTakt", "TBTMonoFlop",
        "TBTMonoFlopDyn", "TBTOnOffDelay", "TBTVerzoegerung", "TBTRAM", "TBTROM", "TBTBustreiber",
        "TBTAdressdekoder", "TBT_I2C_Master",
        // Text components.
        "TBT_Str_Fest", "TBTStrPlus", "TBTStrFormat", "TBTStrParts", "TBTStrMux", "TBTStrInfo",
        // Arithmetic, formula, control, converters, maths, sources, analog blocks.
        "TBTAdd", "TBTSub", "TBTMul", "TBTDiv", "TBTFormel", "TBTIntegrierer", "TBTDifferenzierer", "TBTPT1",
        "TBTPT2", "TBTDT1", "TBT_PI_Regler", "TBT_PID_Regler", "TBT_PD_Regler", "TBTADC", "TBTDAC", "TBTMath",
        "TBTPolynom", "TBT_AnalogDelay", "TBTFest", "TBTMittelwert", "TBTKorrekturtabelle", "TBTJump",
        "TBTJumpTarget", "TBTRandom", "TBTGain", "TBTOffset", "TBTAnalogMux", "TBTAnalogDemux",
        // Data, files, outside programs, sound, hotkeys.
        "TBTMesswertRecorder", "TBTSampler", "TBTFileRead", "TBTFileWrite", "TBTFileReadLine", "TBTDLL",
        "TBT_DDE_Server", "TBT_DDE_Client", "TBT_DDE_Client_Poke", "TBtSendMessage", "TBTAudioTrigger", "TBTSound",
        "TBTEmailSenden", "TBTEXE", "TBTHotkey_Empfangen", "TBTHotkey_Senden",
        // Front-panel components with a dialog of their own, and the macro pin.
        "TBTLed", "TBTTextDisplay", "TBTGraf", "TBTTabelle", "TBTTrigger", "TBTAuswahlliste", "TBTFPActivate",
        "TBTPin"};
    return classes;
}

// What the user opens: the shared property dialog (cancelled at once) and any window of its own
// (closed as soon as it is up).
class TOpenedDialogs : public TPropDialogPresenter {
public:
    TOpenedDialogs() : previous_(PropDialogPresenter()) {
        SetPropDialogPresenter(this);
        closer_.setInterval(0);
        QObject::connect(&closer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++Count;
                modal->close();
            }
        });
        closer_.start();
    }
    ~TOpenedDialogs() override { SetPropDialogPresenter(previous_); }
    int Execute(TPropDialog&) override {
        ++Count;
        return 2;
    }
    int Count = 0;

private:
    TPropDialogPresenter* previous_;
    QTimer closer_;
};

class BoardDialogs : public test::BoardClickTest {};

TEST_F(BoardDialogs, DoubleClickAndPropertiesOpenADialogExactlyWhereTheComponentHasOne) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::vector<std::string> names = test::PlaceableClasses();
    ASSERT_GT(names.size(), 200u);
    test::ScopedErrorReports errors;
    int withDialog = 0;
    for (const std::string& name : names) {
        if (name == "TBoardTestGate" || name == "TBoardTestLamp") continue;  // this fixture's own
        SCOPED_TRACE(name);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        const bool hardware = dynamic_cast<TBTHardware*>(component) != nullptr;
        const bool expected = hardware || ClassesWithDialogs().count(name) != 0;
        withDialog += expected ? 1 : 0;
        // A hardware component's dialog may come with a window of its driver's (a library the
        // driver needs and does not find): one window at least.
        const auto expect = [&](int count, const char* way) {
            if (hardware) {
                EXPECT_GE(count, 1) << way;
            } else {
                EXPECT_EQ(count, expected ? 1 : 0) << way;
            }
        };
        {
            TOpenedDialogs opened;
            handler = [&opened](QWidget* modal) {
                ++opened.Count;
                modal->close();
                return true;
            };
            DoubleClick(*component);
            expect(opened.Count, "double click");
        }
        {
            TOpenedDialogs opened;
            handler = [&opened](QWidget* modal) {
                ++opened.Count;
                modal->close();
                return true;
            };
            ASSERT_NO_FATAL_FAILURE(MenuCommand(*component, "Eigenschaften"));
            expect(opened.Count, "\"Eigenschaften\"");
        }
        handler = nullptr;
        Remove(component);
    }
    EXPECT_GT(withDialog, 0);
}

// The check row of a real property dialog ticked and the dialog confirmed with its OK button.
bool TickAndConfirm(QWidget* modal) {
    if (modal->objectName() != QLatin1String("Default_Dlg")) return false;
    const QList<QCheckBox*> checks = modal->findChildren<QCheckBox*>();
    auto* ok = modal->findChild<QPushButton*>(QStringLiteral("OKBtn"));
    if (checks.size() != 1 || ok == nullptr) return false;
    QTest::mouseClick(checks.front(), Qt::LeftButton, {}, QPoint(6, checks.front()->height() / 2));  // its box
    QTest::mouseClick(ok, Qt::LeftButton);
    return true;
}

std::vector<std::string> Labels(const TIOBauteil::TPinList& pins) {
    std::vector<std::string> labels;
    for (const auto& pin : pins) labels.push_back(pin->PinLabel);
    return labels;
}

TEST_F(BoardDialogs, TheLedsSensorOutputsAndTheRecordersPlaybackAreSwitchedOnInTheirDialogs) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    int confirmed = 0;
    handler = [&](QWidget* modal) {
        if (!TickAndConfirm(modal)) return false;
        ++confirmed;
        return true;
    };
    auto* led = dynamic_cast<TBTLed*>(PasteByName("TBTLed"));
    ASSERT_NE(led, nullptr);
    EXPECT_TRUE(led->Outputs.empty());
    DoubleClick(*led);
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(Labels(led->Outputs), (std::vector<std::string>{"S", "R", "L"}));
    Remove(led);

    auto* recorder = dynamic_cast<TBTGraf*>(PasteByName("TBTGraf"));
    ASSERT_NE(recorder, nullptr);
    EXPECT_FALSE(recorder->AllowPlayback);
    ASSERT_NO_FATAL_FAILURE(MenuCommand(*recorder, "Eigenschaften"));
    EXPECT_TRUE(SpinUntil([&] { return confirmed == 2; }, 30000));
    EXPECT_TRUE(recorder->AllowPlayback);
    EXPECT_EQ(Labels(recorder->Inputs), (std::vector<std::string>{"|REC", "|STP", "E1", "E2", "E3", "E4", "|PLY"}));
    EXPECT_EQ(Labels(recorder->Outputs), (std::vector<std::string>{"REC", "PLY", "O4", "O3", "O2", "O1"}));
}

TEST_F(BoardDialogs, MoreInformationOpensTheMakersPageForOlderAndCurrentDrivers) {
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const char* name : {"TLPTInterface", "TVOLQUR_CALVIR"}) {
        SCOPED_TRACE(name);
        auto* hardware = dynamic_cast<TBTHardware*>(PasteByName(name));
        ASSERT_NE(hardware, nullptr);
        ASSERT_NE(hardware->Driver, nullptr);
        EXPECT_EQ(hardware->Driver->IsLegacy, std::string(name) == "TLPTInterface");
        QString shown;
        handler = [&](QWidget* modal) {
            if (modal->objectName() != QLatin1String("HerstellerDlg")) return false;
            shown = modal->windowTitle();
            modal->close();
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(MenuCommand(*hardware, "HerstellerDatenblattVertrieb1"));
        EXPECT_TRUE(SpinUntil([&] { return !shown.isEmpty(); }, 30000));
        EXPECT_EQ(shown.toStdString(), hardware->Driver->Name);
        handler = nullptr;
        Remove(hardware);
    }
}

// The Calvir module's properties: "Konfiguration" opens the configuration window, whose OK and
// then the properties' OK are pressed without a change.
TEST_F(BoardDialogs, TheCalvirConfigurationConfirmedUnchangedKeepsNoComPort) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    auto* hardware = dynamic_cast<TBTHardware*>(PasteByName("TVOLQUR_CALVIR"));
    ASSERT_NE(hardware, nullptr);
    auto* driver = dynamic_cast<TSerialInterface*>(hardware->Driver.get());
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->ComNumber(), 0);  // "Kein"
    int configurations = 0, properties = 0;
    handler = [&](QWidget* modal) {
        if (modal->objectName() == QLatin1String("Default_Dlg")) {
            if (configurations == 0) {
                for (QLabel* label : modal->findChildren<QLabel*>()) {
                    if (label->text() == QLatin1String("Konfiguration") && label->isVisible()) {
                        QTest::mouseClick(label, Qt::LeftButton);
                        return true;
                    }
                }
                return false;
            }
            ++properties;
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
            return true;
        }
        for (QPushButton* button : modal->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("OK")) {
                ++configurations;
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        }
        return false;
    };
    DoubleClick(*hardware);
    EXPECT_EQ(configurations, 1);
    EXPECT_EQ(properties, 1);
    EXPECT_EQ(driver->ComNumber(), 0);
}

// Every dialog opened by a double click on a fresh component, confirmed with its OK as it came
// up, leaves what the component stores as it was. A window the dialog brings of its own (a
// driver's note that its library is missing) is answered with its OK too.
TEST_F(BoardDialogs, EveryComponentsDialogConfirmedUntouchedKeepsItsRecord) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    int confirmed = 0;
    handler = [&](QWidget* modal) {
        QAbstractButton* ok = OkOf(modal);
        if (ok == nullptr) return false;
        ++confirmed;
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
    int walked = 0;
    for (const std::string& name : test::PlaceableClasses()) {
        if (name == "TBoardTestGate" || name == "TBoardTestLamp") continue;  // this fixture's own
        SCOPED_TRACE(name);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        if (dynamic_cast<TBTHardware*>(component) == nullptr && ClassesWithDialogs().count(name) == 0) {
            Remove(component);
            continue;
        }
        const auto confirmUntouched = [&] {
            const int dialogs = confirmed;
            DoubleClick(*component);
            ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
            EXPECT_GT(confirmed, dialogs);
        };
        // Three dialogs fill in a value when they first open: the DLL block's reserved user value
        // takes its instance number, the PCE driver's device row shows its one model and the
        // USB-AD16f fills an empty device name to open. From then on an untouched OK keeps all.
        if (name == "TBTDLL" || name == "TPCEInterface" || name == "TAD16f") {
            ASSERT_NO_FATAL_FAILURE(confirmUntouched());
        }
        const QByteArray before = test::RecordOf(*component);
        ASSERT_NO_FATAL_FAILURE(confirmUntouched());
        EXPECT_EQ(test::RecordOf(*component).toHex().toStdString(), before.toHex().toStdString());
        ++walked;
        Remove(component);
    }
    handler = nullptr;
    EXPECT_GT(walked, 100);
}

// The drop-down of the row with the caption in the dialog.
QComboBox* RowCombo(QWidget* dialog, const QString& caption) {
    for (auto* row : dialog->findChildren<TPropRowWidget*>()) {
        if (row->NameLabel->text() == caption) return row->findChild<QComboBox*>();
    }
    return nullptr;
}

// A USB device chosen in the "Gerät" row is taken; once the device is no longer attached the row
// shows it as an entry of its own, and OK untouched keeps the device the driver looks for. An Open
// Layers board stored with the project likewise shows by its name and outlives OK on a machine
// without the library.
TEST_F(BoardDialogs, TheDeviceRowTakesTheUsersChoiceAndOKUntouchedKeepsADeviceNotHere) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    // USB devices found by their ids: an Oak sensor and the ELV box.
    const struct {
        const char* name;
        uint16_t vendorId, productId;
    } devices[] = {{"TOak_Pressure", THID_OAK::kVendorId, 2}, {"TELV_BAT", TELV_BAT::kVendorId, TELV_BAT::kProductId}};
    for (const auto& c : devices) {
        SCOPED_TRACE(c.name);
        auto* hardware = dynamic_cast<TBTHardware*>(PasteByName(c.name));
        ASSERT_NE(hardware, nullptr);
        auto& driver = dynamic_cast<THIDInterface&>(*hardware->Driver);
        // The row shows the entry at startIndex (-1: the last), with the text `shown` when given.
        auto pressRowAndOK = [&](int startIndex, const std::vector<Qt::Key>& keys, const QString& shown) {
            bool answered = false;
            handler = [&](QWidget* modal) {
                if (answered || modal->objectName() != QLatin1String("Default_Dlg")) return false;
                answered = true;
                QApplication::setActiveWindow(modal);
                EXPECT_TRUE(SpinUntil([&] { return modal->isActiveWindow(); }, 30000));
                QComboBox* device = RowCombo(modal, QStringLiteral("Ger\u00e4t"));
                EXPECT_NE(device, nullptr);
                if (device != nullptr) {
                    EXPECT_EQ(device->currentIndex(), startIndex >= 0 ? startIndex : device->count() - 1);
                    if (!shown.isEmpty()) {
                        EXPECT_EQ(device->currentText(), shown);
                    }
                    for (int i = 0; i < 40 && QApplication::focusWidget() != device; ++i) {
                        QWidget* focus = QApplication::focusWidget();
                        QTest::keyClick(focus != nullptr ? focus : modal, Qt::Key_Tab);
                    }
                    EXPECT_EQ(QApplication::focusWidget(), device);
                    for (Qt::Key key : keys) QTest::keyClick(QApplication::focusWidget(), key);
                }
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
                return true;
            };
            DoubleClick(*hardware);
            EXPECT_TRUE(SpinUntil([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 30000));
            handler = nullptr;
            form->activateWindow();
            QApplication::setActiveWindow(form.get());
            EXPECT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
        };
        {
            platform::FakeHid hid;
            platform::ScopedHid scope(hid);
            for (const char* path : {"/dev/hidraw-a", "/dev/hidraw-b"}) {
                platform::FakeHid::Device device;
                device.path = path;
                device.description = c.name;
                device.vendorId = c.vendorId;
                device.productId = c.productId;
                device.product = path;
                hid.AddDevice(device);
            }
            // The first device is shown; the user goes down to the second.
            ASSERT_NO_FATAL_FAILURE(pressRowAndOK(1, {Qt::Key_Down}, QString()));
            EXPECT_EQ(driver.ChosenDevice.InstanceNumber, 2);
            EXPECT_EQ(driver.ChosenDevice.ProductId, c.productId);
        }
        {
            platform::FakeHid none;
            platform::ScopedHid scope(none);
            const QByteArray before = test::RecordOf(*hardware);
            // The device the user chose, after "Kein", by its name and number.
            ASSERT_NO_FATAL_FAILURE(pressRowAndOK(1, {}, QStringLiteral("%1: /dev/hidraw-b #2").arg(QLatin1String(c.name))));
            EXPECT_EQ(test::RecordOf(*hardware).toHex().toStdString(), before.toHex().toStdString());
            EXPECT_EQ(driver.ChosenDevice.InstanceNumber, 2);
            EXPECT_EQ(driver.ChosenDevice.VendorId, c.vendorId);
        }
        Remove(hardware);
    }

    // Without the library the board row lists only "Kein" and shows the board by its name: the
    // note and the dialog confirmed.
    auto* board = dynamic_cast<TBTHardware*>(PasteByName("TOpenLayer_DIN"));
    ASSERT_NE(board, nullptr);
    auto& subsystem = static_cast<TOpenLayerDevice&>(*board->Driver);
    // As a project made where the board was listed brings it.
    subsystem.BaseAddress = 2;
    subsystem.BoardName = "DT3010(00)";
    subsystem.UpdatePorts();
    const QByteArray before = test::RecordOf(*board);
    int confirmed = 0;
    handler = [&](QWidget* modal) {
        QAbstractButton* ok = nullptr;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) ok = box->button(QMessageBox::Ok);
        if (modal->objectName() == QLatin1String("Default_Dlg")) {
            EXPECT_EQ(RowCombo(modal, QStringLiteral("Ger\u00e4t"))->currentText().toStdString(), "DT3010(00)");
            ok = modal->findChild<QPushButton*>(QStringLiteral("OKBtn"));
        }
        if (ok == nullptr) return false;
        ++confirmed;
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
    DoubleClick(*board);
    EXPECT_TRUE(SpinUntil([&] { return confirmed == 2 && QApplication::activeModalWidget() == nullptr; }, 30000));
    handler = nullptr;
    EXPECT_EQ(test::RecordOf(*board).toHex().toStdString(), before.toHex().toStdString());
    EXPECT_EQ(subsystem.BoardName, "DT3010(00)");
    Remove(board);
}

// Board libraries that list boards and devices (stand-ins built with the tests): the Open Layers
// library lists "DT9812(00)" and "DT3010(00)", the IDS library two devices, the fischertechnik
// library no interface. Unloaded again at the end, as the other tests find them missing.
class TScopedBoardLibraries {
public:
    TScopedBoardLibraries() { platform::SetVendorLibraryFolder(NEMRIX_DIALOG_BOARDS_DIR); }
    ~TScopedBoardLibraries() {
        Oldaapi32Library().Unload();
        MeIDSLibrary().Unload();
        FtLibLibrary().Unload();
        platform::SetVendorLibraryFolder("");
    }
};

// A machine without the project's devices: no USB device, joystick or MIDI device attached, the
// stand-in board libraries in place.
struct TMachineWithoutDevices {
    TScopedBoardLibraries libraries;
    platform::FakeHid hid;
    platform::ScopedHid hidScope{hid};
    platform::FakeJoysticks joysticks;
    platform::ScopedJoysticks joystickScope{joysticks};
    platform::FakeMidiDevices midi;
    platform::ScopedMidiDevices midiScope{midi};
};

// The device or board rows of a property dialog on the screen.
std::vector<TDeviceProp*> DeviceRows(QWidget* modal) {
    std::vector<TDeviceProp*> rows;
    if (auto* dialog = qobject_cast<TDefault_Dlg*>(modal)) {
        for (TProp* row : dialog->Model().Page().Rows()) {
            if (auto* device = dynamic_cast<TDeviceProp*>(row)) rows.push_back(device);
        }
    }
    return rows;
}

// A project made on a machine with the device stores it; this machine does not have it: an
// instance `number` of a USB device, a board name the library does not list (or a board index
// without a name), the IDS library's device `number` (counted from 0, as it lists them), the
// device (port, joystick, interface) `number` where a number chooses it. Returns what the device
// row shows it by: "#" and the number, the IDS device's number, or the board's name.
std::string StoreDeviceNumber(TIOInterface& driver, int number, bool boardByName = true) {
    std::string by = "#" + std::to_string(number);
    if (auto* hid = dynamic_cast<THIDInterface*>(&driver)) {
        hid->ChosenDevice.VendorId = 0x1234;
        hid->ChosenDevice.ProductId = 0x5678;
        hid->SetInstanceNumber(number);
    } else if (auto* board = dynamic_cast<TOpenLayerDevice*>(&driver)) {
        board->BaseAddress = static_cast<uint16_t>(number);
        board->BoardName = boardByName ? "DT9999(00)" : "";
        if (boardByName) by = board->BoardName;
    } else if (auto* ids = dynamic_cast<TIDSInterface*>(&driver)) {
        ids->DeviceNumber = number + 1;
        ids->SubdeviceIndex = 1;
        by = "DEVICE " + std::to_string(number);
    } else {
        driver.BaseAddress = static_cast<uint16_t>(number);
        if (auto* midi = dynamic_cast<TMIDIInterface*>(&driver)) midi->ThruOutput = static_cast<uint16_t>(number);
    }
    driver.UpdatePorts();
    return by;
}

void StoreADeviceNotHere(TIOInterface& driver) { StoreDeviceNumber(driver, 2); }

// What the list and device rows of a property dialog on the screen show: each row's caption and
// the text of its drop-down.
std::vector<std::string> ShownListTexts(QWidget* modal) {
    std::vector<std::string> shown;
    auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
    if (dialog == nullptr) return shown;
    for (TProp* row : dialog->Model().Page().Rows()) {
        TPropRowWidget* widget = dialog->RowWidget(*row);
        QComboBox* combo = widget != nullptr ? widget->findChild<QComboBox*>() : nullptr;
        if (combo != nullptr) shown.push_back(row->Caption() + ": " + combo->currentText().toStdString());
    }
    return shown;
}

// Every driver whose dialog has a device or board row, and the audio input, on a machine without
// the project's device (no USB device, joystick, MIDI or sound input device attached, a vendor
// library missing or listing others): the dialog opened by a double click shows the device in its
// row, not "Kein", by its kind and number ("Joystick #2", never a bare "#2", a negative number or
// an empty row; a board by its name, or by its index where the project names none), and confirmed
// with its OK untouched leaves the record as it was. So with a number beyond all this machine can
// offer (joystick 120 where 16 is the most). Opened again, every list row shows what it showed
// before that OK: what a row shows is what an untouched OK keeps. The drivers are found by their
// dialogs, and the ones known to have such a row must be among them.
TEST_F(BoardDialogs, EveryDeviceRowConfirmedUntouchedKeepsADeviceThisMachineLacks) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    TMachineWithoutDevices machine;
    int confirmed = 0;
    std::size_t deviceRows = 0;
    int shownEntry = -1;       // where the first device row's selection stands
    std::string shownText;     // the first device row's text on the screen
    std::vector<std::string> deviceTexts;  // every device row's text on the screen
    std::vector<std::string> listTexts;    // every list and device row's caption and text
    handler = [&](QWidget* modal) {
        if (modal->objectName() == QLatin1String("Default_Dlg")) {
            const std::vector<TDeviceProp*> rows = DeviceRows(modal);
            deviceRows = rows.size();
            deviceTexts.clear();
            auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
            for (TDeviceProp* row : rows) {
                TPropRowWidget* widget = dialog->RowWidget(*row);
                QComboBox* combo = widget != nullptr ? widget->findChild<QComboBox*>() : nullptr;
                deviceTexts.push_back(combo != nullptr ? combo->currentText().toStdString() : std::string());
            }
            if (!rows.empty()) {
                shownEntry = rows.front()->ComboEditor().ShownIndex();
                shownText = deviceTexts.front();
            }
            listTexts = ShownListTexts(modal);
        }
        QAbstractButton* ok = OkOf(modal);
        if (ok == nullptr) return false;
        ++confirmed;
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
    // The text of a device row names what it shows: not empty, not a bare number, no number
    // below zero.
    const auto expectNamed = [](const std::string& text) {
        EXPECT_FALSE(text.empty()) << "an empty row";
        EXPECT_NE(text.rfind('#', 0), 0u) << text;
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            const bool startsANumber = i == 0 || text[i - 1] == ' ' || text[i - 1] == '#';
            EXPECT_FALSE(text[i] == '-' && startsANumber && text[i + 1] >= '0' && text[i + 1] <= '9') << text;
        }
    };
    // What a project stores in the component: a device by its number (a board by its name or,
    // with its name lost, by its index), the audio input's by its place in the input list.
    struct Store {
        const char* what;
        int number;
        bool boardByName;
    };
    const Store stores[] = {{"a device not here", 2, true},
                            {"a number beyond what the machine offers", 120, true},
                            {"a board by its index only", 3, false}};
    std::vector<std::string> names{"TBTAudioTrigger"};
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (cls->CanCreate() && cls->InheritsFrom(TIOInterface::ClassInfo())) names.push_back(cls->Name());
    }
    std::set<std::string> withDeviceRow;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        auto* hardware = dynamic_cast<TBTHardware*>(component);
        const auto confirmUntouched = [&] {
            const int before = confirmed;
            deviceRows = 0;
            DoubleClick(*component);
            EXPECT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
            return confirmed > before;
        };
        // The first opening shows whether the dialog has a device row (and fills what a first
        // opening fills).
        if (!confirmUntouched() || deviceRows == 0) {
            Remove(component);
            continue;
        }
        withDeviceRow.insert(name);
        const QByteArray fresh = test::RecordOf(*component);
        for (const Store& store : stores) {
            const bool board = hardware != nullptr && dynamic_cast<TOpenLayerDevice*>(hardware->Driver.get()) != nullptr;
            if (!store.boardByName && !board) continue;
            SCOPED_TRACE(std::string(store.what) + " " + std::to_string(store.number));
            std::string by = "#" + std::to_string(store.number);
            if (hardware != nullptr) {
                by = StoreDeviceNumber(*hardware->Driver, store.number, store.boardByName);
            } else if (auto* audio = dynamic_cast<TBTAudioTrigger*>(component)) {
                audio->InputSelection = store.number;
            }
            const QByteArray stored = test::RecordOf(*component);
            EXPECT_NE(stored.toHex().toStdString(), fresh.toHex().toStdString()) << "the stored device is in the record";
            shownEntry = -1;
            shownText.clear();
            EXPECT_TRUE(confirmUntouched());
            // The row shows the stored device (an entry of its own where the list lacks it), not
            // the first entry for none, by its kind and number.
            EXPECT_GT(shownEntry, 0) << shownText;
            EXPECT_NE(shownText.find(by), std::string::npos) << shownText << " shows " << by;
            for (const std::string& text : deviceTexts) expectNamed(text);
            EXPECT_EQ(test::RecordOf(*component).toHex().toStdString(), stored.toHex().toStdString());
            // Opened again: every row shows what it showed, and the record stays.
            const std::vector<std::string> before = listTexts;
            EXPECT_TRUE(confirmUntouched());
            EXPECT_EQ(listTexts, before);
            EXPECT_EQ(test::RecordOf(*component).toHex().toStdString(), stored.toHex().toStdString());
        }
        Remove(component);
    }
    handler = nullptr;
    for (const char* name :
         {"TWarrior", "TWarrior56", "TUDA7", "TELV_CSI8", "TSuper4Rel", "TTop16", "TJoystick", "TGamePad", "TWasco",
          "TRoboInterface", "TUIO88", "TUAD8", "TIDSInterface", "TOak_DIO", "TELV_BAT", "THID_DMM", "TOpenLayer_DIN",
          "TSerai812_USB", "TCompulab_USB", "TMIDIInterface", "TMIDIReceiveInterface", "TMIDIThruInterface",
          "TBTAudioTrigger"}) {
        EXPECT_EQ(withDeviceRow.count(name), 1u) << name << " has a device row";
    }
}

// Every driver's dialog with a number beyond every list that a project of a later version or from
// another machine may bring in the base address (a COM port 120 of a VModul module, a joystick 120):
// confirmed with its OK untouched and opened again, every list and device row shows what it
// showed before that OK, and a second untouched OK keeps the record. A VModul module's COM row
// shows "Kein" for a COM number beyond every COM port, which OK stores.
TEST_F(BoardDialogs, EveryDriversRowsShowWhatAnUntouchedOKKeepsOfANumberBeyondThem) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    TMachineWithoutDevices machine;
    int confirmed = 0;
    std::vector<std::string> shown;
    handler = [&](QWidget* modal) {
        if (modal->objectName() == QLatin1String("Default_Dlg")) shown = ShownListTexts(modal);
        QAbstractButton* ok = OkOf(modal);
        if (ok == nullptr) return false;
        ++confirmed;
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
    std::map<std::string, std::vector<std::string>> comRows;  // the COM row's text, by driver
    int walked = 0;
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (!cls->CanCreate() || !cls->InheritsFrom(TIOInterface::ClassInfo())) continue;
        const std::string name = cls->Name();
        SCOPED_TRACE(name);
        auto* hardware = dynamic_cast<TBTHardware*>(PasteByName(name));
        ASSERT_NE(hardware, nullptr);
        const auto confirmUntouched = [&] {
            const int before = confirmed;
            shown.clear();
            DoubleClick(*hardware);
            EXPECT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
            return confirmed > before;
        };
        // The first opening fills what a first opening fills.
        if (!confirmUntouched() || shown.empty()) {
            Remove(hardware);
            continue;
        }
        ++walked;
        // The number brought the way a project brings it, through the component's record: the
        // component written into a block and read back as a copy, the copy walked on.
        hardware->Driver->BaseAddress = 120;
        hardware->Driver->UpdatePorts();
        Board().SelectAll(false);
        hardware->SetSelected(true);
        const std::size_t before = Board().Objects.size();
        test::ReadBlockFromMemory(Board(), test::WriteBlockToMemory(Board(), true));
        ASSERT_EQ(Board().Objects.size(), before + 1);
        auto* copy = dynamic_cast<TBTHardware*>(Board().Objects.back().get());
        ASSERT_TRUE(copy != nullptr && copy != hardware);
        Remove(hardware);
        hardware = copy;
        EXPECT_TRUE(confirmUntouched());
        const std::vector<std::string> first = shown;
        for (const std::string& row : first) {
            if (row.rfind("COM: ", 0) == 0) comRows[name].push_back(row);
        }
        const QByteArray kept = test::RecordOf(*hardware);
        EXPECT_TRUE(confirmUntouched());
        EXPECT_EQ(shown, first);
        EXPECT_EQ(test::RecordOf(*hardware).toHex().toStdString(), kept.toHex().toStdString());
        Remove(hardware);
    }
    handler = nullptr;
    EXPECT_GT(walked, 100);
    for (const char* name : {"TVModul", "TVModulUSB", "TxcomUSB", "TVModulAD", "TVModulADUSB", "TMini_AD"}) {
        EXPECT_EQ(comRows[name], std::vector<std::string>{"COM: Kein"}) << name;
    }
}

// The user's choice in a device or board row, of every kind of driver, made with the keys on the
// row's drop-down, then OK: a device picked is taken, and "Kein" opened and taken on purpose
// clears the device, also one this machine does not have (which the row shows as an entry of its
// own). An Open Layers board shows by its name, wherever the library lists it.
TEST_F(BoardDialogs, EveryKindOfDeviceRowTakesAPickAndKeinChosenOnPurpose) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    TScopedBoardLibraries libraries;
    platform::FakeHid noHid;
    platform::ScopedHid hidScope(noHid);
    platform::FakeJoysticks joysticks;
    joysticks.devices.resize(2);
    platform::ScopedJoysticks joystickScope(joysticks);
    // The list opened, its first entry ("Kein") gone to and taken.
    const auto openList = std::vector<Qt::Key>{Qt::Key_F4, Qt::Key_Home, Qt::Key_Return};
    const struct Case {
        const char* name;
        const char* caption;
        std::function<void(TIOInterface&)> store;
        const char* shown;
        std::vector<Qt::Key> keys;
        std::function<void(TIOInterface&)> check;
    } cases[] = {
        // A device chosen by its number: a joystick picked; an IO-Warrior not here cleared.
        {"TJoystick", "Joystick", [](TIOInterface& d) {
             d.BaseAddress = 1;
             d.UpdatePorts();
         },
         "Joystick #1", {Qt::Key_Down},
         [](TIOInterface& d) { EXPECT_EQ(d.BaseAddress, 2); }},
        {"TWarrior", "Ger\xE4t", StoreADeviceNotHere, "IO-Warrior #2", openList,
         [](TIOInterface& d) { EXPECT_EQ(d.BaseAddress, 0); }},
        // A USB device chosen by its ids, not here, cleared.
        {"TOak_DIO", "Ger\xE4t", StoreADeviceNotHere, "HID 1234:5678 #2", openList,
         [](TIOInterface& d) {
             auto& hid = dynamic_cast<THIDInterface&>(d);
             EXPECT_EQ(hid.ChosenDevice.VendorId, 0);
             EXPECT_EQ(hid.ChosenDevice.InstanceNumber, 0);
         }},
        // An Open Layers board stored where it was listed first: shown by its name, kept; the
        // other board picked; a board not listed cleared.
        {"TOpenLayer_DIN", "Ger\xE4t",
         [](TIOInterface& d) {
             d.BaseAddress = 1;
             dynamic_cast<TOpenLayerDevice&>(d).BoardName = "DT3010(00)";
             d.UpdatePorts();
         },
         "DT3010(00)", {},
         [](TIOInterface& d) {
             EXPECT_EQ(d.BaseAddress, 1);
             EXPECT_EQ(dynamic_cast<TOpenLayerDevice&>(d).BoardName, "DT3010(00)");
         }},
        {"TOpenLayer_DIN", "Ger\xE4t",
         [](TIOInterface& d) {
             d.BaseAddress = 1;
             dynamic_cast<TOpenLayerDevice&>(d).BoardName = "DT3010(00)";
             d.UpdatePorts();
         },
         "DT3010(00)", {Qt::Key_Up},
         [](TIOInterface& d) {
             EXPECT_EQ(d.BaseAddress, 1);
             EXPECT_EQ(dynamic_cast<TOpenLayerDevice&>(d).BoardName, "DT9812(00)");
         }},
        {"TOpenLayer_DIN", "Ger\xE4t", StoreADeviceNotHere, "DT9999(00)", openList,
         [](TIOInterface& d) { EXPECT_EQ(d.BaseAddress, 0); }},
        // The IDS's third device, not here: a present device picked (its subdevice yet to be
        // chosen), or "NONE" taken.
        {"TIDSInterface", "Device", StoreADeviceNotHere, "DEVICE 2", {Qt::Key_Home, Qt::Key_Down},
         [](TIOInterface& d) {
             auto& ids = dynamic_cast<TIDSInterface&>(d);
             EXPECT_EQ(ids.DeviceNumber, 1);
             EXPECT_EQ(ids.SubdeviceIndex, -1);
         }},
        {"TIDSInterface", "Device", StoreADeviceNotHere, "DEVICE 2", openList,
         [](TIOInterface& d) {
             auto& ids = dynamic_cast<TIDSInterface&>(d);
             EXPECT_EQ(ids.DeviceNumber, 0);
             EXPECT_EQ(ids.SubdeviceIndex, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.shown + " " + std::to_string(c.keys.size()) + " keys");
        auto* hardware = dynamic_cast<TBTHardware*>(PasteByName(c.name));
        ASSERT_NE(hardware, nullptr);
        c.store(*hardware->Driver);
        bool answered = false;
        handler = [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                return true;
            }
            if (answered || modal->objectName() != QLatin1String("Default_Dlg")) return false;
            answered = true;
            QApplication::setActiveWindow(modal);
            EXPECT_TRUE(SpinUntil([&] { return modal->isActiveWindow(); }, 30000));
            QComboBox* row = RowCombo(modal, QString::fromLatin1(c.caption));
            EXPECT_NE(row, nullptr);
            if (row != nullptr) {
                EXPECT_EQ(row->currentText().toStdString(), c.shown);
                for (int i = 0; i < 40 && QApplication::focusWidget() != row; ++i) {
                    QWidget* focus = QApplication::focusWidget();
                    QTest::keyClick(focus != nullptr ? focus : modal, Qt::Key_Tab);
                }
                EXPECT_EQ(QApplication::focusWidget(), row);
                for (Qt::Key key : c.keys) {
                    // Keys go where the focus is: the list once it is open.
                    QWidget* popup = QApplication::activePopupWidget();
                    QWidget* focus = popup != nullptr && popup->focusWidget() != nullptr ? popup->focusWidget()
                                                                                          : QApplication::focusWidget();
                    QTest::keyClick(focus, key);
                }
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            }
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
            return true;
        };
        const QByteArray before = test::RecordOf(*hardware);
        DoubleClick(*hardware);
        EXPECT_TRUE(SpinUntil([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 30000));
        handler = nullptr;
        c.check(*hardware->Driver);
        if (c.keys.empty()) {
            EXPECT_EQ(test::RecordOf(*hardware).toHex().toStdString(), before.toHex().toStdString());
        }
        Remove(hardware);
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
    }
}

// A number typed into a property dialog's field and Enter, as the user does: the dialog closes as
// with OK and the component takes the number. The gate's inputs are a drop-down, the formula's a
// number field.
TEST_F(BoardDialogs, EnterInAFieldOfThePropertyDialogConfirmsWhatWasTyped) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    const struct {
        const char* name;
        const char* field;  // the class of the widget "Eingänge" shows in
        char typed;
        int inputs;
    } cases[] = {{"TBTAnd", "QComboBox", '4', 4}, {"TBTFormel", "nemrix::TKitSpinEdit", '5', 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIOBauteil* component = PasteByName(c.name);
        ASSERT_NE(component, nullptr);
        ASSERT_NE(component->InputCount, c.inputs);
        bool answered = false, closedByEnter = false;
        handler = [&](QWidget* modal) {
            if (answered || modal->objectName() != QLatin1String("Default_Dlg")) return false;
            answered = true;
            // The dialog active (a window manager's part), Tab to the field, empty a number
            // field, type the number, Enter.
            QApplication::setActiveWindow(modal);
            EXPECT_TRUE(SpinUntil([&] { return modal->isActiveWindow(); }, 30000));
            QWidget* field = nullptr;
            for (QWidget* w : modal->findChildren<QWidget*>()) {
                if (w->metaObject()->className() == QLatin1String(c.field) && w->isVisible()) field = w;
            }
            EXPECT_NE(field, nullptr);
            for (int i = 0; i < 40 && field != nullptr && QApplication::focusWidget() != field; ++i) {
                QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : modal, Qt::Key_Tab);
            }
            EXPECT_EQ(QApplication::focusWidget(), field);
            if (qobject_cast<QComboBox*>(field) == nullptr) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
                for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            }
            QTest::keyClick(QApplication::focusWidget(), c.typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            closedByEnter = !modal->isVisible();
            if (!closedByEnter) modal->close();
            return true;
        };
        DoubleClick(*component);
        EXPECT_TRUE(SpinUntil([&] { return answered; }, 30000));
        EXPECT_TRUE(closedByEnter);
        EXPECT_EQ(component->InputCount, c.inputs);
        handler = nullptr;
        Remove(component);
        // The main window active again, as the dialog found it.
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
    }
}

// The text of a row's entry for a stored number its list lacks says what it is: the list's own
// numbering, or a kind and the number (not empty, not "#" and a number, no number below zero on its
// own).
void ExpectNamesWhatItIs(const std::string& text, const std::string& caption = {}) {
    EXPECT_FALSE(text.empty()) << "an empty entry";
    if (text.empty()) return;
    const char first = text.front();
    EXPECT_FALSE(first == '#' || first == '-') << text;
    EXPECT_NE(text.find_first_of("0123456789"), std::string::npos) << text << " names no number";
    // The caption's bracketed suffix ("Funktion [wparam]") names no entry.
    const std::size_t open = caption.rfind(" [");
    if (open != std::string::npos && caption.back() == ']') {
        EXPECT_EQ(text.find(caption.substr(open + 1)), std::string::npos) << text;
    }
}

// The list rows of a property dialog on the screen (device rows aside: they show "Kein" for a
// device not here), each with the variable OK writes, the number of its own items and its
// drop-down.
struct TListRow {
    TProp* row;
    int* bound;
    int count;
    QComboBox* combo;
};
std::vector<TListRow> ListRows(QWidget* modal) {
    std::vector<TListRow> rows;
    auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
    if (dialog == nullptr) return rows;
    for (TProp* row : dialog->Model().Page().Rows()) {
        TPropRowWidget* widget = dialog->RowWidget(*row);
        QComboBox* combo = widget != nullptr ? widget->findChild<QComboBox*>() : nullptr;
        if (combo == nullptr || dynamic_cast<TDeviceProp*>(row) != nullptr) continue;
        if (auto* list = dynamic_cast<TComboProp*>(row)) {
            const auto& e = list->ComboEditor();
            rows.push_back({row, &list->Bound(),
                            static_cast<int>(e.Items().size()) - (e.HasOutsideEntry() ? 1 : 0), combo});
        } else if (auto* images = dynamic_cast<TImageComboProp*>(row)) {
            const auto& e = images->ImageComboEditor();
            rows.push_back({row, &images->Bound(),
                            static_cast<int>(e.Items().size()) - (e.HasOutsideEntry() ? 1 : 0), combo});
        }
    }
    return rows;
}

// A list row with a stored value its list does not offer (a card number beyond the listed cards,
// a mode, model or port of a later version), in every component's dialog: the row shows the value
// as an entry of its own, and OK untouched leaves the record as it was; a real item picked with
// the keys in that row is taken. The values come the way a project brings them: the Quancom
// relay box's card 7 stored in the component, and for every list row of every dialog a value
// beyond its items handed to the dialog's variable while it is open.
TEST_F(BoardDialogs, EveryListRowKeepsAStoredValueItsListLacksAndTakesAPick) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    TMachineWithoutDevices machine;
    // What the dialog's handler does with the list rows before its OK.
    std::function<void(std::vector<TListRow>&)> onRows;
    int confirmed = 0;
    std::vector<std::string> shown;  // every list and device row's caption and text, as it came up
    handler = [&](QWidget* modal) {
        if (modal->objectName() == QLatin1String("Default_Dlg")) {
            shown = ShownListTexts(modal);
            std::vector<TListRow> rows = ListRows(modal);
            if (onRows) onRows(rows);
        }
        QAbstractButton* ok = OkOf(modal);
        if (ok == nullptr) return false;
        ++confirmed;
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
    const auto confirm = [&](TIOBauteil& component, std::function<void(std::vector<TListRow>&)> withRows) {
        onRows = std::move(withRows);
        const int before = confirmed;
        DoubleClick(component);
        EXPECT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        onRows = nullptr;
        return confirmed > before;
    };
    // The dialog active first (a window manager's part, late on a busy machine): a focus set in a
    // window that is not active goes nowhere.
    const auto pick = [](QComboBox* combo, Qt::Key key) {
        QWidget* dialog = combo->window();
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(SpinUntil([&] { return dialog->isActiveWindow(); }, 30000));
        combo->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == combo; }, 30000));
        QTest::keyClick(QApplication::focusWidget(), key);
    };

    // The relay box of a project that names card 7: "Karte #7" shown and kept; "Karte #0" picked.
    {
        auto* box = dynamic_cast<TBTHardware*>(PasteByName("TQuancom_USBREL8"));
        ASSERT_NE(box, nullptr);
        box->Driver->BaseAddress = 7;
        box->Driver->UpdatePorts();
        const QByteArray stored = test::RecordOf(*box);
        EXPECT_TRUE(confirm(*box, [](std::vector<TListRow>& rows) {
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows[0].combo->currentText().toStdString(), "Karte #7");
        }));
        EXPECT_EQ(box->Driver->BaseAddress, 7);
        EXPECT_EQ(test::RecordOf(*box).toHex().toStdString(), stored.toHex().toStdString());
        EXPECT_TRUE(confirm(*box, [&](std::vector<TListRow>& rows) {
            ASSERT_FALSE(rows.empty());
            pick(rows[0].combo, Qt::Key_Home);
            EXPECT_EQ(rows[0].combo->currentText().toStdString(), "Karte #0");
        }));
        EXPECT_EQ(box->Driver->BaseAddress, 0);
        Remove(box);
    }

    // The hotkey rows' key list: a hotkey on F5 (which the list does not offer) shows "Kein" and
    // stays; "A" picked with the keys is taken.
    {
        auto* receiver = dynamic_cast<THotkeyBT*>(PasteByName("TBTHotkey_Empfangen"));
        ASSERT_NE(receiver, nullptr);
        receiver->Hotkey.Key = 0x74;  // F5
        const QByteArray stored = test::RecordOf(*receiver);
        const auto listHandler = handler;
        bool pickKey = false;
        handler = [&](QWidget* modal) {
            auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
            if (dialog == nullptr) return false;
            QComboBox* keys = RowCombo(modal, QStringLiteral("Hotkey"));
            EXPECT_NE(keys, nullptr);
            if (keys != nullptr) {
                EXPECT_EQ(keys->currentText().toStdString(), "Kein");
                if (pickKey) pick(keys, Qt::Key_End);
            }
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            return true;
        };
        const auto open = [&] {
            DoubleClick(*receiver);
            EXPECT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        };
        open();
        EXPECT_EQ(receiver->Hotkey.Key, 0x74);
        EXPECT_EQ(test::RecordOf(*receiver).toHex().toStdString(), stored.toHex().toStdString());
        pickKey = true;
        open();
        EXPECT_EQ(receiver->Hotkey.Key, ' ');  // the list's last entry, "<SPC>"
        handler = listHandler;
        Remove(receiver);
    }
    std::set<std::string> keptOutside;
    // The list rows whose OK keeps only a value of their items, so that the walk's value beyond
    // them never reaches the record.
    std::set<std::string> fromRecordOnly;
    for (const std::string& name : test::PlaceableClasses()) {
        if (name == "TBoardTestGate" || name == "TBoardTestLamp") continue;  // this fixture's own
        SCOPED_TRACE(name);
        TIOBauteil* component = PasteByName(name);
        ASSERT_NE(component, nullptr);
        if (dynamic_cast<TBTHardware*>(component) == nullptr && ClassesWithDialogs().count(name) == 0) {
            Remove(component);
            continue;
        }
        // The first opening fills what a first opening fills (a meter driver's one model); the
        // second hands every list row a value beyond its items.
        confirm(*component, nullptr);
        std::size_t lists = 0;
        confirm(*component, [&](std::vector<TListRow>& rows) {
            lists = rows.size();
            for (TListRow& r : rows) *r.bound = r.count + 3;
        });
        if (lists == 0) {
            Remove(component);
            continue;
        }
        // Untouched: every list row shows what is stored, the rows whose value stayed beyond the
        // items by an entry of its own that names it, and the record stays as it was.
        const QByteArray stored = test::RecordOf(*component);
        std::vector<std::string> outsideRows;
        EXPECT_TRUE(confirm(*component, [&](std::vector<TListRow>& rows) {
            for (TListRow& r : rows) {
                SCOPED_TRACE(r.row->Caption());
                // A row left empty shows nothing of what the record holds (a row without items
                // has nothing to show).
                if (r.count > 0) {
                    EXPECT_GE(r.combo->currentIndex(), 0) << "an empty row";
                }
                if (*r.bound == -1) continue;
                if (*r.bound < 0 || *r.bound >= r.count) {
                    EXPECT_EQ(r.combo->currentIndex(), r.count) << "the stored value's own entry";
                    ExpectNamesWhatItIs(r.combo->currentText().toStdString(), r.row->Caption());
                    outsideRows.push_back(r.row->Caption());
                } else {
                    // Its OK did not take the value beyond the items: a stored one reaches the
                    // row only from the record.
                    fromRecordOnly.insert(name + ": " + r.row->Caption());
                }
            }
        }));
        EXPECT_EQ(test::RecordOf(*component).toHex().toStdString(), stored.toHex().toStdString());
        // Opened again: every row shows what it showed, and the record stays.
        const std::vector<std::string> untouched = shown;
        EXPECT_TRUE(confirm(*component, nullptr));
        EXPECT_EQ(shown, untouched);
        EXPECT_EQ(test::RecordOf(*component).toHex().toStdString(), stored.toHex().toStdString());
        if (outsideRows.empty()) {
            Remove(component);
            continue;
        }
        keptOutside.insert(name);
        // Control: the first item picked with the keys in each of those rows is taken.
        EXPECT_TRUE(confirm(*component, [&](std::vector<TListRow>& rows) {
            for (TListRow& r : rows) {
                if (r.count == 0 || r.combo->currentIndex() != r.count || !r.combo->isEnabled()) continue;
                pick(r.combo, Qt::Key_Home);
                EXPECT_EQ(r.combo->currentIndex(), 0) << r.row->Caption();
            }
        }));
        EXPECT_NE(test::RecordOf(*component).toHex().toStdString(), stored.toHex().toStdString());
        Remove(component);
    }
    // Those rows get a value beyond their items the way a project brings it, in the record: the
    // row shows it by an entry of its own that says what it is, an untouched OK keeps the record,
    // and opened again the row shows what it showed.
    struct TStored {
        std::string name;
        std::string caption;
        std::function<void(TIOBauteil&)> store;
        std::string shown;
    };
    const std::vector<TStored> stored = {
        {"TBTMittelwert", "Abtastrate", [](TIOBauteil& c) { dynamic_cast<TBTMittelwert&>(c).IntervalIndex = 20; },
         "Abtastrate #20"},
        {"TBTEXE", "Fenster", [](TIOBauteil& c) { dynamic_cast<TBTEXE&>(c).WindowMode = 5; }, "Fenster #5"},
        {"TBtSendMessage", "Funktion [wparam]",
         [](TIOBauteil& c) { dynamic_cast<TBtSendMessage&>(c).FunctionNumber = 60; }, "Funktion #60"},
    };
    std::set<std::string> covered;
    for (const TStored& c : stored) {
        SCOPED_TRACE(c.name + ": " + c.caption);
        covered.insert(c.name + ": " + c.caption);
        TIOBauteil* component = PasteByName(c.name);
        ASSERT_NE(component, nullptr);
        c.store(*component);
        const QByteArray record = test::RecordOf(*component);
        std::string text;
        EXPECT_TRUE(confirm(*component, [&](std::vector<TListRow>& rows) {
            for (TListRow& r : rows) {
                if (r.row->Caption() != c.caption) continue;
                text = r.combo->currentText().toStdString();
                EXPECT_EQ(r.combo->currentIndex(), r.count) << "the stored value's own entry";
                ExpectNamesWhatItIs(text, c.caption);
            }
        }));
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(test::RecordOf(*component).toHex().toStdString(), record.toHex().toStdString());
        const std::vector<std::string> untouched = shown;
        EXPECT_TRUE(confirm(*component, nullptr));
        EXPECT_EQ(shown, untouched);
        EXPECT_EQ(test::RecordOf(*component).toHex().toStdString(), record.toHex().toStdString());
        Remove(component);
    }
    handler = nullptr;
    // The rows named here are among those the walk's own value cannot reach.
    for (const std::string& row : covered) EXPECT_EQ(fromRecordOnly.count(row), 1u) << row;
    for (const char* name : {"TQuancom_USBREL8", "TQuancom_ReadDI"}) {
        EXPECT_EQ(keptOutside.count(name), 1u) << name << " keeps a value beyond its list";
    }
}

// The text a row of the dialog on the screen shows: its drop-down's entry or its spin's number.
std::string RowText(QWidget* dialog, const QString& caption) {
    for (auto* row : dialog->findChildren<TPropRowWidget*>()) {
        if (row->NameLabel->text() != caption) continue;
        if (auto* combo = row->findChild<QComboBox*>()) return combo->currentText().toStdString();
        if (auto* spin = row->findChild<TKitSpinEdit*>()) return spin->GetText().toStdString();
    }
    return "(no row " + caption.toStdString() + ")";
}

// A stored device name or number that no entry of its row offers, in every driver whose row can
// meet one: a meter's or sensor's device name of another version (every driver with a meter device
// row whose name chooses the protocol, found by its class), the K8000's printer port beyond LPT 3, the IDS's subdevice while no
// device is chosen (none, or one a project holds), an EasyBus address beyond the bus's, from a
// project and typed into the hardware overview. The dialog opened by a double click shows it as
// what it is (a device by its name, a port by the list's numbering, "NONE" where no device is
// chosen, the address itself), its OK untouched leaves the record as it was, and opened again every
// row shows what it showed.
TEST_F(BoardDialogs, AStoredValueNoEntryOffersShowsAsWhatItIsAndOutlivesAnUntouchedOK) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    TMachineWithoutDevices machine;
    struct Case {
        std::string name;
        std::string caption;
        std::function<void(TIOInterface&)> store;  // into the record
        std::string typed;                          // into the hardware overview's line of the driver
        std::string shown;
    };
    std::vector<Case> cases;
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (!cls->CanCreate()) continue;
        // The PCE and Sartorius drivers decode every name alike; their own names name no device,
        // and their rows show their one model.
        if (cls->Name() == "TPCEInterface" || cls->Name() == "TSartoriusInterface") continue;
        if (cls->InheritsFrom(TDMMInterface::ClassInfo()) || cls->InheritsFrom(THID_DMM::ClassInfo())) {
            cases.push_back({cls->Name(), "Ger\xE4t", [](TIOInterface& d) { d.Name = "Typ 9999 (neu)"; }, "",
                             "Typ 9999 (neu)"});
        }
    }
    ASSERT_GE(cases.size(), 4u) << "the serial and USB multimeters and the sensors";
    cases.push_back({"TK8000", "Port [LPT]", [](TIOInterface& d) { d.BaseAddress = 0x15; }, "", "LPT 6"});
    for (int subdevice : {0, 2, -1}) {
        cases.push_back({"TIDSInterface", "Subdevice",
                         [subdevice](TIOInterface& d) {
                             auto& ids = dynamic_cast<TIDSInterface&>(d);
                             ids.DeviceNumber = 0;
                             ids.SubdeviceIndex = subdevice;
                         },
                         "", "NONE"});
    }
    cases.push_back({"TEasyBus", "Adresse [0..255]", [](TIOInterface& d) { d.BaseAddress = 511; }, "", "511"});
    cases.push_back({"TEasyBus", "Adresse [0..255]", nullptr, "1FF", "511"});

    int confirmed = 0;
    std::string caption;
    std::string text;
    std::vector<std::string> rows;
    handler = [&](QWidget* modal) {
        if (modal->objectName() == QLatin1String("Default_Dlg")) {
            text = RowText(modal, QString::fromLatin1(caption.data(), static_cast<int>(caption.size())));
            rows = ShownListTexts(modal);
        }
        QAbstractButton* ok = OkOf(modal);
        if (ok == nullptr) return false;
        ++confirmed;
        QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
    const auto confirmUntouched = [&](TIOBauteil& component) {
        const int before = confirmed;
        text.clear();
        DoubleClick(component);
        EXPECT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        return confirmed > before;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.shown + (c.typed.empty() ? " from a project" : " typed in the overview"));
        caption = c.caption;
        auto* hardware = dynamic_cast<TBTHardware*>(PasteByName(c.name));
        ASSERT_NE(hardware, nullptr);
        // A first opening fills what a first opening fills.
        ASSERT_TRUE(confirmUntouched(*hardware));
        if (c.store) {
            // The value brought the way a project brings it: the component written into a block
            // and read back as a copy, the copy walked on.
            c.store(*hardware->Driver);
            hardware->Driver->UpdatePorts();
            Board().SelectAll(false);
            hardware->SetSelected(true);
            const std::size_t count = Board().Objects.size();
            test::ReadBlockFromMemory(Board(), test::WriteBlockToMemory(Board(), true));
            ASSERT_EQ(Board().Objects.size(), count + 1);
            auto* copy = dynamic_cast<TBTHardware*>(Board().Objects.back().get());
            ASSERT_TRUE(copy != nullptr && copy != hardware);
            Remove(hardware);
            hardware = copy;
        } else {
            // Ctrl+H, the driver's line clicked, "�ndern...", the number typed, OK, OK.
            const auto keep = handler;
            int stage = 0;
            handler = [&](QWidget* modal) {
                if (auto* overview = qobject_cast<THardware_Dlg*>(modal)) {
                    if (stage == 0) {
                        int line = -1;
                        const auto& lines = overview->Rows();
                        for (std::size_t i = 0; i < lines.size(); ++i) {
                            if (lines[i].Name == hardware->Driver->Name && lines[i].Kind == "ID") line = static_cast<int>(i);
                        }
                        EXPECT_GE(line, 0);
                        if (line < 0) return false;
                        TKitMyListBox* list = overview->ListBox1->List();
                        list->scrollTo(list->model()->index(line, 0));
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(line).center());
                        stage = 1;
                        QTimer::singleShot(0, overview, [overview] { QTest::mouseClick(overview->ChangeBtn, Qt::LeftButton); });
                    } else if (stage == 2) {
                        stage = 3;
                        QTest::mouseClick(overview->OKBtn, Qt::LeftButton);
                    }
                    return true;
                }
                if (stage != 1 || modal->objectName() != QLatin1String("Default_Dlg")) return false;
                stage = 2;
                const QList<TPropRowWidget*> lineRows = modal->findChildren<TPropRowWidget*>();
                QLineEdit* field = lineRows.size() == 1 ? lineRows.front()->findChild<QLineEdit*>() : nullptr;
                EXPECT_NE(field, nullptr);
                if (field != nullptr) {
                    QApplication::setActiveWindow(modal);
                    EXPECT_TRUE(SpinUntil([&] { return modal->isActiveWindow(); }, 30000));
                    field->setFocus(Qt::TabFocusReason);
                    EXPECT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == field; }, 30000));
                    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(field, QString::fromStdString(c.typed));
                }
                QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
                return true;
            };
            form->activateWindow();
            QApplication::setActiveWindow(form.get());
            ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
            QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
            EXPECT_TRUE(SpinUntil([&] { return stage == 3 && QApplication::activeModalWidget() == nullptr; }, 30000))
                << "stage " << stage;
            handler = keep;
        }
        const QByteArray stored = test::RecordOf(*hardware);
        ASSERT_TRUE(confirmUntouched(*hardware));
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(test::RecordOf(*hardware).toHex().toStdString(), stored.toHex().toStdString());
        const std::vector<std::string> first = rows;
        ASSERT_TRUE(confirmUntouched(*hardware));
        EXPECT_EQ(text, c.shown);
        EXPECT_EQ(rows, first);
        EXPECT_EQ(test::RecordOf(*hardware).toHex().toStdString(), stored.toHex().toStdString());
        Remove(hardware);
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
    }
    handler = nullptr;
}

// The hardware overview's change dialog for every line it offers a list for (COM, LPT, joystick,
// MIDI input and output), of every driver with such a line, each holding a number beyond the list
// (a joystick or MIDI device this machine does not have, a port beyond every one listed) as the
// hardware settings bring it: opened by a click on the line alone and "�ndern...", the row shows
// what the line holds as what it is ("Joystick #120", as the joystick's own dialog shows it; "Kein"
// for none), never an empty row, and OK untouched leaves the line as it was; after the overview's
// OK every driver's record is as it was.
TEST_F(BoardDialogs, TheOverviewsChangeDialogShowsWhatEveryListLineHoldsAndOKUntouchedKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    TMachineWithoutDevices machine;
    const char* const listKeys[] = {"COM", "LPT", "Joystick#", "MIDIIN", "MIDIOUT"};
    // A driver's page may need its maker's library and say so; every such window is confirmed.
    handler = [](QWidget* modal) {
        QAbstractButton* ok = OkOf(modal);
        if (ok != nullptr) ok->click();
        return ok != nullptr;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::pair<TBTHardware*, QByteArray>> placed;
    std::set<std::string> kinds;
    for (const TClassInfo* cls : ClassRegistry().Classes()) {
        if (!cls->CanCreate() || !cls->InheritsFrom(TIOInterface::ClassInfo())) continue;
        SCOPED_TRACE(cls->Name());
        auto* hardware = dynamic_cast<TBTHardware*>(PasteByName(cls->Name()));
        ASSERT_NE(hardware, nullptr);
        // The settings as a packaged project's hardware file brings them, every list key 120.
        TIniFile ini((dir.path() + QStringLiteral("/HW.INI")).toStdString());
        ini.EraseSection("D");
        hardware->Driver->WriteSettings(ini, "D");
        bool listed = false;
        for (const char* key : listKeys) {
            if (!ini.ValueExists("D", key)) continue;
            listed = true;
            ini.WriteInteger("D", key, 120);
        }
        if (!listed) {
            Remove(hardware);
            continue;
        }
        hardware->Driver->ReadSettings(ini, "D");
        placed.emplace_back(hardware, test::RecordOf(*hardware));
    }
    ASSERT_GE(placed.size(), 10u);

    std::vector<int> lines;
    std::size_t next = 0;
    bool pending = false, finished = false;
    std::vector<THardwareRow> before, after;
    handler = [&](QWidget* modal) {
        if (auto* overview = qobject_cast<THardware_Dlg*>(modal)) {
            if (pending || finished) return true;
            const auto& rows = overview->Rows();
            if (before.empty()) {
                before = rows;
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const std::string& kind = rows[i].Kind;
                    if (kind == "COM" || kind == "LPT" || kind == "JOYST" || kind == "MIDI IN" || kind == "MIDI OUT") {
                        lines.push_back(static_cast<int>(i));
                    }
                }
            }
            if (next < lines.size()) {
                const int line = lines[next];
                TKitMyListBox* list = overview->ListBox1->List();
                list->scrollTo(list->model()->index(line, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->GetItemRect(line).center());
                EXPECT_EQ(overview->ListBox1->SelCount(), 1);
                EXPECT_TRUE(overview->ChangeBtn->isEnabled());
                pending = true;
                QTimer::singleShot(0, overview, [overview] { QTest::mouseClick(overview->ChangeBtn, Qt::LeftButton); });
            } else {
                finished = true;
                after = rows;
                QTest::mouseClick(overview->OKBtn, Qt::LeftButton);
            }
            return true;
        }
        if (!pending || modal->objectName() != QLatin1String("Default_Dlg")) {
            QAbstractButton* ok = OkOf(modal);
            if (ok != nullptr) ok->click();
            return ok != nullptr;
        }
        const THardwareRow& line = before[static_cast<std::size_t>(lines[next])];
        SCOPED_TRACE(line.Section + " " + line.Kind + " " + line.Value);
        kinds.insert(line.Kind);
        auto* combo = modal->findChild<QComboBox*>();
        EXPECT_NE(combo, nullptr);
        if (combo != nullptr) {
            const std::string text = combo->currentText().toStdString();
            const int value = std::stoi(line.Value);
            if (value <= 0) {
                EXPECT_EQ(text, "Kein");
            } else {
                ExpectNamesWhatItIs(text);
                EXPECT_NE(text.find(std::to_string(value)), std::string::npos) << text;
                if (line.Kind == "JOYST") {
                    EXPECT_EQ(text, "Joystick #" + std::to_string(value));
                }
            }
        }
        ++next;
        pending = false;
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
        return true;
    };
    QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(SpinUntil([&] { return finished && QApplication::activeModalWidget() == nullptr; }, 120000))
        << next << " of " << lines.size() << " lines";
    handler = nullptr;
    EXPECT_EQ(after, before);
    for (const char* kind : {"COM", "LPT", "JOYST", "MIDI IN", "MIDI OUT"}) {
        EXPECT_EQ(kinds.count(kind), 1u) << kind << " lines walked";
    }
    for (const auto& [hardware, record] : placed) {
        EXPECT_EQ(test::RecordOf(*hardware).toHex().toStdString(), record.toHex().toStdString())
            << hardware->Driver->Name;
    }
}

// The COM number a driver holds, as the hardware overview reads it (the "COM" key of its settings);
// the EasyBus driver, which names its bus address there, by its COM index.
int ComOf(TIOInterface& driver) {
    if (auto* bus = dynamic_cast<TEasyBus*>(&driver)) return bus->ComIndex;
    QTemporaryDir dir;
    TIniFile ini((dir.path() + QStringLiteral("/HW.INI")).toStdString());
    driver.WriteSettings(ini, "D");
    return ini.ReadInteger("D", "COM", -1);
}

// How many COM numbers the driver's COM row offers ("Kein" counted); 0 without a COM row.
int ComRowItems(TIOInterface& driver) {
    driver.CreateConfigDialog();
    driver.getKonfigData();
    int items = 0;
    for (TProp* row : driver.ConfigPage().Rows()) {
        auto* list = dynamic_cast<TComboProp*>(row);
        if (list == nullptr || list->Caption() != "COM") continue;
        const TComboPropEditor& e = list->ComboEditor();
        items = static_cast<int>(e.Items().size()) - (e.HasOutsideEntry() ? 1 : 0);
    }
    driver.FreeConfigDialog();
    if (auto* serial = dynamic_cast<TSerialInterface*>(&driver)) serial->ComRow = nullptr;
    return items;
}

// Maps a COM number to a device path, as the settings file's device table does.
void MapCom(int number, const std::string& path) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + QStringLiteral("/NEMRIX.INI")).toStdString());
    ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(number), path));
    LoadComDevices(ini);
}

// Every driver with a COM row (found by its page), with COM 25 and COM 99 where its row offers
// them: the number picked with the keys in its dialog and OK is taken; OK untouched shows and
// keeps it; a copy pasted with Ctrl+C and Ctrl+V holds it, so does the project saved and opened
// again; the run opens the device the number names (the EasyBus library is handed the number);
// and the hardware overview's "Ändern..." sets either number on the drivers' lines, chosen
// together, which the drivers then hold.
// A suite of its own: the walk runs every driver's roads twice.
class ComRows : public BoardDialogs {};

TEST_F(ComRows, EveryComNumberARowOffersIsKeptOnEveryRoadAndTheRunOpensIt) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    test::ScopedErrorReports errors;
    platform::SetVendorLibraryFolder(NEMRIX_COM_NUMBERS_DIR);
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString log = files.path() + QStringLiteral("/calls.log");
    qputenv("NEMRIX_FAKE_LIBRARY_LOG", log.toLocal8Bit());
    const std::string project = PathFromQ(files.path()) + "/ComNumbers.prj";
    const auto hardwareOnBoard = [&]() -> TBTHardware* {
        for (const auto& object : Board().Objects) {
            if (auto* h = dynamic_cast<TBTHardware*>(object.get())) return h;
        }
        return nullptr;
    };
    const auto backToMain = [&] {
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(SpinUntil([&] { return form->isActiveWindow(); }, 30000));
    };

    // The driver's dialog opened with a double click; the COM row picked (or left alone), OK.
    const auto throughDialog = [&](TBTHardware& hardware, int pick) {
        bool answered = false;
        std::string shown;
        handler = [&](QWidget* modal) {
            if (answered || modal->objectName() != QLatin1String("Default_Dlg")) return answered;
            answered = true;
            QComboBox* com = RowCombo(modal, QStringLiteral("COM"));
            EXPECT_NE(com, nullptr);
            if (com != nullptr) {
                shown = com->currentText().toStdString();
                if (pick >= 0) PickWithKeys(modal, com, pick);
            }
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
            return true;
        };
        DoubleClick(hardware);
        EXPECT_TRUE(SpinUntil([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 30000));
        handler = nullptr;
        backToMain();
        return shown;
    };

    // Ctrl+H, every COM line clicked (the list scrolled to each, Ctrl held from the second on),
    // "Ändern...", the number picked, OK, OK; the COM lines' values then.
    const auto throughOverview = [&](int number) {
        int stage = 0;
        bool busy = false;
        std::vector<std::string> values;
        handler = [&](QWidget* modal) {
            if (busy) return true;
            if (auto* overview = qobject_cast<THardware_Dlg*>(modal)) {
                TKitMyListBox* list = overview->ListBox1->List();
                if (stage == 0) {
                    const auto& rows = overview->Rows();
                    int lines = 0;
                    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
                        if (rows[static_cast<std::size_t>(i)].Kind != "COM") continue;
                        list->scrollTo(list->model()->index(i, 0));
                        // The first line clicked, each further one added with Ctrl.
                        const Qt::KeyboardModifiers add = lines++ == 0 ? Qt::NoModifier : Qt::ControlModifier;
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, add, list->GetItemRect(i).center());
                    }
                    EXPECT_EQ(overview->ListBox1->SelCount(), lines);
                    EXPECT_TRUE(overview->ChangeBtn->isEnabled());
                    stage = 1;
                    QTimer::singleShot(0, overview, [overview] { QTest::mouseClick(overview->ChangeBtn, Qt::LeftButton); });
                } else if (stage == 2) {
                    stage = 3;
                    for (const QString& item : overview->ListBox1->Items()) {
                        if (item.section(QLatin1Char(';'), 2, 2) == QLatin1String("COM")) {
                            values.push_back(item.section(QLatin1Char(';'), 3).toStdString());
                        }
                    }
                    QTest::mouseClick(overview->OKBtn, Qt::LeftButton);
                }
                return true;
            }
            if (stage != 1 || modal->objectName() != QLatin1String("Default_Dlg")) return false;
            busy = true;
            QComboBox* com = RowCombo(modal, QStringLiteral("COM"));
            EXPECT_NE(com, nullptr);
            if (com != nullptr) {
                PickWithKeys(modal, com, number);
                EXPECT_EQ(com->currentText().toStdString(), "COM" + std::to_string(number));
            }
            stage = 2;
            QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
            busy = false;
            return true;
        };
        QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
        EXPECT_TRUE(SpinUntil([&] { return stage == 3 && QApplication::activeModalWidget() == nullptr; }, 30000))
            << "stage " << stage;
        handler = nullptr;
        backToMain();
        return values;
    };

    std::set<std::string> walked;
    std::vector<std::string> drivers;
    for (const TLibraryFileInfo& file : PlanComponentLibraries()) {
        for (const std::string& name : file.ClassNames) {
            const TClassInfo* cls = GetClass(name);
            if (cls != nullptr && cls->InheritsFrom(TIOInterface::ClassInfo())) drivers.push_back(name);
        }
    }
    for (const std::string& name : drivers) {
        auto* hardware = dynamic_cast<TBTHardware*>(PasteByName(name));
        ASSERT_NE(hardware, nullptr) << name;
        // A driver whose page needs its maker's library says so while its page is made.
        handler = [](QWidget* modal) {
            QAbstractButton* ok = OkOf(modal);
            if (ok != nullptr) ok->click();
            return ok != nullptr;
        };
        int items = 0;
        try {
            items = ComRowItems(*hardware->Driver);
        } catch (const std::logic_error&) {
            // A driver with a window of its own (the OPC clients) has no page.
        }
        handler = nullptr;
        if (items == 0) {
            Remove(hardware);
            continue;
        }
        SCOPED_TRACE(name);
        walked.insert(name);
        const bool bus = dynamic_cast<TEasyBus*>(hardware->Driver.get()) != nullptr;
        std::vector<int> numbers;
        for (int number : {25, 99}) {
            if (number < items) numbers.push_back(number);
        }
        for (int number : numbers) {
            SCOPED_TRACE(number);
            const std::string text = "COM " + std::to_string(number);
            // The dialog: picked, then OK untouched.
            EXPECT_NE(throughDialog(*hardware, number), text);
            EXPECT_EQ(ComOf(*hardware->Driver), number);
            const QByteArray record = test::RecordOf(*hardware);
            EXPECT_EQ(throughDialog(*hardware, -1), text);
            EXPECT_EQ(ComOf(*hardware->Driver), number);
            EXPECT_EQ(test::RecordOf(*hardware).toHex().toStdString(), record.toHex().toStdString());

            // Copied and pasted with the keys.
            Board().SelectAll(false);
            QTest::mouseClick(Port(), Qt::LeftButton, {}, BodyCentre(*hardware));
            EXPECT_EQ(Board().SelectedCount(), 1);
            QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(form.get(), Qt::Key_V, Qt::ControlModifier);
            auto* pasted = dynamic_cast<TBTHardware*>(Board().Objects.back().get());
            ASSERT_TRUE(pasted != nullptr && pasted != hardware);
            EXPECT_EQ(ComOf(*pasted->Driver), number);
            Remove(pasted);

            // Saved and opened again.
            ASSERT_TRUE(form->Projects().SaveProject(project).Ok);
            ASSERT_TRUE(form->Projects().OpenProject(project).Ok);
            hardware = hardwareOnBoard();
            ASSERT_NE(hardware, nullptr);
            EXPECT_EQ(ComOf(*hardware->Driver), number);

            // The run opens the number's device.
            const std::string path = "/nemrix-test/com" + std::to_string(number);
            ASSERT_NO_FATAL_FAILURE(MapCom(number, path));
            QFile::remove(log);
            {
                platform::ScopedFakeSerialDevice device(path);
                ASSERT_NO_FATAL_FAILURE(StartRunByKey());
                const std::string opened = "EBOpenCom(" + std::to_string(number) + ",";
                EXPECT_TRUE(SpinUntil(
                    [&] {
                        if (!bus) return device.Opens() > 0;
                        QFile calls(log);
                        return calls.open(QIODevice::ReadOnly) && calls.readAll().startsWith(opened.c_str());
                    },
                    30000));
                ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            }
            ResetComDevices();
        }
        Remove(hardware);
    }
    // The overview: every driver of the walk on the board, all their COM lines changed together
    // to each number in turn (the EasyBus driver names no COM port there).
    std::vector<TBTHardware*> placed;
    for (const std::string& name : walked) {
        auto* hardware = dynamic_cast<TBTHardware*>(PasteByName(name));
        ASSERT_NE(hardware, nullptr) << name;
        placed.push_back(hardware);
    }
    for (int number : {25, 99}) {
        SCOPED_TRACE(number);
        const std::vector<std::string> values = throughOverview(number);
        EXPECT_EQ(values.size(), walked.size() - 1);
        for (const std::string& value : values) EXPECT_EQ(value, std::to_string(number));
        for (TBTHardware* hardware : placed) {
            if (dynamic_cast<TEasyBus*>(hardware->Driver.get()) != nullptr) continue;
            EXPECT_EQ(ComOf(*hardware->Driver), number) << hardware->Driver->ClassType().Name();
        }
    }
    for (TBTHardware* hardware : placed) Remove(hardware);
    qunsetenv("NEMRIX_FAKE_LIBRARY_LOG");
    FreeEasyBusLibrary();
    platform::SetVendorLibraryFolder("");
    EXPECT_TRUE(errors.Texts.empty()) << errors.Texts.front();
    for (const char* name : {"TCOM_D", "TVModul", "TVModulUSB", "TxcomUSB", "TVModulAD", "TVModulADUSB", "TMini_AD",
                             "TEasyBus", "TDMMInterface"}) {
        EXPECT_EQ(walked.count(name), 1u) << name << " has a COM row";
    }
    EXPECT_GT(walked.size(), 20u);
}

}  // namespace
}  // namespace nemrix
