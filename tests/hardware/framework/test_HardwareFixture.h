#pragma once
// Shared pieces of the driver tests (framework, protocols, module and board drivers): a test driver
// that uses every base operation (so later drivers only add their device protocol), a scripted
// property-dialog presenter, stream helpers, the set-up of a test (fake clock, fake port device,
// registered classes), the bench that hosts a driver in a running circuit, and the call log of the
// stand-in vendor libraries the tests build (fakelib/FakeLibraryLog.h on their side).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/CircuitHarness.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Globals.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/run/RunServices.h"
#include "core/run/RunWindow.h"
#include "core/text/Translator.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/Io_ports.h"
#include "hardware/framework/Pin_edit.h"
#include "platform/Clock.h"
#include "platform/PortAccess.h"

namespace nemrix::hwtest {

// An input port whose step reads a "device" value into its pins and can wait inside its step.
class TTestInPort : public TIOPort {
    NEMRIX_CLASS(TTestInPort, TIOPort)
public:
    TTestInPort() {
        for (int n = 0; n < 4; ++n) AddPin("Kanal " + std::to_string(n), "AI" + std::to_string(n), 0.0L, 10.0L, true);
        SetIsInput(true);
        Name = "Eingang";
    }
    void MachEsJetzt() override {
        ++steps;
        for (int i = 0; i < PinCount(); ++i) SetPinValue(i, deviceValues[static_cast<std::size_t>(i)]);
        if (waitMs != 0.0) Delay(waitMs);
    }
    int steps = 0;
    double waitMs = 0.0;
    std::vector<long double> deviceValues = std::vector<long double>(4, 0.0L);
};

// An output port that records what its step wrote to the "device".
class TTestOutPort : public TDOutPort {
    NEMRIX_CLASS(TTestOutPort, TDOutPort)
public:
    void MachEsJetzt() override {
        ++steps;
        lastWritten = GetPinsAsWord();
    }
    int steps = 0;
    uint16_t lastWritten = 0;
};

// The test driver: one output port of 8 pins, then one input port of 4 pins; an own field after
// the base record; an address row; a settings key of its own.
class TTestDriver : public TIOInterface {
    NEMRIX_CLASS(TTestDriver, TIOInterface)
public:
    TTestDriver() {
        Name = LanguageIndex() == 1 ? "Test device" : "Testger\xE4t";
        SubPorts.push_back(std::make_unique<TTestOutPort>());
        SubPorts.push_back(std::make_unique<TTestInPort>());
        BuildPinTable();
        BaseAddress = 0x378;
        UpdatePorts();
        HelpContext = 35501;
    }
    TTestOutPort& Out() const { return static_cast<TTestOutPort&>(*SubPorts[0]); }
    TTestInPort& In() const { return static_cast<TTestInPort&>(*SubPorts[1]); }

    std::string Praefix() const override { return "TST"; }
    std::string BiboName() const override { return "Testtreiber"; }
    std::string Beschriftung() const override { return "Test"; }

