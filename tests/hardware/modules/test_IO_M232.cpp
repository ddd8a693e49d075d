// The ELV M232 on a pseudo-terminal: its frames, the start-up frame, the rotation of the three
// ports with answers taken one byte per step, a silent module, a restart while a write waits, the
// direction rows that move pins between the ports, and the record.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/modules/IO_M232.h"
#include "hardware/modules/test_SerialModuleFixture.h"

namespace nemrix::hwtest {
namespace {

using Frame = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// Lists the labels in the port's own pin order, so a comparison checks both which lines sit on the
// port and how they are sorted.
Lines LabelsOf(const TIOPort& port) {
    Lines labels;
    for (const auto& pin : port.Pins) labels.push_back(pin->Label);
    return labels;
}

// Frames start with 0x01 and end with 0x0D, with a letter and ASCII arguments between. The output
// byte goes out as two upper-case hex digits with its leading zero kept: 0x0A becomes 30 41, not a
// single digit.
TEST(M232Frames, RequestsOutputByteAndAnalogueCounts) {
    EXPECT_EQ(M232StartFrame(), (Frame{0x01, 0x4D, 0x30, 0x0D}));
    EXPECT_EQ(M232WriteFrame(0xFD), (Frame{0x01, 0x57, 0x46, 0x44, 0x0D}));
    EXPECT_EQ(M232WriteFrame(0x0A), (Frame{0x01, 0x57, 0x30, 0x41, 0x0D}));
    EXPECT_EQ(M232ReadInputsFrame(), (Frame{0x01, 0x77, 0x0D}));
    EXPECT_EQ(M232ReadChannelFrame(5), (Frame{0x01, 0x61, 0x35, 0x0D}));

    const std::array<bool, 8> twoOutputs{false, false, true, true, true, true, true, true};
    const struct {
        std::array<bool, 8> isInput;
        std::vector<bool> pins;
        uint8_t byte;
    } outputs[] = {
        {twoOutputs, {true, false}, 0xFD},
        {twoOutputs, {false, false}, 0xFC},
        {{true, true, true, true, true, true, true, true}, {}, 0xFF},
        {{false, true, false, true, false, true, false, true}, {true, false, true, false}, 0xBB},
    };
    for (const auto& c : outputs) EXPECT_EQ(M232OutputByte(c.isInput, c.pins), c.byte);

    // Replies are hex digits in either case, so "1a0" is 256 + 160 = 416. "400" gives 1024, one
    // above the ten-bit maximum, so the value is not masked, and an empty reply counts as 0.
    const struct {
        const char* reply;
        uint16_t raw;
    } analogue[] = {{"3FF", 1023}, {"400", 1024}, {"000", 0}, {"1a0", 416}, {"", 0}};
    for (const auto& c : analogue) EXPECT_EQ(M232AnalogueRaw(c.reply), c.raw) << c.reply;
}

class M232Test : public SerialModuleTest {
protected:
    // Lines 0 and 1 outputs, the rest inputs, on the peer.
    void TwoOutputs(TM232& driver) {
        // Direction alone does not move a pin. RebuildPins has to follow, or the outputs port
        // would still be empty when a test asks for PinAt(0).
        driver.Direction[0] = driver.Direction[1] = false;
        driver.RebuildPins();
        OnPeer(driver);
    }
    // Steps until the driver has taken the answer's bytes (one per step).
    void StepOver(TM232& driver, const std::string& answer) {
        // Makes exactly as many steps as there are bytes. One more step would already send the
        // next request, and the caller could no longer check that frame on its own.
        Answer(driver, answer);
        for (std::size_t i = 0; i < answer.size(); ++i) driver.MachEsJetzt();
    }
};

// One full turn: outputs in phase 0, digital inputs in phase 1, one analogue channel in phase 2,
// then phase 0 again. The phase moves on once the answer with its closing 0x06 is taken, not when
// the request is sent.
TEST_F(M232Test, TheRotationServesOutputsInputsAndAnalogueInTurn) {
    TM232 driver;
    TwoOutputs(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___2400);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::None);
    EXPECT_EQ(Received(), Bytes({0x01, 0x4D, 0x30, 0x0D}));

