// The text meter protocols: frames in, channels and display text out; the polled meters' ticks,
// the GDM's STX framing, the DPM's resynchronisation and the VC 350's requests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "hardware/meters/Mm_Metex.h"
#include "hardware/meters/Mm_TextMeters.h"
#include "hardware/meters/test_MeterFixture.h"

namespace nemrix::metertest {
namespace {

using Factory = std::function<std::unique_ptr<TSerialMultimeter>()>;

// The type number is a template argument, so the returned lambda needs no capture. The tables can
// then hold recipes instead of meters, and each meter exists only while its own row is checked.
template <class T, int Type>
Factory Make() {
    return [] { return std::make_unique<T>(Type); };
}

struct DecodeCase {
    const char* what;
    Factory make;
    std::vector<std::string> frames;  // decoded in order
    std::vector<double> values;
    std::string display;
};

using DecoderTest = MeterTest;

TEST_F(DecoderTest, FramesDecodeIntoChannelsAndDisplayText) {
    // A std::string, because two literals cannot be joined with +. It is what the VC 350 and VC
    // 6x5 rows expect in the text for the byte EA.
    const std::string ohm = "Ohm";
    // Values are in base units, so -12.34 mV is -0.01234. A channel for O.L comes last and goes to
    // 5 while channel 1 keeps its value. The wrong lengths are one character off: 15 instead of 14
    // for one Metex block, 55 instead of 4 * 14 = 56 for four. The DPM shows its digits as sent
    // and applies the range to the channel only, so " 1234 V" goes with 123.4; the Benning formats
    // the scaled value, so the same digits read 123.400 V.
    const DecodeCase cases[] = {
        // Metex blocks: mode, number 3..9, unit 10..13, CR.
        {"metex mV", Make<TMetex, 0>(), {"DC-012.34  mV\r"}, {-0.01234, 0.0}, "DC-012.34  mV\r"},
        {"metex O.L keeps the value", Make<TMetex, 0>(), {"DC-012.34  mV\r", "DC  O.L    mV\r"}, {-0.01234, 5.0},
         "DC  O.L    mV\r"},
        {"metex temperature", Make<TMetex, 0>(), {"TE   23.5   C\r"}, {23.5, 0.0}, "TE   23.5  \xB0" "C\r"},
        {"metex decibel", Make<TMetex, 0>(), {"DB  -12.0  DB\r"}, {-12.0, 0.0}, "dB  -12.0  dB\r"},
        {"metex wrong length", Make<TMetex, 0>(), {"DC-012.34  mV\r\n"}, {0.0, 0.0}, ""},
        {"metex four values, 55 characters", Make<TMetex, 1>(),
         {std::string(55, ' ')}, {0.0, 0.0, 0.0, 0.0, 0.0}, ""},
        {"metex four values", Make<TMetex, 1>(),
         {"DC  1.234  mV\rAC  2.000    \rDC  3.000   V\rOH  4.000kOhm\r"}, {0.001234, 0.002, 3.0, 4000.0, 0.0},
         "DC  1.234  mV\r"},
        {"ME-32 decodes as Metex", Make<TME32, 4>(), {"DC  1.500   V\r"}, {1.5, 0.0}, "DC  1.500   V\r"},
        // VC 6x0: "Hz" is kHz outside the FG mode.
        {"vc6x0 kHz", Make<TVC6x0, 7>(), {"FR  1.234  Hz\r"}, {1234.0}, "FR  1.234 kHz\r"},
        {"vc6x0 FG", Make<TVC6x0, 7>(), {"FG  1.234  Hz\r"}, {1.234}, "FG  1.234  Hz\r"},
        // Protek 506: words separated by blanks.
        {"pr506 negative", Make<TPR506, 2>(), {"DC -12.34 mV\r"}, {-0.01234, 0.0}, "-12.34 mV\r"},
        {"pr506 positive", Make<TPR506, 2>(), {"DC 1.5 V\r"}, {1.5, 0.0}, " 1.5 V\r"},
        {"pr506 O.L", Make<TPR506, 2>(), {"DC 1.5 V\r", "OH O.L MOhm\r"}, {1.5, 5.0}, " O.L MOhm\r"},
        {"pr506 degrees and ohm", Make<TPR506, 2>(), {"TE 21.5 ^C\r", "OH 1.2 kohm\r"}, {1200.0, 0.0},
         " 1.2 kOhm\r"},
        {"pr506 short frame", Make<TPR506, 2>(), {"DC 1\r"}, {0.0, 0.0}, ""},
        // VC 350: 11 characters, F8 and EA.
        {"vc350 mV", Make<TVC350, 6>(), {"  -12.34mV \r"}, {-0.01234, 0.0}, "  -12.34mV "},
        {"vc350 kOhm", Make<TVC350, 6>(), {"   12.34k\xEA \r"}, {12340.0, 0.0}, "   12.34k" + ohm},
        {"vc350 degrees", Make<TVC350, 8>(), {"    23.4\xF8" "C \r"}, {23.4, 0.0}, "    23.4\xB0" "C "},
        {"vc350 O.L", Make<TVC350, 6>(), {"  -12.34mV \r", "   O.L  mV \r"}, {-0.01234, 5.0}, "  -12.34mV "},
        {"vc350 letter in the number", Make<TVC350, 6>(), {"  -12.34mV \r", "  -1a.34mV \r"}, {-0.01234, 0.0},
         "  -1a.34mV "},
        // VC 6x5: a line up to its CR.
        {"vc6x5 kOhm", Make<TVC6x5, 13>(), {"OH 12.34 k\xEA\r\n"}, {12340.0}, "OH 12.34 k" + ohm},
        {"vc6x5 CR at 16", Make<TVC6x5, 13>(), {"OH   12.34567 V\r\n"}, {0.0}, ""},
        {"vc6x5 plus sign", Make<TVC6x5, 13>(), {"DC +1.5  V\r\n"}, {1.5}, "DC +1.5  V"},
        // GDM 70x: number 3..8, unit 9..12, second number 15..20, unit 21..24.
        {"gdm two values", Make<TGDM70x, 3>(), {"AB 1.234  mVxx50.000  Hz"}, {0.001234, 50.0}, "1.234 mV"},
        {"gdm OHM", Make<TGDM70x, 3>(), {"AB 1.234 OHMxx 0.000    "}, {1.234, 0.0}, "1.234 Ohm"},
        // DPM 8xx: range, four digits, function, sign bit, CR LF.
        {"dpm A range 6", Make<TDPM8xx, 25>(), {"61234?000\r\n"}, {1.234e8}, " 1234 A"},
        {"dpm negative", Make<TDPM8xx, 25>(), {"61234?400\r\n"}, {-1.234e8}, "-1234 A"},
        {"dpm V range 3", Make<TDPM8xx, 25>(), {"31234;000\r\n"}, {123.4}, " 1234 V"},
        {"dpm unknown function", Make<TDPM8xx, 25>(), {"31234x000\r\n"}, {1234.0}, " 1234 "},
        // Benning MM10: decimals, four digits, function, sign bit.
        {"benning V", Make<TBenningMM10, 26>(), {"21234;00000"}, {123.4}, "123.400 V"},
        {"benning A", Make<TBenningMM10, 26>(), {"41234000000"}, {12340.0}, "12,340.000 A"},
        {"benning mV", Make<TBenningMM10, 26>(), {"41234;00000"}, {0.1234}, "123.400 mV"},
        {"benning negative kOhm", Make<TBenningMM10, 26>(), {"21234340000"}, {-12340.0}, "-12.340 KOhm"},
        {"benning not a number", Make<TBenningMM10, 26>(), {"21234;00000", "212a4;00000"}, {123.4}, "123.400 V"},
        {"benning continuity", Make<TBenningMM10, 26>(), {"21234;00000", "20012500000"}, {123.4}, "12 Cont"},
        {"benning unlisted", Make<TBenningMM10, 26>(), {"21234;00000", "21234x00000"}, {123.4}, "1234 ??"},
    };
    // In the rows with two frames the first sets a known reading and the second shows what
    // survives, which differs by meter. On a bad number the VC 350 keeps the value but changes its
    // text, while the Benning keeps both; on O.L the VC 350 keeps its old text, while the Metex
    // shows the new one.
    for (const DecodeCase& c : cases) {
        std::unique_ptr<TSerialMultimeter> meter = c.make();
        ExpectDecoded(*meter, c.frames, c.values, c.display, c.what);
    }
}

TEST_F(DecoderTest, ChannelsAndLineSettingsOfTheMembers) {
    const struct {
        const char* what;
        Factory make;
        std::vector<std::string> shortNames;
        TBaudRate rate;
        TDataBits data;
        TParity parity;
        TStopBits stop;
    } cases[] = {
        {"metex 0", Make<TMetex, 0>(), {"K1", "OL"}, TBaudRate::___1200, TDataBits::_7, TParity::None, TStopBits::_2},
        {"metex 1", Make<TMetex, 1>(), {"K1", "K2", "K3", "K4", "OL"}, TBaudRate::___9600, TDataBits::_7,
         TParity::None, TStopBits::_2},
        {"vc6x0", Make<TVC6x0, 7>(), {"K1"}, TBaudRate::___4800, TDataBits::_7, TParity::None, TStopBits::_2},
        {"pr506", Make<TPR506, 2>(), {"K1", "OL"}, TBaudRate::___1200, TDataBits::_7, TParity::None, TStopBits::_2},
        {"gdm", Make<TGDM70x, 19>(), {"K1", "K2"}, TBaudRate::___9600, TDataBits::_8, TParity::None, TStopBits::_1},
        {"vc350", Make<TVC350, 8>(), {"K1", "OL"}, TBaudRate::___1200, TDataBits::_8, TParity::None, TStopBits::_1},
        {"vc6x5", Make<TVC6x5, 13>(), {"K1"}, TBaudRate::___2400, TDataBits::_8, TParity::None, TStopBits::_1},
        {"dpm", Make<TDPM8xx, 25>(), {"K1"}, TBaudRate::___2400, TDataBits::_7, TParity::Odd, TStopBits::_1},
        {"benning", Make<TBenningMM10, 26>(), {"K1"}, TBaudRate::__19200, TDataBits::_8, TParity::None,
         TStopBits::_1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TSerialMultimeter> meter = c.make();
        EXPECT_EQ(meter->ShortNames, c.shortNames) << c.what;
        EXPECT_EQ(meter->Comm().BaudRate(), c.rate) << c.what;
        EXPECT_EQ(meter->Comm().Databits(), c.data) << c.what;
        EXPECT_EQ(meter->Comm().Parity(), c.parity) << c.what;
        EXPECT_EQ(meter->Comm().Stopbits(), c.stop) << c.what;
    }
    // Type 3 has no receive handler and relies on its 10 ms Watchdog tick to fetch data, so the
    // GDM tests below call Watchdog themselves. Type 19 is the same class with other port flags.
    TGDM70x gdm(3);
    EXPECT_TRUE(gdm.Comm().BisteGDM());
    EXPECT_FALSE(static_cast<bool>(gdm.Comm().OnRxChar));
    EXPECT_EQ(gdm.WatchdogTimer().Interval(), 10u);
    TGDM70x gdm19(19);
    EXPECT_FALSE(gdm19.Comm().BisteGDM());
    EXPECT_TRUE(gdm19.Comm().Multimeter());
}

TEST_F(DecoderTest, GdmKeepsTheFrameAfterTheLastStxAndCountsSilentTicks) {
    TGDM70x meter(3);
    Connect(meter);
    const std::string a = "AB 1.234  mVxx50.000  Hz";
    // The second STX closes the first frame, so a is decoded although nothing follows B. "\x02"
    // and "B" are separate literals because B is a hex digit and would join the escape. The two
    // STX and the B are the 3 added to the size below.
    peer.Send("\x02" + a + "\x02" "B");
    ASSERT_TRUE(WaitQueued(meter, int(a.size()) + 3));
    meter.Watchdog();
    // The channel is a long double but holds the value rounded to double, so the expected constant
    // is a double widened by the cast; 0.001234L would not compare equal.
    EXPECT_EQ(meter.ChannelValue(1), static_cast<long double>(0.001234));
    EXPECT_EQ(meter.ReceiveBuffer(), "\x02" "B") << "B waits with its STX";
    EXPECT_TRUE(meter.DataSeen());

    // The B still waiting in the buffer is no complete frame, so these ticks count as silent. At
    // 10 ms each, 100 of them make about one second.
    for (int tick = 1; tick <= 99; ++tick) meter.Watchdog();
    EXPECT_TRUE(meter.DataSeen()) << "99 silent ticks";
    meter.Watchdog();
    EXPECT_FALSE(meter.DataSeen()) << "the 100th";

    // Noise without STX stays bounded.
    meter.SetComPort(0);
    TGDM70x noisy(3);
    Connect(noisy);
    // Three rounds bring 6000 bytes. The check after the loop asks for exactly the limit, so the
    // buffer has to be cut to that size and not emptied.
    for (int i = 0; i < 3; ++i) {
        peer.Send(std::string(2000, 'n'));
        ASSERT_TRUE(WaitQueued(noisy, 2000));
        noisy.Watchdog();
    }
    EXPECT_EQ(noisy.ReceiveBuffer().size(), TGDM70x::kMaxWithoutStx);
}

TEST_F(DecoderTest, PolledMetersGiveUpAfterTheirLimit) {
    // Both meters follow the same course with their own limit. Each frame is 11 characters, the
    // DPM's counting its CR LF, and both stand for 123.4.
    for (const bool benning : {false, true}) {
        std::unique_ptr<TSerialMultimeter> meter =
            benning ? std::unique_ptr<TSerialMultimeter>(std::make_unique<TBenningMM10>(26))
                    : std::unique_ptr<TSerialMultimeter>(std::make_unique<TDPM8xx>(25));
        EXPECT_EQ(meter->WatchdogTimer().Interval(), 300u);
        Connect(*meter);
        peer.Send(benning ? "21234;00000" : "31234;000\r\n");
        ASSERT_TRUE(WaitQueued(*meter, 11));
        meter->Watchdog();
        EXPECT_EQ(meter->ChannelValue(1), static_cast<long double>(123.4));
        EXPECT_TRUE(meter->DataSeen());
        const int limit = benning ? TBenningMM10::kMissedLimit : TDPM8xx::kMissedLimit;
        // Runs limit - 1 polls, the most a reading may outlast; the single Watchdog after the
        // checks is the one that reaches the limit and clears the channel.
        for (int poll = 1; poll < limit; ++poll) meter->Watchdog();
        EXPECT_TRUE(meter->DataSeen()) << limit - 1 << " polls without a frame";
        EXPECT_NE(meter->ChannelValue(1), 0.0L);
        meter->Watchdog();
        EXPECT_FALSE(meter->DataSeen()) << "at the " << limit << "th";
        EXPECT_EQ(meter->ChannelValue(1), 0.0L);
        // These meters send on their own: polling only looks at what has arrived, so the peer must
        // not have received anything.
        EXPECT_EQ(peer.ReceiveAll(50), "") << "no requests";
        meter->SetComPort(0);
        SerialPortTable().FreeAll();
    }
}

TEST_F(DecoderTest, DpmFrameWithoutCrLfEmptiesTheReceiveQueue) {
    TDPM8xx meter(25);
    Connect(meter);
    // The first 11 bytes have the length of a frame but end in xx where CR LF belongs; 18 more
    // bytes make the 29 awaited. Emptying the whole queue lets the next frame start at its first
    // byte, which the second half of the test relies on.
    peer.Send("31234;000xx" "more bytes waiting");
    ASSERT_TRUE(WaitQueued(meter, 29));
    meter.Watchdog();
    EXPECT_TRUE(meter.Frame.empty());
    EXPECT_EQ(meter.ChannelValue(1), 0.0L);
    EXPECT_EQ(meter.Comm().InQueCount(), 0);
    peer.Send("31234;000\r\n");
    ASSERT_TRUE(WaitQueued(meter, 11));
    meter.Watchdog();
    EXPECT_EQ(meter.ChannelValue(1), static_cast<long double>(123.4));
}

TEST_F(DecoderTest, Vc350AsksByTypeAndVc6x5DecodesAtLf) {
    // The two types differ in the second byte of the request. It is read straight after
    // connecting, with no Watchdog call from the test in between.
    for (const auto& [type, request] : {std::pair<int, std::string>{6, "\xE0\xFF"}, {8, std::string("\xE0\x0D", 2)}}) {
        TVC350 meter(type);
        EXPECT_EQ(meter.WatchdogTimer().Interval(), 300u);
        Connect(meter);
        EXPECT_EQ(peer.ReceiveAll(), request) << type;
        meter.SetComPort(0);
        SerialPortTable().FreeAll();
    }
    TVC6x5 meter(13);
    Connect(meter);
    // The line comes in two pieces to show that Frame collects across calls: the first OnRxCount
    // finds no LF and must not report a frame, the second completes the line, and 12.34 k gives
    // 12340.
    peer.Send("OH 12.34 k");
    ASSERT_TRUE(WaitQueued(meter, 10));
    meter.OnRxCount();
    EXPECT_FALSE(meter.FrameReceived());
    peer.Send("\xEA\r\n");
    ASSERT_TRUE(WaitQueued(meter, 3));
    meter.OnRxCount();
    EXPECT_TRUE(meter.FrameReceived());
    EXPECT_EQ(meter.ChannelValue(1), 12340.0L);
    EXPECT_TRUE(meter.Frame.empty());
    peer.Send(std::string(300, 'x'));
    for (int i = 0; i < 4; ++i) {
        // Only the first round insists on waiting bytes. The 300 may arrive in any number of
        // pieces, so a later round can find the queue already drained, and i > 0 lets it pass.
        ASSERT_TRUE(WaitQueued(meter, 1) || i > 0);
        meter.OnRxCount();
    }
    EXPECT_LE(meter.Frame.size(), TVC6x5::kMaxLine) << "a line without LF is dropped past 255 bytes";
}

}  // namespace
}  // namespace nemrix::metertest
