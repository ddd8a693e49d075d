// The wave-input device's buffer queue, on the fake system: buffers fill in queue order and are
// marked done, bytes without a queued buffer are dropped, and a closed device writes nothing more.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/WaveInput.h"

namespace nemrix::platform {
namespace {

struct Buffers {
    static constexpr uint32_t kSize = 8;
    std::array<std::array<uint8_t, kSize>, 3> data{};
    std::array<WaveHeader, 3> headers{};
    Buffers() {
        for (std::size_t i = 0; i < headers.size(); ++i) {
            headers[i].Data = data[i].data();
            headers[i].BufferLength = kSize;
        }
    }
};

std::vector<uint8_t> Count(uint8_t from, int n) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(from + i));
    return bytes;
}

TEST(WaveInputDevice, FillsQueuedBuffersInQueueOrderAndMarksThemDone) {
    FakeWaveInputSystem system;
    system.Names = {QStringLiteral("Mic")};
    QString error;
    std::unique_ptr<WaveInputDevice> device = GetWaveInputSystem().Open(0, WaveFormat{}, error);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(system.LastFormat.BlockAlign, 4);
    EXPECT_EQ(system.LastFormat.AvgBytesPerSec, 176400u);

    Buffers b;
    // Not prepared: refused.
    EXPECT_FALSE(device->AddBuffer(b.headers[1]));
    for (int i : {1, 0}) {
        device->Prepare(b.headers[i]);
        EXPECT_TRUE(device->AddBuffer(b.headers[i]));
        EXPECT_FALSE(device->AddBuffer(b.headers[i]));  // queued already
        EXPECT_FALSE(device->Unprepare(b.headers[i]));  // still queued
    }
    // Before the start bytes go nowhere.
    system.Capture(Count(100, 4));
    EXPECT_EQ(device->BytesRecorded(b.headers[1]), 0u);

    device->Start();
    system.Capture(Count(0, 10));
    EXPECT_EQ(device->Flags(b.headers[1]), kWavePrepared | kWaveDone);
    EXPECT_EQ(b.data[1], (std::array<uint8_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(device->Flags(b.headers[0]), kWavePrepared | kWaveInQueue);
    EXPECT_EQ(device->BytesRecorded(b.headers[0]), 2u);
    uint8_t two[2] = {};
    device->Read(b.headers[0], 0, two, sizeof two);
    EXPECT_EQ(two[0], 8);
    EXPECT_EQ(two[1], 9);
    system.Capture(Count(10, 6 + 5));  // fills buffer 0, the rest finds no buffer
    EXPECT_EQ(device->Flags(b.headers[0]), kWavePrepared | kWaveDone);
    EXPECT_EQ(b.data[0][7], 15);

    // A done buffer is unprepared, cleared and queued again; it starts from its beginning.
    EXPECT_TRUE(device->Unprepare(b.headers[1]));
    device->ClearFlags(b.headers[1], kWaveDone);
    EXPECT_EQ(device->Flags(b.headers[1]), 0u);
    device->Prepare(b.headers[1]);
    ASSERT_TRUE(device->AddBuffer(b.headers[1]));
    system.Capture(Count(50, 3));
    EXPECT_EQ(b.data[1][0], 50);
    EXPECT_EQ(device->BytesRecorded(b.headers[1]), 3u);

    // Stop hands back the buffer being filled; the empty queued ones stay queued.
    device->Prepare(b.headers[2]);
    device->AddBuffer(b.headers[2]);
    device->Stop();
    EXPECT_EQ(device->Flags(b.headers[1]), kWavePrepared | kWaveDone);
    EXPECT_EQ(device->Flags(b.headers[2]), kWavePrepared | kWaveInQueue);
    // Close returns every buffer; whatever is captured afterwards reaches none.
    device->Start();
    device->Close();
    EXPECT_EQ(device->Flags(b.headers[2]), kWavePrepared | kWaveDone);
    system.Capture(Count(200, 8));
    EXPECT_EQ(b.data[2], (std::array<uint8_t, 8>{}));
    EXPECT_FALSE(device->AddBuffer(b.headers[2]));
    EXPECT_EQ(system.Calls, (std::vector<std::string>{"open 0", "start", "stop", "start", "stop", "close"}));
}

TEST(WaveInputDevice, OpeningFailsWithTheErrorTextAndTheNullSystemHasNoDevices) {
    QString error;
    EXPECT_TRUE(GetWaveInputSystem().DeviceNames().empty());
    EXPECT_EQ(GetWaveInputSystem().Open(0, WaveFormat{}, error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    FakeWaveInputSystem system;
    system.Names = {QStringLiteral("A"), QStringLiteral("B")};
    system.Failing = {{1, QStringLiteral("busy")}};
    error.clear();
    EXPECT_EQ(GetWaveInputSystem().Open(1, WaveFormat{}, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("busy"));
    EXPECT_EQ(GetWaveInputSystem().Open(2, WaveFormat{}, error), nullptr);
    // A device outliving its system neither logs nor crashes.
    std::unique_ptr<WaveInputDevice> device;
    {
        FakeWaveInputSystem inner;
        inner.Names = {QStringLiteral("A")};
        device = GetWaveInputSystem().Open(0, WaveFormat{}, error);
        ASSERT_NE(device, nullptr);
        device->Start();
    }
    device->Close();
}

}  // namespace
}  // namespace nemrix::platform