    driver.Outputs().PinAt(0).SetValue(5.0L);
    driver.Outputs().PinAt(1).SetValue(0.0L);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x01, 0x57, 0x46, 0x44, 0x0D}));
    StepOver(driver, "\x06");
    EXPECT_EQ(driver.Phase, 1);

    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x01, 0x77, 0x0D}));
    StepOver(driver, "A5\x06");
    EXPECT_EQ(driver.Phase, 2);
    // Lines 2..7 are the inputs: bits 2, 5 and 7 of A5 are set.
    EXPECT_EQ(LabelsOf(driver.Inputs()), (Lines{"I02", "I03", "I04", "I05", "I06", "I07"}));
    const long double expected[] = {5.0L, 0.0L, 0.0L, 5.0L, 0.0L, 5.0L};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(driver.Inputs().PinAt(i).Value, expected[i]) << i;

    // The channel picks the digit in the request, here 0x32 for "2". It moves on to 3 only after
    // the answer has been taken, so each full turn reads one analogue channel.
    driver.Analogue().Channel = 2;
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x01, 0x61, 0x32, 0x0D}));
    StepOver(driver, "3FF\x06");
    EXPECT_EQ(driver.Analogue().PinAt(2).GetRawValue(), 1023);
    // The scale runs to 1024 rather than 1023: 1023 * 5 / 1024 = 4.9951171875, so the highest
    // ten-bit reading stays just below 5 V.
    EXPECT_EQ(driver.Analogue().PinAt(2).Value, 4.9951171875L);
    EXPECT_EQ(driver.Analogue().Channel, 3);
    EXPECT_EQ(driver.Phase, 0);
    driver.SimStop();
}

TEST_F(M232Test, ASilentModuleKeepsTheWriteWaitingUntilTheNextRun) {
    TM232 driver;
    TwoOutputs(driver);
    driver.SimStart();
    Received();
    driver.MachEsJetzt();
    // No output was set, so bits 0 and 1 are both clear and the byte is FC.
    EXPECT_EQ(Received(), Bytes({0x01, 0x57}) + "FC\r");
    // Neither further steps nor a minute on the clock make the driver send again or move to the
    // next phase. The wait for the acknowledgement has no timeout.
    for (int step = 0; step < 20; ++step) driver.MachEsJetzt();
    clock.AdvanceMs(60'000);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(driver.Phase, 0);
    EXPECT_TRUE(driver.Outputs().Exchange.Pending);
    // A byte that is no ACK does not end the wait.
    StepOver(driver, "x");
    EXPECT_TRUE(driver.Outputs().Exchange.Pending);

    // A new run start drops the pending write. The start frame goes out again, and the next step
    // sends the output byte afresh instead of waiting for the old answer.
    driver.SimStop();
    driver.SimStart();
    EXPECT_EQ(Received(), Bytes({0x01, 0x4D, 0x30, 0x0D}));
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x01, 0x57}) + "FC\r");
    driver.SimStop();

    TM232 unset;  // no COM port: nothing at all
    unset.MachEsJetzt();
    EXPECT_EQ(unset.Phase, 0);
}

