#pragma once
// The serial byte-protocol drivers' tests: the device is the test, on the master of a
// pseudo-terminal whose slave the program opens through a mapped COM number; time runs on the
// fake clock. Expected frames come from the protocol rules written out here, not from the drivers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hardware/boards/BoardDrivers.h"
#include "hardware/modules/test_SerialModuleFixture.h"
#include "platform/Clock.h"

namespace nemrix::hwtest {

// The test's fake clock, with a hook that a plain wait of the driver (SleepMs) calls after the
// time has moved on: there the test plays what the device does while the driver waits.
class THookedClock final : public platform::Clock {
public:
    explicit THookedClock(platform::FakeClock& clock) : clock_(clock) {}
    int64_t PerformanceCounter() const override { return clock_.PerformanceCounter(); }
    int64_t PerformanceFrequency() const override { return clock_.PerformanceFrequency(); }
    uint32_t TickCount() const override { return clock_.TickCount(); }
    QDateTime Now() const override { return clock_.Now(); }
    void SleepMs(int ms) override {
        clock_.SleepMs(ms);
        sleeps.push_back(ms);
        if (onSleep) onSleep(ms);
    }

    std::function<void(int)> onSleep;
    std::vector<int> sleeps;

private:
    platform::FakeClock& clock_;
};

// Installs a hooked clock over the test's fake clock, and the fake clock again at its end.
class TScopedHookedClock {
public:
    explicit TScopedHookedClock(platform::FakeClock& clock) : hooked(clock), fake_(clock) { platform::SetClock(&hooked); }
    ~TScopedHookedClock() { platform::SetClock(&fake_); }
    TScopedHookedClock(const TScopedHookedClock&) = delete;
    TScopedHookedClock& operator=(const TScopedHookedClock&) = delete;

    THookedClock hooked;

private:
    platform::FakeClock& fake_;
};

// The two's complement of the 8-bit sum of the bytes: what makes a frame add up to 0.
inline int ComplementOfSum(const std::string& bytes) {
    int sum = 0;
    for (char c : bytes) sum += static_cast<unsigned char>(c);
    return (256 - sum % 256) % 256;
}

class SerialByteTest : public SerialModuleTest {
protected:
    void SetUp() override {
        SerialModuleTest::SetUp();
        RegisterBoardDrivers();
    }

    // A bench whose driver sits on the peer's COM number before it is wired.
    template <class Driver>
    static std::function<void(TBTHardware&)> OnPeerBench(const std::function<void(Driver&)>& more = {}) {
        return [more](TBTHardware& hardware) {
            auto& driver = static_cast<Driver&>(*hardware.Driver);
            OnPeer(driver);
            if (more) more(driver);
        };
    }

    // The record of a driver, read back into a new one of its class: the copy, which must write
    // the same bytes; every cut of the record fails the read.
    template <class Driver>
    std::unique_ptr<Driver> RoundTrip(Driver& driver) {
        const QByteArray data = WriteRecord([&](QIODevice* s, TWriter& w) { driver.writeToStream(s, w); });
        auto copy = std::make_unique<Driver>();
        ReadRecord(data, [&](QIODevice* s, TReader& r) { copy->readFromStream(s, r); });
        EXPECT_EQ(WriteRecord([&](QIODevice* s, TWriter& w) { copy->writeToStream(s, w); }), data);
        for (int cut : {static_cast<int>(data.size()) - 1, static_cast<int>(data.size()) / 2, 1}) {
            Driver cutCopy;
            EXPECT_THROW(ReadRecord(data.left(cut), [&](QIODevice* s, TReader& r) { cutCopy.readFromStream(s, r); }),
                         EReadError)
                << "cut at " << cut;
            EXPECT_EQ(cutCopy.ComNumber(), 0) << "cut at " << cut;
        }
        return copy;
    }
};

}  // namespace nemrix::hwtest
