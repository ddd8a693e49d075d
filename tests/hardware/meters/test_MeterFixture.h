#pragma once
// Shared set-up of the meter tests: virtual ticks for every timer (nothing ticks unless the test
// says so), German texts, and a pseudo-terminal meter on a COM number.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/PtyPeer.h"
#include "common/TestSupport.h"
#include "hardware/framework/DRV_Com.h"
#include "hardware/meters/Mm_srial.h"
#include "uikit/KitTimer.h"

namespace nemrix::metertest {

class MeterTest : public ::testing::Test {
protected:
    static constexpr int kCom = 61;
    MeterTest() : tickScope_(ticks), language_(0) {}
    void TearDown() override {
        SerialPortTable().FreeAll();
        ResetComDevices();
    }
    // Maps kCom to the pseudo-terminal and opens the meter's port on it (its first request goes out).
    void Connect(TSerialMultimeter& meter) {
        ASSERT_TRUE(peer.Ok());
        test::MapComPort(kCom, peer.Path());
        meter.SetComPort(kCom);
        ASSERT_TRUE(meter.Comm().IsOpen());
    }
    // Waits until the meter's port holds at least n received bytes.
    static bool WaitQueued(TSerialMultimeter& meter, int n) {
        for (int i = 0; i < 3000; ++i) {
            if (meter.Comm().InQueCount() >= n) return true;
            ::usleep(1000);
        }
        return false;
    }

    FakeTickSource ticks;
    test::PtyPeer peer;

private:
    ScopedTickSource tickScope_;
    test::ScopedLanguage language_;
};

// Runs a decode of the frame and returns the published reading.
inline TMeterReading DecodeOnce(TSerialMultimeter& meter, const std::string& frame) {
    meter.Frame = frame;
    meter.Decode();
    return meter.Reading();
}

// Decodes the frames in order and checks the channels (relative to 1e-12) and the display text.
inline void ExpectDecoded(TSerialMultimeter& meter, const std::vector<std::string>& frames,
                          const std::vector<double>& values, const std::string& display, const std::string& what) {
    TMeterReading reading = meter.Reading();
    for (const std::string& frame : frames) reading = DecodeOnce(meter, frame);
    ASSERT_EQ(reading.Values.size(), values.size()) << what;
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(reading.Values[i], values[i], std::fabs(values[i]) * 1e-12) << what << " channel " << i + 1;
    }
    EXPECT_EQ(reading.DisplayText, display) << what;
}

}  // namespace nemrix::metertest
