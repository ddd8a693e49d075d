// A meter that reads during a run goes on reading whatever the run's windows do to it, the user's
// way: F9, the front panel's "Anwendung" button with the meter's dialog confirmed untouched, the
// panel's hardware window confirmed with its OK, and its change dialog of every line confirmed
// untouched before that OK. No step shows another reading than the meter's, nor its error pin
// high. A setting changed in the meter's dialog (another COM port, another USB bridge with the
// same meter behind it) shows no step with a valid 0 that the meter never read. Every meter class
// with a decoder, serial and USB: the meters are pseudo-terminals and a stand-in HID bridge that
// answer each request with a reading.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/PtyPeer.h"
#include "core/run/RunWindow.h"
#include "core/stream/IniFile.h"
#include "core/ui/Dlg_Default.h"
#include "core/ui/MainFormFixture.h"
#include "core/ui/RunWindowTest.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/framework/ui/DLG_Hardware.h"
#include "hardware/meters/Io_HID_dmm.h"
#include "hardware/meters/Io_dmm.h"
#include "platform/HidDevice.h"
#include "uikit/ui/KitListBox.h"

namespace nemrix {
namespace meterroads {

using test::SpinUntil;

// A hardware component that looks at its meter's value channel and error pin in every step.
class TWatchedMeter : public TBTHardware {
public:
    // What a step may show.
    enum class TRule { TheReading, NoFalseZero };

    void Calculate() override {
        TBTHardware::Calculate();
        if (Driver == nullptr) return;
        int error = -1;
        for (int i = 0; i < static_cast<int>(Outputs.size()) && error < 0; ++i) {
            if (Driver->OutputPinLabel(i) == "ERR") error = i;
        }
        if (error < 0) return;
        const long double value = Driver->GetOutputValue(0);
        const long double high = Driver->GetOutputValue(error);
        std::lock_guard<std::mutex> lock(mutex_);
        ++steps_;
        last_ = {value, high};
        bool bad = false;
        if (rule_ == TRule::TheReading) bad = std::fabs(static_cast<double>(value - reading_)) > 1e-9 || high != 0.0L;
        if (rule_ == TRule::NoFalseZero) bad = value == 0.0L && high == 0.0L;
        if (bad && seen_.size() < 5) {
            seen_.push_back("step " + std::to_string(steps_) + ": " + std::to_string(static_cast<double>(value)) +
                            ", ERR " + std::to_string(static_cast<double>(high)));
        }
    }

    // From now on every step is judged by the rule; what was seen so far is forgotten.
    void Watch(TRule rule, long double reading) {
        std::lock_guard<std::mutex> lock(mutex_);
        rule_ = rule;
        reading_ = reading;
        seen_.clear();
    }
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    int64_t Steps() {
        std::lock_guard<std::mutex> lock(mutex_);
        return steps_;
    }
    // What the last step showed.
    std::string Last() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::to_string(static_cast<double>(last_.first)) + ", ERR " +
               std::to_string(static_cast<double>(last_.second)) + " after " + std::to_string(steps_) + " steps";
    }
    // The last step showed the reading, its error pin low.
    bool Reads(long double reading) {
        std::lock_guard<std::mutex> lock(mutex_);
        return steps_ > 0 && std::fabs(static_cast<double>(last_.first - reading)) <= 1e-9 && last_.second == 0.0L;
    }

private:
    std::mutex mutex_;
    TRule rule_ = TRule::NoFalseZero;
    long double reading_ = 0.0L;
    int64_t steps_ = 0;
    std::pair<long double, long double> last_{0.0L, 5.0L};
    std::vector<std::string> seen_;
};

constexpr int kCom = 5;
constexpr int kOtherCom = 6;

// A serial meter on a pseudo-terminal: every request it receives is answered with one reading; a
// meter asked nothing (a sensor meter) sends a reading every 600 ms by itself, more than its
// decoder's gathering window apart.
class TSerialMeterPeer {
public:
    TSerialMeterPeer(std::string requestEnd, std::string frame)
        : requestEnd_(std::move(requestEnd)), frame_(std::move(frame)) {
        device_ = std::thread([this] {
            std::string pending;
            while (!quit_) {
                if (requestEnd_.empty()) {
                    peer.ReceiveAll(600);
                    peer.Send(frame_);
                    continue;
                }
                pending += peer.ReceiveAll(10);
                for (std::size_t at = pending.find(requestEnd_); at != std::string::npos;
                     at = pending.find(requestEnd_)) {
                    pending.erase(0, at + requestEnd_.size());
                    peer.Send(frame_);
                }
            }
        });
    }
    ~TSerialMeterPeer() {
        quit_ = true;
        device_.join();
    }
    test::PtyPeer peer;

private:
    std::string requestEnd_;
    std::string frame_;
    std::atomic<bool> quit_{false};
    std::thread device_;
};

// The serial meters, each with its device's request and one reading.
struct TSerialMeter {
    const char* driverClass;
    const char* requestEnd;
    const char* frame;
    long double reading;  // on the value channel
};

const TSerialMeter kSerialMeters[] = {
    {"TDMMInterface", "D", "DC-012.34  mV\r", -0.01234L},
    {"TDMMStringInterface", "D", "DC-012.34  mV\r", -0.01234L},
    {"THygrotecInterface", "", "+23.5C  45.2%  \r", 45.2L},
    {"TSartoriusInterface", "\r\n", "+    1.500   \r\n", 1.5L},
};

// The USB meter's bridges: the M-3890D behind each answers every request with 12.34 V.
constexpr const char* kBridge = "/dev/hidraw0";
constexpr const char* kOtherBridge = "/dev/hidraw1";

class MetersInTheRunsWindows : public test::RunWindowTest {
protected:
    // A meter of the driver class on the board, adjustable during a run.
    TWatchedMeter* Place(const std::string& driverClass) {
        std::unique_ptr<TPersistent> object = FindClass(driverClass).Create();
        auto* driver = dynamic_cast<TIOInterface*>(object.get());
        if (driver == nullptr) return nullptr;
        object.release();
        auto meter = std::make_unique<TWatchedMeter>();
        meter->SetDriver(std::unique_ptr<TIOInterface>(driver));
        meter->RuntimeAdjustable = true;
        meter->MoveBy(600 - meter->X, 400 - meter->Y);
        TWatchedMeter* placed = meter.get();
        Board().AppendObject(std::move(meter));
        return placed;
    }

