// The ELV IO88 on a pseudo-terminal: the ports in turn from the input port on, the waits of 10 ms
// in virtual time without event processing, the first output frame of a run, the reply, and the
// record.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "hardware/modules/Io_ELV_IO88.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

class IO88Test : public SerialModuleTest {
protected:
    void SetUp() override {
        SerialModuleTest::SetUp();
        clock.SetStepPerReading(1000);
    }
    // Virtual milliseconds of one driver step; whether an event posted before it ran meanwhile.
    double Step(TIO88& driver, bool* eventRan = nullptr) {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        const int64_t before = clock.PerformanceCounter();
        driver.MachEsJetzt();
        const double ms = static_cast<double>(clock.PerformanceCounter() - before) / 1e6;
        if (eventRan != nullptr) *eventRan = ran;
        QCoreApplication::processEvents();
        return ms;
    }
};

TEST_F(IO88Test, InputAndOutputInTurnEachWaitingWithoutEvents) {
    TIO88 driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::Even);
    EXPECT_TRUE(driver.Comm()->Multimeter());

    bool ran = true;
    EXPECT_GE(Step(driver, &ran), 10.0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Received(), Bytes({0x02, 0x49, 0x03}));
    // The first output step of a run sends even the byte 00.
    ran = true;
    EXPECT_GE(Step(driver, &ran), 10.0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(Received(), Bytes({0x02, 0x6F, 0x00, 0x03}));

    Answer(driver, Bytes({0x02, 0x49, 0x05, 0x13, 0x03}));
    EXPECT_GE(Step(driver), 10.0);
    EXPECT_EQ(Received(), Bytes({0x02, 0x49, 0x03}));
    EXPECT_EQ(driver.Inputs().GetPinsAsWord(), 0x03);
    // Unchanged outputs: nothing sent, the wait all the same.
    EXPECT_GE(Step(driver), 10.0);
    EXPECT_EQ(Received(), "");

    driver.Outputs().PinAt(0).SetValue(5.0L);
    driver.Outputs().PinAt(1).SetValue(5.0L);
    Answer(driver, Bytes({0x41, 0x49, 0x41, 0x03, 0x02, 0x49, 0x41}));  // garbage, then an unfinished reply
    Step(driver);
    EXPECT_EQ(driver.Inputs().GetPinsAsWord(), 0x03);
    Step(driver);
    EXPECT_EQ(Received(), Bytes({0x02, 0x49, 0x03, 0x02, 0x6F, 0x05, 0x13, 0x03}));
    Answer(driver, Bytes({0x03}));
    Step(driver);
    EXPECT_EQ(driver.Inputs().GetPinsAsWord(), 0x41);
    driver.SimStop();
    Received();

    // A new run sends the outputs again at its first output step.
    driver.SimStart();
    Step(driver);
    Step(driver);
    EXPECT_EQ(Received(), Bytes({0x02, 0x49, 0x03, 0x02, 0x6F, 0x05, 0x13, 0x03}));
    driver.SimStop();
}

TEST_F(IO88Test, IdentityAndRecord) {
    const struct {
        int language;
        const char* outputs;
        const char* output2;
        const char* input2;
    } cases[] = {{0, "Digitalausg\xE4nge", "Ausgang 2", "Eingang 2"},
                 {1, "Digital outputs", "Output 2", "Input 2"},
                 {2, "Sorties digitales", "Sortie 2", "Entr\xE9" "e 2"}};
    for (const auto& c : cases) {
        SetLanguageIndex(c.language);
        TIO88 driver;
        EXPECT_EQ(driver.Outputs().Name, c.outputs);
        EXPECT_EQ(driver.Outputs().PinAt(2).Description, c.output2);
        EXPECT_EQ(driver.Inputs().PinAt(2).Description, c.input2);
    }
    SetLanguageIndex(0);
    TIO88 driver;
    EXPECT_EQ(driver.Name, "ELV-IO88");
    EXPECT_EQ(driver.Praefix(), "IO88-");
    EXPECT_EQ(driver.BiboName(), "ELV - IO88");
    EXPECT_EQ(driver.InputCount, 8);
    driver.SetComPort(7);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray base = WriteRecord([&](QIODevice* s, TWriter& w) { driver.TIOInterface::writeToStream(s, w); });
    EXPECT_EQ(data, base + QByteArray(1, '\x07'));
    TIO88 read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), 7);
}

}  // namespace
}  // namespace nemrix::hwtest
