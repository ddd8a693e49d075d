// The Toradex Oak drivers on the fake HID layer: the decodes of each sensor's input report, the
// read intervals on the tick count, the newest-report read that never waits long, report mode at
// start and stop, the relay and digital-line reports, the device choice with its record, the pin
// dialog, and the names and pins of each class.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "common/VirtualHid.h"
#include "common/WireChecks.h"
#include "core/run/RunWindow.h"
#include "hardware/framework/Pin_edit.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/IO_HID_OAK.h"
#include "hardware/modules/ModuleDrivers.h"
#include "platform/HidDevice.h"

namespace nemrix::hwtest {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kOak = 0x1B67;

// An input report as the device sends it (no ID byte), the given bytes at report bytes 3, 4, ...
Bytes Input(const Bytes& fromByte3) {
    // 31 bytes stand for a 32-byte report without its leading ID byte. A position counted with
    // that ID byte lies one lower in this vector, so report byte 3 is index 2.
    Bytes report(31, 0);
    // The second condition drops what does not fit: indexes 2 to 30 take at most 29 bytes. Bytes
    // not given stay 0, which is why a test can expect 0 on channels it leaves out.
    for (std::size_t i = 0; i < fromByte3.size() && i + 2 < report.size(); ++i) report[i + 2] = fromByte3[i];
    return report;
}
// A feature report 00 00 00 01 code 00 value, 33 bytes.
Bytes Feature(uint8_t code, uint8_t value) {
    // Index 0 is the report ID byte, 0 here, so 33 bytes are the ID and 32 bytes of data. The
    // virtual sensor test compares from index 1 on for that reason.
    Bytes report(33, 0);
    report[3] = 1;
    report[4] = code;
    report[6] = value;
    return report;
}
const Bytes kReportModeOn = Feature(1, 1);
const Bytes kReportModeOff = Feature(1, 0);

// The vendor ID and description are the same for each fake device, so the tests tell devices apart
// by path, product ID and product name. The name is what the device list of the property dialog
// shows.
platform::FakeHid::Device Oak(const std::string& path, uint16_t product, const std::string& name) {
    platform::FakeHid::Device device;
    device.path = path;
    device.description = "Toradex";
    device.vendorId = kOak;
    device.productId = product;
    device.product = name;
    return device;
}

class OakTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        // The fake clock moves on by 1000 counts with each reading, so a wait that polls the
        // counter comes to its end without real time passing. At the 1e6 counts per millisecond
        // used in the digital module test that is a microsecond a reading.
        clock.SetStepPerReading(1000);
    }
};

// One expected pin after a decode: the label finds the pin on the bench, and the value is in the
// unit the driver puts out, not the raw count of the report.
struct Expect {
    const char* label;
    long double value;
};

// One report decoded by a fresh driver of the class on a device of the product.
template <class Driver>
void ExpectDecode(uint16_t product, const Bytes& fromByte3, const std::vector<Expect>& expected) {
    // Declared before the scope and the bench, so it is destroyed after them and the driver can
    // still reach the layer while it is torn down.
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-oak", product, "Oak"));
    Bench<Driver> bench;
    bench.h.Start();
    // The report is queued after the start because starting a run empties the device's input
    // queue; queued earlier it would be lost and the pins would stay at 0.
    hid.QueueInput("/dev/hidraw-oak", Input(fromByte3));
    bench.h.Step();
    // The comparison is exact, with no tolerance, so a changed order of scaling in a driver can
    // fail here by rounding alone. The class name in the message tells which of the many calls
    // failed.
    for (const Expect& e : expected) EXPECT_EQ(bench.Read(e.label), e.value) << Driver::ClassInfo().Name() << " " << e.label;
    bench.h.Stop();
}

