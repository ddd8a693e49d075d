#pragma once
// The audio input: captures the sound input picked in its dialog and drives "L" (output 1, the
// upper one) and "R" (output 0) with the left and right sample in percent of full scale. Four
// buffers of a quarter second circulate through the wave-input device; each step shows the frame
// of the last filled buffer at the position that the time since that buffer was taken up gives,
// so the outputs follow the input at least one buffer behind, and frames are skipped when steps
// are slow. The step reads one frame and copies nothing else.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "components/system/AudioInput.h"
#include "core/model/GrundBT.h"
#include "core/model/RunSettingsChange.h"

namespace nemrix {

class TBTAudioTrigger : public TGrundBT, public TRunSettingsChange {
    NEMRIX_CLASS(TBTAudioTrigger, TGrundBT)

public:
    static constexpr int kHelpContext = 18566;
    static constexpr int kBufferCount = 4;
    static constexpr uint32_t kBufferSize = 200000;     // bytes allocated per buffer
    static constexpr uint32_t kBufferFrames = 11025;    // frames used per buffer (0.25 s)
    static constexpr uint32_t kFrameBytes = 4;
    enum { kOutRight = 0, kOutLeft = 1 };

    TBTAudioTrigger();
    ~TBTAudioTrigger() override;

    // The position in the device list: 0 no device, k device k - 1 (kept as stored, also beyond
    // the list).
    int InputSelection = 0;

    // The buffers as the device sees them, the current one, when it was taken up (performance
    // counter) and the last samples read (-32768 .. 32767).
    std::array<platform::WaveHeader, kBufferCount> Headers{};
    int Current = 0;
    int64_t CurrentTime = 0;
    int16_t LastLeft = 0;
    int16_t LastRight = 0;

    // The device object, made at first use (the device list is read then).
    TAudioInput& Audio();

    // Opens and starts the device of the selection and queues the four buffers.
    void PrepareRun() override;
    void Calculate() override;
    // Stops capturing and closes the device before the buffers can go.
    void SimStop() override;
    // Another input chosen: the device is closed and the chosen one opened; the outputs keep the
    // last samples until it delivers.
    void SettingsChangedInRun() override;
    void NameOutputPins() override;
    void Paint(QPainter* canvas) override;
    // A drop-down row "Eingang" (180 wide) with the device list, then the options block.
    int EditProperties() override;
    std::string GetTypeName() const override;
    // After the base record: Integer input selection.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;

private:
    void Requeue(platform::WaveInputDevice& device);
    // Moves on to the first done buffer once the current one is used up; the frame position, or
    // kBufferFrames and beyond when there is none.
    uint32_t FramePosition(platform::WaveInputDevice& device);
    void ReadFrame(const platform::WaveInputDevice& device, uint32_t frame);

    std::array<std::vector<uint8_t>, kBufferCount> data_;
    std::unique_ptr<TAudioInput> audio_;
};

}  // namespace nemrix
