// The Ravar/Elexol USB I/O 24 II on a pseudo-terminal: directions chosen on the page and sent at
// the run start, output ports written on change, input ports polled in turn with one request and
// the last byte of the reply, a reply that never comes keeping the turn; texts and the record.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/boards/IO_Ravar_USB_IO24_II.h"
#include "hardware/boards/SerialByteFixture.h"

namespace nemrix::hwtest {
namespace {

using RavarTest = SerialByteTest;

// Ports A and C made outputs through the page.
void MakeAAndCOutputs(TRavar_USB_IO24& driver) {
    driver.CreateConfigDialog();
    driver.getKonfigData();
    driver.Direction[0] = 1;
    driver.Direction[2] = 1;
    driver.ApplyConfig();
    driver.FreeConfigDialog();
}

TEST_F(RavarTest, DirectionsOutputsAndPollingOfTheInputPort) {
    TRavar_USB_IO24 driver;
    EXPECT_EQ(driver.InputCount, 0);
    MakeAAndCOutputs(driver);
    EXPECT_EQ(driver.InputCount, 16);
    EXPECT_EQ(driver.InputPinLabel(0), "A0");
    EXPECT_EQ(driver.InputPinLabel(15), "C7");
    EXPECT_EQ(driver.OutputCount(), 8);
    EXPECT_EQ(driver.OutputPinLabel(0), "B0");

    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___9600);
    EXPECT_EQ(Received(), Bytes({0x21, 0x41, 0x00, 0x21, 0x42, 0xFF, 0x21, 0x43, 0x00}));

    // First step: both outputs are written (nothing sent yet), port A's turn passes on.
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({'A', 0x00, 'C', 0x00}));
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "b");
    driver.MachEsJetzt();  // no reply yet: the turn stays, no new request
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "");
    // Two bytes for one request: the later one counts.
    Answer(driver, Bytes({0x01, 0x81}));
    driver.MachEsJetzt();
    EXPECT_EQ(driver.Port(1).PinAt(0).Value, 5.0L);
    EXPECT_EQ(driver.Port(1).PinAt(7).Value, 5.0L);
    EXPECT_EQ(driver.Port(1).PinAt(1).Value, 0.0L);
    EXPECT_EQ(driver.Comm()->InQueCount(), 0);
    driver.MachEsJetzt();  // C's turn
    driver.MachEsJetzt();  // A's turn
    EXPECT_EQ(Received(), "");
    driver.MachEsJetzt();  // B again: only "b" is ever asked
    EXPECT_EQ(Received(), "b");

    // An output change goes out as the upper-case letter and the byte.
    driver.Port(0).PinAt(0).SetValue(5.0L);
    driver.Port(0).PinAt(6).SetValue(2.5L);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({'A', 0x01}));
    driver.SimStop();

    // A new run sends the directions and every output again and asks port B afresh.
    driver.SimStart();
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), Bytes({0x21, 0x41, 0x00, 0x21, 0x42, 0xFF, 0x21, 0x43, 0x00, 'A', 0x01, 'C', 0x00, 'b'}));
    driver.SimStop();
}

TEST_F(RavarTest, PageTextsAndRecord) {
    const struct {
        int language;
        const char* heading;
        const char* input;
        const char* output;
    } languages[] = {{0, "Digital", "Eingang", "Ausgang"}, {1, "Digital", "Input", "Output"},
                     {2, "Digitale", "Entr\xE9" "e", "Sortie"}};
    for (const auto& l : languages) {
        SetLanguageIndex(l.language);
        BuildTranslationTable();
        TRavar_USB_IO24 driver;
        driver.CreateConfigDialog();
        driver.getKonfigData();
        EXPECT_NE(FindRow(driver.ConfigPage(), l.heading), nullptr);
        EXPECT_NE(FindRow(driver.ConfigPage(), "Port B"), nullptr);
        EXPECT_EQ(driver.DirectionTexts, (std::vector<std::string>{l.input, l.output}));
        driver.FreeConfigDialog();
    }
    SetLanguageIndex(0);
    BuildTranslationTable();
    TRavar_USB_IO24 driver;
    EXPECT_EQ(driver.Name, "USB I/O 24 II");
    EXPECT_EQ(driver.Praefix(), "USB-IO");
    EXPECT_EQ(driver.BiboName(), "Ravar/Elexol\rUSB I/O 24 II");
    EXPECT_EQ(driver.Beschriftung(), "USB I/O 24 II");
    EXPECT_EQ(driver.Port(2).Name, "Port C");
    EXPECT_EQ(driver.Port(2).PinAt(3).Description, "Port C; Bit 3");
    EXPECT_EQ(driver.Port(2).PinAt(3).Label, "C3");

    MakeAAndCOutputs(driver);
    driver.SetComPort(11);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    EXPECT_EQ(data.back(), '\x0B');
    auto copy = RoundTrip(driver);
    EXPECT_EQ(copy->ComNumber(), 11);
    EXPECT_FALSE(copy->Port(0).IsInputPort);
    EXPECT_TRUE(copy->Port(1).IsInputPort);
    EXPECT_EQ(copy->InputCount, 16);
}

}  // namespace
}  // namespace nemrix::hwtest
