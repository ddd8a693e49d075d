#pragma once
// Wave input on Qt Multimedia: the capture devices are the audio inputs Qt Multimedia lists, in its
// order; an open device reads from a QAudioSource in push mode straight into the queued buffers.
// On a machine without sound devices (or without an audio server) the list is empty and nothing
// opens.
#include <memory>

#include "platform/WaveInput.h"

namespace nemrix::platform {

class QtWaveInputSystem final : public WaveInputSystem {
public:
    std::vector<QString> DeviceNames() override;
    std::unique_ptr<WaveInputDevice> Open(int id, const WaveFormat& format, QString& error) override;
};

// Installs a Qt Multimedia wave-input system for the program's life.
void InstallQtWaveInput();

}  // namespace nemrix::platform