    // The panel's "Anwendung" button, the meter's entry double-clicked, `act` in its dialog.
    void InMetersDialog(const std::function<bool(QWidget* modal)>& act) {
        auto* button = Panel()->findChild<QToolButton*>(QStringLiteral("InternalBtn"));
        ASSERT_NE(button, nullptr);
        ASSERT_NO_FATAL_FAILURE(EditInConfigurationWindow(act, [&] { ClickInPanel(*button); }));
    }

    // Every road of the run's windows that leaves the meter as it was: no step shows anything
    // but the reading. Then `change` changes a setting in the meter's dialog: no step shows a
    // valid 0, and the meter reads again.
    void WalkTheRoads(TWatchedMeter& meter, long double reading, const std::function<bool(QWidget*)>& change,
                      const std::function<void()>& serve) {
        const auto readsAgain = [&] {
            return SpinUntil([&] {
                if (serve) serve();
                return meter.Reads(reading);
            }, 30000);
        };
        ASSERT_TRUE(readsAgain()) << "the meter reads: " << meter.Last();
        const struct {
            const char* name;
            std::function<void()> road;
        } roads[] = {
            {"the meter's dialog confirmed untouched", [&] { InMetersDialog(ConfirmDialogUntouched); }},
            {"the hardware window's OK", [&] { InHardwareWindow(false); }},
            {"every change dialog of the hardware window confirmed untouched",
             [&] { InHardwareWindow(true); }},
        };
        for (const auto& road : roads) {
            SCOPED_TRACE(road.name);
            const QByteArray before = TRunWindow::Record(meter);
            const int restarts = form->RestartsByRunWindows();
            meter.Watch(TWatchedMeter::TRule::TheReading, reading);
            QTimer serving;
            if (serve) {
                QObject::connect(&serving, &QTimer::timeout, serve);
                serving.start(20);
            }
            ASSERT_NO_FATAL_FAILURE(road.road());
            // A meter made anew shows it at the next step already.
            const int64_t from = meter.Steps();
            EXPECT_TRUE(SpinUntil([&] { return meter.Steps() > from + 5 && meter.Reads(reading); }, 30000))
                << meter.Last();
            EXPECT_EQ(meter.Seen(), std::vector<std::string>{});
            EXPECT_TRUE(TRunWindow::Record(meter) == before);
            EXPECT_EQ(form->RestartsByRunWindows(), restarts);
            EXPECT_TRUE(form->Run().Running());
        }
        SCOPED_TRACE("a setting changed in the meter's dialog");
        meter.Watch(TWatchedMeter::TRule::NoFalseZero, reading);
        QTimer serving;
        if (serve) {
            QObject::connect(&serving, &QTimer::timeout, serve);
            serving.start(20);
        }
        ASSERT_NO_FATAL_FAILURE(InMetersDialog(change));
        EXPECT_TRUE(readsAgain()) << meter.Last();
        EXPECT_EQ(meter.Seen(), std::vector<std::string>{});
        EXPECT_TRUE(form->Run().Running());
    }
};

TEST_F(MetersInTheRunsWindows, EverySerialMeterReadsOnThroughTheRunsWindows) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    Panel()->Options.InternalBtn = true;
    Panel()->Options.HWBtn = true;
    for (const TSerialMeter& kind : kSerialMeters) {
        SCOPED_TRACE(kind.driverClass);
        TSerialMeterPeer device(kind.requestEnd, kind.frame);
        TSerialMeterPeer other(kind.requestEnd, kind.frame);
        ASSERT_TRUE(device.peer.Ok() && other.peer.Ok());
        {
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            TIniFile ini((dir.path() + QStringLiteral("/NEMRIX.INI")).toStdString());
            ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(kCom), device.peer.Path()));
            ASSERT_TRUE(ini.WriteString(kComPortsSection, "COM" + std::to_string(kOtherCom), other.peer.Path()));
            LoadComDevices(ini);
        }
        TWatchedMeter* meter = Place(kind.driverClass);
        ASSERT_NE(meter, nullptr);
        static_cast<TSerialInterface&>(*meter->Driver).SetComPort(kCom);
        ASSERT_NO_FATAL_FAILURE(StartRunByKey());
        ASSERT_NO_FATAL_FAILURE(WalkTheRoads(
            *meter, kind.reading, [](QWidget* modal) { return PickAndConfirm(modal, "COM", kOtherCom); }, nullptr));
        ASSERT_NO_FATAL_FAILURE(StopRunByKey());
        ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
        Board().SelectAll(false);
        Board().RemoveObject(meter);
    }
    SerialPortTable().FreeAll();
    ResetComDevices();
    Panel()->Options.InternalBtn = false;
    Panel()->Options.HWBtn = false;
}

