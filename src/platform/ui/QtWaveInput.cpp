/*
 * Records through Qt Multimedia by posing as the QIODevice that a QAudioSource writes into. Open
 * checks the id and the format, then builds a device whose source stays idle until StartCapture;
 * from then on writes pass through writeData to Deliver and into the caller's queued buffers.
 */
#include "platform/ui/QtWaveInput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

namespace nemrix::platform {

namespace {

// The device is the QIODevice the source writes into: every write goes into the queued buffers.
class QtWaveInputDevice final : public QIODevice, public WaveInputDevice {
public:
    QtWaveInputDevice(const QAudioDevice& device, const QAudioFormat& format)
        : source_(std::make_unique<QAudioSource>(device, format)) {}
    // Close must run here, while Release can still be dispatched to this class; in the base
    // destructor it would be too late.
    ~QtWaveInputDevice() override { Close(); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (size <= 0) return 0;
        Deliver(data, static_cast<std::size_t>(size));
        // Bytes that Deliver dropped for want of a buffer count as written too, so the source sees
        // no short write.
        return size;
    }

    void StartCapture() override {
        if (!source_) return;
        // Stopping leaves the QIODevice open, so a restart finds it ready.
        if (!isOpen()) open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        source_->start(this);
    }
    void StopCapture() override {
        if (source_) source_->stop();
    }
    void Release() override {
        if (source_) source_->stop();
        // The source goes before the device it writes into is closed.
        source_.reset();
        if (isOpen()) QIODevice::close();
    }

private:
    std::unique_ptr<QAudioSource> source_;
};

bool ToAudioFormat(const WaveFormat& wave, QAudioFormat& format) {
    if (wave.FormatTag != 1 || wave.Channels == 0 || wave.SamplesPerSec == 0) return false;
    switch (wave.BitsPerSample) {
        case 8: format.setSampleFormat(QAudioFormat::UInt8); break;
        case 16: format.setSampleFormat(QAudioFormat::Int16); break;
        case 32: format.setSampleFormat(QAudioFormat::Int32); break;
        default: return false;
    }
    format.setChannelCount(wave.Channels);
    format.setSampleRate(static_cast<int>(wave.SamplesPerSec));
    // The caller's frame size must agree with Qt's: 16-bit stereo gives 2 * 2 = 4 bytes.
    // AvgBytesPerSec is not checked.
    return format.bytesPerFrame() == wave.BlockAlign;
}

}  // namespace

std::vector<QString> QtWaveInputSystem::DeviceNames() {
    std::vector<QString> names;
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) names.push_back(device.description());
    return names;
}

std::unique_ptr<WaveInputDevice> QtWaveInputSystem::Open(int id, const WaveFormat& wave, QString& error) {
    // The list is fetched anew, so the id counts in the order of this moment, which may differ
    // from an earlier DeviceNames if devices came or went.
    const QList<QAudioDevice> devices = QMediaDevices::audioInputs();
    if (id < 0 || id >= devices.size()) {
        error = QStringLiteral("The specified device identifier is out of range.");
        return nullptr;
    }
    const QAudioDevice& device = devices[id];
    QAudioFormat format;
    if (!ToAudioFormat(wave, format) || !device.isFormatSupported(format)) {
        error = QStringLiteral("The device %1 does not record in the wave format asked for.").arg(device.description());
        return nullptr;
    }
    return std::make_unique<QtWaveInputDevice>(device, format);
}

void InstallQtWaveInput() {
    // Static because only its address is stored, and it must outlast this call.
    static QtWaveInputSystem system;
    SetWaveInputSystem(&system);
}

}  // namespace nemrix::platform
