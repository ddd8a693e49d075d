// The ELV USB-BAT on the fake HID layer: its output reports (built here from the box's report
// rules), the display sent in the first step and on change, the beeper, the wheel counter reset,
// the input reports taken in the step, the wheel pulses, the stop action, the page and the record.
#include <gtest/gtest.h>

#include "hardware/boards/BoardDrivers.h"
#include "hardware/boards/IO_ELV_BAT.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "platform/HidDevice.h"

namespace nemrix::hwtest {
namespace {

using Report = std::vector<uint8_t>;
using Reports = std::vector<Report>;

const char kPath[] = "/dev/hidraw-bat";

// 64 bytes: 1, the bytes, zeros.
Report Out(std::initializer_list<int> bytes) {
    Report report(64, 0);
    report[0] = 1;
    int i = 1;
    for (int b : bytes) report[static_cast<std::size_t>(i++)] = static_cast<uint8_t>(b);
    return report;
}
// The text report of a line: 24, D8, line * 16, 0, the text cut or padded with blanks to 20, 0.
Report LineText(int line, const std::string& text) {
    Report report = Out({24, 0xD8, line * 16, 0});
    for (std::size_t i = 0; i < 20; ++i) report[5 + i] = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
    return report;
}
// An input report as the box sends it (report ID first).
Report In(int events, int count, int turn, int states, int kind = 5) { return {0, uint8_t(kind), 0, uint8_t(events), uint8_t(count), uint8_t(turn), uint8_t(states), 0}; }

class ElvBatTest : public HardwareTest {
protected:
    ElvBatTest() : hidScope_(hid) {}
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterBoardDrivers();
        clock.SetStepPerReading(1000);
        platform::FakeHid::Device device;
        device.path = kPath;
        device.description = "ELV";
        device.vendorId = TELV_BAT::kVendorId;
        device.productId = TELV_BAT::kProductId;
        device.product = "USB-BAT";
        device.numbered = true;
        hid.AddDevice(device);
    }
    // A bench whose box is the attached one.
    std::unique_ptr<Bench<TELV_BAT>> Box() {
        auto bench = std::make_unique<Bench<TELV_BAT>>();
        bench->driver().ChooseListedDevice(1);
        return bench;
    }
    static void SetText(Bench<TELV_BAT>& bench, const std::string& label, const std::string& text) {
        for (std::size_t i = 0; i < bench.hardware->Inputs.size(); ++i) {
            if (bench.hardware->Inputs[i]->PinLabel == label) return bench.source->SetText(static_cast<int>(i), text);
        }
        ADD_FAILURE() << "no input " << label;
    }
    // The reports written since the last call, without the periodic status requests.
    Reports Written() {
        Reports kept;
        auto& outputs = hid.TrafficOf(kPath).outputs;
        for (const Report& report : outputs) {
            if (report != Out({1, 0xF5})) kept.push_back(report);
        }
        outputs.clear();
        return kept;
    }