TEST_F(OakTest, EachSensorDecodesItsReport) {
    // Words come low byte first: 0x10, 0x27 is 0x2710 = 10000, which gives a pressure of 100000
    // (times 10), and 0xC5, 0x0B is 3013, which gives 301.3 (divided by 10).
    ExpectDecode<TOak_Pressure>(2, {0x10, 0x27, 0xC5, 0x0B}, {{"P", 100000.0L}, {"T", 301.3L}});
    // 0x11A8 = 4520 gives 0.452, a fraction and not a percentage, and 0x7477 = 29815 gives 298.15.
    // The temperature is divided by 100 here but by 10 in the pressure sensor.
    ExpectDecode<TOak_Feuchte>(1, {0xA8, 0x11, 0x77, 0x74}, {{"RH", 0.452L}, {"T", 298.15L}});
    // The axes are signed words in thousandths: 0xD9AE is 55726 - 65536 = -9810, so -9.81. Read as
    // unsigned it would come out as 55.726.
    ExpectDecode<TOak_Acc>(10, {0xAE, 0xD9, 0xFA, 0x00, 0x52, 0x26}, {{"AX", -9.81L}, {"AY", 0.25L}, {"AZ", 9.81L}});
    // Signed again: 0xD8F0 is -10000 and gives -10.0, 0x09C4 = 2500 gives 2.5. CH7 lies in the
    // zero bytes that Input fills in.
    ExpectDecode<TOak_10V>(14, {0xF0, 0xD8, 0xC4, 0x09}, {{"CH0", -10.0L}, {"CH1", 2.5L}, {"CH7", 0.0L}});
    // One bit a channel, lowest bit first, with 5.0 for a set bit: 0x81 has bits 0 and 7 set, so
    // the first and the last channel are high.
    ExpectDecode<TOak_OptoIn>(15, {0x81},
                              {{"CH0", 5.0L}, {"CH1", 0.0L}, {"CH2", 0.0L}, {"CH3", 0.0L}, {"CH4", 0.0L},
                               {"CH5", 0.0L}, {"CH6", 0.0L}, {"CH7", 5.0L}});
    // 0x2EE0 = 12000 gives 12.0, a scale of 1000 counts per mA.
    ExpectDecode<TOak_420mA>(9, {0xE0, 0x2E}, {{"mA", 12.0L}});
    // The same raw 10000 that is a pressure of 100000 is a distance of 1.0 here, so the scale
    // belongs to the driver class and cannot be shared.
    ExpectDecode<TOak_Distance>(5, {0x10, 0x27}, {{"D", 1.0L}});
    // Three words with two scales: 10000 gives an angle of 1.0, while the second and third word, 5
    // and 1, reach their pins unscaled.
    ExpectDecode<TOak_MagR>(11, {0x10, 0x27, 0x05, 0x00, 0x01, 0x00}, {{"RAD", 1.0L}, {"MAG", 5.0L}, {"STA", 1.0L}});
    // Same product ID as the acceleration case, but another decode: the first word is divided by
    // 1000 (10000 gives 10.0), the two angles by 10000 (20000 gives 2.0). The class decides how
    // the report is read, not the device.
    ExpectDecode<TOak_Tilt>(10, {0x10, 0x27, 0x20, 0x4E, 0x10, 0x27}, {{"ACC", 10.0L}, {"ZEN", 2.0L}, {"AZI", 1.0L}});
    // 0x34, 0x12 is 0x1234 = 4660, passed on unscaled; different digits in both bytes show a
    // swapped byte order at once.
    ExpectDecode<TOak_Lux>(3, {0x34, 0x12}, {{"Lux", 4660.0L}});
    ExpectDecode<TOak_Motion>(6, {0x01, 0x00}, {{"M", 1.0L}});
}

// Which of the steps, stepMs apart, took a new report: before each step the device queues one
// whose value at report byte 3 is the step's number.
template <class Driver>
std::vector<bool> DecodedSteps(platform::FakeClock& clock, uint16_t product, const std::string& label, int stepMs, int steps,
                               const std::function<void(int step)>& beforeStep = {}) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-oak", product, "Oak"));
    Bench<Driver> bench;
    bench.h.Start();
    std::vector<bool> decoded;
    // The pins start at 0 and the first report carries 10, so a read in the first step counts as a
    // change.
    long double last = 0.0L;
    for (int n = 1; n <= steps; ++n) {
        // The hook runs before the report is queued and the step is made, so a clock change in it
        // already counts for step n.
        if (beforeStep) beforeStep(n);
        // The value is n * 10 in the first and the second word, so successive reports differ on
        // either pin. It has to fit a byte, which holds up to step 25; the longest run here has 6
        // steps.
        hid.QueueInput("/dev/hidraw-oak", Input({uint8_t(n * 10), 0x00, uint8_t(n * 10), 0x00}));
        bench.h.Step();
        // A read is recognised by the changed pin value, not by a count of calls. A skipped report
        // cannot show up late as a repeat, because the next read takes the newest one.
        decoded.push_back(bench.Read(label) != last);
        last = bench.Read(label);
        // Time moves after the step, so step n runs at about (n - 1) * stepMs and the first step
        // at 0.
        clock.AdvanceMs(stepMs);
    }
    bench.h.Stop();
    return decoded;
}

