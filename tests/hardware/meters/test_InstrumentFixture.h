#pragma once
// Shared set-up of the laboratory instrument tests: the driver framework on a fake clock, the
// meter drivers registered, window timers on a fake tick source that moves the clock with it, and
// a pseudo-terminal instrument on a COM number.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/PtyPeer.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/meters/Io_dmm.h"
#include "uikit/KitTimer.h"

namespace nemrix::hwtest {

class InstrumentTest : public HardwareTest {
protected:
    static constexpr int kCom = 62;

    InstrumentTest() : ticks(&clock), tickScope_(ticks) {}
    void SetUp() override {
        HardwareTest::SetUp();
        RegisterMeterDrivers();
        SerialPortTable().FreeAll();
        ASSERT_TRUE(peer.Ok());
        test::MapComPort(kCom, peer.Path());
    }
    void TearDown() override {
        SerialPortTable().FreeAll();
        ResetComDevices();
        SetLanguageIndex(0);
        HardwareTest::TearDown();
    }

    // Waits (bounded) until the port object holds at least n received bytes.
    static bool Queued(TCate& comm, int n) {
        QDeadlineTimer deadline(3000);
        while (comm.InQueCount() < n) {
            if (deadline.hasExpired()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The device sends the bytes; returns once the driver's port object holds them.
    void Reply(TSerialInterface& driver, const std::string& bytes) {
        const int before = std::max(driver.Comm()->InQueCount(), 0);
        peer.Send(bytes);
        ASSERT_TRUE(Queued(*driver.Comm(), before + static_cast<int>(bytes.size()))) << bytes;
    }

    // Moves the window timers (and the clock) on and delivers their ticks.
    void AdvanceTimers(int64_t ms) {
        ticks.AdvanceMs(ms);
        QCoreApplication::processEvents();
    }

    FakeTickSource ticks;
    test::PtyPeer peer;

private:
    ScopedTickSource tickScope_;
};

// The commands in a text of CR-terminated commands (a line feed after a CR stays with its CR).
inline std::vector<std::string> Commands(const std::string& text) {
    std::vector<std::string> commands;
    std::string current;
    for (char c : text) {
        current += c;
        if (c == '\r') {
            commands.push_back(current);
            current.clear();
        } else if (c == '\n' && current == "\n" && !commands.empty()) {
            commands.back() += c;
            current.clear();
        }
    }
    if (!current.empty()) commands.push_back(current);
    return commands;
}

}  // namespace nemrix::hwtest
