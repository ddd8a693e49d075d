// Serial reception of the meters against a pseudo-terminal whose master the test plays as the
// meter: the first chunk and the gathering window, the frame tick on the timer thread, the
// watchdog's sequence for a silent meter, failing decodes, destruction during a tick, and a Metex
// meter end to end on the real timers.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "hardware/meters/Mm_HIDmulti.h"
#include "hardware/meters/Mm_Metex.h"
#include "hardware/meters/test_MeterFixture.h"

namespace nemrix::metertest {
namespace {

// Records every frame it decodes; a frame holding "X" fails.
class TRecordingMeter : public TSerialMultimeter {
public:
    // Reception has to stop here, in the most derived destructor: a tick calls this class's
    // DecodeFrame, which uses the mutex and the list below, and both are gone by the time the base
    // destructor runs.
    ~TRecordingMeter() override { StopReception(); }
    // Returns a copy made under the lock, since a tick on another thread may be appending at the
    // same time.
    std::vector<std::string> Decoded() {
        std::lock_guard<std::mutex> lock(mutex);
        return decoded;
    }
    // Runs at the start of each decode, before the lock is taken, so a hook that blocks does not
    // hold up Decoded().
    std::function<void()> duringDecode;

protected:
    // A frame with "X" throws before anything is recorded, so it leaves neither a list entry nor a
    // new channel value. For a good frame channel 1 holds the frame's length, which lets the tests
    // count the gathered bytes.
    void DecodeFrame() override {
        if (duringDecode) duringDecode();
        if (Frame.find('X') != std::string::npos) throw std::runtime_error("bad frame");
        std::lock_guard<std::mutex> lock(mutex);
        decoded.push_back(Frame);
        Value(1) = static_cast<double>(Frame.size());
    }

private:
    std::mutex mutex;
    std::vector<std::string> decoded;
};

using ReceptionTest = MeterTest;

TEST_F(ReceptionTest, FirstChunkOpensTheWindowAndTheTickGathersTheRest) {
    TRecordingMeter meter;
    Connect(meter);
    // Takes the request sent on connecting out of the way, so that the "D" read after the tick can
    // only be the next one.
    EXPECT_EQ(peer.ReceiveCount(1), "D");
    const int starts = ticks.StartCount();

    std::string burst(150, 'a');
    // Of the 150 bytes the first read takes 99. The zero byte at index 10 cuts that chunk to 10
    // characters, the remaining 89 taken bytes are lost, and 51 stay queued.
    burst[10] = '\0';
    peer.Send(burst);
    // The pseudo-terminal delivers in its own time; without this wait the size of the first chunk
    // would depend on timing.
    ASSERT_TRUE(WaitQueued(meter, 150));
    meter.OnRxCount();
    EXPECT_TRUE(meter.DataSeen());
    EXPECT_EQ(meter.Frame, std::string(10, 'a')) << "the first chunk ends at its first zero byte";
    EXPECT_EQ(meter.Comm().InQueCount(), 51) << "99 bytes taken";
    EXPECT_TRUE(meter.FrameTimerObject().Running());
    EXPECT_EQ(ticks.StartCount(), starts + 1);

    // Bytes arriving while the window is open stay queued and do not restart it.
    peer.Send(std::string("b\0c", 3));
    // The 51 bytes left from the burst plus the 3 new ones.
    ASSERT_TRUE(WaitQueued(meter, 54));
    meter.OnRxCount();
    EXPECT_EQ(ticks.StartCount(), starts + 1);
    EXPECT_EQ(meter.Frame, std::string(10, 'a'));

    // The tick runs on a thread of its own, as it would from a timer, and is joined so that the
    // checks below see its finished work.
    std::thread tick([&] { ticks.AdvanceMs(TSerialMultimeter::kFrameMs); });
    tick.join();
    // The rest of the burst and the late bytes, zero bytes included.
    const std::string expected = std::string(10, 'a') + std::string(51, 'a') + std::string("b\0c", 3);
    ASSERT_EQ(meter.Decoded().size(), 1u);
    EXPECT_EQ(meter.Decoded()[0], expected);
    EXPECT_TRUE(meter.FrameReceived());
    EXPECT_FALSE(meter.FrameTimerObject().Enabled());
    EXPECT_FALSE(meter.FrameTimerObject().Running());
    EXPECT_EQ(peer.ReceiveCount(1), "D") << "the next request follows the frame";
    // 10 bytes of the first chunk, 51 of the burst and 3 late ones make 64.
    EXPECT_EQ(meter.ChannelValue(1), 64.0L);
}

TEST_F(ReceptionTest, AFailingDecodeLosesThatFrameOnly) {
    TRecordingMeter meter;
    Connect(meter);
    peer.ReceiveCount(1);
    // Both frames have four bytes, so one wait fits both; only the first makes the decoder throw.
    for (const std::string frame : {"12X4", "5678"}) {
        peer.Send(frame);
        ASSERT_TRUE(WaitQueued(meter, 4));
        meter.OnRxCount();
        std::thread tick([&] { ticks.AdvanceMs(TSerialMultimeter::kFrameMs); });
        tick.join();
        // The window must close even when the decode throws, and the request below must still go
        // out, or the meter would never deliver the second frame.
        EXPECT_FALSE(meter.FrameTimerObject().Enabled()) << frame;
        EXPECT_TRUE(meter.Frame.empty() || meter.Frame == "5678");
        EXPECT_EQ(peer.ReceiveCount(1), "D") << frame;
    }
    EXPECT_EQ(meter.Decoded(), std::vector<std::string>{"5678"});
    EXPECT_EQ(meter.ChannelValue(1), 4.0L);
}

// One good frame of 7 bytes sets channel 1 to 7.0; after that the meter stays silent and the
// watchdog is called by hand.
TEST_F(ReceptionTest, WatchdogSequenceOfASilentMeter) {
    TRecordingMeter meter;
    Connect(meter);
    peer.ReceiveCount(1);
    peer.Send("1234567");
    ASSERT_TRUE(WaitQueued(meter, 7));
    meter.OnRxCount();
    ticks.AdvanceMs(TSerialMultimeter::kFrameMs);
    ASSERT_EQ(meter.ChannelValue(1), 7.0L);
    EXPECT_EQ(peer.ReceiveCount(1), "D");

    // State expected after each Watchdog call. The old value survives the first missed frame and
    // is zeroed at the second; the count then stays at 2 while a request still goes out at each
    // call.
    const struct {
        bool frameReceived, dataSeen;
        long double value;
        int missed;
        bool request;
    } steps[] = {
        {false, true, 7.0L, 0, false},  // tick 1 only clears frame received
        {false, false, 7.0L, 1, true},  // tick 2: data seen cleared, asked again
        {false, false, 0.0L, 2, true},  // tick 3: channels 0.0
        {false, false, 0.0L, 2, true},
        {false, false, 0.0L, 2, true},
    };
    int n = 0;
    for (const auto& step : steps) {
        ++n;
        meter.Watchdog();
        EXPECT_EQ(meter.FrameReceived(), step.frameReceived) << n;
        EXPECT_EQ(meter.DataSeen(), step.dataSeen) << n;
        EXPECT_EQ(meter.ChannelValue(1), step.value) << n;
        EXPECT_EQ(meter.MissedFrames(), step.missed) << n;
        // Where a request is due the wait is longer; where none is due a short one is enough to
        // show silence.
        EXPECT_EQ(peer.ReceiveAll(step.request ? 300 : 50), step.request ? "D" : "") << n;
    }
}

TEST_F(ReceptionTest, MetexAsksTwiceWhenThePortIsSetAndMe32OnlyAtItsTimer) {
    {
        TMetex meter(0);
        Connect(meter);
        EXPECT_EQ(peer.ReceiveAll(), "DD");
        EXPECT_EQ(meter.Comm().BaudRate(), TBaudRate::___1200);
        EXPECT_EQ(meter.Comm().Databits(), TDataBits::_7);
        EXPECT_EQ(meter.Comm().Stopbits(), TStopBits::_2);
        meter.SetComPort(0);
    }
    for (int type : {4, 5, 11}) {
        TME32 meter(type);
        // Type 4 has a shorter frame window than the others, yet the first request below comes
        // after 400 ms for all three types, so it does not hang on the frame timer's interval.
        EXPECT_EQ(meter.FrameTimerObject().Interval(), type == 4 ? 200u : 400u);
        EXPECT_EQ(meter.Comm().BaudRate(), type == 4 ? TBaudRate::___2400 : TBaudRate::____600);
        Connect(meter);
        EXPECT_EQ(peer.ReceiveAll(50), "") << "nothing before the request timer's tick";
        // One millisecond short of the request time nothing may be sent; the next step of 1 ms
        // completes the 400.
        ticks.AdvanceMs(399);
        EXPECT_EQ(peer.ReceiveAll(50), "");
        ticks.AdvanceMs(1);
        EXPECT_EQ(peer.ReceiveAll(), "D") << type;
        // Five more periods of 400 ms pass without a second "D", so the request timer fires once
        // and does not repeat.
        ticks.AdvanceMs(2000);
        EXPECT_EQ(peer.ReceiveAll(50), "") << "one request per ask";
        meter.SetComPort(0);
        SerialPortTable().FreeAll();
    }
}

TEST_F(ReceptionTest, DestroyedWhileATickRuns) {
    auto meter = std::make_unique<TRecordingMeter>();
    Connect(*meter);
    std::mutex mutex;
    std::condition_variable changed;
    bool inDecode = false;
    std::atomic<bool> decodeDone{false};
    // Runs on the tick's thread: it reports that the decode has begun, then lingers so that the
    // destructor is entered while the decode is still busy.
    meter->duringDecode = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            inDecode = true;
        }
        changed.notify_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        decodeDone = true;
    };
    peer.Send("abc");
    ASSERT_TRUE(WaitQueued(*meter, 3));
    meter->OnRxCount();
    std::thread tick([&] { ticks.AdvanceMs(TSerialMultimeter::kFrameMs); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers the case where the decode reported in before this thread began to
        // wait.
        changed.wait(lock, [&] { return inDecode; });
    }
    // If the destructor returned early, decodeDone would still be false and the decode would go on
    // in a destroyed object. The tick thread is joined only afterwards, so that the two really
    // overlap.
    meter.reset();  // waits for the tick
    EXPECT_TRUE(decodeDone);
    tick.join();
}

TEST_F(ReceptionTest, ReadingWhileTicksDecode) {
    TRecordingMeter meter;
    Connect(meter);
    std::atomic<bool> stop{false};
    // Calls the frame tick directly, without timer or data, while the main thread reads; each
    // reading must still come out whole, with its one channel.
    std::thread ticker([&] {
        for (int i = 0; i < 50 && !stop; ++i) {
            meter.FrameTimer();
        }
    });
    for (int i = 0; i < 200; ++i) {
        const TMeterReading reading = meter.Reading();
        EXPECT_EQ(reading.Values.size(), 1u);
        (void)meter.ChannelValue(1);
    }
    stop = true;
    ticker.join();
    // The port is closed only after the ticker has ended, so no tick meets a closing port.
    meter.SetComPort(0);
}

// Real timers: the meter answers each "D" with one block.
TEST(MetexEndToEnd, ValueArrivesWithinASecond) {
    test::ScopedLanguage language(0);
    test::PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    // Number 62 leads to the pseudo-terminal from here on, so SetComPort opens the test's peer as
    // if it were a real port.
    test::MapComPort(62, peer.Path());
    std::atomic<bool> quit{false};
    std::thread device([&] {
        while (!quit) {
            // The short wait lets the loop look at quit again soon when no request comes.
            const std::string got = peer.ReceiveAll(20);
            for (char c : got) {
                if (c == 'D') peer.Send("DC-012.34  mV\r");
            }
        }
    });
    {
        TMetex meter(0);
        meter.SetComPort(62);
        ASSERT_TRUE(meter.Comm().IsOpen());
        // A channel starts at 0.0, so the first value other than zero marks the arrival of a
        // decoded block.
        EXPECT_TRUE(test::SpinUntil([&] { return meter.ChannelValue(1) != 0.0L; }, 2000));
        // -012.34 with the unit mV becomes -12.34 * 1e-3 = -0.01234.
        EXPECT_DOUBLE_EQ(static_cast<double>(meter.ChannelValue(1)), -0.01234);
        EXPECT_TRUE(meter.DataSeen());
        meter.SetComPort(0);
    }
    // The device thread outlives the meter, which therefore never loses its partner in
    // mid-exchange.
    quit = true;
    device.join();
    // This test has no fixture, so it releases the ports and the device mapping itself.
    SerialPortTable().FreeAll();
    ResetComDevices();
}

// A USB test decoder: asks with a one-byte output report and takes the first payload byte.
class TTestUsbMeter : public THIDMultimeter {
public:
    void SendRequest() override {
        // The leading 0 is the report number; the payload is the single byte after it.
        const uint8_t request[2] = {0, 0x5A};
        platform::Hid().Write(DeviceHandle, request, sizeof request);
        order.push_back('S');
    }
    void ReadReport() override {
        uint8_t report[16];
        order.push_back('R');
        // Byte 0 belongs to the report number, so a usable report has at least two bytes and its
        // payload starts at index 1. The queued {42} is read back from there.
        if (platform::Hid().Read(DeviceHandle, report, sizeof report) >= 2) {
            Frame.assign(1, static_cast<char>(report[1]));
            Decode();
            // Set last, so whoever waits for Valid() finds channel 1 already decoded.
            SetValid(true);
        }
    }
    std::string order;

protected:
    // Without the cast to unsigned, a byte above 127 would turn negative where char is signed.
    void DecodeFrame() override { Value(1) = static_cast<unsigned char>(Frame[0]); }
};

TEST(HidMeterPolling, PollsEvery200msOnlyWithADevice) {
    platform::FakeHid hid;
    platform::ScopedHid scope(hid);
    hid.AddDevice({"/dev/hidraw0", "Bridge", 0x1A86, 0xE008, "USB", true, false});
    TTestUsbMeter meter;
    EXPECT_EQ(meter.PollTimer().Interval(), 200u);
    EXPECT_TRUE(meter.PollTimer().Enabled());
    EXPECT_FALSE(meter.Valid());
    // The condition never holds, so this is a plain wait of 450 ms, long enough for two polls.
    test::SpinUntil([] { return false; }, 450);
    EXPECT_EQ(meter.order, "") << "nothing while the handle is invalid";

    meter.DeviceHandle = hid.Open("/dev/hidraw0");
    hid.QueueInput("/dev/hidraw0", {42});
    ASSERT_TRUE(test::SpinUntil([&] { return meter.Valid(); }, 2000));
    // Later polls append more letters, so only the first pair is compared: the request goes out
    // before the report is read.
    EXPECT_EQ(meter.order.substr(0, 2), "SR");
    EXPECT_EQ(meter.ChannelValue(1), 42.0L);
    EXPECT_EQ(hid.TrafficOf("/dev/hidraw0").outputs.front(), (std::vector<uint8_t>{0, 0x5A}));
    meter.PollTimer().SetEnabled(false);
}

}  // namespace
}  // namespace nemrix::metertest
