// The Kivra Calvir module: the channel conversions and names, the pair rule, the upload frames
// byte for byte, the channel records, and the driver on a pseudo-terminal playing the module
// (upload with and without answers, the poll and its reply, the record).
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>

#include "core/stream/ObjectStream.h"
#include "hardware/modules/IO_VolqurCalvir.h"
#include "hardware/modules/VolqurFixture.h"

namespace nemrix::hwtest {
namespace {

// Built from iterators, so the zero bytes inside a frame stay in the string and take part in the
// comparison.
std::string FrameText(const TCalvirFrame& frame) { return std::string(frame.begin(), frame.end()); }

// Fills up with zero bytes to the full frame length. The input must not be longer than a frame, or
// the unsigned subtraction wraps round to a huge count.
std::string Padded(const std::string& bytes) { return bytes + std::string(kCalvirFrameSize - bytes.size(), '\0'); }

// ApplyModeDefaults works from Mode, so the mode has to be set first. It replaces the name, unit
// and limits that Defaults gave: a disabled channel's high limit goes from 22 to 10.
TChannelData Channel(int index, uint8_t mode) {
    TChannelData c = TChannelData::Defaults(index);
    c.Mode = mode;
    c.ApplyModeDefaults();
    return c;
}

TEST(CalvirChannel, ConversionsNamesAndDefaults) {
    TChannelData c0 = Channel(6, kCalvirTemperature);
    // Temperatures are sent in sixteenths of a degree: 22 * 16 = 352. At 3000 the product is
    // 48000, beyond a signed 16-bit value, so it is held at 32767, and likewise at -32768 below.
    EXPECT_EQ(c0.ToRaw(22.0), 352);
    EXPECT_EQ(c0.ToRaw(3000.0), 32767);
    EXPECT_EQ(c0.ToRaw(-3000.0), -32768);
    c0.Factor = 2.0f;
    c0.Offset = 10.0f;
    // The sensor value is (shown - Offset) / Factor, here (30 - 10) / 2 = 10, and FromSensor goes
    // the other way: 10 * 2 + 10 = 30. ToRaw applies the same correction before scaling, hence 10
    // * 16 = 160.
    EXPECT_EQ(c0.ToSensor(30.0), 10.0);
    EXPECT_EQ(c0.FromSensor(10.0), 30.0);
    EXPECT_EQ(c0.ToRaw(30.0), 160);
    c0.Factor = 0.0f;
    EXPECT_EQ(c0.ToRaw(30.0), 32767) << "a zero factor divides to infinity and clamps";
    c0.Offset = 30.0f;
    EXPECT_EQ(c0.ToRaw(30.0), 0) << "0/0 gives no number";

    TChannelData ad = Channel(7, kCalvirAnalogIn);
    // Analogue values scale to 1023 at the reference voltage, which is held in millivolts: 2.5 V
    // of 5000 mV is 511.5 and 2.0 V is 409.2. With a reference of 1100 mV, 1.1 V is already full
    // scale.
    EXPECT_EQ(ad.ToRaw(2.5), 512) << "511.5, halves to even";
    EXPECT_EQ(ad.ToRaw(2.0), 409);
    ad.ReferenceVoltage = 1100;
    EXPECT_EQ(ad.ToRaw(1.1), 1023);
    // A digital channel has no scale, so its limits are sent as 0.
    EXPECT_EQ(Channel(0, kCalvirDigitalIn).ToRaw(22.0), 0);

    // Indexes 0 to 5 are the B lines, 6 to 11 are C0 to C5, and the pairs start at 12. A line's
    // name ends in a suffix for its mode, while the pair names here keep a trailing space whatever
    // the mode.
    const struct {
        int index;
        uint8_t mode;
        const char* name;
        const char* unit;
        double high, low;
    } cases[] = {
        {0, kCalvirDisabled, "B0-DIS", "", 10, 1},     {9, kCalvirTemperature, "C3-TMP", "\xB0", 90, 2},
        {2, kCalvirDigitalIn, "B2-INP", "", 10, 1},    {5, kCalvirDigitalOut, "B5-OUT", "", 10, 1},
        {4, kCalvirAlarmOut, "B4-ALM", "", 10, 1},     {11, kCalvirAnalogIn, "C5-ADC", "V", 4, 1},
        {12, kCalvirTemperature, "C0-C1 ", "\xB0", 90, 2}, {15, kCalvirDisabled, "C4-C5 ", "", 10, 1},
    };
    for (const auto& c : cases) {
        const TChannelData ch = Channel(c.index, c.mode);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ch.Name, c.name);
        EXPECT_EQ(ch.Unit, c.unit);
        EXPECT_EQ(ch.HighLimit, c.high);
        EXPECT_EQ(ch.LowLimit, c.low);
    }
    // Defaults alone gives a high limit of 22; the 10 of a disabled channel in the table above
    // comes from ApplyModeDefaults.
    const TChannelData fresh = TChannelData::Defaults(3);
    EXPECT_EQ(fresh.Name, "B3-DIS");
    EXPECT_EQ(fresh.HighLimit, 22.0);
    EXPECT_EQ(fresh.ReferenceSelection, 2);
    EXPECT_EQ(fresh.ReferenceVoltage, 5000);
}

TEST(CalvirChannel, TextsAndValuesAsTheModuleTakesAndGivesThem) {
    // The degree sign together with C, F or K becomes one code, and a degree sign on its own
    // another. In the last row the first sign is followed by no such letter, so it becomes 2 and
    // the rest 3. The literals are split because C, F and A would otherwise be read as part of the
    // hex escape.
    const struct {
        const char* text;
        const char* encoded;
    } texts[] = {
        {"\xB0" "C", "\x03"}, {"\xB0" "F", "\x04"}, {"\xB0" "K", "\x05"}, {"\xB0", "\x02"},
        {"\xB5", "\x01"},     {"\x80", "\x06"},     {"m\xB5" "A", "m\x01" "A"}, {"\xB0\xB0" "C", "\x02\x03"},
    };
    for (const auto& t : texts) EXPECT_EQ(TCalvirConfig::EncodeText(t.text), t.encoded) << t.text;

    // The module answers in words as well as numbers. On and off become 5 and 0 in German and
    // English, ERR becomes 1e12, which stands far outside the readings, and text that is no number
    // gives 0.
    const struct {
        const char* text;
        long double value;
    } values[] = {{"EIN", 5.0L}, {"ON", 5.0L}, {"OFF", 0.0L}, {"AUS", 0.0L}, {"ERR", 1e12L},
                  {"23.5", 23.5L}, {"-4.25", -4.25L}, {"abc", 0.0L}, {"", 0.0L}};
    for (const auto& v : values) EXPECT_EQ(TCalvirConfig::ValueOf(v.text), v.value) << v.text;
}

TEST(CalvirConfig, PairsFollowTheSetupOfTheirLines) {
    // A pair gets a mode when both of its lines are enabled and set up alike. Each case starts
    // from two equal temperature lines, C0 and C1, and changes what it names. Two equal but
    // disabled lines give no pair either.
    const struct {
        const char* what;
        std::function<void(TCalvirConfig&)> change;
        uint8_t pairMode;
    } cases[] = {
        {"equal temperature lines", [](TCalvirConfig&) {}, kCalvirTemperature},
        {"C1's unit changed", [](TCalvirConfig& c) { c.Channels[7].Unit = "K"; }, kCalvirDisabled},
        {"C1's factor changed", [](TCalvirConfig& c) { c.Channels[7].Factor = 2.0f; }, kCalvirDisabled},
        {"C0 disabled", [](TCalvirConfig& c) { c.Channels[6] = Channel(6, kCalvirDisabled);
                                               c.Channels[7] = Channel(7, kCalvirDisabled); }, kCalvirDisabled},
        {"A/D with equal references", [](TCalvirConfig& c) { c.Channels[6] = Channel(6, kCalvirAnalogIn);
                                                             c.Channels[7] = Channel(7, kCalvirAnalogIn); },
         kCalvirAnalogIn},
        {"A/D with another reference voltage", [](TCalvirConfig& c) {
             c.Channels[6] = Channel(6, kCalvirAnalogIn);
             c.Channels[7] = Channel(7, kCalvirAnalogIn);
             c.Channels[7].ReferenceVoltage = 3300; }, kCalvirDisabled},
    };
    for (const auto& c : cases) {
        TCalvirConfig config;
        config.Channels[6] = Channel(6, kCalvirTemperature);
        config.Channels[7] = Channel(7, kCalvirTemperature);
        // An offset other than the default, so that the comparison below can tell a copied value
        // from an untouched one.
        config.Channels[6].Offset = config.Channels[7].Offset = 1.5f;
        c.change(config);
        // Pairs don't follow their lines by themselves: a change to a line shows in the pair after
        // this call.
        config.UpdatePairs();
        SCOPED_TRACE(c.what);
        const TChannelData& pair = config.Channels[12];
        EXPECT_EQ(pair.Mode, c.pairMode);
        EXPECT_EQ(config.Channels[13].Mode, kCalvirDisabled) << "C2 stays disabled";
        if (c.pairMode != kCalvirDisabled) {
            EXPECT_EQ(pair.Unit, config.Channels[6].Unit);
            EXPECT_EQ(pair.Offset, config.Channels[6].Offset);
            EXPECT_EQ(pair.ReferenceVoltage, config.Channels[6].ReferenceVoltage);
            EXPECT_EQ(pair.Name, "C0-C1 ");
        }
    }
}

TEST(CalvirConfig, FramesCarryTheConfigurationByteForByte) {
    TCalvirConfig config;
    config.Channels[6] = Channel(6, kCalvirTemperature);
    // Replaces the 90 that the temperature mode sets, so that the D frame below carries 22 * 16 =
    // 352.
    config.Channels[6].HighLimit = 22.0;
    for (int i = 6; i < 12; ++i) config.Channels[static_cast<std::size_t>(i)].ReferenceVoltage = 5000;
    config.Channels[0].Name = "B0-TMP";
    config.Channels[2].Name = "ABCDEF";
    config.Channels[3].AlarmCondition = 35;
    config.Channels[4].AlarmMode = 1;
    config.Channels[1].Unit = "\xB0" "C";
    const std::vector<TCalvirFrame> frames = config.Frames(QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)), false, 1);
    std::string order;
    for (const TCalvirFrame& f : frames) order += static_cast<char>(f[0]);
    // The first byte of a frame is its command letter, and this is the order of sending: 25
    // frames, with the time first. B is missing because the poll uses it.
    EXPECT_EQ(order, "IANOCDEFGHPQRSTUVWXYZ[\\]^");

    // Finds a frame by its letter. If the letter is absent, at() throws instead of reading past
    // the end.
    const auto frame = [&](char command) { return FrameText(frames.at(order.find(command))); };
    // Hour 14, minute 5, second 9, then the date, with the year as two digits: 26 is 0x1A.
    EXPECT_EQ(frame('I'), Padded(Bytes({0x49, 0x0E, 0x05, 0x09, 0x03, 0x03, 0x1A})));
    // The mode bytes follow the letter in channel order, so C0, index 6, is the 1 in the seventh
    // place.
    EXPECT_EQ(frame('A'), Padded(Bytes({'A', 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1})));
    // Six reference voltages for C0 to C5, low byte first (5000 is 0x1388, sent as 88 13), then
    // the six reference selections.
    EXPECT_EQ(frame('N'), Padded(Bytes({0x4E, 0x88, 0x13, 0x88, 0x13, 0x88, 0x13, 0x88, 0x13, 0x88, 0x13, 0x88, 0x13,
                                        2, 2, 2, 2, 2, 2})));
    // One alarm condition per channel: the 35 of channel 3 comes after three zeros.
    EXPECT_EQ(frame('O'), Padded(Bytes({'O', 0, 0, 0, 35})));
    // 352 is 0x0160 and goes out low byte first.
    EXPECT_EQ(frame('D'), Padded(Bytes({0x44, 0x60, 0x01})));
    EXPECT_EQ(frame('G'), Padded(Bytes({'G', 0x20, 0x00})) ) << "low limit 2 of C0: 32";
    EXPECT_EQ(frame('P'), Padded(Bytes({'P', 0, 0, 0, 0, 1})));
    // Factors are 4-byte floats, low byte first, four to a frame; 1.0 is 0x3F800000.
    std::string factors = "Q";
    for (int i = 0; i < 4; ++i) factors += Bytes({0x00, 0x00, 0x80, 0x3F});
    EXPECT_EQ(frame('Q'), Padded(factors));
    EXPECT_EQ(frame('U'), Padded("U"));
    // A unit takes three bytes, so channel 1 starts after the three zeros of channel 0. Its two
    // characters shrink to the single code 3.
    EXPECT_EQ(frame('Y'), Padded(Bytes({'Y', 0, 0, 0, 0x03, 0})));
    // A name takes seven bytes, six characters and a zero. The letter and three names would need
    // 22 bytes, one more than the frame holds, so the third name goes without its zero. The frame
    // is full and needs no padding.
    EXPECT_EQ(frame('['), Bytes({0x5B, 0x42, 0x30, 0x2D, 0x54, 0x4D, 0x50, 0x00, 0x42, 0x31, 0x2D, 0x44, 0x49, 0x53,
                                 0x00, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46}));

    const std::vector<TCalvirFrame> permanent = config.Frames(QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)), true, 0);
    ASSERT_EQ(permanent.size(), 26u);
    EXPECT_EQ(FrameText(permanent.back()), Padded(Bytes({0x5F, 0x0E, 0x05, 0x09, 0x03, 0x03, 0x1A})));
}