    void getKonfigData() override {
        TIOInterface::getKonfigData();
        ShowPortsInPinEditor();
        ConfigPage().AddEditRow(Translate("Basisadresse") + " [hex]", BaseAddressText, 4, 50);
    }
    void ApplyConfig() override {
        BaseAddress = HexToWord(BaseAddressText);
        UpdatePorts();
        TIOInterface::ApplyConfig();
    }
    void writeToStream(QIODevice* stream, TWriter& writer) override {
        TIOInterface::writeToStream(stream, writer);
        writer.WriteInteger(Mode);
    }
    void readFromStream(QIODevice* stream, TReader& reader) override {
        TIOInterface::readFromStream(stream, reader);
        Mode = reader.ReadInteger();
    }
    int32_t Mode = 7;
};

// A driver that uses I/O ports: it requests its range at run start.
class TTestPortDriver : public TIOInterface {
    NEMRIX_CLASS(TTestPortDriver, TIOInterface)
public:
    TTestPortDriver() {
        SubPorts.push_back(std::make_unique<TDOutPort>());
        BuildPinTable();
    }
    uint32_t RequestPortAccess() override {
        ++requests;
        return answer;
    }
    uint32_t answer = 0;
    int requests = 0;
};

// A second driver: one analogue input, as a multimeter has. Its class name is no real driver's, so
// it never meets one in the class registry.
class TTestMeterDriver : public TIOInterface {
    NEMRIX_CLASS(TTestMeterDriver, TIOInterface)
public:
    TTestMeterDriver() {
        Name = "Multimeter";
        SubPorts.push_back(std::make_unique<TAInPort>());
        SubPorts[0]->AddPin("Wert", "V", 0.0L, 5.0L, false);
        SubPorts[0]->SetIsInput(true);
        BuildPinTable();
    }
};

// A registered class that is not a driver.
class TNotADriver : public TPersistent {
    NEMRIX_CLASS(TNotADriver, TPersistent)
};

// The property dialog as a test plays it: each Execute runs the next script step.
class TScriptedPresenter : public TPropDialogPresenter {
public:
    int Execute(TPropDialog& dialog) override {
        ++shown;
        captions.push_back(dialog.Caption.toStdString());
        if (script) return script(dialog);
        return 2;
    }
    std::function<int(TPropDialog&)> script;
    int shown = 0;
    std::vector<std::string> captions;
};

// Installs the presenter for the lifetime of the guard.
class TScopedPresenter {
public:
    explicit TScopedPresenter(TPropDialogPresenter& presenter) : previous_(PropDialogPresenter()) {
        SetPropDialogPresenter(&presenter);
    }
    ~TScopedPresenter() { SetPropDialogPresenter(previous_); }

private:
    TPropDialogPresenter* previous_;
};

// The row of a page with the given caption (nullptr when none).
inline TProp* FindRow(TPropScrollbox& page, const std::string& caption) {
    for (TProp* row : page.Rows()) {
        if (row->Caption() == caption) return row;
    }
    return nullptr;
}

// Writes with a writer and returns the bytes.
inline QByteArray WriteRecord(const std::function<void(QIODevice*, TWriter&)>& write) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        write(&buffer, writer);
        writer.FlushBuffer();
    }
    return data;
}

// Reads the bytes with a reader.
inline void ReadRecord(QByteArray data, const std::function<void(QIODevice*, TReader&)>& read) {
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    read(&buffer, reader);
}

template <class Driver>
struct Bench;

// Every test of the driver model: virtual time, an in-memory port device, the classes
// registered and the hooks installed, German texts.
class HardwareTest : public ::testing::Test {
protected:
    HardwareTest() : clockScope_(clock), deviceScope_(device) {}
    void SetUp() override {
        SetLanguageIndex(0);
        BuildTranslationTable();
        RegisterHardwareFramework();
        RegisterClass<TTestDriver>();
        RegisterClass<TTestPortDriver>();
        RegisterClass<TTestMeterDriver>();
        RegisterClass<TNotADriver>();
        SetRunFastMode(false);
        PinEdit().SetPortliste({});
        PinEdit().ClearHandlers();
    }
    void TearDown() override {
        PinEdit().SetPortliste({});
        PinEdit().ClearHandlers();
        SetRunFastMode(false);
    }

    // The component stopped and started again inside the run, as a window of the run does it.
    static void RestartInsideTheRun(TBTHardware& hardware) {
        const TRunRestart restart;
        RestartComponent(hardware);
    }

    // Milliseconds of virtual time one step of the bench's circuit took.
    template <class Driver>
    double TimedStep(Bench<Driver>& bench) {
        const int64_t before = clock.PerformanceCounter();
        bench.h.Step();
        return static_cast<double>(clock.PerformanceCounter() - before) / 1e6;
    }

