// The fischertechnik Intelligent Interface, without and with the Extension, on a pseudo-terminal:
// the alternating command bytes with the motor bytes, the 20 ms spacing of exchanges, no command
// while bytes wait to be sent, replies into the inputs and the analog pins, the Extension's
// reply that waits for a fifth byte; ports, texts and records.
#include <gtest/gtest.h>

#include "common/ModelledSerialDevice.h"
#include "hardware/boards/Io_Fischertechnik_Intelligent_Interface_mit_Extension.h"
#include "hardware/boards/SerialByteFixture.h"

namespace nemrix::hwtest {
namespace {

// Adds the clock advance that an exchange needs. The driver keeps quiet until more than 20 ms have
// passed since the last one.
class FischertechnikTest : public SerialByteTest {
protected:
    // One step 25 ms after the last: an exchange is due.
    template <class Driver>
    std::string Exchange(Driver& driver) {
        // Returns only what this one step sent, so a test can compare command and motor byte
        // directly.
        clock.AdvanceMs(25);
        driver.MachEsJetzt();
        return Received();
    }
};

// Replies are not matched to their request: the driver takes three waiting bytes as a reply and
// sorts the analog value by the command it has just sent.
TEST_F(FischertechnikTest, CommandsAlternateWithTheMotorByteAndRepliesFillThePins) {
    TFT_Intelligent driver;
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(driver.Comm()->Stopbits(), TStopBits::_1);
    EXPECT_FALSE(driver.Comm()->Multimeter());
    TIOPort& motors = driver.Motors();
    motors.PinAt(0).SetValue(5.0L);  // M1L
    motors.PinAt(7).SetValue(3.0L);  // M4R
    motors.PinAt(2).SetValue(2.5L);  // M2L at exactly 2.5: off
    // M1L is bit 0 and M4R is bit 7, together 0x81. The first exchange of a run is due at once.
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0xC9, 0x81}));
    // Within 20 ms nothing is exchanged.
    clock.AdvanceMs(20);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    // 20 ms were still too short and 21 are enough: the gap must be exceeded, not just reached.
    clock.AdvanceMs(1);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0xC5, 0x81}));

    // A reply answers an earlier command; the command sent in the same step chooses the channel.
    Answer(driver, Bytes({0x0F, 0x02, 0x00}));
    // 0x0F sets E1 to E4. The analog value has its high byte first: 0x0200 is 512 of 1024, so 50
    // %.
    EXPECT_EQ(Exchange(driver), Bytes({0xC9, 0x81}));
    for (int n = 0; n < 8; ++n) EXPECT_EQ(driver.Inputs().PinAt(n).Value, n < 4 ? 5.0L : 0.0L) << "E" << n + 1;
    EXPECT_EQ(driver.Analog().PinAt(0).Value, 50.0L) << "EX after $C9";
    EXPECT_EQ(driver.Analog().PinAt(1).Value, 0.0L);
    Answer(driver, Bytes({0x80, 0x04, 0x00}));
    // 0x0400 is 1024, the full 100 %. The other analog pin must keep its 50, since each exchange
    // updates one channel only.
    EXPECT_EQ(Exchange(driver), Bytes({0xC5, 0x81}));
    EXPECT_EQ(driver.Analog().PinAt(1).Value, 100.0L) << "EY after $C5: 1024 is 100 %";
    EXPECT_EQ(driver.Analog().PinAt(0).Value, 50.0L);
    EXPECT_EQ(driver.Inputs().PinAt(7).Value, 5.0L);
    EXPECT_EQ(driver.Inputs().PinAt(0).Value, 0.0L);
    // A short reply waits.
    Answer(driver, Bytes({0xFF, 0x00}));
    // Commands go on while a reply is incomplete. The two bytes stay queued, and with the third
    // they form one reply whose first byte, 0xFF, switches E1 on.
    Exchange(driver);
    EXPECT_EQ(driver.Inputs().PinAt(0).Value, 0.0L);
    Answer(driver, Bytes({0x00}));
    Exchange(driver);
    EXPECT_EQ(driver.Inputs().PinAt(0).Value, 5.0L);
    driver.SimStop();

    // The commands go on alternating across runs; the run start cleared the motor pins.
    clock.AdvanceMs(25);
    driver.SimStart();
    driver.MachEsJetzt();
    // 0xC9 follows the 0xC5 sent with the last exchange before the stop, so the alternation is not
    // reset by a start.
    EXPECT_EQ(Received(), Bytes({0xC9, 0x00}));
    driver.SimStop();
}