QByteArray Records(const std::function<void(TWriter&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        write(writer);
    }
    return buffer.data();
}

// Lets a read error through to the caller; the tests for damaged records rely on that.
void ReadInto(TCalvirConfig& config, const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(&buffer);
    config.ReadRecords(reader);
}

TEST(CalvirConfig, RecordsRoundTripAndTheOlderKindResetsThePairs) {
    TCalvirConfig config;
    config.Channels[6] = Channel(6, kCalvirAnalogIn);
    config.Channels[7] = Channel(7, kCalvirAnalogIn);
    config.Channels[3] = Channel(3, kCalvirAlarmOut);
    config.Channels[3].AlarmCondition = 47;
    // This limit belongs to a pair. It survives in the current kind of record, but the older kind
    // has no place for it.
    config.Channels[12].HighLimit = 3.25;
    config.Channels[8].Factor = 0.5f;
    // C0 and C1 are equal analogue inputs at this point, so pair 12 becomes one too, before
    // anything is copied or written.
    config.UpdatePairs();
    TCalvirConfig copy;
    copy.AssignFrom(config);
    EXPECT_EQ(copy.Channels, config.Channels);
    EXPECT_EQ(Records([&](TWriter& w) { copy.WriteRecords(w); }), Records([&](TWriter& w) { config.WriteRecords(w); }));

    // The older kind: channels 0..11 only, the first with index 0.
    const QByteArray older = Records([&](TWriter& w) {
        for (int i = 0; i < kCalvirLines; ++i) {
            const TChannelData& c = config.Channels[static_cast<std::size_t>(i)];
            // The reader takes the fields by position, so this order and these types are the
            // format and must stay as they are.
            w.WriteInteger(int32_t{i});
            w.WriteInteger(int32_t{c.Mode});
            w.WriteString(c.Name);
            w.WriteFloat(c.HighLimit);
            w.WriteFloat(c.LowLimit);
            w.WriteInteger(int32_t{c.AlarmCondition});
            w.WriteInteger(int32_t{c.AlarmMode});
            w.WriteFloat(c.Factor);
            w.WriteFloat(c.Offset);
            w.WriteString(c.Unit);
            w.WriteInteger(int32_t{c.ReferenceSelection});
            w.WriteInteger(c.ReferenceVoltage);
        }
    });
    TCalvirConfig read;
    // A value that is neither the default nor in the record: if reading left the pairs alone, 77
    // would still be there.
    read.Channels[13].HighLimit = 77.0;
    ReadInto(read, older);
    for (int i = 0; i < kCalvirLines; ++i) EXPECT_EQ(read.Channels[static_cast<std::size_t>(i)], config.Channels[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(read.Channels[12].HighLimit, 22.0) << "pairs back to their defaults";
    EXPECT_EQ(read.Channels[13].HighLimit, 22.0);
    EXPECT_EQ(read.Channels[12].Mode, kCalvirAnalogIn) << "then derived from C0 and C1";

    // Cut short or out of range: an error, and nothing changed.
    const QByteArray full = Records([&](TWriter& w) { config.WriteRecords(w); });
    // One record loses its last five bytes, the other holds just -1 and 9.
    const QByteArray bad[] = {full.left(full.size() - 5), Records([](TWriter& w) {
                                  w.WriteInteger(int32_t{-1});
                                  w.WriteInteger(int32_t{9});
                              })};
    for (const QByteArray& data : bad) {
        TCalvirConfig kept;
        // The name marks the old state. The cut record is intact up to its end, so ReadRecords
        // must not change the configuration until it has read everything.
        kept.Channels[0].Name = "KEEP";
        EXPECT_THROW(ReadInto(kept, data), EReadError);
        EXPECT_EQ(kept.Channels[0].Name, "KEEP");
        EXPECT_EQ(kept.Channels[6].Mode, kCalvirDisabled);
    }
}

// The module on the pseudo-terminal, answering while the driver sleeps on the clock: every
// complete frame is recorded and, when answering, gets "OK\r\n".
class ModuleClock : public platform::Clock {
public:
    explicit ModuleClock(platform::FakeClock& time) : time_(time) {}
    int64_t PerformanceCounter() const override { return time_.PerformanceCounter(); }
    int64_t PerformanceFrequency() const override { return time_.PerformanceFrequency(); }
    uint32_t TickCount() const override { return time_.TickCount(); }
    // A fixed date, so that the bytes of the time frames can be written out in the tests.
    QDateTime Now() const override { return QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)); }
    void SleepMs(int ms) override {
        // Time passes first, then the module gets its turn. Driver and module share one thread, so
        // a driver waiting for a reply would get none if the callback did not run inside its
        // sleep.
        time_.SleepMs(ms);
        if (onSleep) onSleep();
    }
    std::function<void()> onSleep;

private:
    platform::FakeClock& time_;
};