    platform::FakeHid hid;

private:
    platform::ScopedHid hidScope_;
};

TEST_F(ElvBatTest, TheFirstStepSendsBacklightAndAllLinesLaterOnlyChanges) {
    auto bench = Box();
    SetText(*bench, "$L1", "Hallo");
    SetText(*bench, "$L2", std::string(25, 'x'));  // cut to 20
    SetText(*bench, "$L3", "abc");                 // padded with 17 blanks
    SetText(*bench, "$L4", "");
    bench->Set("BL", 5.0L);
    bench->h.Start();
    EXPECT_EQ(hid.TrafficOf(kPath).flushes, 1);
    EXPECT_EQ(Written(), (Reports{Out({1, 0xDC})}));
    bench->h.Step();
    EXPECT_EQ(Written(), (Reports{Out({2, 0xF1, 0}), Out({0, 0xDB, 0}), LineText(0, "Hallo"), Out({0, 0xDB, 1}),
                                  LineText(1, std::string(20, 'x')), Out({0, 0xDB, 2}), LineText(2, "abc"),
                                  Out({0, 0xDB, 3}), LineText(3, "")}));
    bench->h.Step(3);
    EXPECT_EQ(Written(), Reports{});
    SetText(*bench, "$L4", "Ende");
    bench->Set("BL", 0.0L);
    bench->h.Step();
    EXPECT_EQ(Written(), (Reports{Out({2, 0xF2, 0}), Out({0, 0xDB, 3}), LineText(3, "Ende")}));
    // The status request goes out every 100 ms.
    auto& outputs = hid.TrafficOf(kPath).outputs;
    outputs.clear();
    clock.AdvanceMs(101);
    bench->h.Step();
    EXPECT_EQ(outputs, Reports{Out({1, 0xF5})});
    bench->h.Stop();
    EXPECT_EQ(hid.OpenCount(kPath), 0);
}

TEST_F(ElvBatTest, BeeperAndWheelCounterReset) {
    auto bench = Box();
    bench->Set("|RC", 5.0L);
    bench->h.Start();
    bench->h.Step();
    Written();
    bench->Set("BPD", 20.0L);
    bench->Set("BP", 5.0L);
    bench->h.Step();
    EXPECT_EQ(Written(), (Reports{Out({2, 0xF3, 0x14})}));
    bench->Set("BP", 0.0L);
    bench->Set("|RC", 0.0L);
    bench->h.Step();
    EXPECT_EQ(Written(), (Reports{Out({1, 0xF4}), Out({1, 0xF6})}));
    bench->Set("|RC", 5.0L);  // rising: nothing
    bench->Set("BPD", 300.0L);  // low 8 bits
    bench->Set("BP", 5.0L);
    bench->h.Step();
    EXPECT_EQ(Written(), (Reports{Out({2, 0xF3, 300 & 0xFF})}));
    bench->h.Stop();
}

TEST_F(ElvBatTest, InputReportsSetButtonsAndWheelInTheNextStep) {
    auto bench = Box();
    bench->h.Start();
    bench->h.Step();
    // States active low; reports of another kind or size are ignored.
    hid.QueueInput(kPath, In(0, 7, 0, 0xFF & ~2));
    hid.QueueInput(kPath, In(0, 9, 0, 0xFF, 4));
    hid.QueueInput(kPath, {0, 5, 0, 0, 9});
    bench->h.Step();
    EXPECT_EQ(bench->Read("A"), 5.0L);
    EXPECT_EQ(bench->Read("B"), 0.0L);
    EXPECT_EQ(bench->Read("OK"), 0.0L);
    EXPECT_EQ(bench->Read("CNT"), 7.0L);
    // Several reports between two steps all take effect, in order.
    hid.QueueInput(kPath, In(0, 8, 0, 0xFF));   // all released
    hid.QueueInput(kPath, In(4, 10, 0, 0));     // event: button B
    hid.QueueInput(kPath, In(1, 11, 0, 0));     // event: wheel button
    bench->h.Step();
    EXPECT_EQ(bench->Read("A"), 0.0L);
    EXPECT_EQ(bench->Read("B"), 5.0L);
    EXPECT_EQ(bench->Read("OK"), 5.0L);
    EXPECT_EQ(bench->Read("CNT"), 11.0L);

    // A turn down: "DN" high for 10 board steps; a turn up likewise on "UP".
    for (auto [turn, label] : {std::pair{255, "DN"}, std::pair{1, "UP"}}) {
        hid.QueueInput(kPath, In(0, 12, turn, 0));
        int high = 0;
        for (int step = 0; step < 15; ++step) {
            bench->h.Step();
            if (bench->Read(label) > 2.5L) ++high;
        }
        EXPECT_EQ(high, 10) << label;
    }
    EXPECT_EQ(bench->Read("UP"), 0.0L);
    EXPECT_EQ(bench->Read("DN"), 0.0L);
    bench->h.Stop();
}

TEST_F(ElvBatTest, TheStopActionGoesOutBeforeTheBoxCloses) {
    const struct {
        int action;
        Reports reports;
    } cases[] = {{TELV_BAT::StopNothing, {}},
                 {TELV_BAT::StopClear, {Out({1, 0xD9})}},
                 {TELV_BAT::StopBacklightOff, {Out({2, 0xF2, 1})}},
                 {TELV_BAT::StopClearAndBacklightOff, {Out({1, 0xD9}), Out({2, 0xF2, 1})}},
                 {TELV_BAT::StopReset, {Out({1, 0xF8})}}};
    for (const auto& c : cases) {
        auto bench = Box();
        bench->driver().StopAction() = c.action;
        bench->h.Start();
        bench->h.Step();
        Written();
        bench->h.Stop();
        // A report written after the close would not reach the fake's traffic.
        EXPECT_EQ(Written(), c.reports) << c.action;
        EXPECT_EQ(hid.OpenCount(kPath), 0);
    }
}

TEST_F(ElvBatTest, ANewComponentTakesTheFirstBoxAndWithoutOneNothingIsWritten) {
    {
        Bench<TELV_BAT> bench;
        bench.h.Start();
        EXPECT_EQ(hid.OpenCount(kPath), 1);
        bench.h.Stop();
        Written();
    }
    hid.DeviceAt(kPath).openable = false;
    Bench<TELV_BAT> bench;
    bench.Set("BP", 5.0L);
    bench.h.Start();
    bench.h.Step(3);
    bench.h.Stop();
    EXPECT_TRUE(hid.TrafficOf(kPath).outputs.empty());
}

TEST_F(ElvBatTest, PageRecordAndIdentity) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TELV_BAT> bench;
    presenter.script = [&](TPropDialog& dialog) {
        auto* device = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        auto* stop = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "@Stop"));
        EXPECT_TRUE(device != nullptr && stop != nullptr);
        if (device == nullptr || stop == nullptr) return 2;
        EXPECT_EQ(device->ComboEditor().Items(), (std::vector<std::string>{"Kein", "ELV: USB-BAT"}));
        EXPECT_EQ(device->ComboEditor().ComboWidth(), 250);
        EXPECT_EQ(stop->ComboEditor().Items(),
                  (std::vector<std::string>{"---", "Clear Display", "Backlight Off", "Clear Display & Backlight Off",
                                            "Reset Device"}));
        device->ComboEditor().UserSelect(1);
        stop->ComboEditor().UserSelect(3);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    TELV_BAT& driver = bench.driver();
    EXPECT_EQ(driver.StopAction(), 3);
    EXPECT_EQ(driver.ChosenDevice.Path, kPath);
    EXPECT_EQ(driver.ChosenDevice.InstanceNumber, 1);

    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray base = WriteRecord([&](QIODevice* s, TWriter& w) { driver.TIOInterface::writeToStream(s, w); });
    EXPECT_EQ(data, base + QByteArray("\xEF\x18\x1A\xE0", 4));
    TELV_BAT copy;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { copy.readFromStream(s, r); });
    EXPECT_EQ(copy.StopAction(), 3);
    EXPECT_EQ(copy.ChosenDevice.InstanceNumber, 1);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy.writeToStream(s, w); }), data);

    EXPECT_EQ(copy.Name, "ELV USB-BAT");
    EXPECT_EQ(copy.Praefix(), "BAT");
    EXPECT_EQ(copy.BiboName(), "ELV USB-BAT");
    EXPECT_EQ(copy.Beschriftung(), "USB-BAT");
    EXPECT_FALSE(copy.IsLegacy);
    const std::vector<std::pair<std::string, std::string>> ports = {
        {"BEEPER", "BP BPD"}, {"LCD", "BL $L1 $L2 $L3 $L4"}, {"BUTTONS", "A B"}, {"WHEEL", "OK CNT UP DN |RC"}};
    for (std::size_t p = 0; p < ports.size(); ++p) {
        EXPECT_EQ(copy.SubPorts[p]->Name, ports[p].first);
        std::string labels;
        for (const auto& pin : copy.SubPorts[p]->Pins) labels += (labels.empty() ? "" : " ") + pin->Label;
        EXPECT_EQ(labels, ports[p].second);
    }
    EXPECT_EQ(copy.Wheel().PinAt(TELV_BAT_WHEEL_Port::Reset).Direction, 1);
    EXPECT_EQ(copy.Wheel().PinAt(TELV_BAT_WHEEL_Port::Down).Direction, 0);
}

