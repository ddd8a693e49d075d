// LCD-segment meters: segment and annunciator bits in, channels and display text out; the HC 608's
// character pairs, the DT 4000 ZC's and VA18B's framing and give-up count, the MS-1280's packed
// digits.
#include <gtest/gtest.h>

#include <map>

#include "hardware/meters/Mm_Segment.h"
#include "hardware/meters/test_MeterFixture.h"

namespace nemrix::metertest {
namespace {

// Seven-segment patterns of the digits.
const std::map<char, int> kPattern = {{'0', 0x3F}, {'1', 0x06}, {'2', 0x5B}, {'3', 0x4F}, {'4', 0x66},
                                      {'5', 0x6D}, {'6', 0x7D}, {'7', 0x07}, {'8', 0x7F}, {'9', 0x6F}};

// A VC 8x0 frame: digits as patterns (a pattern value of -1 in patterns overrides a digit).
struct Vc8x0Frame {
    std::string bytes = std::string(14, '\0');
    // Only ever ORs bits in, so a frame is built up from zero and nothing set can be taken back.
    // Digits laid over other digits merge: a 9 over a 2 gives 0x5B | 0x6F = 0x7F, which is an 8.
    Vc8x0Frame& Set(std::size_t byte, uint8_t mask) {
        bytes[byte] = static_cast<char>(uint8_t(bytes[byte]) | mask);
        return *this;
    }
    // Digit i, from 1 to 4, lives in bytes 2i-1 and 2i, and bit k of the pattern goes to entry k
    // of the table. A 1 (0x06) as digit 2 thus sets 0x01 and 0x04 in byte 4 and leaves byte 3
    // alone. Bit 0x08 of the first byte stays free; the cases below use it for the minus sign
    // (byte 1) and for the points before digits 2, 3 and 4 (bytes 3, 5 and 7).
    Vc8x0Frame& Digit(int i, int pattern) {
        const std::size_t first = std::size_t(2 * i - 1), second = first + 1;
        const std::pair<std::size_t, uint8_t> bits[7] = {{first, 0x01},  {second, 0x01}, {second, 0x04},
                                                         {second, 0x08}, {first, 0x04},  {first, 0x02},
                                                         {second, 0x02}};
        for (int k = 0; k < 7; ++k) {
            if (pattern & (1 << k)) Set(bits[k].first, bits[k].second);
        }
        return *this;
    }
    Vc8x0Frame& Digits(const std::string& digits) {
        for (int i = 1; i <= 4; ++i) Digit(i, kPattern.at(digits[std::size_t(i - 1)]));
        return *this;
    }
};

using SegmentTest = MeterTest;

TEST_F(SegmentTest, Vc8x0) {
    const auto mV = [] { return Vc8x0Frame().Digits("1234").Set(3, 0x08).Set(10, 0x08).Set(12, 0x04).Set(13, 0xE8); };
    // The value is in base units while the text keeps the prefix, so -01.23 KOhm goes with
    // -1230.0. The degree byte and "C" are separate literals because C is a hex digit and would be
    // drawn into the escape. The last case leaves digit 1 without a segment, which must read as
    // O.L and 0.
    const struct {
        const char* what;
        std::string frame;
        double value;
        std::string display;
    } cases[] = {
        {"m V, point after digit 1", mV().bytes, 0.001234, " 1.234 mV"},
        {"negative, DC, kOhm", Vc8x0Frame().Digits("0123").Set(1, 0x08).Set(5, 0x08).Set(0, 0x04).Set(9, 0x02)
                                   .Set(11, 0x04).Set(13, 0xE8).bytes,
         -1230.0, "DC -01.23 KOhm"},
        {"temperature with AC", Vc8x0Frame().Digits("0235").Set(7, 0x08).Set(0, 0x08).Set(12, 0x04).Set(13, 0xE1).bytes,
         23.5, " 023.5 \xB0" "C"},
        {"percent", Vc8x0Frame().Digits("0500").Set(5, 0x08).Set(10, 0x04).Set(12, 0x04).Set(13, 0xE8).bytes, 5.0,
         " 05.00 %"},
        {"blank digit pattern",
         Vc8x0Frame().Digit(2, kPattern.at('2')).Digit(3, kPattern.at('3')).Digit(4, kPattern.at('4')).Set(12, 0x04)
             .Set(13, 0xE8).bytes,
         0.0, "  O.L V"},
    };
    for (const auto& c : cases) {
        TVC8x0 meter(14);
        const TMeterReading reading = DecodeOnce(meter, c.frame);
        // The tolerance scales with the value, so for the blank digit it is 0 and the channel must
        // be exactly 0.
        EXPECT_NEAR(reading.Values[0], c.value, std::fabs(c.value) * 1e-12) << c.what;
        EXPECT_EQ(reading.DisplayText, c.display) << c.what;
    }
    // One meter decodes all three frames from here on: a frame it ignores must leave the first
    // reading standing.
    TVC8x0 meter(14);
    DecodeOnce(meter, mV().bytes);
    Vc8x0Frame other = mV();
    // Assigned instead of Set, since E8 | E4 would give EC.
    other.bytes[13] = '\xE4';
    const TMeterReading reading = DecodeOnce(meter, other.Digits("9999").bytes);
    EXPECT_NEAR(reading.Values[0], 0.001234, 1e-15) << "byte 13 E4: ignored";
    EXPECT_EQ(DecodeOnce(meter, mV().bytes.substr(0, 13)).DisplayText, " 1.234 mV") << "13 bytes: ignored";
}

// An HC 608 frame by bit numbers (from 1, least significant bit first), sent as "[" pairs "]" x.
struct Hc608Frame {
    std::string bytes = std::string(15, '\0');
    // n runs from 1 to 120. Bit 114, for example, is in byte 113 / 8 = 14 at position 113 % 8 = 1,
    // so its mask is 0x02.
    Hc608Frame& Bit(int n) {
        bytes[std::size_t(n - 1) / 8] = static_cast<char>(uint8_t(bytes[std::size_t(n - 1) / 8]) | (1 << ((n - 1) % 8)));
        return *this;
    }
    // A digit owns seven bits from its entry in starts, and offsets places pattern bit k among
    // them: a 1 (0x06) as digit 1 sets bits 45 + 4 = 49 and 45 + 6 = 51. The eighth bit is never
    // touched here, which leaves bit 60 (53 + 7) free for the point after digit 2.
    Hc608Frame& Digit(int d, int pattern) {
        const int starts[5] = {45, 53, 61, 89, 97};
        const int offsets[7] = {0, 4, 6, 3, 2, 1, 5};
        for (int k = 0; k < 7; ++k) {
            if (pattern & (1 << k)) Bit(starts[d - 1] + offsets[k]);
        }
        return *this;
    }
    Hc608Frame& Digits(const std::string& digits) {
        for (int d = 1; d <= 5; ++d) Digit(d, kPattern.at(digits[std::size_t(d - 1)]));
        return *this;
    }
    // "[", each byte as the pair (low nibble, "0" + high nibble), "]". The character after a "]"
    // closes the last pair, so frames follow each other without a gap.
    std::string Text() const {
        // Low nibbles go out as 0x00 to 0x0F and high ones as 0x30 to 0x3F, so neither can be
        // mistaken for a bracket. The 15 bytes become 30 characters, 32 with the brackets.
        std::string text = "[";
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            text += static_cast<char>(uint8_t(bytes[i]) & 0x0F);
            text += static_cast<char>('0' + (uint8_t(bytes[i]) >> 4));
        }
        return text + "]";
    }
};

TEST_F(SegmentTest, Hc608PairsPointsAndPatterns) {
    THC608 meter(15);
    EXPECT_FALSE(meter.WatchdogTimer().Enabled());
    EXPECT_FALSE(static_cast<bool>(meter.FrameTimerObject().Enabled()));
    Connect(meter);
    const auto volts = [](const std::string& digits, int pattern1 = -1) {
        Hc608Frame f;
        f.Digits(digits).Bit(114);  // V
        // Digit only adds segments, so digit 1 has to be emptied first: 0x07 laid over a 6 (0x7D)
        // would become 0x7F, an 8. Its seven bits straddle bytes 5 and 6, hence the two masks.
        if (pattern1 >= 0) {
            f.Digit(1, 0);
            f.bytes[5] &= static_cast<char>(0x0F);  // digit 1 bits 45..48 cleared
            f.bytes[6] &= static_cast<char>(0xF8);  // bits 49..51
            f.Digit(1, pattern1);
        }
        return f;
    };
    // Waits for the whole text before the single OnRxCount, so the outcome does not depend on how
    // the bytes arrive. A failed ASSERT leaves only this lambda; the test itself goes on.
    auto receive = [&](const std::string& text) {
        peer.Send(text);
        ASSERT_TRUE(WaitQueued(meter, int(text.size())));
        meter.OnRxCount();
    };
    const auto pointed = [&](const std::string& digits, int pattern1 = -1) {
        Hc608Frame f = volts(digits, pattern1);
        f.Bit(60);  // the point after digit 2
        return f.Text();
    };
    // Two frames in one buffer, decoded in order: the first one's point change skips it.
    receive(pointed("12345") + pointed("60006"));
    EXPECT_EQ(meter.DisplayText(), " 60.006 V");
    EXPECT_NEAR(static_cast<double>(meter.ChannelValue(1)), 60.006, 1e-12);
    EXPECT_TRUE(meter.DataSeen());

    // The point is where the last frame had it, so this frame is decoded at once. kPattern holds
    // the same 0x07 for a 7, so a 7 in the digit string does not work as digit 1 of this meter;
    // the next step passes 0x27 instead.
    receive(pointed("12345", 0x07));
    EXPECT_EQ(meter.DisplayText(), "  O.L V") << "pattern 0x07 is no digit";
    EXPECT_EQ(meter.ChannelValue(1), 0.0L);

    // A point change skips one frame; pattern 0x27 is a 7.
    receive(volts("12345", 0x27).Text());
    EXPECT_EQ(meter.DisplayText(), "  O.L V");
    receive(volts("12345", 0x27).Text());
    EXPECT_EQ(meter.DisplayText(), " 72345 V");
    EXPECT_EQ(meter.ChannelValue(1), 72345.0L);

    // Noise without "]" stays bounded.
    for (int i = 0; i < 5; ++i) receive(std::string(THC608::kReadMax, 'x'));
    EXPECT_LE(meter.ReceiveBuffer().size(), THC608::kMaxWithoutEnd);
}

// A DT 4000 ZC / VA18B frame: byte k (from 1) has k in its upper four bits.
struct DtFrame {
    std::string bytes;
    DtFrame() {
        for (int k = 1; k <= 14; ++k) bytes += static_cast<char>(k << 4);
    }
    // bit must be 0 to 3, because the upper nibble carries the byte's number k.
    DtFrame& Set(int k, int bit) {
        bytes[std::size_t(k - 1)] = static_cast<char>(uint8_t(bytes[std::size_t(k - 1)]) | (1 << bit));
        return *this;
    }
    // Digit i takes bytes 2i and 2i+1: the low three bits of its code go into the first, the upper
    // four into the second. A 5 as digit 1 is 115 = 0x73, so byte 2 becomes 0x23 and byte 3
    // becomes 0x3E. Bit 3 of the first byte stays free; the frames below use it for the minus sign
    // (byte 2) and the point before digit 3 (byte 6).
    DtFrame& Digits(const std::string& digits) {
        const std::map<char, int> codes = {{'0', 0}, {'1', 40}, {'2', 93}, {'3', 121}, {'4', 58},
                                           {'5', 115}, {'6', 119}, {'7', 41}, {'8', 127}, {'9', 123}};
        for (int i = 1; i <= 4; ++i) {
            const int code = codes.at(digits[std::size_t(i - 1)]);
            auto& low = bytes[std::size_t(2 * i - 1)];
            auto& high = bytes[std::size_t(2 * i)];
            low = static_cast<char>(uint8_t(low) | (code & 0x07));
            high = static_cast<char>(uint8_t(high) | (code >> 3));
        }
        return *this;
    }
};

TEST_F(SegmentTest, Dt4000AndVa18bFramesAndTheirReception) {
    const std::string mV = DtFrame().Digits("1234").Set(6, 3).Set(11, 3).Set(13, 2).bytes;
    // Both meters must read the same frames alike, except for bit 2 of byte 14, which adds the
    // degree sign and C to the DT 4000 ZC's text only.
    for (bool dt : {true, false}) {
        std::unique_ptr<TSerialMultimeter> meter =
            dt ? std::unique_ptr<TSerialMultimeter>(std::make_unique<TDT_4000ZC>(20))
               : std::unique_ptr<TSerialMultimeter>(std::make_unique<TVA18B>(24));
        TMeterReading reading = DecodeOnce(*meter, mV);
        EXPECT_NEAR(reading.Values[0], 0.01234, 1e-15);
        EXPECT_EQ(reading.DisplayText, "12.340 mV");
        reading = DecodeOnce(*meter, DtFrame().Digits("0598").Set(2, 3).Set(10, 1).Set(12, 2).Set(14, 2).bytes);
        EXPECT_NEAR(reading.Values[0], -598000.0, 1e-6);
        EXPECT_EQ(reading.DisplayText, dt ? "-598.000 KOhm\xB0" "C" : "-598.000 KOhm");
    }

    TDT_4000ZC dt(20);
    EXPECT_EQ(dt.WatchdogTimer().Interval(), 3000u);
    Connect(dt);
    const std::string other = DtFrame().Digits("5678").Set(13, 2).bytes;
    // One stray byte and two frames of 14 make 29. A single OnRxCount must skip the stray byte,
    // decode the first frame and drop the rest.
    peer.Send("\x05" + mV + other);
    ASSERT_TRUE(WaitQueued(dt, 29));
    dt.OnRxCount();
    EXPECT_NEAR(static_cast<double>(dt.ChannelValue(1)), 0.01234, 1e-15) << "the first frame only";
    EXPECT_TRUE(dt.Frame.empty()) << "the second dropped with it";
    // The port is given up here so that the next meter can be connected to the same peer.
    dt.SetComPort(0);
    SerialPortTable().FreeAll();

    TVA18B va(24);
    EXPECT_EQ(va.WatchdogTimer().Interval(), 300u);
    EXPECT_FALSE(static_cast<bool>(va.Comm().OnRxChar));
    Connect(va);
    peer.Send("\x05\x07" + mV);
    ASSERT_TRUE(WaitQueued(va, 16));
    va.Watchdog();
    EXPECT_NEAR(static_cast<double>(va.ChannelValue(1)), 0.01234, 1e-15);
    // The frame must restart the count of silent ticks: eight before it and nine after it make 17,
    // well past the limit of ten, yet the reading has to survive. Ten ticks of 300 ms are the 3 s.
    for (int tick = 1; tick <= 8; ++tick) va.Watchdog();
    peer.Send(mV);  // a frame on the 9th silent tick keeps the channel
    ASSERT_TRUE(WaitQueued(va, 14));
    va.Watchdog();
    for (int tick = 1; tick <= 9; ++tick) va.Watchdog();
    EXPECT_TRUE(va.DataSeen()) << "9 silent ticks";
    EXPECT_NE(va.ChannelValue(1), 0.0L);
    va.Watchdog();
    EXPECT_FALSE(va.DataSeen()) << "the 10th (3 s)";
    EXPECT_EQ(va.ChannelValue(1), 0.0L);
}

TEST_F(SegmentTest, MetexMs1280) {
    // The braces list single characters, so the zero bytes stay part of the string, which is nine
    // bytes long.
    auto frame = [](int b1, int b2, int b3, int b4, int b5 = 0, int b6 = 0, int b7 = 0) {
        return std::string{'\x00', char(b1), char(b2), char(b3), char(b4), char(b5), char(b6), char(b7), '\x00'};
    };
    TMetexMS1280 meter(23);
    EXPECT_EQ(meter.ShortNames, (std::vector<std::string>{"K1", "K2", "OL"}));
    // One meter runs through all the cases, so their order matters: the over-range case expects
    // channel 1 still at -12.34 from the case before it, and the next one must bring channel 3
    // back from 5 to 0. Digits are packed two to a byte: 0x12, 0x34 read 1234, and 0x14 before
    // them adds the minus sign and the point after the second digit.
    const struct {
        const char* what;
        std::string frame;
        std::vector<double> values;
        std::string display;
    } cases[] = {
        {"packed digits", frame(0x01, 0x14, 0x12, 0x34, 0x02, 0x00, 0x15), {-12.34, 1.5, 0.0}, "-12.34 V"},
        {"over-range keeps channel 1", frame(0x01, 0x20, 0x99, 0x99), {-12.34, 0.0, 5.0}, "O.L V"},
        {"fixed text", frame(0xB0, 0x00, 0x00, 0x66), {100.0, 0.0, 0.0}, "100 Hz"},
        {"second display over-range", frame(0x21, 0x08, 0x12, 0x34, 0x20, 0x99), {1234.0, 0.0, 0.0}, "1.234 KOhm"},
        {"temperatures", frame(0xE3, 0x02, 0x02, 0x35, 0x02, 0x07, 0x41), {23.5, 74.1, 0.0}, "023.5 \xB0" "C"},
    };
    for (const auto& c : cases) {
        const TMeterReading reading = DecodeOnce(meter, c.frame);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(reading.Values[i], c.values[i], 1e-9) << c.what << " " << i;
        EXPECT_EQ(reading.DisplayText, c.display) << c.what;
        EXPECT_TRUE(meter.Frame.empty());
    }

    Connect(meter);
    // Queued bytes and a set DataSeen make the effect of a wrong length visible: ten bytes instead
    // of nine must purge the queue and clear the flag.
    peer.Send("queued");
    ASSERT_TRUE(WaitQueued(meter, 6));
    meter.SetDataSeen(true);
    const TMeterReading reading = DecodeOnce(meter, frame(0x01, 0, 0, 0) + "x");
    EXPECT_EQ(reading.DisplayText, "----");
    EXPECT_FALSE(reading.DataSeen);
    EXPECT_EQ(meter.Comm().InQueCount(), 0) << "receive queue purged";
    EXPECT_TRUE(meter.Frame.empty());
}

}  // namespace
}  // namespace nemrix::metertest
