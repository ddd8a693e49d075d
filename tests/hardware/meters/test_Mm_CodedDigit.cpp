// Coded-digit meters: frames of digit bytes, function, range and flag bytes in; channels and
// display text out; the VC 870's skipped frames, the UT61E's blocks, the UT70D's request.
#include <gtest/gtest.h>

#include "hardware/meters/Mm_CodedDigit.h"
#include "hardware/meters/test_MeterFixture.h"

namespace nemrix::metertest {
namespace {

// VC 9x0: digits 0..4, range 5, function 6, flags 8.
std::string Vc9x0(const std::string& digits, int function, int range, int flags8 = 0) {
    // Only the first five digits are used; a shorter string would move range, function and flags
    // to wrong positions. OR with 0x30 puts a small number into the low half of an ASCII digit, so
    // range 1 is sent as '1', and the frame has 11 bytes.
    std::string f = digits.substr(0, 5);
    f += static_cast<char>(0x30 | range);
    f += static_cast<char>(0x30 | function);
    f += '0';
    f += static_cast<char>(0x30 | flags8);
    f += "\r\n";
    return f;
}

// UT803 / UT70B: range 0, digits 1..4, function 5, flags 6; 12 bytes.
std::string Ut803(char range, const std::string& digits, char function, int flags6) {
    // Range and function are passed as characters because function codes go beyond '9', such as
    // ';'. The digits must be exactly four, or the bytes behind them shift.
    return std::string(1, range) + digits + function + static_cast<char>(0x30 | flags6) + "000\r\n";
}

using CodedDigitTest = MeterTest;

TEST_F(CodedDigitTest, Vc9x0) {
    const struct {
        const char* what;
        std::vector<std::string> frames;
        double value;
        std::string display;
    } cases[] = {
        {"mV", {Vc9x0("01234", 3, 0)}, 0.01234, " 012.34 mV"},
        {"negative V range 1", {Vc9x0("01234", 1, 1, 0x04)}, -0.1234, "-0.1234 V"},
        {"ohm range 0: point in front of four digits", {Vc9x0("12349", 4, 0)}, 0.1234, " .1234 Ohm"},
        {"kOhm", {Vc9x0("12349", 4, 2)}, 1234.0, " 1.234 kOhm"},
        {"second digit ':'", {Vc9x0("0:000", 3, 0)}, 0.0, " O.L mV"},
        {"an 8-byte frame changes nothing", {Vc9x0("01234", 3, 0), Vc9x0("01234", 1, 0).substr(0, 8)}, 0.01234,
         " 012.34 mV"},
        {"point beyond the digits", {Vc9x0("01234", 0, 9)}, 1234.0, " 01234. "},
    };
    // Tracing the first case: digits 01234 in range 0 of function 3 show 012.34 mV, and the
    // channel gets 0.01234 V. For "12349" only four digits count, so range 0 gives .1234 Ohm.
    for (const auto& c : cases) {
        // A new meter for each case keeps an earlier reading from passing as a result. The 8-byte
        // case needs its own first frame, whose value must then remain.
        TVC9x0 meter(21);
        ExpectDecoded(meter, c.frames, {c.value}, c.display, c.what);
    }
}

TEST_F(CodedDigitTest, Ut803AndItsSecondVersion) {
    // Both versions must decode the same frames to the same values; only the parity of their ports
    // differs.
    for (const bool second : {false, true}) {
        const struct {
            const char* what;
            std::string frame;
            std::vector<double> values;
            std::string display;
        } cases[] = {
            {"fahrenheit", Ut803('0', "0235", '4', 0x00), {235.0, 0.0}, " 0235  \xB0" "F"},
            {"celsius", Ut803('0', "0235", '4', 0x08), {235.0, 0.0}, " 0235  \xB0" "C"},
            {"over-range", Ut803('0', "0235", '4', 0x01), {235.0, 5.0}, " O.L \xB0" "F"},
            {"kOhm", Ut803('1', "1234", '3', 0x08), {1234.0, 0.0}, " 1.234 kOhm"},
            {"negative mV", Ut803('4', "1234", ';', 0x0C), {-0.1234, 0.0}, "-123.4 mV"},
            {"second digit ':'", Ut803('1', "0:00", '3', 0x08), {0.0, 0.0}, " O.L kOhm"},
        };
        // Over-range has two forms here. Flag 0x01 sets channel 2 to 5.0 and leaves 235 in channel
        // 1, while ':' as second digit shows O.L with both channels at 0.0.
        for (const auto& c : cases) {
            std::unique_ptr<TUT803> meter = second ? std::make_unique<TUT803II>(32) : std::make_unique<TUT803>(27);
            ExpectDecoded(*meter, {c.frame}, c.values, c.display, c.what);
            EXPECT_EQ(meter->Comm().Parity(), second ? TParity::None : TParity::Odd);
        }
    }
}

TEST_F(CodedDigitTest, Vc850) {
    // Sign in byte 0 bit 1 (set: positive), digits 1..4, point code 6, V in 7, prefix nibble 9.
    auto frame = [](int b0, const std::string& digits, int point, int b7, int b9) {
        std::string f(13, '\0');
        f[0] = static_cast<char>(b0);
        f.replace(1, 4, digits);
        f[6] = static_cast<char>(point);
        f[7] = static_cast<char>(b7);
        f[9] = static_cast<char>(b9);
        return f;
    };
    // One meter takes all four frames, so their order matters: the last frame is too short and
    // must leave the over-range reading of the third, which differs from the 12.34 mV its bytes
    // would suggest.
    TVC850 meter(31);
    // Point code 0x02 makes 12.34 of the digits 1234, and 0x40 in byte 9 adds the milli prefix, so
    // the channel gets 0.01234.
    ExpectDecoded(meter, {frame(0x02, "1234", 0x02, 0x01, 0x40)}, {0.01234, 0.0}, " 12.34 mV", "positive mV");
    ExpectDecoded(meter, {frame(0x00, "1234", 0x02, 0x01, 0x40)}, {-0.01234, 0.0}, "-12.34 mV", "negative");
    ExpectDecoded(meter, {frame(0x02, "?234", 0x02, 0x01, 0x00)}, {0.0, 5.0}, " O.L V", "first digit ?");
    ExpectDecoded(meter, {frame(0x02, "1234", 0x02, 0x01, 0x40).substr(0, 11)}, {0.0, 5.0}, " O.L V", "11 bytes: nothing");
}

TEST_F(CodedDigitTest, Vc870SkipsAfterChangesAndShowsItsSecondDisplay) {
    // Function 0, alternate 1, range 2, main digits 3..7, second 8..12, flags 15, second flag 20.
    auto frame = [](char function, char range, const std::string& main, const std::string& second, bool flag) {
        // Both digit groups must be exactly five characters; replace would otherwise change the
        // length and shift the flag bytes behind them.
        std::string f(24, '0');
        f[0] = function;
        f[2] = range;
        f.replace(3, 5, main);
        f.replace(8, 5, second);
        f[15] = '\x30';
        f[20] = flag ? '\x31' : '\x30';
        return f;
    };
    // The meter remembers the function and range of the last frame, so the checks below build on
    // each other and cannot be reordered.
    TVC870 meter(30);
    const std::string volts = frame('0', '1', "12345", "00000", false);
    ExpectDecoded(meter, {volts}, {0.0, 0.0, 0.0}, "", "the first frame after construction is skipped");
    ExpectDecoded(meter, {volts}, {12.345, 0.0, 0.0}, " 12.345 V", "then decoded");
    const std::string range2 = frame('0', '2', "12345", "00000", false);
    // The skipped frame leaves 12.345 standing. Sent again, the same digits in range 2 give
    // 123.45.
    ExpectDecoded(meter, {range2}, {12.345, 0.0, 0.0}, " 12.345 V", "a range change skips one frame");
    ExpectDecoded(meter, {range2}, {123.45, 0.0, 0.0}, " 123.45 V", "the next is decoded");
    const std::string hz = frame('5', '0', "12345", "05000", true);
    // Sent twice because the new function costs one skipped frame; the second copy is decoded, and
    // "05000" gives 5.0 in channel 2.
    ExpectDecoded(meter, {hz, hz}, {12.345, 5.0, 0.0}, " 12.345 Hz", "second display in Hz");
    const std::string noSecond = frame('5', '0', "12345", "05000", false);
    ExpectDecoded(meter, {noSecond, noSecond}, {12.345, 0.0, 0.0}, " 12.345 Hz", "without the flag channel 2 is 0.0");
}

TEST_F(CodedDigitTest, Ut61eConsumesBlocks) {
    // Range 0, digits 1..5, function 6, flags 7 and 10, CR LF at 12, 13.
    auto block = [](char range, const std::string& digits, char function, int flags7, int flags10) {
        // A block has 14 bytes: range, five digits, function, flags, two fillers, flags, one
        // filler, CR and LF.
        return std::string(1, range) + digits + function + static_cast<char>(0x30 | flags7) + "00" +
               static_cast<char>(0x30 | flags10) + "0\r\n";
    };
    TUT61E meter(33);
    const std::string first = block('0', "01234", '1', 0, 0);
    const std::string second = block('0', "05678", '1', 0x04, 0);
    // The input is 14 + 14 + 2 = 30 bytes. One Decode call must use up both blocks, so the reading
    // is that of the second one: 05678 with sign flag 0x04 gives -0.5678.
    meter.Frame = first + second + "\x30\x31";
    meter.Decode();
    EXPECT_EQ(meter.Frame, "\x30\x31") << "2 bytes wait for the next block";
    EXPECT_NEAR(static_cast<double>(meter.ChannelValue(1)), -0.5678, 1e-12);
    EXPECT_EQ(meter.DisplayText(), "-0.5678 V");
    // From here ExpectDecoded assigns a new frame each time, which overwrites the two waiting
    // bytes.
    ExpectDecoded(meter, {block('0', "12345", '1', 0, 0x01)}, {1.2345, 0.0}, " 1.2345 Hz", "byte 10 bit 0");
    ExpectDecoded(meter, {block('0', "12345", '1', 0x01, 0)}, {0.0, 5.0}, " O.L V", "over-range");
    // 0x09 joins two flags: 0x01 for over-range as in the line above, and 0x08, which turns the
    // unit into percent.
    ExpectDecoded(meter, {block('0', "12345", '1', 0x09, 0)}, {0.0, 5.0}, " O.L %", "percent");
}

TEST_F(CodedDigitTest, Ut70dAndUt70b) {
    // UT70D: function 1, mode 2, flags 4, frequency digit 5, digits 6..9.
    auto frame = [](int function, int mode, int flags4, char freq, const std::string& digits) {
        // A complete frame has 12 bytes. Function and mode are cast to char because their codes
        // lie above 0x7F.
        return std::string("\x01") + static_cast<char>(function) + static_cast<char>(mode) + "0" +
               static_cast<char>(flags4) + freq + digits + "\r\n";
    };
    const struct {
        const char* what;
        std::string frame;
        std::vector<double> values;
        std::string display;
    } cases[] = {
        {"volts", frame(0xD8, 0x82, 0x00, '0', "1234"), {1.234, 0.0}, " 1.234 V"},
        {"leading E2 dropped", "\xE2" + frame(0xD8, 0x82, 0x00, '0', "1234"), {1.234, 0.0}, " 1.234 V"},
        {"over-range", frame(0xD8, 0x82, 0x08, '0', ":234"), {0.0, 5.0}, " O.L V"},
        {"negative", frame(0xD8, 0x82, 0x10, '0', "1234"), {-1.234, 0.0}, "-1.234 V"},
        {"percent", frame(0xB0, 0x9D, 0x00, '0', "1234"), {12.34, 0.0}, " 12.34 %"},
        {"frequency digit in front", frame(0xD8, 0x82, 0x04, '9', "1234"), {9.1234, 0.0}, " 9.1234 Hz"},
        {"kOhm, bit 6 of the mode ignored", frame(0xE0, 0x8A | 0x40, 0x00, '0', "1234"), {1234.0, 0.0}, " 1.234 kOhm"},
        {"11 bytes: nothing", frame(0xD8, 0x82, 0x00, '0', "1234").substr(0, 11), {0.0, 0.0}, ""},
    };
    for (const auto& c : cases) {
        // The meter is new for each case, which the last one depends on: 11 bytes decode nothing,
        // so zeros and an empty text must still be there.
        TUT70D meter(28);
        ExpectDecoded(meter, {c.frame}, c.values, c.display, c.what);
    }
    TUT70B b(29);
    // The range codes are not those of the UT803: here '0' gives 123.4 mV for function ';', where
    // the UT803 needs '4'.
    ExpectDecoded(b, {Ut803('0', "1234", ';', 0x00)}, {0.1234, 0.0}, " 123.4 mV", "UT70B range 0 of ';'");
    ExpectDecoded(b, {Ut803('0', "1234", '4', 0x00)}, {1234.0, 0.0}, " 1234  \xB0" "F", "UT70B fahrenheit");
}

TEST_F(CodedDigitTest, Ut70dAsksWith89AndUt61eOnlyDrivesItsLines) {
    TUT70D meter(28);
    Connect(meter);
    // Opening the port already sends the first request, and each watchdog call repeats it while
    // the meter stays silent.
    EXPECT_EQ(peer.ReceiveAll(), "\x89");
    meter.Watchdog();
    EXPECT_EQ(peer.ReceiveAll(), "\x89");
    // The second meter uses the same COM number, so the first has to let go of the port before the
    // table is cleared.
    meter.SetComPort(0);
    SerialPortTable().FreeAll();

    TUT61E ut61e(33);
    Connect(ut61e);
    EXPECT_EQ(peer.ReceiveAll(50), "") << "DTR and RTS only";
}

// Runs without the fixture and its virtual ticks: no Decode or timer call is made by hand, and the
// bytes find their own way from the line to the reading.
TEST(CodedDigitEndToEnd, Vc9x0ValueThroughTheModelsRead) {
    test::ScopedLanguage language(0);
    test::PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    test::MapComPort(63, peer.Path());
    {
        TVC9x0 meter(21);
        meter.SetComPort(63);
        ASSERT_TRUE(meter.Comm().IsOpen());
        peer.Send(Vc9x0("01234", 3, 0));
        // Polls until the value leaves its initial 0.0, since the bytes arrive at a time the test
        // does not control.
        EXPECT_TRUE(test::SpinUntil([&] { return meter.Reading().Values[0] != 0.0; }, 2000));
        const TMeterReading reading = meter.Reading();
        EXPECT_NEAR(reading.Values[0], 0.01234, 1e-12);
        EXPECT_EQ(reading.DisplayText, " 012.34 mV");
        // The receive path sets this flag by itself, unlike the tests that feed frames through
        // DecodeOnce and set it by hand.
        EXPECT_TRUE(reading.DataSeen);
        meter.SetComPort(0);
    }
    // Done by hand because no TearDown runs here. The block above has already destroyed the meter,
    // so none still uses the port when the table is freed.
    SerialPortTable().FreeAll();
    ResetComDevices();
}

}  // namespace
}  // namespace nemrix::metertest
