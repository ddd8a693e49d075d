// The user's own device on a pseudo-terminal: "\"-separated lines ended by CR, LF or CR LF, the
// pins renewed in every step, the line settings chosen on the page reaching the port object and
// the record, and the channel count.
#include <gtest/gtest.h>

#include "core/model/Props.h"
#include "hardware/modules/IO_UserInterface.h"
#include "hardware/modules/test_SerialModuleFixture.h"
#include "platform/Locale.h"

namespace nemrix::hwtest {
namespace {

class UserInterfaceTest : public SerialModuleTest {
protected:
    UserInterfaceTest() : locale_(platform::LocaleSettings::EnglishUS()) {}

private:
    platform::ScopedLocale locale_;
};

TEST_F(UserInterfaceTest, LinesSetTheChannelsAndEveryStepRenewsThePins) {
    TUserInterface driver;
    driver.SetChannelCount(3);
    OnPeer(driver);
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___9600);
    TUserInterfacePort& port = driver.Channels();
    auto values = [&] {
        return std::vector<long double>{port.PinAt(0).Value, port.PinAt(1).Value, port.PinAt(2).Value};
    };
    using Values = std::vector<long double>;

    const struct {
        const char* bytes;
        Values after;
    } cases[] = {
        {"1,5\\2\\ 3 \r", {1.5L, 2.0L, 3.0L}},
        {"7\n", {7.0L, 0.0L, 0.0L}},
        // CR LF is one line end: the empty line between them sets nothing.
        {"4\\5\r\n", {4.0L, 5.0L, 0.0L}},
        {"\r\n\n", {4.0L, 5.0L, 0.0L}},
        // Two lines in one step: the last one counts.
        {"1\\1\\1\r2\\2\\2\r", {2.0L, 2.0L, 2.0L}},
        // A line without its end waits.
        {"9\\9", {2.0L, 2.0L, 2.0L}},
        {"\\9\n", {9.0L, 9.0L, 9.0L}},
    };
    for (const auto& c : cases) {
        Answer(driver, c.bytes);
        driver.MachEsJetzt();
        EXPECT_EQ(values(), c.after) << c.bytes;
    }

    // No bytes: the values stay and their time stamps move on.
    const int64_t stamp = port.PinAt(1).TimeStamp;
    clock.AdvanceMs(10);
    driver.MachEsJetzt();
    EXPECT_GT(port.PinAt(1).TimeStamp, stamp);
    EXPECT_EQ(values(), (Values{9.0L, 9.0L, 9.0L}));

    // A line far longer than any real one is dropped up to its end.
    AnswerInPieces(driver, std::string(70000, '5') + "\r3\n", [&] { driver.MachEsJetzt(); });
    EXPECT_EQ(values(), (Values{3.0L, 0.0L, 0.0L}));
    driver.SimStop();
}

TEST_F(UserInterfaceTest, PageSettingsReachThePortObjectAndTheRecord) {
    TUserInterface driver;
    EXPECT_EQ(driver.Channels().Pins.size(), 1u);
    driver.CreateConfigDialog();
    driver.getKonfigData();
    TPropScrollbox& page = driver.ConfigPage();
    for (const char* caption : {"COM", "Parameter", "Baud", "Data", "Parity", "Stop", "Kan\xE4le"}) {
        EXPECT_NE(FindRow(page, caption), nullptr) << caption;
    }
    auto combo = [&](const char* caption) { return &dynamic_cast<TComboProp*>(FindRow(page, caption))->ComboEditor(); };
    EXPECT_EQ(combo("Baud")->ItemIndex(), static_cast<int>(TBaudRate::___9600));
    EXPECT_EQ(combo("Data")->ComboWidth(), 90);
    combo("Baud")->UserSelect(static_cast<int>(TBaudRate::___2400));
    combo("Data")->UserSelect(static_cast<int>(TDataBits::_7));
    combo("Parity")->UserSelect(static_cast<int>(TParity::Even));
    combo("Stop")->UserSelect(static_cast<int>(TStopBits::_2));
    TSpinProp* channels = nullptr;  // the spin row, after the caption row of the same name
    for (TProp* row : page.Rows()) {
        if (auto* spin = dynamic_cast<TSpinProp*>(row)) channels = spin;
    }
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->SpinEditor().MaxValue(), 100);
    driver.ChannelsChoice = 3;
    combo("COM")->UserSelect(kCom);
    for (TProp* row : page.Rows()) {
        if (row != channels) row->WriteBack();
    }
    driver.ApplyConfig();
    driver.FreeConfigDialog();
    EXPECT_EQ(driver.Channels().Pins.size(), 3u);
    EXPECT_EQ(driver.BaudIndex, static_cast<int>(TBaudRate::___2400));
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___2400);
    EXPECT_EQ(driver.Comm()->Databits(), TDataBits::_7);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::Even);
    EXPECT_EQ(driver.Comm()->Stopbits(), TStopBits::_2);

    // The run keeps them (run start gives the port object the device's settings).
    driver.SimStart();
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::___2400);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::Even);
    driver.SimStop();

    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        driver.TIOInterface::writeToStream(s, w);
        for (int32_t v : {kCom, static_cast<int>(TBaudRate::___2400), static_cast<int>(TDataBits::_7),
                          static_cast<int>(TStopBits::_2), static_cast<int>(TParity::Even)}) {
            w.WriteInteger(v);
        }
    });
    EXPECT_EQ(data, expected);
    SerialPortTable().FreeAll();
    TUserInterface read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), kCom);
    EXPECT_EQ(read.Channels().Pins.size(), 3u);
    EXPECT_EQ(read.Comm()->BaudRate(), TBaudRate::___2400);
    EXPECT_EQ(read.Comm()->Databits(), TDataBits::_7);
    EXPECT_EQ(read.Comm()->Parity(), TParity::Even);
    EXPECT_EQ(read.Comm()->Stopbits(), TStopBits::_2);
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);

    // A setting outside its list is a read error.
    QByteArray bad = data;
    bad[bad.size() - 1] = 9;  // parity 9 (the last Integer, one byte after its tag)
    TUserInterface refused;
    EXPECT_THROW(ReadRecord(bad, [&](QIODevice* s, TReader& r) { refused.readFromStream(s, r); }), EReadError);
}

}  // namespace
}  // namespace nemrix::hwtest
