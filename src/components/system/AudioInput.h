#pragma once
// The audio input device object: the list of wave-input devices (after the no-device entry) and
// one of them opened, started, stopped and closed with the capture format (PCM, 2 channels, 44100
// frames per second, 16-bit signed samples, 4-byte frames). The device list is read when the
// object is made. An open failure is reported through the audio-device message hook.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WaveInput.h"

namespace nemrix {

// The capture format of the audio input.
platform::WaveFormat AudioCaptureFormat();

// Shows an audio-device message (caption "Audio Device"); the program installs a message box,
// tests record the texts. Without a hook nothing is shown.
using TAudioMessageHook = std::function<void(const std::string& caption, const std::string& text)>;
void SetAudioMessageHook(TAudioMessageHook hook);
void ShowAudioMessage(const std::string& text);

class TAudioInput {
public:
    static constexpr std::size_t kErrorTextLength = 255;

    TAudioInput();
    ~TAudioInput();
    TAudioInput(const TAudioInput&) = delete;
    TAudioInput& operator=(const TAudioInput&) = delete;

    // "KEIN" / "NONE" / "AUCUN", then one description per device, in device order.
    std::vector<std::string> DeviceNames;

    int DeviceID() const { return deviceId_; }
    // Closes an open device; reopens it with the new number when it was open (which opens nothing
    // when the number is out of range).
    void SetDeviceID(int id);
    int DeviceCount() const { return deviceCount_; }

    // Opens device DeviceID with the capture format; nothing when open already or out of range
    // (-1, beyond the count). A failure shows its error text (at most 255 characters).
    void Open();
    // Resets and closes an open device: afterwards the device holds no buffer.
    void Close();
    void Start();
    void Stop();
    bool IsOpen() const { return device_ != nullptr; }
    // The open device (nullptr when closed).
    platform::WaveInputDevice* Device() const { return device_.get(); }

private:
    int deviceCount_ = 0;
    int deviceId_ = 0;
    std::unique_ptr<platform::WaveInputDevice> device_;
};

}  // namespace nemrix