TEST_F(OakTest, SensorsReadAtMostOncePerInterval) {
    using Steps = std::vector<bool>;
    // An interval of 1000 ms: the step at 0 reads, the one at 500 is too early, the one at 1000
    // reads again. Reaching the interval exactly is enough.
    EXPECT_EQ(DecodedSteps<TOak_Feuchte>(clock, 1, "RH", 500, 6), (Steps{true, false, true, false, true, false}));
    // 990 ms falls just short of the interval, so the second step is skipped and the third, at
    // 1980 ms, reads. The interval counts from the last read, not from the last step.
    EXPECT_EQ(DecodedSteps<TOak_Pressure>(clock, 2, "P", 990, 3), (Steps{true, false, true}));
    // The distance sensor has a shorter interval: at 500 ms apart every step reads, and the next
    // case at 250 ms reads in every second one, which pins it at 500 ms.
    EXPECT_EQ(DecodedSteps<TOak_Distance>(clock, 5, "D", 500, 4), (Steps{true, true, true, true}));
    EXPECT_EQ(DecodedSteps<TOak_Distance>(clock, 5, "D", 250, 4), (Steps{true, false, true, false}));
    // The same pair of cases for the inclination sensor: steps 100 ms apart all read, steps 50 ms
    // apart read alternately.
    EXPECT_EQ(DecodedSteps<TOak_Tilt>(clock, 10, "ACC", 100, 3), (Steps{true, true, true}));
    EXPECT_EQ(DecodedSteps<TOak_Tilt>(clock, 10, "ACC", 50, 4), (Steps{true, false, true, false}));
    // The every-step ports read in each step.
    EXPECT_EQ(DecodedSteps<TOak_10V>(clock, 14, "CH0", 0, 3), (Steps{true, true, true}));
}

TEST_F(OakTest, ATickCountSetBackRestartsTheInterval) {
    // A base well above the later 50000 leaves room to set the count back without going below
    // zero.
    clock.SetTickBase(100000);
    // Steps 600 ms apart: read, skip, read; then the count goes back by 50 s: no read there, and
    // the next read 1000 ms after it.
    const auto decoded = DecodedSteps<TOak_Feuchte>(clock, 1, "RH", 600, 6, [&](int step) {
        // Steps 1 to 3 run at ticks 100000, 100600 and 101200, and step 4 then at 51800. The
        // interval starts anew there: step 5 at 52400 is 600 ms on and skips, step 6 at 53000 is
        // 1200 ms on and reads. A read at step 4, or a wait for the old 102200, would both break
        // the expected pattern.
        if (step == 4) clock.SetTickBase(50000);
    });
    EXPECT_EQ(decoded, (std::vector<bool>{true, false, true, false, false, true}));
}

TEST_F(OakTest, AReadTakesTheNewestReportAndWithoutOneThePinsKeepTheirValues) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-p", 2, "Pressure"));
    hid.AddDevice(Oak("/dev/hidraw-o", 15, "Opto"));
    Bench<TOak_Pressure> pressure;
    Bench<TOak_OptoIn> opto;
    pressure.h.Start();
    opto.h.Start();
    // Three reports wait at once. A driver that took the oldest would show 10 and lag further
    // behind with each step; the newest gives 3 * 10 = 30. The second word, 10, is a temperature
    // of 1.0.
    for (uint8_t v : {1, 2, 3}) hid.QueueInput("/dev/hidraw-p", Input({v, 0, 10, 0}));
    hid.QueueInput("/dev/hidraw-o", Input({0x81}));
    pressure.h.Step();
    opto.h.Step();
    EXPECT_EQ(pressure.Read("P"), 30.0L);
    EXPECT_EQ(opto.Read("CH7"), 5.0L);

    // Nothing queued: the step returns within the read's wait and every pin keeps its value.
    clock.AdvanceMs(1000);
    // The wait for a report is bounded at 100 ms; the small extra is room for the rest of the
    // step. A longer wait would hold up the whole simulation when a device falls silent.
    EXPECT_LE(TimedStep(pressure), 100.0 + 1.0);
    EXPECT_LE(TimedStep(opto), 100.0 + 2.0);
    EXPECT_EQ(pressure.Read("P"), 30.0L);
    EXPECT_EQ(pressure.Read("T"), 1.0L);
    EXPECT_EQ(opto.Read("CH0"), 5.0L);
    EXPECT_EQ(opto.Read("CH7"), 5.0L);
    pressure.h.Stop();
    opto.h.Stop();
}

TEST_F(OakTest, ReportModeGoesOnAtStartAndOffBeforeTheDeviceCloses) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-oak", 3, "Lux"));
    // Queued before the start on purpose: it stands for a stale report left over from before the
    // run.
    hid.QueueInput("/dev/hidraw-oak", Input({0x99, 0x99}));
    Bench<TOak_Lux> bench;
    bench.h.Start();
    auto& traffic = hid.TrafficOf("/dev/hidraw-oak");
    EXPECT_EQ(traffic.flushes, 1);
    // The list is compared as a whole, so a sensor start sends exactly this one feature report and
    // no port set-up as the digital module does.
    EXPECT_EQ(traffic.features, std::vector<Bytes>{kReportModeOn});
    // The report queued before the start was emptied away.
    bench.h.Step();
    // 0x9999 would give 39321, so a 0 shows that the flush at the start removed the old report
    // before the first read.
    EXPECT_EQ(bench.Read("Lux"), 0.0L);
    bench.h.Stop();
    // A report sent after the close would not reach the fake's traffic.
    EXPECT_EQ(traffic.features, (std::vector<Bytes>{kReportModeOn, kReportModeOff}));
    // The open count returns to 0, so the handle opened at the start is given back and the next
    // run can open the device again.
    EXPECT_EQ(hid.OpenCount("/dev/hidraw-oak"), 0);
}

