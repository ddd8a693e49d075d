// USB meters on the fake HID layer: bridge configurations byte for byte, the two report streams,
// liveness countdowns, the VC 1008's request, over-load and settle rules, the UT61E's format-code
// switching, the M-3890D's displays and units.
#include <gtest/gtest.h>

#include "hardware/meters/Mm_USBMeters.h"
#include "hardware/meters/test_MeterFixture.h"

namespace nemrix::metertest {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr char kBridge[] = "/dev/hidraw7";

class UsbMeterTest : public MeterTest {
protected:
    UsbMeterTest() : hidScope_(hid) {
        hid.AddDevice({kBridge, "Bridge", 0x1A86, 0xE008, "USB", true, false});
    }
    // Opens the bridge for the meter.
    void Attach(THIDMultimeter& meter) { meter.DeviceHandle = hid.Open(kBridge); }
    // A stream-A report (without the ID byte the bridge does not send): length byte, payload.
    void ReportA(const std::string& payload, int lengthByte = -1) {
        Bytes report(8, 0);
        report[0] = static_cast<uint8_t>(lengthByte >= 0 ? lengthByte : 0xF0 | int(payload.size()));
        for (std::size_t i = 0; i < payload.size() && i < 7; ++i) report[i + 1] = uint8_t(payload[i]);
        hid.QueueInput(kBridge, report);
    }
    // Stream A: the frame in reports of up to 7 payload bytes.
    void FrameA(const std::string& frame) {
        for (std::size_t i = 0; i < frame.size(); i += 7) ReportA(frame.substr(i, 7));
    }
    // Stream B: the frame in reports of length byte + up to 7 bytes.
    void FrameB(const std::string& frame) {
        for (std::size_t i = 0; i < frame.size(); i += 7) {
            const std::string part = frame.substr(i, 7);
            Bytes report(8, 0);
            report[0] = static_cast<uint8_t>(0xF0 | part.size());
            for (std::size_t k = 0; k < part.size(); ++k) report[k + 1] = uint8_t(part[k]);
            hid.QueueInput(kBridge, report);
        }
    }

