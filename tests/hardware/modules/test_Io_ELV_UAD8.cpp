// The ELV UAD8 on the stand-in D2XX library: its request and reply, the choice among the attached
// converters, the start frame, replies in parts, the channel rotation, a reply that is no number,
// and the driver-required message without the library.
#include <gtest/gtest.h>

#include "hardware/modules/D2xxFixture.h"
#include "hardware/modules/Io_ELV_UAD8.h"

namespace nemrix::hwtest {
namespace {

using Lines = std::vector<std::string>;

// A request is three bytes, 02, the channel as an ASCII digit and 03, so channel 3 gives 33 and
// channel 8 gives 38. A reply needs 02, exactly four digits and 03; the digits count thousandths,
// so 2500 becomes 2.5. A minus sign is not a digit, which is why "-123" fails despite its four
// characters.
TEST(Uad8Frames, RequestAndReply) {
    EXPECT_EQ(Uad8Request(3), (std::vector<uint8_t>{0x02, 0x33, 0x03}));
    EXPECT_EQ(Uad8Request(8), (std::vector<uint8_t>{0x02, 0x38, 0x03}));
    const struct {
        std::string reply;
        bool parsed;
        long double value;
    } cases[] = {
        {"\x02" "1234\x03", true, 1.234L},
        {"\x02" "2500\x03", true, 2.5L},
        {"\x02" "0000\x03" "\x02", true, 0.0L},  // more after the ETX
        {"\x02" "12a4\x03", false, 0},
        {"\x02" "-123\x03", false, 0},
        {"x1234\x03", false, 0},
        {"\x02" "12345", false, 0},
        {"\x02" "123\x03", false, 0},
    };
    for (const auto& c : cases) {
        // The start value lies outside the parsed results, so a parser that returns true without
        // storing a value fails the comparison below.
        long double value = -1.0L;
        EXPECT_EQ(ParseUad8Reply(c.reply, value), c.parsed) << c.reply;
        if (c.parsed) {
            EXPECT_EQ(value, c.value);
        }
    }
}

class Uad8Test : public D2xxTest {
protected:
    // Reading the log empties it, so each call returns only what was logged since the last one.
    // Listing and queue polls are left out because the tests compare exact sequences of the
    // remaining calls.
    Lines DeviceCalls() {
        Lines kept;
        for (const std::string& line : Calls()) {
            if (line.rfind("FT_ListDevices", 0) != 0 && line.rfind("FT_GetQueueStatus", 0) != 0) kept.push_back(line);
        }
        return kept;
    }
    FakeD2xx fake{"libFTD2XX.so"};
};

TEST_F(Uad8Test, ThePageListsConvertersByIndexAndTheRunOpensTheChosenOne) {
    fake.Add("FT232R USB UART", "S0");
    fake.Add(TUAD8::kDescription, "U1");
    TScriptedPresenter presenter;
    TScopedPresenter scope(presenter);
    Bench<TUAD8> bench;
    // The script runs while EditProperties shows the dialog. A missing row returns 2, which fails
    // the check of the result instead of dereferencing null.
    presenter.script = [&](TPropDialog& dialog) {
        auto* row = dynamic_cast<TComboProp*>(FindRow(dialog.Page(), "Ger\xE4t"));
        EXPECT_NE(row, nullptr);
        if (row == nullptr) return 2;
        // The other device is not offered but still occupies index 0, so the converter at index 1
        // appears as #2.
        EXPECT_EQ(row->ComboEditor().Items(), (Lines{"Kein", "ELV-UAD 8 #2"}));
        EXPECT_EQ(row->ComboEditor().ComboWidth(), 130);
        row->ComboEditor().UserSelect(1);
        return 1;
    };
    EXPECT_EQ(bench.hardware->EditProperties(), 1);
    EXPECT_EQ(bench.driver().DeviceNumber(), 1);
    Calls();

    bench.h.Start();
    // The line settings come before the start frame: 38400 baud, 8 data bits, one stop bit and
    // even parity in the codes of D2XX. The fake's handle #2 belongs to index 1.
    EXPECT_EQ(DeviceCalls(), (Lines{"FT_Open(1)", "FT_SetBaudRate(#2,38400)", "FT_SetDataCharacteristics(#2,8,0,2)",
                                    "FT_Write(#2,02 6B 2F 03)"}));
    bench.h.Step();
    EXPECT_EQ(DeviceCalls(), (Lines{"FT_Write(#2,02 31 03)"}));
    // A reply in two parts: the first part ends the wait, the request goes out again, the second
    // part completes the reply.
    fake.Feed(1, std::string("\x02" "1\0" "2", 4));
    bench.h.Step();
    // Four bytes were fed but three characters remain: the zero byte is dropped. The explicit
    // length above keeps that byte in the string.
    EXPECT_EQ(bench.driver().Reply, "\x02" "12");
    bench.h.Step();
    EXPECT_EQ(DeviceCalls(), (Lines{"FT_Read(#2,4)=02 31 00 32", "FT_Write(#2,02 31 03)"}));
    fake.Feed(1, "34\x03");
    bench.h.Step();
    // The kept "12" and the new "34" join to 1234. Only a completed reply moves the channel on and
    // empties the text.
    EXPECT_NEAR(double(bench.Read("AD0")), 1.234, 1e-15);
    EXPECT_EQ(bench.driver().Channel, 2);
    EXPECT_TRUE(bench.driver().Reply.empty());
    bench.h.Stop();
    EXPECT_EQ(CallsOf("FT_Close"), (Lines{"FT_Close(#2)"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Uad8Test, RepliesVisitEveryChannelAndANonNumberKeepsThePin) {
    fake.Add(TUAD8::kDescription, "U1");
    Bench<TUAD8> bench;
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    Calls();
    // Each channel takes two steps, one for the request and one for the reply. Channel 3 answers
    // 0300, so pin AD2 reads 0.3.
    for (int channel = 1; channel <= 8; ++channel) {
        bench.h.Step();
        EXPECT_EQ(CallsOf("FT_Write"), (Lines{"FT_Write(#1,02 3" + std::to_string(channel) + " 03)"}));
        fake.Feed(0, "\x02" "0" + std::to_string(channel) + "00\x03");
        bench.h.Step();
    }
    for (int channel = 1; channel <= 8; ++channel) {
        EXPECT_NEAR(double(bench.Read("AD" + std::to_string(channel - 1))), channel * 0.1, 1e-15);
    }
    // After channel 8 the rotation wraps to channel 1.
    bench.h.Step();
    EXPECT_EQ(CallsOf("FT_Write"), (Lines{"FT_Write(#1,02 31 03)"}));

    // Channel 1 again, then channel 3 of the examples: "12a4" on channel 2 keeps its value.
    fake.Feed(0, "\x02" "1234\x03");
    bench.h.Step();
    bench.h.Step();
    fake.Feed(0, "\x02" "12a4\x03");
    bench.h.Step();
    EXPECT_NEAR(double(bench.Read("AD1")), 0.2, 1e-15);
    // The rejected reply still advances the channel, so one bad answer does not hold up the
    // rotation.
    EXPECT_EQ(bench.driver().Channel, 3);
    bench.h.Step();
    fake.Feed(0, "\x02" "1234\x03");
    bench.h.Step();
    EXPECT_NEAR(double(bench.Read("AD2")), 1.234, 1e-15);
    bench.h.Stop();
}

TEST_F(Uad8Test, WithoutTheLibraryTheDriverAsksForItAndDoesNothingElse) {
    WithoutLibraries();
    Bench<TUAD8> bench;
    bench.driver().BaseAddress = 1;
    bench.h.Start();
    EXPECT_EQ(messages, Lines{"ELV-UAD 8"});
    // The board keeps stepping although the driver is not running.
    bench.h.Step(3);
    EXPECT_EQ(bench.probe->Steps, 3);
    EXPECT_FALSE(bench.driver().Running);
    bench.h.Stop();
    EXPECT_EQ(Calls(), Lines{});

    // Cleared so that the next check sees only the message from filling the configuration page.
    messages.clear();
    TUAD8 edited;
    edited.CreateConfigDialog();
    edited.getKonfigData();
    EXPECT_EQ(messages, Lines{"ELV-UAD 8"});
    auto* row = dynamic_cast<TComboProp*>(FindRow(edited.ConfigPage(), "Ger\xE4t"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->ComboEditor().Items(), Lines{"Kein"});
    edited.FreeConfigDialog();
}

TEST_F(Uad8Test, IdentityAndPins) {
    TUAD8 driver;
    EXPECT_EQ(driver.Name, "ELV-UAD 8");
    EXPECT_EQ(driver.Praefix(), "UAD8-");
    EXPECT_EQ(driver.InputCount, 0);
    EXPECT_TRUE(driver.IsLegacy);
    EXPECT_EQ(driver.Inputs().Name, "ELV-UAD 8");
    EXPECT_EQ(driver.Inputs().PinAt(7).Description, "AD 7");
    EXPECT_EQ(driver.Inputs().PinAt(7).Label, "AD7");
    EXPECT_EQ(driver.Inputs().PinAt(7).RangeMax, 2.5L);
    driver.BaseAddress = 3;
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // The record is the base class's, byte for byte; the driver appends no field of its own.
    EXPECT_EQ(data, WriteRecord([&](QIODevice* s, TWriter& w) { driver.TIOInterface::writeToStream(s, w); }));
}

}  // namespace
}  // namespace nemrix::hwtest