class VolqurCalvirTest : public VolqurModuleTest<TVOLQUR_CALVIR> {
protected:
    void SetUp() override {
        VolqurModuleTest<TVOLQUR_CALVIR>::SetUp();
        moduleClock.onSleep = [this] { Serve(); };
        // Comes after the base class's set-up so that this clock is the one in force when the
        // driver starts.
        platform::SetClock(&moduleClock);
    }
    void TearDown() override {
        // The plain clock goes back in before the base class cleans up, because moduleClock dies
        // with this fixture.
        platform::SetClock(&clock);
        VolqurModuleTest<TVOLQUR_CALVIR>::TearDown();
    }
    void Serve() {
        // Sleeps also occur while the port is closed, and then there is nothing to read.
        if (!driver.Comm()->IsOpen()) return;
        // A silent module need not wait for the frame: it never answers anyway.
        pending += peer.ReceiveCount(kCalvirFrameSize - pending.size() % kCalvirFrameSize, answering ? 20 : 0);
        // Whole frames are cut off the front and a partial one stays in pending for the next
        // sleep. Each whole frame gets one answer.
        while (pending.size() >= kCalvirFrameSize) {
            frames.push_back(pending.substr(0, kCalvirFrameSize));
            pending.erase(0, kCalvirFrameSize);
            if (answering) Answer(driver, "OK\r\n");
        }
    }
    // Gives the letters of the complete frames in order of arrival; a partial frame in pending
    // does not show here.
    std::string Commands() const {
        std::string s;
        for (const std::string& f : frames) s += f[0];
        return s;
    }

