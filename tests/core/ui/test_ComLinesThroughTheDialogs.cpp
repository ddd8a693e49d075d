// The lines of a COM port stay where a driver put them when its dialog is confirmed as it came up,
// the user's way: the driver's dialog by a double click and its OK before the run; F9, the front
// panel's "Anwendung" button with the driver's dialog confirmed untouched, the panel's hardware
// window confirmed with its OK, its change dialog of every line confirmed untouched before that
// OK. None of them writes the port's line settings, raises or drops DTR or RTS, or opens the port
// again. A line setting changed in the dialog ("Baud") is written alone: DTR and RTS stay. Every
// driver that works on a COM port, each on a recording stand-in port.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/PtyPeer.h"
#include "core/board/BoardTestSupport.h"
#include "core/run/RunWindow.h"
#include "core/ui/BoardClickFixture.h"
#include "core/ui/RunWindowTest.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/IO_Com_D.h"
#include "hardware/framework/IO_srial.h"
#include "hardware/modules/IO_VModul.h"
#include "hardware/protocols/IO_ModbusRTU.h"
#include "hardware/modules/IO_VModulAD.h"
#include "platform/FakeSerialDevice.h"

namespace nemrix {
namespace comlines {

using test::SpinUntil;

constexpr int kCom = 7;
constexpr const char* kPath = "/test/com-lines";

// The drivers that work on a COM port: the serial drivers, and those that open the port's device
// themselves by its number (the COM port's own lines, the VModul cards).
bool WorksOnAComPort(const TClassInfo& cls) {
    return cls.InheritsFrom(TSerialInterface::ClassInfo()) || cls.InheritsFrom(TCOM_D::ClassInfo()) ||
           cls.InheritsFrom(TVModul::ClassInfo()) || cls.InheritsFrom(TVModulAD::ClassInfo());
}

// The class whose dialog reaches its device itself: it lets the port go for the dialog.
bool DialogUsesTheDevice(const std::string& name) { return name == "TVOLQUR_CALVIR"; }

// What the stand-in ports saw: opens, line settings written, lines those writes moved, line calls.
struct TSeen {
    int opens = 0;
    int stateWrites = 0;
    int linesMoved = 0;
    std::size_t lineCalls = 0;
    bool operator==(const TSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TSeen& seen) {
    return out << seen.opens << " opens, " << seen.stateWrites << " line settings written, " << seen.linesMoved
               << " lines moved by them, " << seen.lineCalls << " line calls";
}

TSeen Seen(const platform::ScopedFakeSerialDevice& fake) {
    TSeen seen;
    seen.opens = fake.Opens();
    for (platform::FakeSerialDevice* device : fake.Devices()) {
        seen.stateWrites += device->StateWrites();
        seen.linesMoved += device->LinesMovedByState();
        seen.lineCalls += device->EscapeCalls().size();
    }
    return seen;
}

class ComLinesThroughTheDialogs : public test::RunWindowTest {
protected:
    // A driver of the class in a hardware component on the board, on the stand-in's COM port,
    // adjustable during a run.
    TBTHardware* Place(const std::string& name) {
        std::unique_ptr<TBauteil> object = CreateComponentByName(name);
        auto* hardware = dynamic_cast<TBTHardware*>(object.get());
        if (hardware == nullptr || !hardware->Driver) return nullptr;
        // As the hardware settings file sets the number.
        if (auto* serial = dynamic_cast<TSerialInterface*>(hardware->Driver.get())) {
            serial->SetComPort(kCom);
        } else {
            hardware->Driver->BaseAddress = kCom;
        }
        hardware->Driver->UpdatePorts();
        hardware->RuntimeAdjustable = true;
        hardware->MoveBy(600 - hardware->X, 400 - hardware->Y);
        object.release();
        Board().AppendObject(std::unique_ptr<TBauteil>(hardware));
        return hardware;
    }