    platform::FakeHid hid;

private:
    platform::ScopedHid hidScope_;
};

TEST_F(UsbMeterTest, BridgeConfigurationsByteForByte) {
    const struct {
        const char* what;
        std::function<std::unique_ptr<THIDMultimeter>()> make;
        Bytes feature;
        int channels;
    } cases[] = {
        {"VC 9x0", [] { return std::make_unique<TVC9x0USB>(); }, {0, 0x18, 0x09, 0, 0, 3, 0, 0, 0}, 1},
        {"VC 8x0", [] { return std::make_unique<TVC8x0USB>(); }, {0, 0x18, 0x09, 0, 0, 3, 0, 0, 0}, 1},
        {"VC 1008", [] { return std::make_unique<TVC1008>(); }, {0, 0x80, 0x25, 0, 0, 3, 0, 0, 0}, 1},
        {"VC 870", [] { return std::make_unique<TVC870USB>(); }, {0, 0x80, 0x25, 0, 0, 8, 0, 0, 0}, 3},
        {"UT803", [] { return std::make_unique<TUT803USB>(); }, {0, 0, 0x4B, 0, 0, 2}, 2},
        {"UT803-V2", [] { return std::make_unique<TUT803USBII>(); }, {0, 0, 0x4B, 0, 0, 3}, 2},
        {"VC 850", [] { return std::make_unique<TVC850USB>(); }, {0, 0x60, 0x09, 0, 0, 5, 0, 0, 0}, 2},
        {"UT61E", [] { return std::make_unique<TUT61EUSB>(); }, {0, 0, 0x4B, 0, 0, 2}, 2},
    };
    for (const auto& c : cases) {
        std::unique_ptr<THIDMultimeter> meter = c.make();
        meter->InitDevice();  // no device: nothing
        Attach(*meter);
        meter->InitDevice();
        EXPECT_EQ(meter->KanalAnz(), c.channels) << c.what;
        ASSERT_FALSE(hid.TrafficOf(kBridge).features.empty()) << c.what;
        EXPECT_EQ(hid.TrafficOf(kBridge).features.back(), c.feature) << c.what;
        hid.Close(meter->DeviceHandle);
    }
    EXPECT_EQ(hid.TrafficOf(kBridge).features.size(), std::size(cases));
}

// A VC 9x0 frame as the bridge forwards it: 0x8A, then the serial frame ending in CR.
std::string Vc9x0UsbFrame(const std::string& digits = "01234") {
    return "\x8A" + digits + "\x30\x33\x30\x30\r";
}

TEST_F(UsbMeterTest, StreamATakesReportsOnlyBeyondNineBytes) {
    TVC9x0USB meter;
    Attach(meter);
    ReportA("\x8A" "012");
    meter.ReadReport();
    EXPECT_EQ(meter.Raw.size(), 9u) << "exactly 9 bytes: nothing processed";
    EXPECT_TRUE(meter.Frame.empty());
    ReportA("", 0xF0);  // the empty marker
    meter.ReadReport();
    EXPECT_EQ(meter.Frame, "\x8A" "012");
    EXPECT_EQ(meter.Raw.size(), 9u);

    // A length nibble of 15 takes the 7 payload bytes the report has.
    TVC9x0USB wide;
    Attach(wide);
    ReportA("ABCDEFG", 0xFF);
    ReportA("", 0xF0);
    wide.ReadReport();
    EXPECT_EQ(wide.Frame, "ABCDEFG");
}

TEST_F(UsbMeterTest, Vc9x0FramesAndLiveness) {
    TVC9x0USB meter;
    Attach(meter);
    FrameA("\x8B" "01234\x30\x33\x30\x30\r");  // not beginning with 8A: dropped at the CR
    ReportA("", 0xF0);
    meter.ReadReport();
    EXPECT_TRUE(meter.Frame.empty());
    EXPECT_EQ(meter.Countdown(), 0);
    EXPECT_EQ(meter.DisplayText(), "");

    FrameA(Vc9x0UsbFrame());
    ReportA("", 0xF0);
    meter.ReadReport();
    EXPECT_NEAR(static_cast<double>(meter.ChannelValue(1)), 0.01234, 1e-15);
    EXPECT_EQ(meter.DisplayText(), " 012.34 mV");
    EXPECT_EQ(meter.Countdown(), 20);
    for (int poll = 1; poll <= 20; ++poll) {
        meter.SendRequest();
        EXPECT_TRUE(meter.Valid()) << poll;
        EXPECT_NE(meter.ChannelValue(1), 0.0L) << poll;
    }
    meter.SendRequest();
    EXPECT_FALSE(meter.Valid()) << "the 21st poll";
    EXPECT_EQ(meter.ChannelValue(1), 0.0L);

    // A wrong bridge setting never brings the end byte: the frame stays bounded.
    TVC1008 garbled;
    Attach(garbled);
    for (int i = 0; i < 200; ++i) ReportA("abcdefg");
    for (int i = 0; i < 5; ++i) garbled.ReadReport();
    EXPECT_LT(garbled.Frame.size(), THIDStreamAMeter::kMaxFrame);
}

TEST_F(UsbMeterTest, Vc1008AsksBeforeEveryPollAndSettles) {
    TVC1008 meter;
    meter.SendRequest();
    EXPECT_TRUE(hid.TrafficOf(kBridge).outputs.empty()) << "no device: nothing written";
    Attach(meter);
    meter.SendRequest();
    meter.SendRequest();
    const Bytes ask = {0x00, 0x02, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(hid.TrafficOf(kBridge).outputs, (std::vector<Bytes>{ask, ask}));

    // Characters 21..26 the number, 27..29 the unit, then "Z".
    auto frame = [](const std::string& number, const std::string& unit) {
        return std::string(20, '#') + number + unit + "Z";
    };
    auto feed = [&](const std::string& f) {
        meter.Frame = f;
        meter.Decode();
    };
    feed(frame("12.345", "mV "));  // first point position seen: settles
    for (int i = 0; i < 5; ++i) feed(frame("12.345", "mV "));
    EXPECT_EQ(meter.DisplayText(), "") << "five frames pass after a point change";
    feed(frame("12.345", "mV "));
    EXPECT_EQ(meter.DisplayText(), "12.345 mV ");

    feed(frame("1.2345", "V  "));  // the point moves from 3 to 2
    EXPECT_EQ(meter.SettleCount(), 5);
    for (int i = 0; i < 5; ++i) feed(frame("1.2345", "V  "));
    EXPECT_EQ(meter.DisplayText(), "12.345 mV ") << "that frame and the five after it are ignored";
    EXPECT_EQ(meter.SettleCount(), 0);
    feed(frame("1.2345", "V  "));
    EXPECT_EQ(meter.DisplayText(), "1.2345 V  ");
    EXPECT_NEAR(static_cast<double>(meter.ChannelValue(1)), 1.2345, 1e-15);

    // Over-load with the point at position 3: three frames ignored, the fourth shows " O.L".
    TVC1008 load;
    for (int i = 0; i < 7; ++i) {
        load.Frame = frame("12.345", "k? ");
        load.Decode();
    }
    EXPECT_EQ(load.DisplayText(), "12.345 kOhm ");
    EXPECT_NEAR(static_cast<double>(load.ChannelValue(1)), 12345.0, 1e-9);
    for (int i = 0; i < 3; ++i) {
        load.Frame = frame("  OL  ", "k? ");
        load.Decode();
        EXPECT_EQ(load.DisplayText(), "12.345 kOhm ") << i;
    }
    load.Frame = frame("  OL  ", "k? ");
    load.Decode();
    EXPECT_EQ(load.DisplayText(), " O.L kOhm ");
    load.Frame = frame("12.345", "uA ");
    load.Decode();
    EXPECT_EQ(load.DisplayText(), "12.345 \xB5" "A ");
}

// Stream B: UT803 frames of 9 bytes before CR LF.
std::string Ut803Frame(const std::string& digits) { return "0" + digits + ";000\r\n"; }

TEST_F(UsbMeterTest, StreamBLinesAndTheirTests) {
    TUT803USB meter;
    Attach(meter);
    FrameB("1" + Ut803Frame("1234"));  // 10 bytes before CR LF: not decoded
    meter.ReadReport();
    EXPECT_EQ(meter.Countdown(), 0);
    meter.SendRequest();
    EXPECT_FALSE(meter.Valid());

    FrameB(Ut803Frame("1234"));
    meter.ReadReport();
    EXPECT_EQ(meter.Countdown(), 30);
    EXPECT_EQ(meter.DisplayText(), " 1.234 V");
    EXPECT_NEAR(static_cast<double>(meter.ChannelValue(1)), 1.234, 1e-15);

    // A length byte asking for more than the read holds: what is there.
    hid.QueueInput(kBridge, {0xFF, '1', '2'});
    meter.ReadReport();
    EXPECT_EQ(meter.Raw, "12");

    // Zero bytes are skipped one by one; only the low 6 bits count for the UT meters.
    hid.QueueInput(kBridge, {0x00, 0x00, 0xF2, 0x40 | '0', 0x40 | '1'});
    meter.ReadReport();
    EXPECT_EQ(meter.Raw, "01");
}

TEST_F(UsbMeterTest, Vc850AndVc870OverUsb) {
    TVC850USB vc850;
    Attach(vc850);
    std::string frame(11, '\0');
    frame[0] = 0x02;
    frame.replace(1, 4, "1234");
    frame[6] = 0x02;
    frame[7] = 0x01;
    frame[9] = 0x40;
    FrameB(frame + "\r\n");
    vc850.ReadReport();
    EXPECT_EQ(vc850.DisplayText(), " 12.34 mV");
    EXPECT_EQ(vc850.Countdown(), 30);

    TVC870USB vc870;
    Attach(vc870);
    std::string line(21, '0');
    line[1] = '0';
    line[2] = '1';
    line.replace(3, 5, "12345");
    line[15] = '\x30';
    line[20] = '\x30';
    FrameB(line + "\r\n");
    vc870.ReadReport();
    EXPECT_EQ(vc870.DisplayText(), "") << "the first frame settles";
    FrameB(line + "\r\n");
    vc870.ReadReport();
    EXPECT_EQ(vc870.DisplayText(), " 12.345 V");
}

TEST_F(UsbMeterTest, Ut61eSwitchesItsFormatCodeWhileSilent) {
    TUT61EUSB meter;
    Attach(meter);
    meter.InitDevice();  // the driver's run start
    EXPECT_EQ(meter.FormatCode(), 2);
    int configurations = 1;
    for (int call = 1; call <= 31; ++call) meter.SendRequest();
    EXPECT_EQ(meter.FormatCode(), 3) << "the 31st liveness call";
    ++configurations;
    EXPECT_EQ(hid.TrafficOf(kBridge).features.back(), (Bytes{0, 0, 0x4B, 0, 0, 3}));
    for (int call = 1; call <= 30; ++call) meter.SendRequest();
    EXPECT_EQ(meter.FormatCode(), 3);
    meter.SendRequest();
    EXPECT_EQ(meter.FormatCode(), 2) << "31 calls later";
    ++configurations;
    EXPECT_EQ(hid.TrafficOf(kBridge).features.size(), std::size_t(configurations));

    // A frame of exactly 14 bytes with CR LF; byte 10 bit 0 gives "Hz".
    std::string block = "0012341" "\x30" "00" "\x31" "0\r\n";
    FrameB(block);
    meter.ReadReport();
    EXPECT_EQ(meter.DisplayText(), " 0.1234 Hz");
    EXPECT_EQ(meter.Countdown(), 30);
    meter.SendRequest();
    EXPECT_TRUE(meter.Valid());
}

TEST_F(UsbMeterTest, MetexHidDisplaysUnitsAndRequests) {
    TMetexHID meter;
    EXPECT_EQ(meter.ShortNames, (std::vector<std::string>{"K1", "K2", "K3", "OL"}));
    Attach(meter);
    // Two reports; the second ends with FA. Display 1: flags byte 1, digits 3, 4; unit byte 6.
    auto frame = [](uint8_t flags1, uint8_t d34, uint8_t d4, uint8_t unit) {
        Bytes first = {0, flags1, 0, d34, d4, 0, unit, 0, 0};
        Bytes second = {0x00, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x00, 0xFA};
        return std::make_pair(first, second);
    };
    auto play = [&](const std::pair<Bytes, Bytes>& f) {
        hid.QueueInput(kBridge, {f.first.begin() + 1, f.first.end()});   // without the ID byte
        hid.QueueInput(kBridge, {f.second.begin() + 1, f.second.end()});
        meter.ReadReport();
        meter.ReadReport();
    };
    play(frame(0x04, 0x12, 0x34, 0x01));
    EXPECT_EQ(meter.DisplayText(), "12.34 V");
    EXPECT_NEAR(static_cast<double>(meter.ChannelValue(1)), 12.34, 1e-12);
    EXPECT_TRUE(meter.Valid());
    play(frame(0x04, 0x12, 0x34, 0x21));
    EXPECT_NEAR(static_cast<double>(meter.ChannelValue(1)), 12340.0, 1e-9);
    EXPECT_EQ(meter.DisplayText(), "12.34 kOhm");
    play(frame(0x05, 0xF2, 0x34, 0x01));
    EXPECT_EQ(meter.DisplayText(), "-?2.34 V");
    EXPECT_EQ(meter.ChannelValue(4), 5.0L);
    EXPECT_EQ(meter.ChannelValue(1), 0.0L);

    meter.SendRequest();
    EXPECT_EQ(hid.TrafficOf(kBridge).outputs.back(), (Bytes{0x00, 0x41, 0x41}));
    play(frame(0x04, 0x12, 0x34, 0x01));
    hid.DeviceAt(kBridge).failWrites = true;
    meter.SendRequest();
    EXPECT_FALSE(meter.Valid());
    EXPECT_EQ(meter.ChannelValue(1), 0.0L);

    // Reports without FA beyond 20 bytes are thrown away.
    for (int i = 0; i < 3; ++i) {
        hid.QueueInput(kBridge, {1, 2, 3, 4, 5, 6, 7, 8});
        meter.ReadReport();
    }
    EXPECT_LE(meter.Frame.size(), TMetexHID::kMaxFrame);
}

}  // namespace
}  // namespace nemrix::metertest