    // Wraps the clock of the base class, which is constructed before this member.
    ModuleClock moduleClock{clock};
    std::string pending;
    std::vector<std::string> frames;
    bool answering = true;
};

TEST_F(VolqurCalvirTest, AutoUploadSendsEveryFrameAndEachWaitsForItsReply) {
    int progress = 0;
    driver.Config.OnProgress = [&] { ++progress; };
    // No explicit upload is needed: AutoUpload is on by default, so the start itself sends the
    // configuration.
    driver.SimStart();
    EXPECT_EQ(Commands(), "IANOCDEFGHPQRSTUVWXYZ[\\]^");
    EXPECT_EQ(progress, 25);
    EXPECT_FALSE(driver.Config.Error);
    EXPECT_EQ(driver.Comm()->BaudRate(), TBaudRate::__57600);
    EXPECT_EQ(driver.Comm()->Parity(), TParity::None);

    frames.clear();
    // The true asks for the extra "_" frame at the end, which carries the fixed time of
    // ModuleClock.
    EXPECT_TRUE(driver.Config.Upload(*driver.Comm(), true));
    ASSERT_EQ(Commands(), "IANOCDEFGHPQRSTUVWXYZ[\\]^_");
    EXPECT_EQ(frames.back(), Padded(Bytes({0x5F, 0x0E, 0x05, 0x09, 0x03, 0x03, 0x1A})));
}

