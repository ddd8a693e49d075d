// The Qt Multimedia wave input and sound player on whatever this machine has: without sound
// devices or an audio server they list nothing, open nothing and play nothing, and never crash.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

#include "platform/ui/QtSoundPlayer.h"
#include "platform/ui/QtWaveInput.h"

namespace nemrix::platform {
namespace {

// A short silent PCM wave file.
QByteArray SilentWave() {
    QByteArray b;
    // Wave files store the low byte first whatever the machine's order: 44100, hex AC44, is
    // written as 44 AC 00 00.
    auto put16 = [&b](uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](uint32_t v) {
        put16(uint16_t(v & 0xFFFF));
        put16(uint16_t(v >> 16));
    };
    // 10 milliseconds at 44100 samples a second.
    const uint32_t samples = 441;
    b.append("RIFF");
    // The size counts everything after this field: 36 bytes of header and 882 of samples, 918 in a
    // file of 926.
    put32(36 + samples * 2);
    b.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(44100);
    // Bytes per second: 44100 samples of 2 bytes on one channel. It has to agree with the fields
    // around it.
    put32(88200);
    put16(2);
    put16(16);
    b.append("data");
    put32(samples * 2);
    b.append(QByteArray(int(samples * 2), '\0'));
    return b;
}

TEST(QtWaveInput, ListsTheAudioInputsInQtsOrderAndOpensOnlyThose) {
    QtWaveInputSystem system;
    std::vector<QString> expected;
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) expected.push_back(device.description());
    // The order matters because Open takes a position in this list.
    EXPECT_EQ(system.DeviceNames(), expected);

    QString error;
    EXPECT_EQ(system.Open(-1, WaveFormat{}, error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // One past the last device; on a machine without inputs this is index 0.
    EXPECT_EQ(system.Open(static_cast<int>(expected.size()), WaveFormat{}, error), nullptr);
    WaveFormat odd;
    // Needs a device to be tested, since without one the index is refused whatever the format.
    odd.BitsPerSample = 12;
    if (!expected.empty()) {
        // Cleared so that the text checked below comes from this call and not from the earlier
        // failures.
        error.clear();
        EXPECT_EQ(system.Open(0, odd, error), nullptr);
        EXPECT_FALSE(error.isEmpty());
        // A real device: start and close with a buffer queued, then nothing holds the buffer.
        std::vector<uint8_t> data(4410);
        WaveHeader header;
        // The header only points at the bytes. Both are declared before the device, so they
        // outlive it.
        header.Data = data.data();
        header.BufferLength = static_cast<uint32_t>(data.size());
        // A listed device may still refuse to open, which depends on the machine and is no failure
        // here.
        if (std::unique_ptr<WaveInputDevice> device = system.Open(0, WaveFormat{}, error)) {
            device->Prepare(header);
            device->AddBuffer(header);
            device->Start();
            QCoreApplication::processEvents();
            device->Stop();
            device->Close();
            // Only the queue flag is checked, because how much was recorded varies from run to
            // run.
            EXPECT_EQ(device->Flags(header) & kWaveInQueue, 0u);
        }
    }
}

TEST(QtSoundPlayer, PlaysFilesOrNothingWithoutComplaint) {
    QTemporaryDir dir;
    const QString wave = dir.filePath(QStringLiteral("beep.wav"));
    QFile file(wave);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(SilentWave());
    // Closing writes out what is buffered, so the player finds a complete file.
    file.close();
    const QString garbage = dir.filePath(QStringLiteral("bad.wav"));
    QFile bad(garbage);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a wave");
    bad.close();

    QtSoundPlayer player;
    // Stopping before anything was played must be harmless.
    player.StopPlayback();
    // The good file comes twice in a row so that the second call meets a player already in use;
    // the last name is a folder.
    const QString names[] = {QString(), dir.filePath(QStringLiteral("missing.wav")), garbage, wave, wave, dir.path()};
    for (const QString& name : names) {
        player.PlayFile(name);
        // Lets Qt deliver queued signals, such as load errors, before the next file is started.
        QCoreApplication::processEvents();
    }
    player.StopPlayback();
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace nemrix::platform