TEST_F(FischertechnikTest, NoCommandWhileBytesWaitToBeSentAndNoneWithoutAPort) {
    std::string written;
    // Every open goes through this hook, which knows a single path and fails for others the way a
    // missing device does. The device reports bytes still waiting to be sent and would record
    // anything written to it.
    platform::SerialDevice::SetOpenHook([&](const std::string& path, int& error) -> std::unique_ptr<platform::SerialDevice> {
        if (path != "/test/ft-full") {
            error = ENOENT;
            return nullptr;
        }
        return std::make_unique<test::TFullQueueDevice>("/test/ft-full", &written);
    });
    test::MapComPort(kCom + 1, "/test/ft-full");
    {
        // The inner block destroys the driver, and with it the device, before the hook is taken
        // away.
        TFT_IntelligentExtension driver;
        OnPeer(driver, kCom + 1);
        driver.SimStart();
        // If the port had not opened, nothing would be written either and the checks below would
        // prove nothing.
        ASSERT_TRUE(driver.Comm()->IsOpen());
        for (int n = 0; n < 3; ++n) Exchange(driver);
        EXPECT_EQ(written, "");
        // 0xC6 is the value before the first send: the command is switched just before it goes
        // out, which is why a run begins with 0xCA. A skipped exchange must leave it alone, or the
        // alternation would lose a turn.
        EXPECT_EQ(driver.ExtensionMotors().Command, 0xC6) << "no toggle without a send";
        driver.SimStop();
    }
    platform::SerialDevice::SetOpenHook(nullptr);

    Bench<TFT_Intelligent> bench;  // no COM port chosen
    bench.Set("M1L", 5.0L);
    bench.h.Start();
    for (int n = 0; n < 3; ++n) {
        clock.AdvanceMs(25);
        bench.h.Step();
    }
    // The same rule without a port: the plain interface stays at 0xC5, and its first sent command
    // would be 0xC9.
    EXPECT_EQ(bench.driver().Motors().Command, 0xC5);
    bench.h.Stop();
    EXPECT_EQ(Received(), "");
}

TEST_F(FischertechnikTest, ExtensionSendsBothMotorBytesAndReadsFourOfAtLeastFive) {
    Bench<TFT_IntelligentExtension> bench(OnPeerBench<TFT_IntelligentExtension>());
    TFT_IntelligentExtension& driver = bench.driver();
    // Sixteen motor pins are driven by the circuit; sixteen digital inputs and the two analog
    // values go back to it.
    EXPECT_EQ(bench.hardware->Inputs.size(), 16u);
    EXPECT_EQ(bench.hardware->Outputs.size(), 18u);
    bench.Set("M1R", 5.0L);   // interface bit 1
    bench.Set("M5L", 5.0L);   // Extension bit 0
    bench.Set("M8R", 5.0L);   // Extension bit 7
    bench.h.Start();
    bench.h.Step();
    // Command, interface motors, Extension motors: bit 1 gives 0x02, bits 0 and 7 give 0x81.
    EXPECT_EQ(Received(), Bytes({0xCA, 0x02, 0x81}));

    // E1 to E8, E9 to E16, then the analog value, high byte first. The reply is complete, yet it
    // stays queued because the driver waits for more than four bytes.
    Answer(driver, Bytes({0x01, 0x80, 0x01, 0x00}));  // exactly four: nothing is read
    clock.AdvanceMs(25);
    bench.h.Step();
    EXPECT_EQ(Received(), Bytes({0xC6, 0x02, 0x81}));
    EXPECT_EQ(bench.Read("E1"), 0.0L);
    EXPECT_EQ(driver.Comm()->InQueCount(), 4);

    // Bytes are taken in the order of arrival, so the pins get the reply queued before and not
    // these two zeros.
    Answer(driver, Bytes({0x00, 0x00}));  // six wait: four are read, two stay
    clock.AdvanceMs(25);
    bench.h.Step();
    EXPECT_EQ(Received(), Bytes({0xCA, 0x02, 0x81}));
    EXPECT_EQ(driver.Comm()->InQueCount(), 2);
    bench.h.Step();  // within 20 ms: no exchange, the probe sees the pins
    EXPECT_EQ(bench.Read("E1"), 5.0L);
    EXPECT_EQ(bench.Read("E2"), 0.0L);
    EXPECT_EQ(bench.Read("E16"), 5.0L);
    EXPECT_EQ(bench.Read("E9"), 0.0L);
    // 256 of 1024 is 25 %.
    EXPECT_EQ(bench.Read("EY"), 25.0L) << "256 goes to EY after $CA";
    EXPECT_EQ(bench.Read("EX"), 0.0L);
    bench.h.Stop();
}