// The USB meter on a stand-in bridge, then moved to a second bridge with the same meter behind it.
TEST_F(MetersInTheRunsWindows, TheUsbMeterReadsOnThroughTheRunsWindows) {
    ASSERT_NO_FATAL_FAILURE(Start());
    test::ScopedLanguage german(0);
    platform::FakeHid hid;
    const platform::ScopedHid hidScope(hid);
    hid.AddDevice({kBridge, "Bridge", 0x1A86, 0xE008, "USB", true, false});
    hid.AddDevice({kOtherBridge, "Bridge", 0x1A86, 0xE008, "USB", true, false});
    Panel()->Options.InternalBtn = true;
    Panel()->Options.HWBtn = true;
    TWatchedMeter* meter = Place("THID_DMM");
    ASSERT_NE(meter, nullptr);
    auto& driver = static_cast<THID_DMM&>(*meter->Driver);
    driver.ChosenDevice.VendorId = 0x1A86;
    driver.ChosenDevice.ProductId = 0xE008;
    driver.SetInstanceNumber(1);
    // Every second request (a reading takes two reports, one read per request) is answered with
    // 12.34 V: the first report holds the digits and the unit, the second ends the frame.
    std::map<std::string, std::size_t> answered;
    const auto serve = [&] {
        for (const char* bridge : {kBridge, kOtherBridge}) {
            const std::size_t requests = hid.TrafficOf(bridge).outputs.size();
            while (answered[bridge] + 2 <= requests) {
                answered[bridge] += 2;
                hid.QueueInput(bridge, {0x04, 0, 0x12, 0x34, 0, 0x01, 0, 0});
                hid.QueueInput(bridge, {0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x00, 0xFA});
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(StartRunByKey());
    ASSERT_NO_FATAL_FAILURE(WalkTheRoads(
        *meter, 12.34L, [](QWidget* modal) { return PickAndConfirm(modal, "Treiber [HID]", 2); }, serve));
    EXPECT_GT(hid.TrafficOf(kOtherBridge).outputs.size(), 0u) << "the meter behind the second bridge was asked";
    ASSERT_NO_FATAL_FAILURE(StopRunByKey());
    ASSERT_TRUE(SpinUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30000));
    Board().SelectAll(false);
    Board().RemoveObject(meter);
    Panel()->Options.InternalBtn = false;
    Panel()->Options.HWBtn = false;
}

}  // namespace meterroads
}  // namespace nemrix