TEST_F(OakTest, WithoutItsDeviceADriverReadsAndSendsNothing) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-r", 13, "Relay"));
    // The device stays in the list but cannot be opened, so the driver finds it and then gets no
    // handle. That is the harder case than an empty list.
    hid.DeviceAt("/dev/hidraw-r").openable = false;
    hid.AddDevice(Oak("/dev/hidraw-d", 16, "DIO"));
    hid.DeviceAt("/dev/hidraw-d").openable = false;
    Bench<TOak_Relais> relay;
    Bench<TOak_DIO> dio;
    // High levels differ from the low ones a relay driver starts with, so a driver that ignored
    // the failed open would have something to write in the steps.
    relay.Set("RL1", 5.0L);
    dio.Set("C0", 5.0L);
    relay.h.Start();
    dio.h.Start();
    relay.h.Step(2);
    dio.h.Step(2);
    relay.h.Stop();
    dio.h.Stop();
    for (const char* path : {"/dev/hidraw-r", "/dev/hidraw-d"}) {
        EXPECT_TRUE(hid.TrafficOf(path).outputs.empty()) << path;
        EXPECT_TRUE(hid.TrafficOf(path).features.empty()) << path;
    }
}

TEST_F(OakTest, RelaysAreWrittenWhenALevelChangesAndRememberedAcrossRuns) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-oak", 13, "Relay"));
    // A reference into the fake's record, so later writes appear in it and clear() empties the
    // record itself between the phases of the test.
    auto& outputs = hid.TrafficOf("/dev/hidraw-oak").outputs;
    Bench<TOak_Relais> bench;
    bench.h.Start();
    bench.h.Step();
    // The remembered levels start low, so a first step with low inputs is no change and writes
    // nothing.
    EXPECT_TRUE(outputs.empty());
    bench.Set("RL2", 5.0L);
    // A step that writes takes at least 10 ms on the fake counter, so a write includes a pause.
    EXPECT_GE(TimedStep(bench), 10.0);
    // Index 0 is the report ID, then one byte for each relay from RL0 on: RL2 lands at index 3
    // with the value 1.
    EXPECT_EQ(outputs, (std::vector<Bytes>{{0, 0, 0, 1, 0}}));
    outputs.clear();
    bench.h.Step(3);
    EXPECT_TRUE(outputs.empty());
    bench.Set("RL0", 5.0L);
    bench.Set("RL2", 0.0L);
    bench.h.Step();
    // Two changes in one step go out as one report with the state of all four relays, not as one
    // report per relay.
    EXPECT_EQ(outputs, (std::vector<Bytes>{{0, 1, 0, 0, 0}}));
    bench.h.Stop();
    outputs.clear();
    // The next run with the same levels writes nothing.
    bench.h.Start();
    // RL0 is still high from the run before. The driver compares with what it last wrote, and
    // neither the stop nor the new start resets that.
    bench.h.Step(2);
    bench.h.Stop();
    EXPECT_TRUE(outputs.empty());
}