// Covers a cancelled edit, an accepted edit, and the two editing states in which the direction
// rows are not offered.
TEST_F(M232Test, DirectionRowsMovePinsAtOnceOnlyInTheEditor) {
    TM232 driver;
    EXPECT_EQ(LabelsOf(driver.Inputs()).size(), 8u);
    EXPECT_TRUE(driver.Outputs().Pins.empty());
    // A description given by the user must travel with the pin when it changes ports, so it is set
    // before the move and looked for on the outputs port afterwards.
    driver.Inputs().PinAt(3).Description = "Pumpe";
    driver.CreateConfigDialog();
    driver.getKonfigData();
    TPropScrollbox& page = driver.ConfigPage();
    EXPECT_NE(FindRow(page, "I/O (Digital)"), nullptr);
    auto* row = dynamic_cast<TComboProp*>(FindRow(page, "Digital 3"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ComboEditor().Items(), (Lines{"Eingang", "Ausgang"}));
    EXPECT_EQ(row->ComboEditor().ComboWidth(), 130);
    EXPECT_EQ(row->ComboEditor().ItemIndex(), 0);

    // The selection takes effect at once, before any WriteBack or ApplyConfig. That is why a
    // cancel has to undo it through RestoreConfig, for the pins as well as for Direction.
    row->ComboEditor().UserSelect(1);
    EXPECT_EQ(LabelsOf(driver.Outputs()), Lines{"I03"});
    EXPECT_EQ(driver.Outputs().PinAt(0).Description, "Pumpe");
    EXPECT_EQ(driver.Outputs().PinAt(0).Direction, 1);
    EXPECT_EQ(LabelsOf(driver.Inputs()), (Lines{"I00", "I01", "I02", "I04", "I05", "I06", "I07"}));
    // Counts the line that became an output, not the seven that are left on the inputs port.
    EXPECT_EQ(driver.InputCount, 1);
    EXPECT_EQ(PinEdit().Portliste().front(), &driver.Outputs());
    driver.RestoreConfig();  // cancelled
    EXPECT_TRUE(driver.Outputs().Pins.empty());
    EXPECT_TRUE(driver.Direction[3]);
    driver.FreeConfigDialog();

    // Accepted: the direction stays.
    driver.CreateConfigDialog();
    driver.getKonfigData();
    dynamic_cast<TComboProp*>(FindRow(driver.ConfigPage(), "Digital 6"))->ComboEditor().UserSelect(1);
    // Accepting takes two stages in this order: each row writes its value back, then ApplyConfig
    // takes the result over.
    for (TProp* r : driver.ConfigPage().Rows()) r->WriteBack();
    driver.ApplyConfig();
    driver.FreeConfigDialog();
    EXPECT_FALSE(driver.Direction[6]);
    EXPECT_EQ(LabelsOf(driver.Outputs()), Lines{"I06"});

    // Each round sets just one of the two flags, so either one alone must hide the direction rows.
    // The COM row stays, and applying without direction rows must leave all eight inputs in place.
    for (const bool runtime : {true, false}) {
        TM232 edited;
        edited.EditedInRuntimeMode = runtime;
        edited.EditedWhileRunning = !runtime;
        edited.CreateConfigDialog();
        edited.getKonfigData();
        EXPECT_EQ(FindRow(edited.ConfigPage(), "Digital 0"), nullptr);
        EXPECT_NE(FindRow(edited.ConfigPage(), "COM"), nullptr);
        edited.ApplyConfig();
        EXPECT_EQ(LabelsOf(edited.Inputs()).size(), 8u);
        edited.FreeConfigDialog();
    }
}

TEST_F(M232Test, TheRecordCarriesTheComByteAndTheDirections) {
    TM232 driver;
    for (int n : {1, 4, 7}) driver.Direction[static_cast<std::size_t>(n)] = false;
    driver.RebuildPins();
    driver.SetComPort(12);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // The expected record is built with the same writer: the base class's part, one byte for the
    // COM number, then eight booleans in line order with true for an input. A change to this order
    // would make stored circuits unreadable.
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        driver.TIOInterface::writeToStream(s, w);
        const uint8_t com = 12;
        w.Write(&com, 1);
        for (bool input : driver.Direction) w.WriteBoolean(input);
    });
    EXPECT_EQ(data, expected);

    TM232 read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.Direction, driver.Direction);
    EXPECT_EQ(read.ComNumber(), 12);
    // Reading must also rebuild the pins, not just fill Direction, and must give the analogue port
    // the same COM object as the driver.
    EXPECT_EQ(LabelsOf(read.Outputs()), (Lines{"I01", "I04", "I07"}));
    EXPECT_EQ(read.Analogue().Comm, read.Comm());
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);
}

TEST_F(M232Test, NamesFollowTheLanguage) {
    const struct {
        int language;
        const char* analogue;
        const char* pin;
    } cases[] = {{0, "Analogeing\xE4nge", "Analog 2-Pin 3"},
                 {1, "Analogue inputs", "Analogue 2-Pin 3"},
                 {2, "Entr\xE9" "es analogiques", "Analogique 2-Pin 3"}};
    for (const auto& c : cases) {
        SetLanguageIndex(c.language);
        TM232 driver;
        EXPECT_EQ(driver.Analogue().Name, c.analogue);
        EXPECT_EQ(driver.Analogue().PinAt(2).Description, c.pin);
        EXPECT_EQ(driver.Analogue().PinAt(2).Label, "AN2");
        EXPECT_EQ(driver.Analogue().PinAt(2).RawMax, 1024);
        EXPECT_TRUE(driver.Analogue().PinAt(2).RangeEditable);
        EXPECT_EQ(driver.Inputs().PinAt(0).Description, "Digital I/O 0");
    }
    // The language is a global setting that outlives the drivers, so it goes back to 0 for the
    // checks below and for later tests.
    SetLanguageIndex(0);
    TM232 driver;
    EXPECT_EQ(driver.Name, "M232-Interface");
    EXPECT_EQ(driver.BiboName(), "ELV - M232");
    EXPECT_EQ(driver.Praefix(), "M232-");
}

}  // namespace
}  // namespace nemrix::hwtest
