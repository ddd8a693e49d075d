/*
 * Turns captured sound into two output values, one frame per step. PrepareRun opens the chosen
 * device and queues the buffers; each Calculate then gives used buffers back (Requeue), turns
 * elapsed time into a frame number (FramePosition) and reads that frame (ReadFrame). The wave
 * header flags carry the state between these steps, while Current and CurrentTime say which buffer
 * is being played through and since when. SimStop closes the device, and the next PrepareRun opens
 * it again.
 */
#include "components/system/BT_Audio_Trigger.h"

#include <algorithm>

#include "components/system/SpeakerSymbol.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "platform/Clock.h"

namespace nemrix {

using platform::kWaveDone;
using platform::kWavePrepared;

TBTAudioTrigger::TBTAudioTrigger() {
    TypeTag = "AUD";
    HelpContext = kHelpContext;
    HasDialog = true;
    SetInputCount(0);
    SetOutputCount(2);
    for (int i = 0; i < kBufferCount; ++i) {
        data_[i].assign(kBufferSize, 0);
        // The header keeps a raw pointer into the vector, so data_ must not be resized or
        // reassigned afterwards.
        Headers[i].Data = data_[i].data();
    }
}

TBTAudioTrigger::~TBTAudioTrigger() {
    // The device lets go of the buffers before they are freed.
    if (audio_) audio_->Close();
}

TAudioInput& TBTAudioTrigger::Audio() {
    if (!audio_) audio_ = std::make_unique<TAudioInput>();
    return *audio_;
}

void TBTAudioTrigger::PrepareRun() {
    CurrentTime = platform::GetClock().PerformanceCounter();
    Current = 0;
    TAudioInput& audio = Audio();
    // Selection 0 gives -1, which Open passes over, so Device() is null and no buffer is queued.
    audio.SetDeviceID(InputSelection - 1);
    audio.Open();
    audio.Start();
    if (platform::WaveInputDevice* device = audio.Device()) {
        for (platform::WaveHeader& header : Headers) {
            // 4 bytes x 11025 frames = 44100 bytes, which fits in the 200000 allocated.
            header.BufferLength = AudioCaptureFormat().BlockAlign * kBufferFrames;
            header.Loops = 0;
            header.Flags = 0;
            device->Prepare(header);
            device->AddBuffer(header);
        }
    }
    LastLeft = 0;
    LastRight = 0;
}

void TBTAudioTrigger::Requeue(platform::WaveInputDevice& device) {
    for (platform::WaveHeader& header : Headers) {
        // Both flags are clear only after FramePosition has released a buffer. One still waiting
        // in the device is prepared, and a filled one is done, so neither is queued twice.
        if ((device.Flags(header) & (kWaveDone | kWavePrepared)) == 0) {
            device.Prepare(header);
            device.AddBuffer(header);
        }
    }
}

uint32_t TBTAudioTrigger::FramePosition(platform::WaveInputDevice& device) {
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    // trunc(elapsed / frequency x 44100), exact in integers; a counter that went backwards counts
    // as no time.
    const int64_t elapsed = now > CurrentTime ? now - CurrentTime : 0;
    // With a counter of 10,000,000 ticks per second, 1,000,000 elapsed ticks (0.1 s) give frame
    // 4410. The 128-bit product cannot overflow, and the lower bound of 1 prevents a division by
    // zero.
    const auto frame = static_cast<__int128>(elapsed) * AudioCaptureFormat().SamplesPerSec /
                       std::max<int64_t>(clock.PerformanceFrequency(), 1);
    if (frame < kBufferFrames) return static_cast<uint32_t>(frame);
    platform::WaveHeader& used = Headers[static_cast<std::size_t>(Current)];
    // The current buffer has been played through. Clearing both its flags lets Requeue hand it
    // back in the next step, and keeps the search below from picking it again.
    device.Unprepare(used);
    device.ClearFlags(used, kWaveDone);
    for (int i = 0; i < kBufferCount; ++i) {
        if ((device.Flags(Headers[static_cast<std::size_t>(i)]) & kWaveDone) != 0) {
            Current = i;
            CurrentTime = now;
            return 0;
        }
    }
    // No filled buffer is waiting: this value makes Calculate skip the read, so the last samples
    // stay on the outputs.
    return kBufferFrames;
}

void TBTAudioTrigger::ReadFrame(const platform::WaveInputDevice& device, uint32_t frame) {
    uint8_t raw[kFrameBytes] = {};
    device.Read(Headers[static_cast<std::size_t>(Current)], static_cast<std::size_t>(frame) * kFrameBytes, raw,
                sizeof raw);
    // Each sample is stored low byte first, left before right: the bytes 00 80 form 0x8000, which
    // the cast turns into -32768.
    LastLeft = static_cast<int16_t>(raw[0] | raw[1] << 8);
    LastRight = static_cast<int16_t>(raw[2] | raw[3] << 8);
}

void TBTAudioTrigger::Calculate() {
    // Without a device the outputs keep their values.
    if (platform::WaveInputDevice* device = audio_ ? audio_->Device() : nullptr) {
        Requeue(*device);
        const uint32_t frame = FramePosition(*device);
        if (frame < kBufferFrames) ReadFrame(*device, frame);
    }
    // 32767 gives exactly 100 percent; the lowest sample, -32768, gives slightly less than -100.
    SetOutputValue(kOutRight, LastRight / 32767.0L * 100.0L);
    SetOutputValue(kOutLeft, LastLeft / 32767.0L * 100.0L);
}

void TBTAudioTrigger::SimStop() {
    if (!audio_) return;
    audio_->Stop();
    audio_->Close();
}

void TBTAudioTrigger::SettingsChangedInRun() {
    // PrepareRun zeroes the last samples, so they are saved here and put back afterwards to keep
    // the outputs from jumping to 0.
    const int16_t left = LastLeft;
    const int16_t right = LastRight;
    SimStop();
    PrepareRun();
    LastLeft = left;
    LastRight = right;
}

void TBTAudioTrigger::NameOutputPins() {
    if (Outputs.size() < 2) return;
    Outputs[kOutRight]->PinLabel = "R";
    Outputs[kOutLeft]->PinLabel = "L";
}

void TBTAudioTrigger::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    DrawSpeakerSymbol(canvas, *this);
}

int TBTAudioTrigger::EditProperties() {
    TPropDialog& dialog = Default_Dlg(GetTypeName(), kHelpContext);
    TPropScrollbox& page = dialog.Page();
    // A device this machine does not have shows by its number; left as shown, it stays.
    int index = InputSelection;
    page.AddDeviceRow(Translate("Eingang"), index, Audio().DeviceNames, 180, GetTypeName());
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    // The row edits the local index, so any other result leaves the selection as it was.
    if (result == 1) {
        options.Apply();
        InputSelection = index;
    }
    return result;
}

std::string TBTAudioTrigger::GetTypeName() const {
    // The literal is split because the following "e" is a hex digit and would be read as part of
    // the \xE9 escape.
    return ByLanguage("Audioeingang", "Audio input", "Entr\xE9" "e Audio");
}

void TBTAudioTrigger::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteInteger(InputSelection);
}

void TBTAudioTrigger::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    InputSelection = reader.ReadInteger();
}

}  // namespace nemrix