TEST_F(OakTest, DigitalModuleSetsUpItsPortsReadsInputsAndWritesOutputs) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-oak", 16, "DIO"));
    auto& traffic = hid.TrafficOf("/dev/hidraw-oak");
    Bench<TOak_DIO> bench;
    // Default directions: A0-A3 and B in (component outputs), A4-A7 and C out (component inputs).
    for (const char* label : {"A4", "A7", "C0", "C7"}) bench.Set(label, 0.0L);
    const int64_t before = clock.PerformanceCounter();
    bench.h.Start();
    // Setting up the ports takes at least 60 ms on the counter, so the seven feature reports are
    // not sent without pauses between them.
    EXPECT_GE(static_cast<double>(clock.PerformanceCounter() - before) / 1e6, 60.0);
    // After report mode come two reports a port: codes 2, 3 and 4 carry the direction masks of A,
    // B and C, with a set bit for a line that goes out (0xF0 is A4 to A7), and codes 5, 6 and 7
    // the open-drain masks. The order matters here, because the pin dialog test picks reports by
    // index.
    EXPECT_EQ(traffic.features, (std::vector<Bytes>{kReportModeOn, Feature(2, 0xF0), Feature(5, 0), Feature(3, 0),
                                                    Feature(6, 0), Feature(4, 0xFF), Feature(7, 0)}));
    // One byte a port: 0x05 sets A0 and A2, 0x80 sets B7. The 0xFF for port C falls on lines that
    // go out and must not turn into a level or a write.
    hid.QueueInput("/dev/hidraw-oak", Input({0x05, 0x80, 0xFF}));
    EXPECT_GE(TimedStep(bench), 10.0);
    EXPECT_EQ(bench.Read("A0"), 5.0L);
    EXPECT_EQ(bench.Read("A1"), 0.0L);
    EXPECT_EQ(bench.Read("A3"), 0.0L);
    EXPECT_EQ(bench.Read("A2"), 5.0L);
    EXPECT_EQ(bench.Read("B7"), 5.0L);
    EXPECT_EQ(bench.Read("B0"), 0.0L);
    EXPECT_TRUE(traffic.outputs.empty());

    bench.Set("A4", 5.0L);
    bench.h.Step();
    // The report carries the levels of the whole module, with port A at index 1 and port C at
    // index 5; A4 is bit 4, so 0x10.
    EXPECT_EQ(traffic.outputs, (std::vector<Bytes>{{0, 0x10, 0, 0, 0, 0, 0}}));
    bench.Set("C1", 5.0L);
    bench.h.Step();
    // A change on port C sends A's 0x10 again. Leaving it out would pull A4 low, since one report
    // sets the lines of every port.
    EXPECT_EQ(traffic.outputs.back(), (Bytes{0, 0x10, 0, 0, 0, 0x02, 0}));
    traffic.outputs.clear();
    // Inputs keep their levels without a report, outputs unchanged write nothing.
    bench.h.Step(2);
    EXPECT_TRUE(traffic.outputs.empty());
    EXPECT_EQ(bench.Read("A2"), 5.0L);
    bench.h.Stop();
}

// A line turned around in the pin dialog during a run (the property dialog of a window of the run,
// the pins button, B1, "Konfigurieren...", "Richtung" to "Ausgang", OK, OK): the component's pins
// go from 12 inputs and 12 outputs to 13 and 11, and from the next step every wire on it joins the
// pin whose stub end lies at its end, as after a run start: the lines the circuit drives low go out
// low, and no pin the change removed is read or written.
TEST_F(OakTest, ALineTurnedAroundDuringARunKeepsEveryWireOnItsPin) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-oak", 16, "DIO"));
    auto& traffic = hid.TrafficOf("/dev/hidraw-oak");
    TScriptedPresenter presenter;
    TScopedPresenter presenterScope(presenter);
    // Removed pins are kept from here on, so that a late access to one can be counted. It is
    // switched off after the inner block, when the bench and its pins are gone.
    TRemovedPins::Keep(true);
    {
        Bench<TOak_DIO> bench;
        ASSERT_EQ(bench.hardware->Inputs.size(), 12U);
        for (int i = 0; i < 12; ++i) bench.source->Set(i, 0.0L);
        bench.h.Start();
        bench.h.Step(2);
        int dialogs = 0;
        presenter.script = [&](TPropDialog& dialog) {
            // The same script answers both dialogs: the first call is the property dialog, and
            // ConfigurePin inside it opens the pin dialog, which calls the script a second time
            // before the first call returns.
            if (++dialogs == 1) {
                PinEdit().DialogShowing();
                PinEdit().PortListClick(1);
                // Grid rows count from 1 below the heading, so row 2 of port B is B1.
                PinEdit().GridClick(2);
                PinEdit().ConfigurePin();
                PinEdit().DialogClosing();
                return 1;
            }
            auto* direction = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Richtung"));
            EXPECT_NE(direction, nullptr);
            // Entry 1 is "Ausgang", the line going out of the module, which makes it an input of
            // the component.
            if (direction != nullptr) direction->ComboEditor().UserSelect(1);
            return 1;
        };
        {
            TRunWindow window(bench.h.Main());
            window.Dialog(*bench.hardware, [&] { bench.hardware->EditProperties(); });
            EXPECT_EQ(window.Finish({}), 1);
        }
        EXPECT_EQ(bench.hardware->Inputs.size(), 13U);
        EXPECT_EQ(bench.hardware->Outputs.size(), 11U);
        EXPECT_GT(TRemovedPins::Count(), 0U);
        traffic.outputs.clear();
        bench.h.Step(2);
        test::ExpectWiresJoinTheirPins(bench.h.Main());
        // The wired inputs read the circuit's low levels: the open one alone goes out high.
        int open = 0;
        for (int k = 0; k < 13; ++k) {
            // The line turned around is a new component input that no wire was drawn to, so
            // exactly one pin without a source is expected and the loop counts it instead of
            // checking its level.
            if (bench.hardware->Inputs[static_cast<std::size_t>(k)]->Source == nullptr) {
                ++open;
            } else {
                EXPECT_EQ(bench.hardware->GetInputDigital(k), 0.0L) << k;
            }
        }
        EXPECT_EQ(open, 1);
        bench.h.Stop();
        // Checked after the stop but while the bench still lives, so accesses during the steps and
        // the end of the run are both covered.
        EXPECT_EQ(TRemovedPins::Written(), 0U);
    }
    TRemovedPins::Keep(false);
}