TEST_F(VolqurCalvirTest, ASilentModuleTimesOutOnceAndStopsThePolls) {
    answering = false;
    const uint32_t start = clock.TickCount();
    driver.SimStart();
    // When silent, Serve takes what has arrived without waiting, so the last bytes may still be on
    // the line. They are collected here before counting.
    pending += Received();
    // The one frame may be complete in frames or still lie in pending. Joining both gives "I"
    // either way, and a second frame would add to the byte count checked next.
    EXPECT_EQ(Commands() + pending.substr(0, 1), "I") << "no frame after the time-out";
    EXPECT_EQ(pending.size() + frames.size() * kCalvirFrameSize, static_cast<std::size_t>(kCalvirFrameSize));
    EXPECT_TRUE(driver.Config.Error);
    // The lower and upper bounds leave 100 ms of room around one reply time-out, so the upload
    // must give up after the first frame instead of waiting for a reply to each of the 25.
    EXPECT_GE(clock.TickCount() - start, 600u + kCalvirReplyTimeoutMs);
    EXPECT_LT(clock.TickCount() - start, 600u + kCalvirReplyTimeoutMs + 100);
    EXPECT_EQ(driver.Config.ReadReply(*driver.Comm()), "") << "nothing read while the flag is set";

    for (int i = 0; i < 3; ++i) driver.MachEsJetzt();
    EXPECT_EQ(Received(), "") << "no poll while the error flag is set";
    EXPECT_FALSE(driver.Awaiting);

    // The next upload clears the flag.
    answering = true;
    frames.clear();
    // Upload has to reset Error before it waits for the first reply, since ReadReply returns
    // nothing while the flag is set.
    EXPECT_TRUE(driver.Config.Upload(*driver.Comm(), false));
    EXPECT_EQ(frames.size(), 25u);
    // With the flag gone polling works again, as the B frame shows.
    driver.MachEsJetzt();
    EXPECT_EQ(peer.ReceiveCount(kCalvirFrameSize)[0], 'B');

    // A driver that was not started has no open port, and Upload reports that as false.
    TVOLQUR_CALVIR closed;
    EXPECT_FALSE(closed.Config.Upload(*closed.Comm(), false)) << "no port";
}

