// The Sartorius balance driver: every name means the balance decoder, its page, its record, and a
// reading that travels from the balance to the component's pins. (The decoder's frames, request
// and watchdog are the meter tests' business.)
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/meters/Io_Sartorius.h"
#include "hardware/meters/Mm_Sartorius.h"
#include "hardware/meters/test_InstrumentFixture.h"

namespace nemrix::hwtest {
namespace {

using BalanceTest = InstrumentTest;

// Checks three things that can drift apart: the class of the decoder, the type number, and the
// port's own pointer to the decoder. The pointer comparison matters because a port still holding a
// replaced decoder would show wrong readings although the driver itself looks right.
bool IsBalance(const TSartoriusInterface& driver) {
    return dynamic_cast<TSartoriusWaage*>(driver.Meter.get()) != nullptr &&
           driver.ChannelPort().Meter == driver.Meter.get() && driver.Type == 12;
}

TEST_F(BalanceTest, EveryNameIsTheBalanceAlsoFromARecordStoringAnotherType) {
    SetLanguageIndex(1);
    TSartoriusInterface driver;
    EXPECT_TRUE(IsBalance(driver));
    EXPECT_EQ(driver.DeviceNames, std::vector<std::string>{"Sartorius-Waage"});
    // "M 3610 D" is the name a plain TDMMInterface starts with, and "" matches no list entry; both
    // must still give 12 here.
    for (const char* name : {"Sartorius scale", "Balance Sartorius", "Sartorius-Waage", "M 3610 D", ""}) {
        EXPECT_EQ(driver.DeviceType(name), 12) << name;
    }
    // Overwritten after construction so that the record disagrees with the driver class; reading
    // it back must end at type 12 again.
    driver.Type = 0;  // as a file may hold it
    driver.SetComPort(2);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    TSartoriusInterface reopened;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { reopened.readFromStream(s, r); });
    EXPECT_TRUE(IsBalance(reopened));
    EXPECT_EQ(reopened.Name, "Sartorius scale") << "the stored name is kept";
    EXPECT_EQ(reopened.ComNumber(), 2);
    std::vector<std::string> labels;
    for (const auto& pin : reopened.ChannelPort().Pins) labels.push_back(pin->Label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Z", "RDY", "ERR"}));
}

TEST_F(BalanceTest, PageOffersTheOneNameAndOkKeepsTheBalance) {
    SetLanguageIndex(2);
    TSartoriusInterface driver;
    // The list has one entry, so 7 and -1 lie outside it. OK must then leave a working balance and
    // not index past the list.
    for (const int chosen : {0, 7, -1}) {
        driver.CreateConfigDialog();
        driver.getKonfigData();
        EXPECT_EQ(driver.PropertyDialog->Caption.toStdString(), "Sartorius");
        EXPECT_FALSE(driver.PropertyDialog->PinBtnVisible);
        EXPECT_EQ(driver.SortedNames, std::vector<std::string>{"Sartorius-Waage"});
        EXPECT_EQ(driver.SelectedIndex, 0) << "a name not in the list shows the first entry";
        EXPECT_NE(FindRow(driver.ConfigPage(), Translate("Ger\xE4t")), nullptr);
        EXPECT_NE(FindRow(driver.ConfigPage(), "COM"), nullptr);
        driver.SelectedIndex = chosen;
        driver.ApplyConfig();
        driver.FreeConfigDialog();
        EXPECT_TRUE(IsBalance(driver)) << chosen;
    }
    EXPECT_EQ(driver.Name, "Sartorius-Waage");
}

TEST_F(BalanceTest, RunRequestsAndAReadingReachesThePins) {
    Bench<TSartoriusInterface> bench;
    TSartoriusInterface& driver = bench.driver();
    driver.SetComPort(kCom);
    driver.UpdatePorts();
    bench.h.Start();
    // The downcast is unchecked and relies on this driver's decoder being the balance, which
    // IsBalance tests above.
    auto& balance = static_cast<TSartoriusWaage&>(*driver.Meter);
    EXPECT_EQ(balance.Comm().BaudRate(), TBaudRate::___1200);
    EXPECT_EQ(balance.Comm().Databits(), TDataBits::_7);
    EXPECT_EQ(balance.Comm().Parity(), TParity::Odd);
    EXPECT_EQ(balance.Comm().Stopbits(), TStopBits::_1);
    EXPECT_EQ(peer.ReceiveCount(8), "\x1B" "P\r\n\x1B" "P\r\n");

    const std::string frame = "-   12.345 g \r\n";
    peer.Send(frame);
    // All 15 bytes must be queued before the handlers below are called by hand; with a partial
    // frame there would be no complete reading to publish.
    ASSERT_TRUE(Queued(balance.Comm(), static_cast<int>(frame.size())));
    balance.OnRxCount();
    balance.FrameTimer();
    // The pins are read after a step of the circuit, not straight after the decode, so this covers
    // the way from the decoder to the component.
    bench.h.Step();
    EXPECT_NEAR(static_cast<double>(bench.Read("Z")), -12.345, 1e-12);
    // RDY follows the unit: this frame carries "g" and gives 5.0, while the frame with blanks in
    // that place in the multimeter tests gives 0.0.
    EXPECT_EQ(bench.Read("RDY"), 5.0L);
    EXPECT_EQ(bench.Read("ERR"), 0.0L);
    bench.h.Stop();
    EXPECT_FALSE(balance.Comm().IsOpen());
}

}  // namespace
}  // namespace nemrix::hwtest