TEST_F(OakTest, ThePinDialogSetsDirectionAndOutputMode) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-oak", 16, "DIO"));
    TScriptedPresenter presenter;
    TScopedPresenter presenterScope(presenter);
    Bench<TOak_DIO> bench;
    int dialogs = 0;
    presenter.script = [&](TPropDialog& dialog) {
        ++dialogs;
        if (dialogs == 1) {
            // The property page: open the pin dialog of C3 and of B1, then OK.
            PinEdit().DialogShowing();
            // Ports count from 0 and grid rows from 1, so port 2 with row 4 is C3, and port 1 with
            // row 2 below is B1.
            PinEdit().PortListClick(2);
            PinEdit().GridClick(4);
            PinEdit().ConfigurePin();
            PinEdit().PortListClick(1);
            PinEdit().GridClick(2);
            PinEdit().ConfigurePin();
            PinEdit().DialogClosing();
            return 1;
        }
        auto* direction = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Richtung"));
        auto* mode = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Output mode"));
        EXPECT_TRUE(direction != nullptr && mode != nullptr);
        if (direction == nullptr || mode == nullptr) return 2;
        // A pin dialog has no pins button of its own, while the property dialog of a driver shows
        // it.
        EXPECT_FALSE(dialog.PinBtnVisible);
        EXPECT_EQ(direction->ComboEditor().Items(), (std::vector<std::string>{"Eingang", "Ausgang"}));
        EXPECT_EQ(mode->ComboEditor().Items(), (std::vector<std::string>{"CMOS", "OPEN DRAIN"}));
        EXPECT_EQ(mode->ComboEditor().ComboWidth(), 150);
        EXPECT_EQ(direction->ComboEditor().ComboWidth(), 150);
        if (dialog.Caption.toStdString() == "C3") {
            mode->ComboEditor().UserSelect(1);
        } else {
            EXPECT_EQ(dialog.Caption.toStdString(), "B1");
            direction->ComboEditor().UserSelect(1);
        }
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    // One property dialog and two pin dialogs; a smaller count would mean a pin dialog did not
    // open and its checks above never ran.
    EXPECT_EQ(dialogs, 3);
    TOak_DIO& driver = bench.driver();
    EXPECT_EQ(driver.Port(2).Pins[3]->Options[TOAK_DIOPort::kOutputModeOption], 1);
    EXPECT_EQ(driver.Port(1).Pins[1]->Direction, 1);
    // The mask has bit n set for line n going out: B1 alone gives 0x02. The open-drain mask works
    // the same way, so C3 gives 0x08.
    EXPECT_EQ(driver.Port(1).DirectionMask(), 0x02);
    EXPECT_EQ(driver.Port(2).OpenDrainMask(), 0x08);

    // A cancelled pin dialog changes nothing.
    dialogs = 0;
    presenter.script = [&](TPropDialog&) {
        if (++dialogs == 1) {
            PinEdit().PortListClick(2);
            PinEdit().GridClick(1);
            PinEdit().ConfigurePin();
            return 1;
        }
        // The pin dialog of C0 is cancelled while the property dialog around it ends with OK, so
        // the OK outside must not bring in anything from the cancelled dialog.
        return 2;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(driver.Port(2).OpenDrainMask(), 0x08);

    // The record keeps them, and a run of the read driver sends the new masks.
    TOak_DIO copy;
    ReadRecord(WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); }),
               [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.Port(1).DirectionMask(), 0x02);
    EXPECT_EQ(copy.Port(2).OpenDrainMask(), 0x08);
    auto& features = hid.TrafficOf("/dev/hidraw-oak").features;
    features.clear();
    // This driver has no bench to run it, so the calls are made by hand in the order of a run:
    // prepare, start, stop.
    copy.SimPrepare();
    copy.SimStart();
    copy.SimStop();
    // Index 0 is report mode, then direction and open drain follow for A, B and C. That puts B's
    // direction at 3 and C's open drain at 6; at() throws if fewer reports were sent.
    EXPECT_EQ(features.at(3), Feature(3, 0x02));
    EXPECT_EQ(features.at(6), Feature(7, 0x08));
}