TEST_F(VolqurCalvirTest, ThePollSendsTheOutputsAndTakesTheReplyOnce192BytesWait) {
    // Without the automatic upload the first bytes on the line are those of the poll.
    driver.AutoUpload = false;
    driver.SimStart();
    EXPECT_EQ(Commands(), "");
    driver.Port(2).PinAt(0).SetDigital(true);  // DB0
    driver.Port(3).PinAt(5).SetDigital(true);  // DC5
    driver.MachEsJetzt();
    // After the B come twelve digits as text, "1" for on: the six outputs of port B, then the six
    // of port C. DB0 is therefore the first digit and DC5 the last.
    EXPECT_EQ(peer.ReceiveCount(kCalvirFrameSize),
              Padded(Bytes({0x42, 0x31, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x31})));
    EXPECT_TRUE(driver.Awaiting);
    driver.MachEsJetzt();
    EXPECT_EQ(Received(), "") << "no second poll while the reply is awaited";

    // One value per channel, the four pairs last, mixing words, numbers and a text that is no
    // number.
    const char* values[16] = {"EIN", "OFF", "ERR", "23.5", "abc", "AUS", "1", "2", "3", "4", "5", "ON",
                              "p1", "p2", "p3", "p4"};
    std::string reply;
    for (int i = 0; i < 16; ++i) reply += "x" + std::to_string(i) + ";" + values[i] + ";";
    // The reply is taken by its length, not by a line end. Spaces bring it to one byte short of
    // the full 192.
    reply += std::string(TVOLQUR_CALVIR::kReplyBytes - 1 - reply.size(), ' ');
    Answer(driver, reply);
    driver.MachEsJetzt();
    EXPECT_TRUE(driver.Awaiting) << "191 bytes: nothing read";
    EXPECT_EQ(driver.Port(0).PinAt(0).Value, 0.0L);
    Answer(driver, "\n");
    // The last byte is in, so this call parses the reply and clears Awaiting, which frees the next
    // poll.
    driver.MachEsJetzt();
    EXPECT_FALSE(driver.Awaiting);
    const long double expected[12] = {5.0L, 0.0L, 1e12L, 23.5L, 0.0L, 0.0L, 1, 2, 3, 4, 5, 5.0L};
    // Channels 0 to 5 go to the first port and 6 to 11 to the second: channel 8 is pin 2 of port
    // 1.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(driver.Port(i / 6).PinAt(i % 6).Value, expected[i]) << i;
    EXPECT_EQ(driver.Config.Channels[15].ValueText, "p4") << "pairs parsed, on no pin";

    // A stray byte before the next poll is gone with it.
    Answer(driver, "?");
    // The input must be emptied before the poll goes out. Otherwise the stray byte would count
    // towards the 192 and shift the next reply by one.
    driver.MachEsJetzt();
    EXPECT_EQ(peer.ReceiveCount(kCalvirFrameSize)[0], 'B');
    EXPECT_EQ(driver.Comm()->InQueCount(), 0);
}

