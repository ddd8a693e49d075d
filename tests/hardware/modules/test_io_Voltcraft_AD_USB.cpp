// The Voltcraft AD-USB 3 and AD-USB 4 drivers against fake device controls: a control host of the
// test answers by class identifier and logs every member call with its arguments.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/stream/IniFile.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/ModuleDrivers.h"
#include "hardware/modules/io_Voltcraft_AD_USB3.h"
#include "hardware/modules/io_Voltcraft_AD_USB4.h"
#include "platform/ActiveXHost.h"

namespace nemrix::hwtest {
namespace {

using platform::ActiveXCall;

// Runs both driver classes against a scripted control and compares the exact sequence of member
// calls with the expected one. FakeHost picks a fake control by class identifier; the control logs
// into the host's single TModule and takes its answers from it, so a test sets the answers and
// reads the calls in one place. The drivers get their control when they are made, so a
// ScopedActiveXHost has to be in place before a driver, bench or component is created. CheckRun
// holds the run shared by both models, and a row of kModels supplies what differs.
struct TCall {
    int dispId;
    ActiveXCall kind;
    QVariantList args;
    bool operator==(const TCall& o) const { return dispId == o.dispId && kind == o.kind && args == o.args; }
};

// GoogleTest finds this operator when it reports a mismatch. The type name is printed with the
// value because a short 5 and an int 5 would otherwise look alike.
std::ostream& operator<<(std::ostream& out, const TCall& call) {
    out << call.dispId << "/" << static_cast<int>(call.kind) << "(";
    for (const QVariant& arg : call.args) out << arg.typeName() << " " << arg.toString().toStdString() << ",";
    return out << ")";
}

// A module behind a control: what it answers, and every member call.
struct TModule {
    bool opens = true;
    double analog[8] = {};
    qint16 digital = 0;
    bool fails = false;  // every call but open raises the control's error
    std::vector<TCall> calls;
    // Counted apart from the log because QVariant compares numbers by value across integer types:
    // a call with an int 5 would still equal the expected short 5.
    int wrongTypes = 0;  // arguments other than 16-bit integers (but the analogue value, a double)
};

class FakeAdUsbControl final : public platform::ActiveXControl {
public:
    // Keeps a reference, so the TModule must outlive the control, and controls made by the same
    // host share one log and one set of answers.
    FakeAdUsbControl(TModule& module, int analogId, int digitalId)
        : module_(module), analogId_(analogId), digitalId_(digitalId) {}
    QVariant Invoke(int dispId, ActiveXCall kind, const QVariantList& args) override {
        // Logged before anything can throw, so a call that fails is in the log too.
        module_.calls.push_back({dispId, kind, args});
        for (int i = 0; i < args.size(); ++i) {
            // The value is the third argument of an analogue put, after device and channel;
            // everything else must be a short.
            const bool value = kind == ActiveXCall::PropertyPut && dispId == analogId_ && i == 2;
            if (args[i].typeId() != (value ? QMetaType::Double : QMetaType::Short)) ++module_.wrongTypes;
        }
        // Identifier 1 opens the module in both models. It is answered ahead of the failure check,
        // so a module set to fail can still be opened.
        if (dispId == 1) return QVariant(module_.opens);
        if (module_.fails) throw platform::ActiveXError("module unplugged");
        if (kind == ActiveXCall::PropertyGet && dispId == analogId_) {
            // The mask keeps the index inside the eight channels, so channel 9 would read entry 1.
            // A missing channel argument gives an invalid QVariant, which converts to 0.
            return QVariant(module_.analog[args.value(1).toInt() & 7]);
        }
        if (kind == ActiveXCall::PropertyGet && dispId == digitalId_) return QVariant(module_.digital);
        return {};
    }

private:
    TModule& module_;
    int analogId_;
    int digitalId_;
};

class FakeHost final : public platform::ActiveXHost {
public:
    std::unique_ptr<platform::ActiveXControl> CreateControl(const std::string& classId) override {
        classIds.push_back(classId);
        // The two numbers are the analogue and digital identifiers and must agree with the row of
        // kModels that has the same class identifier.
        if (classId == "{3FA65AAD-3DF5-4D30-8FA7-799205B01C91}") return std::make_unique<FakeAdUsbControl>(module, 13, 14);
        if (classId == "{A65DC4E4-C4EE-11D3-B92D-F8F51A18FC47}") return std::make_unique<FakeAdUsbControl>(module, 10, 8);
        return nullptr;
    }
    TModule module;
    std::vector<std::string> classIds;
};

// Passing a qint16 to the QVariant constructor would promote it to int; fromValue keeps the short
// type.
QVariant I16(int v) { return QVariant::fromValue(static_cast<qint16>(v)); }

// The identifiers that differ between the two modules.
struct TModel {
    const char* driverClass;
    const char* name;
    const char* prefix;
    const char* classId;
    int analogId;
    int digitalId;
    int closeId;  // 0: none
};

const TModel kModels[] = {
    {"TVoltcraft_AD_USB3", "Voltcraft AD-USB 3", "AD-USB3-", "{3FA65AAD-3DF5-4D30-8FA7-799205B01C91}", 13, 14, 12},
    {"TVoltcraft_AD_USB4", "Voltcraft AD-USB 4", "AD-USB4-", "{A65DC4E4-C4EE-11D3-B92D-F8F51A18FC47}", 10, 8, 0},
};

class VoltcraftAdUsbTest : public HardwareTest {
protected:
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        // Each 3 ms wait ends in fake time.
        clock.SetStepPerReading(1000);
        SetDriverMessageHook([this](const std::string& caption, const std::string&) { messages.push_back(caption); });
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to be gone before the fixture is destroyed.
        SetDriverMessageHook(nullptr);
        HardwareTest::TearDown();
    }