TEST_F(OakTest, TheChosenDeviceIsFoundAgainFromTheRecord) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-1", 2, "Pressure Sensor A"));
    hid.AddDevice(Oak("/dev/hidraw-2", 1, "Humidity Sensor"));
    hid.AddDevice(Oak("/dev/hidraw-3", 2, "Pressure Sensor B"));
    TScriptedPresenter presenter;
    TScopedPresenter presenterScope(presenter);
    Bench<TOak_Pressure> bench;
    presenter.script = [&](TPropDialog& dialog) {
        EXPECT_TRUE(dialog.PinBtnVisible);
        // Labels are single-byte text, so the umlaut is written as the escape E4. A hex escape
        // takes in every hex digit after it; the "t" that follows ends it, but a letter from a to
        // f would not.
        auto* device = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_NE(device, nullptr);
        if (device == nullptr) return 2;
        EXPECT_EQ(device->ComboEditor().Items(),
                  (std::vector<std::string>{"Kein", "Pressure Sensor A", "Pressure Sensor B"}));
        EXPECT_EQ(device->ComboEditor().ComboWidth(), 250);
        // "Kein" is entry 0, so entry 1 means the first fitting device is preselected without a
        // choice by the user.
        EXPECT_EQ(device->ComboEditor().ItemIndex(), 1);
        device->ComboEditor().UserSelect(2);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    TOak_Pressure& driver = bench.driver();
    // The number counts the devices of the same product from 1, so the humidity sensor between the
    // two does not count and sensor B is 2, although it is third in the list.
    EXPECT_EQ(driver.ChosenDevice.InstanceNumber, 2);

    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // 0x1B67 is stored low byte first. The length is given because the last byte is 0 and would
    // otherwise end the string early.
    EXPECT_TRUE(data.endsWith(QByteArray("\x67\x1B\x02\x00", 4)));
    Bench<TOak_Pressure> reopened;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { reopened.driver().readFromStream(s, r); });
    EXPECT_EQ(reopened.driver().ChosenDevice.InstanceNumber, 2);
    reopened.h.Start();
    // The choice has to reach the opening of the device as well: sensor B is opened, and sensor A,
    // which would be the default, is left alone.
    EXPECT_EQ(hid.OpenCount("/dev/hidraw-3"), 1);
    EXPECT_EQ(hid.OpenCount("/dev/hidraw-1"), 0);
    reopened.h.Stop();
}

TEST_F(OakTest, TheAccelerationDriverListsTheInclinationDevices) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice(Oak("/dev/hidraw-1", 10, "Inclination A"));
    hid.AddDevice(Oak("/dev/hidraw-2", 0x100A, "Acceleration?"));
    hid.AddDevice(Oak("/dev/hidraw-3", 4, "Inclination B"));
    hid.AddDevice(Oak("/dev/hidraw-4", 1, "Humidity"));
    TScriptedPresenter presenter;
    TScopedPresenter presenterScope(presenter);
    // Both classes must offer the same list: products 10 and 4 are in it, 0x100A and the humidity
    // sensor are not.
    for (bool acceleration : {true, false}) {
        std::vector<std::string> items;
        presenter.script = [&](TPropDialog& dialog) {
            if (auto* device = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"))) {
                items = device->ComboEditor().Items();
            }
            // Cancelling is enough, because the entries are read while the dialog is up.
            return 2;
        };
        if (acceleration) {
            Bench<TOak_Acc> bench;
            EXPECT_EQ(bench.driver().ProductId, 10);
            bench.hardware->EditProperties();
        } else {
            Bench<TOak_Tilt> bench;
            bench.hardware->EditProperties();
        }
        EXPECT_EQ(items, (std::vector<std::string>{"Kein", "Inclination A", "Inclination B"})) << acceleration;
    }
}