    // A double click on the component as the board gets it.
    void DoubleClick(const TIOBauteil& c) {
        QWidget* port = form->BoardView().viewport();
        const QPoint at = Board().BoardToDevice(
            QPoint((c.BodyRect.Left + c.BodyRect.Right) / 2, (c.BodyRect.Top + c.BodyRect.Bottom) / 2));
        QTest::mouseClick(port, Qt::LeftButton, {}, at);
        QTest::mouseDClick(port, Qt::LeftButton, {}, at);
        QTest::mouseRelease(port, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    // The run's steps: `count` more, within the time given.
    bool Steps(int count, int ms = 60000) {
        const int64_t from = Board().StepCounter;
        return SpinUntil([&] { return Board().StepCounter >= from + count; }, ms);
    }

    // The panel's "Anwendung" button, the driver's entry double-clicked, `act` in its dialog.
    void InDriversDialog(const std::function<bool(QWidget* modal)>& act) {
        auto* button = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
        ASSERT_NE(button, nullptr);
        ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(act, [&] { ClickInPanel(*button); }));
    }
};

TEST_F(ComLinesThroughTheDialogs, AnUntouchedOkMovesNoLineAndAChangedRateOnlyTheRate) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    Panel()->Options.InternalBtn = true;
    Panel()->Options.HWBtn = true;
    ASSERT_NO_FATAL_FAILURE(test::MapComPort(kCom, kPath));
    // The slow speed: the run steps on its step timer, so a driver that waits inside its step
    // without events (the IO88's ten milliseconds a port) leaves the dialogs their turns.
    form->Run().SetSpeed(false);

    std::size_t walked = 0;
    std::size_t rated = 0;
    for (const std::string& name : test::PlaceableClasses()) {
        if (!WorksOnAComPort(FindClass(name))) continue;
        SCOPED_TRACE(name);
        SerialPortTable().FreeAll();
        platform::ScopedFakeSerialDevice fake(kPath);
        TBTHardware* component = Place(name);
        ASSERT_NE(component, nullptr);
        // The plain serial interface has no ports to drive (its run's start says so).
        if (component->Driver->SubPorts.empty()) {
            Board().SelectAll(false);
            Board().RemoveObject(component);
            continue;
        }
        ++walked;

        // Design time: the dialog by a double click, its OK as it came up. A driver that opens its
        // port to clear its pins (the VModul cards, the COM port's own lines) starts its device on
        // it as a run does; a port open before is left alone.
        {
            SCOPED_TRACE("design time");
            const std::size_t known = fake.Devices().size();
            const TSeen atRest = Seen(fake);
            bool confirmed = false;
            handler = [&](QWidget* modal) {
                if (confirmed || !test::Ready(modal)) {
                    if (modal->isVisible()) QApplication::setActiveWindow(modal);
                    return true;
                }
                confirmed = ConfirmDialogUntouched(modal);
                return confirmed;
            };
            DoubleClick(*component);
            EXPECT_TRUE(SpinUntil([&] { return confirmed && QApplication::activeModalWidget() == nullptr; }, 60000));
            handler = nullptr;
            int moved = 0;
            std::size_t calls = 0;
            for (std::size_t i = 0; i < known; ++i) {
                moved += fake.Devices()[i]->LinesMovedByState();
                calls += fake.Devices()[i]->EscapeCalls().size();
            }
            EXPECT_EQ(calls, atRest.lineCalls) << "a port that was open before the dialog";
            EXPECT_EQ(moved, atRest.linesMoved) << "a port that was open before the dialog";
        }
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        ASSERT_TRUE(Steps(2));
        EXPECT_GT(fake.Opens(), 0) << "the run opens the port";
        const struct {
            const char* name;
            std::function<void()> road;
        } roads[] = {
            {"the driver's dialog in \"Anwendung\" confirmed untouched",
             [&] { InDriversDialog(ConfirmDialogUntouched); }},
            {"the hardware window's OK", [&] { InHardwareWindow(false); }},
            {"every change dialog of the hardware window confirmed untouched, and its OK",
             [&] { InHardwareWindow(true); }},
        };
        for (const auto& road : roads) {
            SCOPED_TRACE(road.name);
            // A step between the roads where the driver's device lets the run step on (one that
            // waits for an answer the stand-in never gives holds its step).
            Steps(1, 5000);
            // The driver's own line calls in its steps go on; the line settings are written by
            // none of them.
            const TSeen before = Seen(fake);
            const QByteArray record = TRunWindow::Record(*component);
            const int restarts = form->RestartsByRunWindows();
            ASSERT_NO_FATAL_FAILURE(road.road());
            Steps(1, 5000);
            TSeen after = Seen(fake);
            after.lineCalls = before.lineCalls;
            if (!DialogUsesTheDevice(name)) {
                EXPECT_EQ(after, before);
                EXPECT_EQ(form->RestartsByRunWindows(), restarts);
                EXPECT_TRUE(TRunWindow::Record(*component) == record) << "the record of settings changed";
            }
            EXPECT_TRUE(form->Run().Running());
        }

        // A rate of another entry: the rate alone is written to the port as the dialog closes.
        bool hasRate = false;
        uint32_t rate = 0;
        const auto changeRate = [&](QWidget* modal) {
            auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
            if (dialog == nullptr) return false;
            for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
                auto* combo = row->findChild<QComboBox*>();
                if (row->NameLabel->text() != QLatin1String("Baud") || combo == nullptr) continue;
                hasRate = true;
                const int next = combo->currentIndex() == 8 ? 9 : 8;  // 19200 or 38400
                rate = combo->itemText(next).toUInt();
                test::PickWithKeys(dialog, combo, next);
            }
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            return true;
        };
        platform::FakeSerialDevice* open = fake.Device();
        const TSeen before = Seen(fake);
        const int writes = open->StateWrites();
        const int moved = open->LinesMovedByState();
        ASSERT_NO_FATAL_FAILURE(InDriversDialog(changeRate));
        if (hasRate && !DialogUsesTheDevice(name)) {
            ++rated;
            // The port as it was open while the dialog was: one write, the rate; the driver then
            // starts again on its new settings.
            EXPECT_EQ(open->StateWrites(), writes + 1);
            EXPECT_EQ(open->LinesMovedByState(), moved);
            platform::SerialState state;
            ASSERT_EQ(open->GetState(state), 0);
            EXPECT_EQ(state.baudRate, rate);
        } else if (!DialogUsesTheDevice(name)) {
            TSeen after = Seen(fake);
            after.lineCalls = before.lineCalls;
            EXPECT_EQ(after, before);
        }
        Steps(1, 5000);
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 60000));

