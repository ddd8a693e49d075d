// The ELV PC-IO 16 and CSI 7002 against the test as the module on a pseudo-terminal: the reset
// awaited at run start, outputs sent on changes (and in the first output phase of every run),
// the output and input phases at most one transfer part per step, answers collected byte by byte
// into their ten-byte buffers, stray bytes ignored; the clearing of each module.
#include <gtest/gtest.h>

#include "hardware/modules/IO_CSI7002.h"
#include "hardware/modules/io_ELV_Interface.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

const std::string kPcIoRead = Bytes({0x01, 0x46, 0x47, 0x04});
const std::string kCsiRead = Bytes({0x01, 0x44, 0x45, 0x04});

class ElvModuleTest : public SerialModuleTest {
protected:
    template <class Driver>
    std::string Step(Driver& driver, int steps = 1) {
        for (int n = 0; n < steps; ++n) driver.MachEsJetzt();
        return Received();
    }
    // The module answers with the bytes, taken one per step.
    template <class Driver>
    std::string AnswerAndTake(Driver& driver, const std::string& bytes) {
        Answer(driver, bytes);
        return Step(driver, static_cast<int>(bytes.size()));
    }
};

TEST_F(ElvModuleTest, PcIo16WaitsForItsResetThenAlternatesPhases) {
    TELVInterface driver;
    OnPeer(driver);
    driver.SetPinValue(0, 5.0L);  // OA0
    driver.SetPinValue(8, 5.0L);  // OB0
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::__38400);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::Odd);
    EXPECT_EQ(driver.Comm()->Stopbits(), TStopBits::_2);
    EXPECT_EQ(Received(), Bytes({0x01, 0x53, 0x52, 0x04}));
    EXPECT_EQ(Step(driver, 4), "") << "nothing until the reset is acknowledged";

    // A stray byte is read and ignored; the acknowledgement ends the output phase.
    EXPECT_EQ(AnswerAndTake(driver, Bytes({0x33, 0x04})), "");
    EXPECT_EQ(driver.Phase, 1);
    EXPECT_EQ(Step(driver), kPcIoRead);
    EXPECT_EQ(AnswerAndTake(driver, Bytes({0x01, 0x10, 0x84, 0x00, 0x04})), "");
    EXPECT_EQ(driver.Inputs().GetPinsAsWord(), 0x0004);  // IA2
    EXPECT_EQ(driver.Phase, 0);

    // The first output phase of the run sends, then its acknowledgement is awaited.
    EXPECT_EQ(Step(driver), Bytes({0x01, 0x43, 0x10, 0x81, 0x10, 0x81, 0x42, 0x04}));
    EXPECT_EQ(Step(driver, 3), "");
    EXPECT_EQ(AnswerAndTake(driver, Bytes({0x04})), "");

    // Unchanged outputs: the output phase ends in its own step and the next one reads.
    EXPECT_EQ(Step(driver), kPcIoRead);
    EXPECT_EQ(AnswerAndTake(driver, Bytes({0x01, 0x00, 0x81, 0x04})), "");
    EXPECT_EQ(driver.Inputs().GetPinsAsWord(), 0x8100);  // IA0 stays low, IB0 and IB7 high
    EXPECT_EQ(Step(driver), "");
    EXPECT_EQ(Step(driver), kPcIoRead);

    // An answer of 14 bytes keeps its first 10 and still completes at its end byte.
    std::string longAnswer = Bytes({0x01, 0x0F, 0x00});
    longAnswer += std::string(10, '\x77');
    longAnswer += Bytes({0x04});
    EXPECT_EQ(AnswerAndTake(driver, longAnswer), "");
    EXPECT_EQ(driver.Inputs().GetPinsAsWord(), 0x000F);
    EXPECT_TRUE(driver.Inputs().Answer.empty());
    EXPECT_FALSE(driver.Inputs().Pending);

    // A change goes out in the next output phase.
    driver.SetPinValue(0, 0.0L);
    driver.SetPinValue(2, 5.0L);
    EXPECT_EQ(Step(driver), Bytes({0x01, 0x43, 0x10, 0x84, 0x10, 0x81, 0x47, 0x04}));
    driver.SimStop();

    // The next run sends its first output frame whatever the outputs; the clearing does nothing.
    driver.ClearPins();
    EXPECT_EQ(driver.Outputs().PinAt(2).Value, 5.0L);
    driver.SimStart();
    EXPECT_EQ(Received(), Bytes({0x01, 0x53, 0x52, 0x04}));
    AnswerAndTake(driver, Bytes({0x04}));
    EXPECT_EQ(Step(driver), kPcIoRead);
    AnswerAndTake(driver, Bytes({0x01, 0x00, 0x00, 0x04}));
    EXPECT_EQ(Step(driver), Bytes({0x01, 0x43, 0x10, 0x84, 0x10, 0x81, 0x47, 0x04}));
    driver.SimStop();
}