TEST_F(VolqurCalvirTest, PortsPageAndRecord) {
    EXPECT_EQ(driver.Name, "Kivra / Calvir3");
    EXPECT_EQ(driver.BiboName(), "Kivra / Calvir");
    EXPECT_EQ(driver.Praefix(), "Kivra");
    TVOLQUR_CALVIR fresh;
    EXPECT_EQ(fresh.InputCount, 0);
    const char* names[4] = {"Read B", "Read C", "Digital Out B", "Digital Out C"};
    const char* labels[4] = {"B3", "C3", "DB3", "DC3"};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(fresh.Port(p).Name, names[p]);
        EXPECT_EQ(fresh.Port(p).PinAt(3).Label, labels[p]);
        EXPECT_EQ(fresh.Port(p).PinAt(3).DirectionSelectable, 1);
    }
    // The last row shows the default delay of 120 and the limits of the field.
    EXPECT_EQ(PageRows(driver), (std::vector<std::string>{"other|Konfiguration", "check|Auto-Upload", "caption|Optionen",
                                                          "spin|Request Delay [ms] |120|0..5300"}));

    driver.RequestDelay = 250;
    driver.AutoUpload = false;
    driver.Config.Channels[9] = Channel(9, kCalvirTemperature);
    driver.SetComPort(12);
    const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
    // The record put together by hand, which pins its order: the base part, the COM number as one
    // byte (12 is 0x0C), the delay as an integer, the channel records and the auto-upload flag.
    const QByteArray expected = WriteRecord([&](QIODevice* s, TWriter& w) {
        driver.TIOInterface::writeToStream(s, w);
        w.Write("\x0C", 1);
        w.WriteInteger(int32_t{250});
        driver.Config.WriteRecords(w);
        w.WriteBoolean(false);
    });
    EXPECT_EQ(data, expected);
    TVOLQUR_CALVIR read;
    ReadRecord(data, [&](QIODevice* s, TReader& r) { read.readFromStream(s, r); });
    EXPECT_EQ(read.ComNumber(), 12);
    EXPECT_EQ(read.Config.Channels, driver.Config.Channels);
    // Writing the loaded driver again must give the same bytes, which also covers fields not
    // compared one by one.
    EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { read.writeToStream(s, w); }), data);

    TVOLQUR_CALVIR kept;
    // Three bytes are missing at the end, so the channel records have been read when the error
    // comes. The driver must still keep its defaults, though the record holds AutoUpload off and a
    // temperature channel 9.
    EXPECT_ANY_THROW(ReadRecord(data.left(data.size() - 3), [&](QIODevice* s, TReader& r) { kept.readFromStream(s, r); }));
    EXPECT_TRUE(kept.AutoUpload);
    EXPECT_EQ(kept.Config.Channels[9].Mode, kCalvirDisabled);
}