TEST_F(FischertechnikTest, PortsPinsAndTexts) {
    // Texts are single-byte characters. A hex escape runs on as long as hex digits follow, so
    // literals like "Entr\xE9" "es" are split before the e; joined, the escape would swallow it.
    const struct {
        int language;
        const char* motors;
        const char* m1l;
        const char* m5r;
        const char* inputs;
        const char* e9;
        const char* extInputs;
        const char* extMotors;
        const char* ex;
    } languages[] = {
        {0, "Motorausg\xE4nge", "Motor 1 links", "Motor 5 rechts", "Digital-Eing\xE4nge", "Digitaleingang E9",
         "Digitaleing\xE4nge (Extension)", "Motorausg\xE4nge (Extension)", "Analog EX [%]"},
        {1, "Motor outputs", "Motor 1 left", "Motor 5 right", "Digital inputs", "Digital input E9",
         "Digital inputs (Extension)", "Motor outputs (Extension)", "Analogue EX [%]"},
        {2, "Sorties moteurs", "Motor 1 gauche", "Moteur 5 droite", "Entr\xE9" "es digitales",
         "Entr\xE9" "e digitale E9", "Entr\xE9" "es digitales (Extension)", "Sorties moteurs (Extension)",
         "Analogique EX [%]"},
    };
    for (const auto& l : languages) {
        // The language has to be set before the driver is constructed, because that is when the
        // names and descriptions are filled in.
        SetLanguageIndex(l.language);
        TFT_IntelligentExtension driver;
        // Stops the test here if a port is missing, since the lines below index up to SubPorts[4].
        ASSERT_EQ(driver.SubPorts.size(), 5u);
        EXPECT_EQ(driver.SubPorts[0]->Name, l.motors);
        EXPECT_EQ(driver.SubPorts[0]->PinAt(0).Description, l.m1l);
        EXPECT_EQ(driver.SubPorts[1]->Name, l.inputs);
        EXPECT_EQ(driver.SubPorts[2]->Name, l.extInputs);
        EXPECT_EQ(driver.SubPorts[2]->PinAt(0).Description, l.e9);
        EXPECT_EQ(driver.SubPorts[3]->Name, l.extMotors);
        EXPECT_EQ(driver.SubPorts[3]->PinAt(1).Description, l.m5r);
        EXPECT_EQ(driver.SubPorts[4]->PinAt(0).Description, l.ex);
    }
    // The language is shared by the whole process, so it goes back to 0 for the checks below and
    // for later tests.
    SetLanguageIndex(0);
    TFT_Intelligent plain;
    EXPECT_EQ(plain.Name, "ft-Intelligent Interface");
    EXPECT_EQ(plain.Praefix(), "FTI");
    EXPECT_EQ(plain.BiboName(), "fischertechnik\rInterface 30402");
    EXPECT_EQ(plain.Beschriftung(), "fischertechnik 30402");
    EXPECT_EQ(plain.InputCount, 8);
    EXPECT_TRUE(plain.IsLegacy);
    EXPECT_EQ(plain.HelpContext, 35500);
    EXPECT_EQ(plain.Motors().PinAt(7).Label, "M4R");
    const TPin& ey = plain.Analog().PinAt(1);
    EXPECT_EQ(ey.Label, "EY");
    EXPECT_TRUE(ey.RangeEditable);
    // The raw scale ends at 1024 and not at 1023, which is what makes a reply of 0x0400 exactly
    // 100 %.
    EXPECT_EQ(ey.RawMax, 1024);
    EXPECT_EQ(ey.RangeMax, 100.0L);
    TFT_IntelligentExtension extension;
    EXPECT_EQ(extension.Name, "ft-Interface + Extension");
    EXPECT_EQ(extension.Praefix(), "FTIE");
    EXPECT_EQ(extension.BiboName(), "fischertechnik\r30402 + 16554");
    EXPECT_EQ(extension.InputCount, 16);
    EXPECT_EQ(extension.SubPorts[3]->PinAt(7).Label, "M8R");
}

TEST_F(FischertechnikTest, RecordsEndInTheComByte) {
    TFT_Intelligent plain;
    plain.SetComPort(12);
    EXPECT_EQ(RoundTrip(plain)->ComNumber(), 12);
    TFT_IntelligentExtension extension;
    extension.SetComPort(3);
    // Changes a range on the Extension's own port, so the round trip also shows that the ports
    // added by the Extension are stored.
    extension.ExtensionMotors().PinAt(0).RangeMax = 4.0L;
    extension.BuildPinTable();
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { extension.writeToStream(s, w); });
    // The COM number closes the record here too, behind the data of all five ports.
    EXPECT_EQ(data.back(), '\x03');
    EXPECT_EQ(RoundTrip(extension)->ExtensionMotors().PinAt(0).RangeMax, 4.0L);
}

}  // namespace
}  // namespace nemrix::hwtest