    platform::FakeClock clock;
    platform::FakePortIoDevice device;

private:
    platform::ScopedClock clockScope_;
    platform::ScopedPortIoDevice deviceScope_;
};

// A hardware component hosting a driver of the given class, fed by a test source on every input
// and read by a test probe on every output:
//     Bench<TK8055> bench;
//     bench.Set("DO1", 5.0L);
//     bench.h.Start();
//     bench.h.Step();
//     EXPECT_EQ(bench.Read("AI1"), 1.25L);
// The component is made by class name, as the palette makes it, so the driver's class must be
// registered.
template <class Driver>
struct Bench {
    test::CircuitHarness h;
    test::TTestSource* source = nullptr;
    TBTHardware* hardware = nullptr;
    test::TTestProbe* probe = nullptr;

    // `prepare` sets the component up before it is wired, for drivers whose pins follow a choice
    // made in their dialog.
    explicit Bench(const std::function<void(TBTHardware&)>& prepare = {}) {
        std::unique_ptr<TBauteil> object = CreateComponentByName(Driver::ClassInfo().Name());
        auto* hosted = dynamic_cast<TBTHardware*>(object.get());
        EXPECT_NE(hosted, nullptr);
        object.release();
        if (prepare && hosted != nullptr) prepare(*hosted);
        const int inputs = static_cast<int>(hosted->Inputs.size());
        const int outputs = static_cast<int>(hosted->Outputs.size());
        source = &h.Add<test::TTestSource>(inputs);
        hardware = &h.Place(h.Main(), std::unique_ptr<TBTHardware>(hosted));
        probe = &h.Add<test::TTestProbe>(outputs);
        for (int i = 0; i < inputs; ++i) h.Connect(*source, i, *hardware, i);
        for (int i = 0; i < outputs; ++i) h.Connect(*hardware, i, *probe, i);
    }

    Driver& driver() const { return static_cast<Driver&>(*hardware->Driver); }

    // The circuit's value for the component input with that label.
    void Set(const std::string& label, long double value) {
        for (std::size_t i = 0; i < hardware->Inputs.size(); ++i) {
            if (hardware->Inputs[i]->PinLabel == label) return source->Set(static_cast<int>(i), value);
        }
        ADD_FAILURE() << "no input " << label;
    }
    // What the probe read in the last step from the component output with that label.
    long double Read(const std::string& label) const {
        for (std::size_t i = 0; i < hardware->Outputs.size(); ++i) {
            if (hardware->Outputs[i]->PinLabel == label) return probe->Values.at(i);
        }
        ADD_FAILURE() << "no output " << label;
        return -1.0L;
    }
};

// The calls of the stand-in vendor libraries: while it lives, NEMRIX_FAKE_LIBRARY_LOG names a file
// of its own temporary folder, to which every stand-in appends one line per call (also its loading
// and unloading). Calls() gives the lines since the last Calls() and starts a new log.
class FakeLibraryLog {
public:
    FakeLibraryLog() {
        EXPECT_TRUE(dir_.isValid());
        path_ = (dir_.path() + "/calls.log").toStdString();
        setenv(kVariable, path_.c_str(), 1);
    }
    ~FakeLibraryLog() { unsetenv(kVariable); }
    FakeLibraryLog(const FakeLibraryLog&) = delete;
    FakeLibraryLog& operator=(const FakeLibraryLog&) = delete;

    std::vector<std::string> Calls() {
        std::vector<std::string> lines;
        QFile file(QString::fromStdString(path_));
        if (file.open(QIODevice::ReadOnly)) {
            QTextStream in(&file);
            while (!in.atEnd()) lines.push_back(in.readLine().toStdString());
            file.close();
            file.remove();
        }
        return lines;
    }

    static constexpr const char* kVariable = "NEMRIX_FAKE_LIBRARY_LOG";

private:
    QTemporaryDir dir_;
    std::string path_;
};

}  // namespace nemrix::hwtest