TEST_F(ElvModuleTest, PcIo16WithoutAComPortDoesNothing) {
    TELVInterface driver;
    driver.SimStart();
    for (int n = 0; n < 3; ++n) driver.MachEsJetzt();
    EXPECT_EQ(driver.Phase, 0);
    driver.SimStop();
    EXPECT_EQ(Received(), "");
}

TEST_F(ElvModuleTest, Csi7002SendsItsRelaysAndReadsItsInputs) {
    TCSI7002 driver;
    OnPeer(driver);
    driver.SetPinValue(0, 5.0L);  // R1
    driver.SetPinValue(2, 5.0L);  // R3
    driver.SimStart();
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(Step(driver), Bytes({0x01, 0x41, 0x05, 0x45, 0x04}));
    EXPECT_EQ(Step(driver, 2), "");
    EXPECT_EQ(AnswerAndTake(driver, Bytes({0x04})), "");
    EXPECT_EQ(Step(driver), kCsiRead);
    EXPECT_EQ(AnswerAndTake(driver, Bytes({0x01, 0x10, 0x11, 0x66, 0x04})), "");
    EXPECT_EQ(driver.Inputs().GetPinsAsWord(), 0x01);  // IN1
    EXPECT_EQ(Step(driver), "");                       // outputs unchanged
    EXPECT_EQ(Step(driver), kCsiRead);

    // The clearing resets the phases only: the pins and the port stay.
    driver.ClearPins();
    EXPECT_EQ(driver.Phase, 0);
    EXPECT_FALSE(driver.Inputs().Pending);
    EXPECT_EQ(driver.Inputs().GetPinsAsWord(), 0x01);
    EXPECT_EQ(Step(driver), Bytes({0x01, 0x41, 0x05, 0x45, 0x04}));
    driver.SimStop();
}

TEST_F(ElvModuleTest, Csi7002WithoutAComPortStaysPending) {
    TCSI7002 driver;
    driver.SimStart();
    for (int n = 0; n < 3; ++n) driver.MachEsJetzt();
    EXPECT_TRUE(driver.Relays().Pending);
    EXPECT_EQ(driver.Phase, 0);
    driver.SimStop();
}

TEST_F(ElvModuleTest, IdentityPortsAndPins) {
    const struct {
        int language;
        const char* outputs;
        const char* firstOutput;
        const char* lastInput;
        const char* relays;
        const char* relay8;
        const char* csiInputs;
    } languages[] = {
        {0, "Digitalausg\xE4nge", "Ausgang A0 - Pin 2", "Eingang B7 - Pin 22", "Relais 1-8", "Relais 8", "Eingang 1-8"},
        {1, "Digital outputs", "Output A0 - Pin 2", "Input B7 - Pin 22", "Relay 1-8", "Relay 8", "Input 1-8"},
        {2, "Sorties digitales", "Sortie A0 - Pin 2", "Entr\xE9" "e B7 - Pin 22", "Relais 1-8", "Relais 8",
         "Entr\xE9" "e 1-8"},
    };
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        TELVInterface pcio;
        EXPECT_EQ(pcio.Outputs().Name, l.outputs);
        EXPECT_EQ(pcio.InputPinName(0), l.firstOutput);
        EXPECT_EQ(pcio.Inputs().PinAt(15).Description, l.lastInput);
        TCSI7002 csi;
        EXPECT_EQ(csi.Relays().Name, l.relays);
        EXPECT_EQ(csi.InputPinName(7), l.relay8);
        EXPECT_EQ(csi.Inputs().Name, l.csiInputs);
    }
    SetLanguageIndex(0);
    TELVInterface pcio;
    EXPECT_EQ(pcio.InputCount, 16);
    EXPECT_EQ(pcio.InputPinLabel(15), "OB7");
    EXPECT_EQ(pcio.Inputs().PinAt(8).Label, "IB0");
    EXPECT_EQ(pcio.Praefix(), "PC-IO-");
    EXPECT_EQ(pcio.Phase, 1);
    EXPECT_TRUE(pcio.IsLegacy);
    TCSI7002 csi;
    EXPECT_EQ(csi.InputCount, 8);
    EXPECT_EQ(csi.InputPinLabel(0), "R1");
    EXPECT_EQ(csi.Inputs().PinAt(7).Label, "IN8");
    EXPECT_EQ(csi.Name, "ELV-CSI 7002");
    EXPECT_EQ(csi.BiboName(), "ELV-CSI-7002");
    EXPECT_FALSE(csi.IsLegacy);
}

}  // namespace
}  // namespace nemrix::hwtest