// The device row: a box absent while its dialog is confirmed shows "Kein" and stays the stored
// box, found again when it is back; "Kein" chosen while the box is present forgets it.
TEST_F(ElvBatTest, AnAbsentBoxSurvivesTheDialogAndKeinChosenForgetsIt) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TELV_BAT> bench;
    TELV_BAT& driver = bench.driver();
    const QByteArray stored = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    int choice = -1;  // the row as shown
    std::vector<std::string> shown;
    presenter.script = [&](TPropDialog& dialog) {
        auto* device = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_NE(device, nullptr);
        if (device == nullptr) return 2;
        shown = device->ComboEditor().Items();
        if (choice >= 0) device->ComboEditor().UserSelect(choice);
        return 1;
    };
    hid.loaded = false;
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    // The box, not attached, shows by its ids.
    EXPECT_EQ(shown, (std::vector<std::string>{"Kein", "HID 18EF:E01A"}));
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); }), stored);
    hid.loaded = true;
    bench.h.Start();
    EXPECT_EQ(hid.OpenCount(kPath), 1);
    bench.h.Stop();

    choice = 0;
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Kein", "ELV: USB-BAT"}));
    EXPECT_EQ(driver.ChosenDevice.InstanceNumber, 0);
    bench.h.Start();
    EXPECT_EQ(hid.OpenCount(kPath), 0);
    bench.h.Stop();
}

}  // namespace
}  // namespace nemrix::hwtest