        Board().SelectAll(false);
        Board().RemoveObject(component);
    }
    SerialPortTable().FreeAll();
    ResetComDevices();
    Panel()->Options.InternalBtn = false;
    Panel()->Options.HWBtn = false;
    EXPECT_GT(walked, 80u);
    EXPECT_GE(rated, 3u);
}

// DTR dropped and RTS raised on the open port during a run (as a COM control component on it
// does), then every line setting the driver's dialog offers changed in "Anwendung" ("Baud",
// "Data", "Parity", "Stop", a response timeout), one by one, each confirmed with OK: the open port
// takes the new setting, and no line moves; the port is not opened again. Every driver that works
// on a COM port through the shared port object.
TEST_F(ComLinesThroughTheDialogs, AChangedLineSettingInARunMovesNoLine) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    Panel()->Options.InternalBtn = true;
    ASSERT_NO_FATAL_FAILURE(test::MapComPort(kCom, kPath));
    form->Run().SetSpeed(false);
    const std::vector<QString> captions = {QStringLiteral("Baud"), QStringLiteral("Data"), QStringLiteral("Parity"),
                                           QStringLiteral("Stop"), QStringLiteral("Response timeout [ms]")};

    std::size_t walked = 0;
    std::size_t changes = 0;
    for (const std::string& name : test::PlaceableClasses()) {
        if (!WorksOnAComPort(FindClass(name)) || DialogUsesTheDevice(name)) continue;
        SCOPED_TRACE(name);
        SerialPortTable().FreeAll();
        platform::ScopedFakeSerialDevice fake(kPath);
        TBTHardware* component = Place(name);
        ASSERT_NE(component, nullptr);
        if (component->Driver->SubPorts.empty()) {
            Board().SelectAll(false);
            Board().RemoveObject(component);
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        Steps(2, 5000);
        std::shared_ptr<TCate> comm = SerialPortTable().Entry(kCom);
        platform::FakeSerialDevice* device = fake.Device();
        // The drivers that open the device themselves have no line settings to change here.
        if (comm == nullptr || !comm->IsOpen() || device == nullptr) {
            ASSERT_NO_FATAL_FAILURE(StopRunByKey());
            Board().SelectAll(false);
            Board().RemoveObject(component);
            continue;
        }
        ++walked;
        comm->SetDTR(false);
        comm->SetRTS(true);
        ASSERT_FALSE(device->Dtr());
        ASSERT_TRUE(device->Rts());
        const int opens = fake.Opens();
        const int movedBefore = device->LinesMovedByState();

        std::vector<QString> offered;
        bool looked = false;
        for (std::size_t k = 0; k < captions.size(); ++k) {
            const QString& caption = captions[k];
            if (looked && std::find(offered.begin(), offered.end(), caption) == offered.end()) continue;
            SCOPED_TRACE(caption.toStdString());
            bool changed = false;
            int picked = -1;
            int typed = -1;
            ASSERT_NO_FATAL_FAILURE(InDriversDialog([&](QWidget* modal) {
                auto* dialog = qobject_cast<TDefault_Dlg*>(modal);
                if (dialog == nullptr) return false;
                for (TPropRowWidget* row : dialog->findChildren<TPropRowWidget*>()) {
                    if (row->NameLabel == nullptr) continue;
                    const QString text = row->NameLabel->text();
                    if (!looked && std::find(captions.begin(), captions.end(), text) != captions.end()) offered.push_back(text);
                    if (text != caption || changed) continue;
                    if (auto* combo = row->findChild<QComboBox*>()) {
                        picked = combo->currentIndex() + 1 < combo->count() ? combo->currentIndex() + 1 : combo->currentIndex() - 1;
                        test::PickWithKeys(dialog, combo, picked);
                        changed = true;
                    } else if (!row->Controls().empty()) {
                        QWidget* control = row->Controls().front();
                        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
                        QWidget* typing = QApplication::focusWidget();
                        if (typing == nullptr) continue;
                        QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
                        typed = 1234;
                        QTest::keyClicks(typing, QStringLiteral("1234"));
                        changed = true;
                    }
                }
                looked = true;
                QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
                return true;
            }));
            Steps(1, 5000);
            if (!changed) continue;
            ++changes;
            // The port as it was, its lines where they were.
            EXPECT_EQ(fake.Opens(), opens) << "the port was opened again";
            EXPECT_EQ(fake.Device(), device);
            EXPECT_FALSE(device->Dtr()) << "DTR moved";
            EXPECT_TRUE(device->Rts()) << "RTS moved";
            EXPECT_EQ(device->LinesMovedByState(), movedBefore);
            // The new setting in effect on the open port.
            comm = SerialPortTable().Entry(kCom);
            ASSERT_NE(comm, nullptr);
            platform::SerialState state;
            ASSERT_EQ(device->GetState(state), 0);
            if (k == 0) {
                EXPECT_EQ(static_cast<int>(comm->BaudRate()), picked);
                EXPECT_EQ(state.baudRate, comm->BaudRateValue());
            } else if (k == 1) {
                EXPECT_EQ(static_cast<int>(comm->Databits()), picked);
                EXPECT_EQ(state.byteSize, 4 + picked);
            } else if (k == 2) {
                EXPECT_EQ(static_cast<int>(comm->Parity()), picked);
                EXPECT_EQ(state.parity, picked);
            } else if (k == 3) {
                EXPECT_EQ(static_cast<int>(comm->Stopbits()), picked);
                EXPECT_EQ(state.stopBits, picked);
            } else if (auto* rtu = dynamic_cast<TModbusRTU*>(component->Driver.get())) {
                EXPECT_EQ(rtu->ResponseTimeOut, typed);
            }
        }
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
        Board().SelectAll(false);
        Board().RemoveObject(component);
    }
    SerialPortTable().FreeAll();
    ResetComDevices();
    Panel()->Options.InternalBtn = false;
    EXPECT_GT(walked, 50u);
    EXPECT_GE(changes, 4u * 3u);
}

}  // namespace comlines
}  // namespace nemrix
