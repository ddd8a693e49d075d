// The CompuLAB and SIOS laboratory interfaces against the test as the module on a
// pseudo-terminal: requests only while nothing is pending, outputs written just before a
// request, answers taken one per step, the analogue channel order kept across runs, the SIOS
// output toggle and its clearing frames, and no request while the transmit queue stays full.
#include <gtest/gtest.h>


#include "common/ModelledSerialDevice.h"
#include "hardware/modules/Io_clab.h"
#include "hardware/modules/Io_sios.h"
#include "hardware/modules/test_SerialModuleFixture.h"
#include "platform/SerialDevice.h"

namespace nemrix::hwtest {
namespace {

using LabInterfaceTest = SerialModuleTest;

TEST_F(LabInterfaceTest, CompuLabAlternatesDigitalAndAnalogueReadings) {
    Bench<TCompuLab> bench;
    OnPeer(bench.driver());
    bench.Set("DO0", 5.0L);
    bench.Set("DO5", 5.0L);
    bench.h.Start();
    EXPECT_EQ(bench.driver().Comm()->Stopbits(), TStopBits::_2);
    EXPECT_EQ(bench.driver().Comm()->BaudRate(), TBaudRate::__19200);
    EXPECT_EQ(Received(), "");
    bench.h.Step();
    // The output byte travels ahead of the request: DO0 gives 0x01 and DO5 gives 0x20, together
    // 0x21. The closing byte is the request, 0x40 for the digital inputs.
    EXPECT_EQ(Received(), Bytes({0x48, 0x21, 0x40}));
    bench.h.Step(5);  // a silent module: no further byte
    EXPECT_EQ(Received(), "");

    // Only bit 7 is set, so DI7 must read 5 V and the other seven pins 0 V; a reversed bit order
    // would show up as DI0.
    Answer(bench.driver(), Bytes({0x80}));
    bench.h.Step();
    // The step that takes an answer sends nothing; the following request waits for the next step.
    EXPECT_EQ(Received(), "");
    for (int n = 0; n < 8; ++n) EXPECT_EQ(bench.Read("DI" + std::to_string(n)), n == 7 ? 5.0L : 0.0L) << n;

    bench.h.Step();  // analogue input B comes first after a fresh load
    EXPECT_EQ(Received(), Bytes({0x48, 0x21, 0x3A}));
    // 0x33 is 51, and 51 / 255 of the 5 V range is 1 V.
    Answer(bench.driver(), Bytes({0x33}));
    bench.h.Step();
    EXPECT_NEAR(static_cast<double>(bench.Read("AIB")), 1.0, 1e-12);

    bench.h.Step();
    EXPECT_EQ(Received(), Bytes({0x48, 0x21, 0x40}));
    // A zero answer has to take back the DI7 level left by the first reading, which is checked
    // further down.
    Answer(bench.driver(), Bytes({0x00}));
    bench.h.Step();
    // Two steps are needed here: the first takes the digital answer, the second sends the analogue
    // request, now for channel A.
    bench.h.Step();
    EXPECT_EQ(Received(), Bytes({0x48, 0x21, 0x3C}));
    Answer(bench.driver(), Bytes({0xFF}));
    bench.h.Step();
    EXPECT_NEAR(static_cast<double>(bench.Read("AIA")), 5.0, 1e-12);
    EXPECT_EQ(bench.Read("DI7"), 0.0L);
    bench.h.Stop();

    // A run restarts in the digital phase with nothing pending; the next analogue reading is B.
    bench.driver().Phase = TCompuLab::kAnalogPhase;
    // Left over from an earlier run, this flag would make the first step wait for an answer that
    // never comes; the start has to drop it together with the phase.
    bench.driver().Inputs().Pending = true;
    bench.h.Start();
    bench.h.Step();
    EXPECT_EQ(Received(), Bytes({0x48, 0x21, 0x40}));
    Answer(bench.driver(), Bytes({0x01}));
    // One step takes the answer and one sends the next request. The last analogue reading was A,
    // so B follows although a new run has begun.
    bench.h.Step(2);
    EXPECT_EQ(Received(), Bytes({0x48, 0x21, 0x3A}));
    bench.h.Stop();
}

class SiosTest : public SerialModuleTest {
protected:
    // Runs one step and returns what the driver sent since the previous fetch. Received() hands
    // out bytes once, so pending bytes must be fetched beforehand or they count towards this step.
    std::string Step(TSios& driver) {
        driver.MachEsJetzt();
        return Received();
    }
};

TEST_F(SiosTest, OutputToggleFlipsInEveryStepWithAnEmptyTransmitQueue) {
    const struct {
        // The request step and the answer step flip the toggle once each, and so does a silent
        // step between them. With 0 silent steps that makes 2 flips and the digital outputs again,
        // with 1 it makes 3 and the analogue outputs, with 2 it makes 4.
        int silentSteps;  // steps between the digital request and the step that takes its answer
        std::string next;
    } cases[] = {
        {0, Bytes({0x10, 0x02, 0x30})},        // the toggle is back on the digital outputs
        {1, Bytes({0x41, 0x66, 0x30})},        // the analogue outputs, B first
        {2, Bytes({0x10, 0x02, 0x30})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.silentSteps);
        TSios driver;
        OnPeer(driver);
        driver.SimStart();
        // The start itself sends three clearing frames, one for the digital outputs and one for
        // each analogue output. They must be fetched here, or the first step's comparison would
        // include them.
        EXPECT_EQ(Received(), Bytes({0x10, 0x00, 0x40, 0x00, 0x41, 0x00}));
        driver.SetPinValue(1, 5.0L);  // DO1
        driver.SetPinValue(8, 5.0L);  // AOA: raw 255
        // 2 V of 5 V is 2 / 5 * 255 = 102, the 0x66 expected in the analogue frame.
        driver.SetPinValue(9, 2.0L);  // AOB: raw 102
        // DO1 is bit 1, hence 0x02; the trailing 0x20 asks for the digital inputs.
        EXPECT_EQ(Step(driver), Bytes({0x10, 0x02, 0x20}));
        for (int n = 0; n < c.silentSteps; ++n) EXPECT_EQ(Step(driver), "");
        Answer(driver, Bytes({0x05}));
        EXPECT_EQ(Step(driver), "");
        EXPECT_EQ(driver.DigitalInputs().GetPinsAsWord(), 0x05);
        EXPECT_EQ(Step(driver), c.next);
        driver.SimStop();
    }
}

TEST_F(SiosTest, AnalogueChannelsInTurnAcrossRuns) {
    TSios driver;
    OnPeer(driver);
    const struct {
        std::string request;
        int answer;
        const char* label;
        long double value;
    } readings[] = {{Bytes({0x30}), 0xFF, "AIA", 5.0L},
                    {Bytes({0x31}), 0x00, "AIB", 0.0L},
                    {Bytes({0x32}), 0xFF, "AIC", 2.5L},
                    {Bytes({0x33}), 0x33, "AID", 0.5L},
                    {Bytes({0x30}), 0x00, "AIA", 0.0L}};
    // The readings depend on one another: a single driver goes through them, and the fifth entry
    // shows the channel wrapping from D back to A.
    for (std::size_t i = 0; i < std::size(readings); ++i) {
        const auto& r = readings[i];
        SCOPED_TRACE(r.label);
        if (i == 0 || i == 2) driver.SimStart();  // the channel goes on where the last run stopped
        // Throws away the clearing frames of a start, which are of no interest here.
        Received();
        Step(driver);
        Answer(driver, Bytes({0x00}));
        Step(driver);
        const std::string request = Step(driver);
        // An empty string would make size() - 1 wrap around and substr throw, so the test stops
        // here instead.
        ASSERT_GE(request.size(), 1u);
        // Only the last byte is compared, because the output frame in front of it depends on where
        // the toggle stands.
        EXPECT_EQ(request.substr(request.size() - 1), r.request);
        Answer(driver, Bytes({r.answer}));
        Step(driver);
        // The third letter of the label gives the pin index: "AIC" yields 'C' - 'A' = 2. Channels
        // C and D span 2.5 V, so 0x33 on AID is 51 / 255 * 2.5 = 0.5 V.
        const int channel = r.label[2] - 'A';
        EXPECT_NEAR(static_cast<double>(driver.AnalogInputs().PinAt(channel).Value), static_cast<double>(r.value), 1e-12);
        EXPECT_EQ(driver.Phase, TSios::kDigitalPhase);
        if (i == 1) driver.SimStop();
    }
    driver.SimStop();
}

TEST_F(SiosTest, NoRequestWhileTheTransmitQueueStaysFull) {
    std::string written;
    platform::SerialDevice::SetOpenHook([&](const std::string& path, int& error) -> std::unique_ptr<platform::SerialDevice> {
        if (path != "/test/full-queue") {
            error = ENOENT;
            return nullptr;
        }
        // The device keeps a pointer to the local string, which is why the driver lives in an
        // inner block and is gone before the string.
        return std::make_unique<test::TFullQueueDevice>("/test/full-queue", &written);
    });
    test::MapComPort(kCom + 1, "/test/full-queue");
    {
        TSios driver;
        OnPeer(driver, kCom + 1);
        driver.SimStart();
        EXPECT_EQ(written, Bytes({0x10, 0x00, 0x40, 0x00, 0x41, 0x00}));
        for (int n = 0; n < 5; ++n) driver.MachEsJetzt();
        // Five steps add nothing to the clearing frames. Phase, pending flag and toggle must also
        // stay put, otherwise the driver would wait for an answer to a request it never sent.
        EXPECT_EQ(written, Bytes({0x10, 0x00, 0x40, 0x00, 0x41, 0x00}));
        EXPECT_EQ(driver.Phase, TSios::kDigitalPhase);
        EXPECT_FALSE(driver.DigitalInputs().Pending);
        EXPECT_FALSE(driver.OutputToggle);
        driver.SimStop();
    }
    // The hook is static and refers to a local string, so it must not outlast this test.
    platform::SerialDevice::SetOpenHook(nullptr);
}

TEST_F(LabInterfaceTest, IdentityPortsAndPins) {
    // The French literals are split after \xE9 because a hex escape would swallow the following
    // "e" as another digit.
    const struct {
        int language;
        const char* outputs;
        const char* analogIn;
        const char* siosAnalogOut;
        const char* siosAic;
        const char* clabAia;
    } languages[] = {
        {0, "Digitalausg\xE4nge", "Analogeing\xE4nge", "Analogausg\xE4nge", "Analogeingang C", "Analog A"},
        {1, "Digital outputs", "Analogue inputs", "Analogue outputs", "Analogue input C", "Analogue A"},
        {2, "Sorties digitales", "Entr\xE9" "es analogiques", "Sorties analogiques", "Entr\xE9" "e analogique C",
         "Analogique A"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        TCompuLab clab;
        EXPECT_EQ(clab.Outputs().Name, l.outputs);
        EXPECT_EQ(clab.Analog().Name, l.analogIn);
        EXPECT_EQ(clab.Analog().PinAt(0).Description, l.clabAia);
        TSios sios;
        EXPECT_EQ(sios.DigitalOutputs().Name, l.outputs);
        EXPECT_EQ(sios.AnalogOutputs().Name, l.siosAnalogOut);
        EXPECT_EQ(sios.AnalogInputs().PinAt(2).Description, l.siosAic);
    }
    // The language index is shared by the drivers, so it goes back to 0 before the German names
    // are checked.
    SetLanguageIndex(0);
    TCompuLab clab;
    EXPECT_EQ(clab.Name, "CompuLAB-Interface");
    EXPECT_EQ(clab.Praefix(), "CLAB");
    EXPECT_EQ(clab.BiboName(), "CompuLAB RS232");
    EXPECT_EQ(clab.Beschriftung(), "CompuLAB (RS232)");
    EXPECT_EQ(clab.InputCount, 8);
    EXPECT_FALSE(clab.IsLegacy);
    TSios sios;
    EXPECT_EQ(sios.Name, "SIOS-Interface");
    EXPECT_EQ(sios.BiboName(), "SIOS");
    EXPECT_EQ(sios.InputCount, 10);
    EXPECT_TRUE(sios.IsLegacy);
    EXPECT_EQ(sios.AnalogInputs().PinAt(3).RangeMax, 2.5L);
    EXPECT_EQ(sios.AnalogInputs().PinAt(1).RangeMax, 5.0L);
}

}  // namespace
}  // namespace nemrix::hwtest