    // The hardware component of a model, made as the palette makes it.
    static std::unique_ptr<TBTHardware> Make(const TModel& model) {
        std::unique_ptr<TBauteil> object = CreateComponentByName(model.driverClass);
        auto* hardware = dynamic_cast<TBTHardware*>(object.get());
        // Only a non-fatal check is possible here, since the ASSERT macros need a function that
        // returns void.
        EXPECT_NE(hardware, nullptr);
        // Both pointers mean the same object, so the first owner lets go before the returned
        // pointer takes over; otherwise it would be deleted twice.
        object.release();
        return std::unique_ptr<TBTHardware>(hardware);
    }

    // A fixture member, so it outlives the drivers that the tests make as locals and whose
    // controls refer to its module.
    FakeHost host;
    std::vector<std::string> messages;
};

TEST_F(VoltcraftAdUsbTest, IdentityPinsAndPorts) {
    platform::ScopedActiveXHost scoped(host);
    for (const TModel& model : kModels) {
        SCOPED_TRACE(model.driverClass);
        auto hardware = Make(model);
        TIOInterface& driver = *hardware->Driver;
        EXPECT_EQ(driver.Name, model.name);
        EXPECT_EQ(driver.Beschriftung(), model.name);
        EXPECT_EQ(driver.Praefix(), model.prefix);
        // Skipping ten characters drops "Voltcraft " from the name, so the first model expects
        // "Voltcraft", a carriage return and "AD-USB 3".
        EXPECT_EQ(driver.BiboName(), std::string("Voltcraft\r") + (model.name + 10));
        EXPECT_TRUE(driver.IsLegacy);
        // Two analogue and eight digital outputs of the module are inputs of the component, since
        // the circuit drives them.
        EXPECT_EQ(driver.InputCount, 10);
        EXPECT_EQ(driver.BaseAddress, 0);
        EXPECT_EQ(host.classIds.back(), model.classId);
        std::vector<std::string> inputs, outputs;
        for (const auto& pin : hardware->Inputs) inputs.push_back(pin->PinLabel);
        for (const auto& pin : hardware->Outputs) outputs.push_back(pin->PinLabel);
        EXPECT_EQ(inputs, (std::vector<std::string>{"AO0", "AO1", "DO0", "DO1", "DO2", "DO3", "DO4", "DO5", "DO6", "DO7"}));
        EXPECT_EQ(outputs.size(), 16u);
        // The eight analogue and eight digital inputs of the module make 16 component outputs, and
        // AI0 stands last among them, not first.
        EXPECT_EQ(outputs.back(), "AI0");
        ASSERT_EQ(driver.SubPorts.size(), 4u);
        const TPin& ai = *driver.SubPorts[0]->Pins[7];
        EXPECT_EQ(ai.Description, "Analog IN7");
        EXPECT_EQ(ai.RangeMin, -10.0L);
        EXPECT_EQ(ai.RangeMax, 10.0L);
        EXPECT_FALSE(ai.RangeEditable);
        EXPECT_EQ(driver.SubPorts[1]->Pins[1]->Description, "Analog OUT1");
        EXPECT_EQ(driver.SubPorts[2]->Pins[0]->Description, "Digital IN0");
        EXPECT_EQ(driver.SubPorts[3]->Pins[7]->Label, "DO7");
        EXPECT_EQ(driver.SubPorts[3]->Pins[7]->RangeMax, 5.0L);
    }
    SetLanguageIndex(1);
    // A new driver is made after each language switch, so the texts checked are those set up under
    // that language.
    EXPECT_EQ(TVoltcraft_AD_USB3().SubPorts[0]->Pins[2]->Description, "Analogue IN2");
    SetLanguageIndex(2);
    EXPECT_EQ(TVoltcraft_AD_USB4().SubPorts[1]->Name, "Analogique OUT");
    EXPECT_EQ(TVoltcraft_AD_USB4().SubPorts[2]->Name, "Digital IN");
    // The language is shared by the whole program; leaving French set would change the texts later
    // tests compare.
    SetLanguageIndex(0);
}

// Four steps serve analogue inputs, analogue outputs, digital inputs and digital outputs, a fifth
// the analogue inputs again; every call carries the device number as a 16-bit integer and is
// followed by a 3 ms wait; the AD-USB 3 closes the module at run stop, the AD-USB 4 has no close.
template <class Driver>
void CheckRun(FakeHost& host, platform::FakeClock& clock, const TModel& model) {
    SCOPED_TRACE(model.driverClass);
    // Assigned in place, so references held by controls stay valid, while the log and answers of
    // the previous model are dropped.
    host.module = TModule{};
    host.module.analog[0] = -2.5;
    host.module.analog[7] = 9.75;
    host.module.digital = 0x1FF;  // only the low 8 bits count
    Bench<Driver> bench;
    // Has to precede Start, because the open call already carries the device number.
    bench.driver().BaseAddress = 5;
    bench.Set("AO0", -1.0L);
    bench.Set("AO1", 2.5L);
    bench.Set("DO0", 5.0L);
    bench.Set("DO2", 5.0L);
    bench.h.Start();
    const QVariant device = I16(5);
    // Start opens the module and does nothing else with it; the first port is served by the first
    // step.
    EXPECT_EQ(host.module.calls, (std::vector<TCall>{{1, ActiveXCall::Method, {device}}}));

    const std::vector<std::vector<TCall>> expected = [&] {
        std::vector<TCall> analogIn, analogOut;
        for (int ch = 0; ch < 8; ++ch) analogIn.push_back({model.analogId, ActiveXCall::PropertyGet, {device, I16(ch)}});
        analogOut.push_back({model.analogId, ActiveXCall::PropertyPut, {device, I16(0), QVariant(-1.0)}});
        analogOut.push_back({model.analogId, ActiveXCall::PropertyPut, {device, I16(1), QVariant(2.5)}});
        return std::vector<std::vector<TCall>>{
            analogIn,
            analogOut,
            {{model.digitalId, ActiveXCall::PropertyGet, {device}}},
            {{model.digitalId, ActiveXCall::PropertyPut, {device, I16(0x05)}}},
            analogIn,
        };
    }();
    for (std::size_t step = 0; step < expected.size(); ++step) {
        SCOPED_TRACE(step);
        host.module.calls.clear();
        const int64_t before = clock.PerformanceCounter();
        bench.h.Step();
        EXPECT_EQ(host.module.calls, expected[step]);
        // Each call waits 3 ms, and the circuit kept stepping meanwhile.
        EXPECT_GE(clock.PerformanceCounter() - before, int64_t(expected[step].size()) * 3000000);
    }
    EXPECT_EQ(bench.Read("AI0"), -2.5L);
    EXPECT_EQ(bench.Read("AI7"), 9.75L);
    // The low byte of 0x1FF is 0xFF, so all eight pins read high.
    for (int n = 0; n < 8; ++n) EXPECT_EQ(bench.Read("DI" + std::to_string(n)), 5.0L) << n;
    // The loop asks for five steps; the surplus comes from the circuit being stepped during the
    // waits.
    EXPECT_GT(bench.probe->Steps, 5);
    EXPECT_EQ(host.module.wrongTypes, 0);

    host.module.calls.clear();
    bench.h.Stop();
    if (model.closeId != 0) {
        // Unlike the other calls, close carries no device number.
        EXPECT_EQ(host.module.calls, (std::vector<TCall>{{model.closeId, ActiveXCall::Method, {}}}));
    } else {
        EXPECT_TRUE(host.module.calls.empty());
    }
    EXPECT_FALSE(bench.driver().IsOpen);
}

TEST_F(VoltcraftAdUsbTest, StepsServeOnePortInTurnWithTheDeviceNumber) {
    platform::ScopedActiveXHost scoped(host);
    CheckRun<TVoltcraft_AD_USB3>(host, clock, kModels[0]);
    CheckRun<TVoltcraft_AD_USB4>(host, clock, kModels[1]);
    EXPECT_TRUE(messages.empty());
}

TEST_F(VoltcraftAdUsbTest, ModuleThatDoesNotOpenLeavesTheRun) {
    platform::ScopedActiveXHost scoped(host);
    host.module.opens = false;
    Bench<TVoltcraft_AD_USB3> bench;
    bench.h.Start();
    bench.h.Step(5);
    bench.h.Stop();
    // The refused open is the whole log: five steps read and write nothing, and the stop sends no
    // close to a module that was not opened.
    EXPECT_EQ(host.module.calls, (std::vector<TCall>{{1, ActiveXCall::Method, {I16(0)}}}));
    // Exactly five, since without calls to the module there are no waits in which extra steps
    // could run.
    EXPECT_EQ(bench.probe->Steps, 5);
    EXPECT_FALSE(bench.driver().Running);
    EXPECT_TRUE(messages.empty());
}

TEST_F(VoltcraftAdUsbTest, ErrorOfTheControlReachesTheCaller) {
    platform::ScopedActiveXHost scoped(host);
    TVoltcraft_AD_USB4 driver;
    driver.SimStart();
    ASSERT_TRUE(driver.IsOpen);
    host.module.fails = true;
    EXPECT_THROW(driver.MachEsJetzt(), platform::ActiveXError);
    // The module is still set to fail here; this model has no close call, so stopping does not
    // reach the control and cannot raise the error again.
    driver.SimStop();
}

// This platform's host makes no control: the properties report the vendor's driver as needed
// and cancel, a run does nothing, and the record and the pins stay as they are.
TEST_F(VoltcraftAdUsbTest, WithoutTheControlThePropertiesReportTheDriverAndTheRunIsInert) {
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TVoltcraft_AD_USB3> bench;
    EXPECT_EQ(bench.driver().Control, nullptr);
    EXPECT_EQ(bench.hardware->EditProperties(), 2);
    // The message replaces the property dialog: the presenter is not asked to show one.
    EXPECT_EQ(presenter.shown, 0);
    EXPECT_EQ(messages, std::vector<std::string>{"Voltcraft AD-USB 3"});
    EXPECT_EQ(bench.hardware->Inputs.size(), 10u);

    bench.driver().SubPorts[0]->Pins[3]->SetValue(1.5L);
    bench.h.Start();
    bench.h.Step(4);
    bench.h.Stop();
    EXPECT_EQ(bench.probe->Steps, 4);
    EXPECT_FALSE(bench.driver().IsOpen);
    EXPECT_EQ(bench.Read("AI3"), 1.5L);  // nothing read the module
}

TEST_F(VoltcraftAdUsbTest, DeviceRowRecordAndSettings) {
    platform::ScopedActiveXHost scoped(host);
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    auto hardware = Make(kModels[1]);
    auto& driver = static_cast<TVoltcraftAdUsb&>(*hardware->Driver);
    driver.BaseAddress = 9;
    presenter.script = [&](TPropDialog& dialog) {
        auto* row = dynamic_cast<TSpinProp*>(FindRow(dialog.Page(), "Ger\xE4t #"));
        EXPECT_NE(row, nullptr);
        // Returning 2 cancels the dialog, so a missing row fails the test without a null pointer
        // being used below.
        if (row == nullptr) return 2;
        EXPECT_EQ(row->SpinEditor().MinValue(), 0);
        EXPECT_EQ(row->SpinEditor().MaxValue(), 126);
        EXPECT_EQ(row->SpinEditor().Value(), 9);
        EXPECT_EQ(PinEdit().Portliste().size(), 4u);
        row->SpinEditor().SetValue(126);
        return 1;
    };
    EXPECT_EQ(hardware->EditProperties(), 1);
    EXPECT_EQ(driver.BaseAddress, 126);
    for (const auto& port : driver.SubPorts) {
        // The ports keep their own copy of the device number, so an accepted edit has to reach all
        // four as well as the driver.
        EXPECT_EQ(port->BaseAddress, 126);
        EXPECT_EQ(static_cast<TVoltcraftAdUsbPort&>(*port).Control, driver.Control.get());
    }

    const QByteArray record = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TVoltcraft_AD_USB4 read;
    ReadRecord(record, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.BaseAddress, 126);
    for (const auto& port : read.SubPorts) {
        EXPECT_EQ(port->BaseAddress, 126);
        // The ports of the driver that was read must point at its own control, not at that of the
        // driver that wrote the record.
        EXPECT_EQ(static_cast<TVoltcraftAdUsbPort&>(*port).Control, read.Control.get());
    }
    // 8 + 2 + 8 + 8 pins over the four ports.
    EXPECT_EQ(read.PinCount(), 26);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TIniFile ini((dir.path() + "/HARDWARE.INI").toStdString());
    driver.WriteSettings(ini, "1.AD-USB4-1");
    // The number is stored as four hexadecimal digits: 126 is 7E.
    EXPECT_EQ(ini.ReadString("1.AD-USB4-1", "Device", ""), "007E");
    EXPECT_EQ(ini.ReadString("1.AD-USB4-1", "Name", ""), "Voltcraft AD-USB 4");
    ini.WriteString("2", "Device", "0005");
    read.ReadSettings(ini, "2");
    EXPECT_EQ(read.SubPorts[3]->BaseAddress, 5);
    read.ReadSettings(ini, "missing");
    // A missing section sets the number to 0 and does not keep the 5 read just before.
    EXPECT_EQ(read.BaseAddress, 0);
}

}  // namespace
}  // namespace nemrix::hwtest
