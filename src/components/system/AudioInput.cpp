/*
 * Wraps one wave-input device, chosen by its index in the device list that the constructor reads.
 * Open creates the platform device, Start and Stop pass through to it and Close releases it; a
 * null device_ is the whole closed state. Open errors go to a single program-wide hook.
 */
#include "components/system/AudioInput.h"

#include "core/model/Globals.h"
#include "core/stream/Codepage.h"
#include "core/text/Translator.h"

namespace nemrix {

namespace {

TAudioMessageHook& MessageHook() {
    static TAudioMessageHook hook;
    return hook;
}

}  // namespace

platform::WaveFormat AudioCaptureFormat() { return platform::WaveFormat{}; }

void SetAudioMessageHook(TAudioMessageHook hook) { MessageHook() = std::move(hook); }

void ShowAudioMessage(const std::string& text) {
    if (MessageHook()) MessageHook()("Audio Device", text);
}

TAudioInput::TAudioInput() {
    const std::vector<QString> names = platform::GetWaveInputSystem().DeviceNames();
    deviceCount_ = static_cast<int>(names.size());
    // The no-device entry shifts the list by one: DeviceNames[1] belongs to device 0, so a list
    // position needs 1 subtracted before SetDeviceID.
    DeviceNames.push_back(ByLanguage("KEIN", "NONE", "AUCUN"));
    for (const QString& name : names) DeviceNames.push_back(ToCp1252(name));
}

TAudioInput::~TAudioInput() { Close(); }

void TAudioInput::SetDeviceID(int id) {
    const bool wasOpen = IsOpen();
    Close();
    deviceId_ = id;
    if (wasOpen) Open();
}

void TAudioInput::Open() {
    // An id of -1 (no device) returns here without a message.
    if (IsOpen() || deviceId_ < 0 || deviceId_ >= deviceCount_) return;
    QString error;
    device_ = platform::GetWaveInputSystem().Open(deviceId_, AudioCaptureFormat(), error);
    if (!device_) ShowAudioMessage(ShortString(ToCp1252(error), kErrorTextLength));
}

void TAudioInput::Close() {
    if (!device_) return;
    device_->Close();
    device_.reset();
}

void TAudioInput::Start() {
    if (device_) device_->Start();
}

void TAudioInput::Stop() {
    if (device_) device_->Stop();
}

}  // namespace nemrix
