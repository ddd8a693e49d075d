#pragma once
// The sampler: records 1..16 analog channels at a fixed period into its own working file and
// plays them back on its outputs, like a multi-channel tape recorder. A rising edge of "RUN"
// starts recording ("P/R" high) or playback ("P/R" low), a falling edge stops. On request the
// recording is copied into a sample file (".smp") at the falling edge, and a sample file is copied
// back before playback.
//
// Sample files (and the working file) are plain sequences of frames without a header: one frame
// per sample instant, one IEEE single (4 bytes, little-endian) per channel, channel 1 first. A
// reader cuts frames by its own channel count; a trailing part frame is the end of the data.
//
// A copy of more than 1 MiB runs on a thread of its own, so a large file never holds up the step:
// playback then begins in the first step after the copy in has ended (until then "PLY" is high and
// the outputs follow the inputs); the next "RUN" edge, the run's stop and the component's end wait
// for a copy under way. Smaller copies are done in the step of the edge. A copy takes regular files of at most kMaxSampleFileBytes only: a device,
// a FIFO or anything else that is not a regular file, and a larger file, are refused (the working
// file stays empty, or the previous sample file whole).
#include <QFile>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "core/model/OutsideActions.h"
#include "core/model/GrundBT.h"

namespace nemrix {

class TBTSampler : public TGrundBT {
    NEMRIX_CLASS(TBTSampler, TGrundBT)

public:
    static constexpr int kHelpContext = 18575;
    static constexpr int kMaxChannels = 16;
    static constexpr int kMaxPeriod = 1000;
    // The largest sample file copied in or out: 16 channels sampled every millisecond for more
    // than an hour.
    static constexpr int64_t kMaxSampleFileBytes = int64_t(256) << 20;
    enum { kInRun, kInPlayRecord };
    // Input of channel k (1-based).
    static constexpr int ChannelInput(int k) { return k + 1; }

    TBTSampler();
    ~TBTSampler() override;

    int ChannelCount = 4;
    int SamplePeriod = 1000;  // milliseconds
    bool LoopPlayback = true;
    bool RecordToFile = false;
    std::string SampleFileName;  // a file name (the system's bytes)
    // Why the last copy into the sample file was refused (its name leaves its folder); empty
    // after a copy that was not.
    std::string CopyOutError;

    bool LastRun = false;
    bool Active = false;
    bool Recording = false;

    // Outputs from the top: "REC", "PLY", "A1" .. "An" (output 0 at the bottom).
    int RecOutput() const { return ChannelCount + 1; }
    int PlayOutput() const { return ChannelCount; }
    int ChannelOutput(int k) const { return ChannelCount - k; }

    // The component's own working file (created empty with the component, removed with it).
    const std::string& WorkingFileName() const { return workingFile_; }

    // Waits for a copy under way to end.
    void WaitForCopy();
    // Whether a copy runs.
    bool Copying() const { return copier_.joinable() && !copyDone_.load(); }

    // Sets the count (1..16) and both pin counts: channel count + 2.
    void SetChannelCount(int n);

    void SimStart() override;
    void SimStop() override;
    void Calculate() override;
    void NameInputPins() override;
    void NameOutputPins() override;
    std::string GetTypeName() const override;
    std::string GetHintText() override;
    // The file the hint names (the system's bytes; "" for none).
    std::string HintFileName() const;
    void Paint(QPainter* canvas) override;
    // After the base record: channel count, sample period, record to file, loop playback, sample
    // file name. A count outside 1..16 raises EReadError.
    void WriteToStream(QIODevice* stream, TWriter& writer) override;
    void ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) override;
    int EditProperties() override;
    // The sample file it writes and reads when recording to a file.
    void ListOutsideActions(TOutsideActions& actions) const;

private:
    void DriveState();
    // The working file into the sample file, through a temporary file: a failed copy leaves the
    // previous sample file whole.
    void CopyOut();
    // The sample file (resolved, and the name stored) into the working file, which is emptied
    // first even when the sample file cannot be read.
    void CopyIn();
    // The frame due now, recorded or played; false at the end of the data.
    void TakeSample();

    // Opens the working file for playback once the copy in has ended; false while it runs.
    bool PlaybackReady();

    std::string workingFile_;  // a file name (the system's bytes)
    QFile file_;
    std::thread copier_;
    std::atomic<bool> copyDone_{true};
    bool awaitingCopyIn_ = false;
    bool stamped_ = false;  // a frame was taken since the last "RUN" edge
    int64_t lastStamp_ = 0;
};

}  // namespace nemrix