TEST_F(OakTest, ClassesCarryTheirNamesAndPins) {
    const struct {
        const char* cls;
        const char* name;
        const char* pins;  // port name: labels, per port
    } cases[] = {
        {"TOak_Feuchte", "Toradex Oak\rHumidity Sensor", "Kan\xE4le: RH T"},
        {"TOak_Pressure", "Toradex Oak\rPressure Sensor", "Kan\xE4le: P T"},
        {"TOak_Lux", "Toradex Oak\rLux Sensor", "Kan\xE4le: Lux"},
        {"TOak_Distance", "Toradex Oak\rDistance Sensor", "Kan\xE4le: D"},
        {"TOak_Motion", "Toradex Oak\rMotion Detector", "Kan\xE4le: M"},
        {"TOak_420mA", "Toradex Oak\r4-20mA Sensor", "Kan\xE4le: mA"},
        {"TOak_Tilt", "Toradex Oak\rInclination Sensor", "Kan\xE4le: ACC ZEN AZI"},
        {"TOak_MagR", "Toradex Oak\rRotation Encoder", "Kan\xE4le: RAD MAG STA"},
        {"TOak_Relais", "Toradex Oak\r4 Relais", "Kan\xE4le: RL0 RL1 RL2 RL3"},
        {"TOak_10V", "Toradex Oak\r+/-10V ADC", "Kan\xE4le: CH0 CH1 CH2 CH3 CH4 CH5 CH6 CH7"},
        {"TOak_OptoIn", "Toradex Oak\r8 Opto Inputs", "Kan\xE4le: CH0 CH1 CH2 CH3 CH4 CH5 CH6 CH7"},
        {"TOak_DIO", "Toradex Oak\rDigital IO",
         "Port A: A0 A1 A2 A3 A4 A5 A6 A7 | Port B: B0 B1 B2 B3 B4 B5 B6 B7 | Port C: C0 C1 C2 C3 C4 C5 C6 C7"},
        {"TOak_Acc", "Toradex Oak\rAcceleration Sensor", "Kan\xE4le: AX AY AZ"},
        {"THID_OAK", "Toradex Oak", "Kan\xE4le:"},
    };
    for (const auto& c : cases) {
        // Created by name through the class registry, as a stored class name would be, so a class
        // missing from the registration in SetUp fails here too.
        std::unique_ptr<TPersistent> object = FindClass(c.cls).Create();
        auto& driver = dynamic_cast<THID_OAK&>(*object);
        EXPECT_EQ(driver.Name, c.name);
        EXPECT_EQ(driver.BiboName(), c.name);
        EXPECT_EQ(driver.Praefix(), "OAK");
        EXPECT_EQ(driver.Beschriftung(), "OAK");
        EXPECT_EQ(driver.ChosenDevice.VendorId, kOak);
        // The ports and pins are joined into one string, so a missing, extra or reordered pin
        // shows in a single comparison.
        std::string pins;
        for (const auto& port : driver.SubPorts) {
            if (!pins.empty()) pins += " | ";
            pins += port->Name + ":";
            for (const auto& pin : port->Pins) pins += " " + pin->Label;
        }
        EXPECT_EQ(pins, c.pins) << c.cls;
    }
    // Names are taken when a driver is constructed, so the language is set first and a new object
    // made. It is global state and has to go back to 0 for the tests that follow.
    SetLanguageIndex(1);
    TOak_Relais relais;
    EXPECT_EQ(relais.Name, "Toradex Oak\r4 Relay");
    EXPECT_EQ(relais.SubPorts[0]->Name, "Channels");
    EXPECT_EQ(relais.SubPorts[0]->Pins[2]->Description, "Relay 2");
    SetLanguageIndex(0);
}

// A vendor-page descriptor without report IDs: 32-byte input, output and feature reports.
Bytes OakDescriptor() {
    return {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x20,
            0x09, 0x02, 0x81, 0x02, 0x09, 0x03, 0x91, 0x02, 0x09, 0x04, 0xB1, 0x02, 0xC0};
}

TEST_F(OakTest, AVirtualPressureSensorIsReadThroughTheSystemsHidLibrary) {
    if (!test::VirtualHid::Usable()) GTEST_SKIP() << "no /dev/uhid here (needs root and the uhid module)";
    if (!platform::LoadHidLibrary()) GTEST_SKIP() << "hidapi could not be loaded";
    test::VirtualHid device(kOak, 2, OakDescriptor(), "Toradex Oak Pressure Sensor");
    ASSERT_TRUE(device.ok());
    // The kernel shows the device after a moment (bounded wait on the wall clock).
    Bench<TOak_Pressure> bench;
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Prepared anew in each attempt, so that a device that appeared since the last one can be
        // found. 200 attempts of 10 ms bound the wait at about two seconds.
        bench.driver().SimPrepare();
        if (bench.driver().FindDevice(bench.driver().ChosenDevice) != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(bench.driver().FindDevice(bench.driver().ChosenDevice), 0) << "the virtual sensor did not appear";
    bench.h.Start();
    ASSERT_NE(bench.driver().DeviceHandle(), platform::kNoHidHandle);
    // The same readings as in the decode test, 10000 and 3013, at the same indexes, but in the
    // full 32 bytes of the descriptor's input report.
    Bytes report(32, 0);
    report[2] = 0x10;
    report[3] = 0x27;
    report[4] = 0xC5;
    report[5] = 0x0B;
    device.Input(report);
    // Each step waits at most 100 ms for a report; the interval needs fake time between reads.
    for (int step = 0; step < 20 && bench.Read("P") != 100000.0L; ++step) {
        clock.AdvanceMs(1000);
        bench.h.Step();
    }
    EXPECT_EQ(bench.Read("P"), 100000.0L);
    EXPECT_EQ(bench.Read("T"), 301.3L);
    bench.h.Stop();
    const auto features = device.Features();
    ASSERT_EQ(features.size(), 2u);
    // The last 32 bytes are compared, so it does not matter whether a report ID byte stands in
    // front. The expected report drops its own ID byte at index 0.
    EXPECT_EQ(Bytes(features[0].end() - 32, features[0].end()), Bytes(kReportModeOn.begin() + 1, kReportModeOn.end()));
    EXPECT_EQ(Bytes(features[1].end() - 32, features[1].end()), Bytes(kReportModeOff.begin() + 1, kReportModeOff.end()));
}

}  // namespace
}  // namespace nemrix::hwtest