// A dialog that, shown, records what it was given and hands back its own choices.
class TFakeCalvirForm : public TCalvirForm {
public:
    void SetFormCaption(const QString&) override {}
    int ShowModal() override {
        // What the driver handed over is noted first, because the next lines overwrite it with the
        // dialog's own choices.
        shownCom = com;
        shownName = config.Channels[9].Name;
        config.Channels[9] = Channel(9, kCalvirAnalogIn);
        com = 7;
        // The test sets the result: 1 means accepted, and 2 leaves the driver as it was. The
        // choices above are made in both cases.
        return result;
    }
    TCalvirConfig& Config() override { return config; }
    int ComNumber() const override { return com; }
    void SetComNumber(int value) override { com = value; }

    TCalvirConfig config;
    int com = 0, shownCom = -1, result = 1;
    std::string shownName;
};

TEST_F(VolqurCalvirTest, TheConfigurationRowCopiesConfigurationAndComInAndOut) {
    TFakeCalvirForm form;
    // The maker hands out the test's own form on both rounds, so the driver must not delete it.
    SetCalvirFormMaker([&form]() -> TCalvirForm* { return &form; });
    for (int result : {1, 2}) {
        form.result = result;
        // The accepted first round leaves an analogue channel behind, so the start value is set
        // anew for each round.
        driver.Config.Channels[9] = Channel(9, kCalvirTemperature);
        driver.CreateConfigDialog();
        driver.getKonfigData();
        ASSERT_NE(driver.ComRow, nullptr);
        // The COM number comes from the row as it stands on the page, not from the stored setting,
        // so 5 is what the dialog must see.
        driver.ComRow->SetItemIndex(5);
        TProp* row = nullptr;
        for (TProp* r : driver.ConfigPage().Rows()) {
            if (r->Kind() == TPropKind::Dialog) row = r;
        }
        ASSERT_NE(row, nullptr);
        row->Edit();
        EXPECT_EQ(form.shownCom, 5);
        EXPECT_EQ(form.shownName, "C3-TMP");
        // The form has changed its own copy on both rounds; COM 7 and the analogue channel may
        // reach the driver on result 1 alone.
        EXPECT_EQ(driver.ComRow->ItemIndex(), result == 1 ? 7 : 5) << result;
        EXPECT_EQ(driver.Config.Channels[9].Mode, result == 1 ? kCalvirAnalogIn : kCalvirTemperature) << result;
        driver.RestoreConfig();
        driver.FreeConfigDialog();
    }
    // The maker refers to the local form, so it has to be removed before the form goes out of
    // scope.
    SetCalvirFormMaker(nullptr);
}

}  // namespace
}  // namespace nemrix::hwtest
