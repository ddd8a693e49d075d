#pragma once
// The serial module drivers' tests: the module is the test, on the master of a pseudo-terminal
// whose slave the program opens through a mapped COM number.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

#include "common/PtyPeer.h"
#include "hardware/framework/IO_srial.h"
#include "hardware/framework/test_HardwareFixture.h"
#include "hardware/modules/ModuleDrivers.h"

namespace nemrix::hwtest {

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

class SerialModuleTest : public HardwareTest {
protected:
    static constexpr int kCom = 9;

    void SetUp() override {
        HardwareTest::SetUp();
        RegisterModuleDrivers();
        SerialPortTable().FreeAll();
        ASSERT_TRUE(peer.Ok());
        test::MapComPort(kCom, peer.Path());
    }
    void TearDown() override {
        SerialPortTable().FreeAll();
        ResetComDevices();
        HardwareTest::TearDown();
    }

    // The driver on the peer's COM number.
    static void OnPeer(TSerialInterface& driver, int com = kCom) {
        driver.SetComPort(com);
        driver.UpdatePorts();
    }

    // Sends the bytes as the module and waits until the driver's port holds them all.
    void Answer(TSerialInterface& driver, const std::string& bytes) { Answer(driver, peer, bytes); }
    // The same from another pseudo-terminal (a second COM port).
    static void Answer(TSerialInterface& driver, test::PtyPeer& from, const std::string& bytes) {
        const int before = driver.Comm()->InQueCount();
        from.Send(bytes);
        QDeadlineTimer deadline(3000);
        while (driver.Comm()->InQueCount() < before + static_cast<int>(bytes.size())) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "the answer did not arrive";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Sends many bytes in pieces the port's buffers hold, calling `step` after each piece, so that
    // the driver takes them as they come.
    void AnswerInPieces(TSerialInterface& driver, const std::string& bytes, const std::function<void()>& step) {
        constexpr std::size_t kPiece = 2000;
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            Answer(driver, bytes.substr(at, kPiece));
            step();
        }
    }

    // What the module has received so far (waits briefly for bytes still under way).
    std::string Received() { return peer.ReceiveAll(30); }

    test::PtyPeer peer;
};

}  // namespace nemrix::hwtest
