/*
 * Records the channel inputs as frames of 32-bit floats into a private working file and plays such
 * frames back to the outputs. Calculate acts on edges of the run input by opening or closing the
 * working file, and TakeSample moves one frame whenever the period has passed. With RecordToFile
 * on, CopyOut carries a finished recording to the sample file and CopyIn fetches it before a
 * playback. Large copies run on the thread copier_, which shares copyDone_ with the steps;
 * WaitForCopy must join it before another copy or a recording starts.
 */
#include "components/system/BT_Sampler.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "core/run/RunServices.h"
#include "components/system/FileCommon.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "platform/Clock.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// Copies up to this size are done in the step itself.
constexpr int64_t kSampleCopyInStep = 1 << 20;

// Copies what fd holds, at most limit bytes, into out, and closes fd; false when it holds more or a
// read or write fails.
bool CopySampleBytes(int fd, int64_t limit, const std::function<bool(const char*, qint64)>& out) {
    char buffer[65536];
    int64_t total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            // A read interrupted by a signal has transferred nothing, so it is simply repeated.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        total += n;
        // The bytes are counted while copying, so a file that grows after it was opened still
        // stops at the limit. With a limit of 100000, reads of 65536 and 34464 bytes just pass;
        // one byte more fails before that block is written out.
        if (total > limit || !out(buffer, n)) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

// The working file (open as fd) into the sample file, through a temporary file beside it.
void CopySampleOut(int fd, const QString& sample, int64_t limit) {
    platform::SafeSaveFile target(sample);
    if (!target.Open()) {
        ::close(fd);
        return;
    }
    // CopySampleBytes closes fd on success and on failure, so only the early return above closes
    // it itself. Nothing is committed unless the whole file was copied.
    if (CopySampleBytes(fd, limit, [&](const char* data, qint64 n) { return target.Write(data, n); })) {
        target.Commit();
    } else {
        target.Cancel();
    }
}

// The sample file (open as fd) into the emptied working file.
void CopySampleIn(int fd, const QString& working, int64_t limit) {
    QFile target(working);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ::close(fd);
        return;
    }
    if (!CopySampleBytes(fd, limit, [&](const char* data, qint64 n) { return target.write(data, n) == n; })) {
        target.resize(0);  // a part of a file is no recording
    }
}

}  // namespace

TBTSampler::TBTSampler() {
    ElementClassName.clear();
    TypeTag = "SMP";
    HasDialog = true;
    HelpContext = kHelpContext;
    SampleFileName = ProgramFolder + "Data/SAMPLE.SMP";
    SetChannelCount(4);
    QTemporaryFile working(QDir::tempPath() + QStringLiteral("/SMPXXXXXX"));
    // The file has to outlast this local object; the destructor removes it. If it cannot be
    // created, workingFile_ stays empty.
    working.setAutoRemove(false);
    if (working.open()) workingFile_ = PathFromQ(working.fileName());
}

TBTSampler::~TBTSampler() {
    // The thread writes to copyDone_ of this object, and destroying a std::thread that is still
    // joinable ends the program.
    WaitForCopy();
    if (file_.isOpen()) file_.close();
    if (!workingFile_.empty()) QFile::remove(PathToQ(workingFile_));
}

void TBTSampler::SetChannelCount(int n) {
    // The two extra pins on each side are the control inputs and the state outputs. They sit at
    // opposite ends: the first two inputs, but the last two outputs.
    ChannelCount = std::clamp(n, 1, kMaxChannels);
    SetInputCount(ChannelCount + 2);
    SetOutputCount(ChannelCount + 2);
    NameInputPins();
    NameOutputPins();
}

void TBTSampler::NameInputPins() {
    for (std::size_t i = 0; i < Inputs.size(); ++i) {
        Inputs[i]->PinLabel = i == 0 ? std::string("RUN") : i == 1 ? std::string("P/R") : "E" + std::to_string(i - 1);
    }
}

void TBTSampler::NameOutputPins() {
    const int top = static_cast<int>(Outputs.size()) - 1;
    for (int i = 0; i <= top; ++i) {
        // The outputs are counted from the top down. With 4 channels top is 5: output 5 is "REC",
        // 4 is "PLY", 3 is "A1" and 0 is "A4".
        const int fromTop = top - i;
        Outputs[static_cast<std::size_t>(i)]->PinLabel =
            fromTop == 0 ? std::string("REC") : fromTop == 1 ? std::string("PLY") : "A" + std::to_string(fromTop - 1);
    }
}

void TBTSampler::SimStart() {
    // A run input that is already high in the first step thus counts as a rising edge.
    LastRun = false;
}

void TBTSampler::SimStop() {
    TGrundBT::SimStop();
    // After this no thread works on the files any more, and clearing awaitingCopyIn_ keeps a
    // finished copy from being opened for a playback that has ended.
    WaitForCopy();
    awaitingCopyIn_ = false;
    Active = false;
    Recording = false;
    SetOutputBool(RecOutput(), false);
    SetOutputBool(PlayOutput(), false);
    if (file_.isOpen()) file_.close();
}

void TBTSampler::ListOutsideActions(TOutsideActions& actions) const {
    if (!RecordToFile) return;
    // A recording is copied to the stored name (while its folder exists: elsewhere no copy can be
    // made); a playback first makes the data file of that name (ResolveDataFile) the stored name,
    // where the next recordings go.
    const std::string stored = LocalFilePath(SampleFileName);
    const std::string played = ReadTargetOf(SampleFileName);
    if (QFileInfo(PathToQ(stored)).absoluteDir().exists()) ListFileWrite(actions, stored);
    if (played != stored) ListFileWrite(actions, played);
    ListFileRead(actions, played);
}

// Can be called at any time, as a thread that was never started or is already joined is not
// joinable. It has to come before a new thread is assigned to copier_, since assigning over a
// joinable one ends the program.
void TBTSampler::WaitForCopy() {
    if (copier_.joinable()) copier_.join();
    copyDone_ = true;
}

void TBTSampler::CopyOut() {
    WaitForCopy();
    // Only inside the folder the name gives, and outside the data folder only while allowed.
    std::string error;
    const std::string target = ConfinedWritePath(SampleFileName, &error);
    // Overwritten at each attempt, so the text of an earlier failure does not linger.
    CopyOutError = error;
    if (target.empty() || !MayWriteFile(target)) return;
    const platform::RegularFile working = platform::OpenRegularFile(workingFile_, kMaxSampleFileBytes);
    const int fd = working.fd;
    const int64_t size = working.size;
    if (fd < 0) return;
    const QString sample = PathToQ(target);
    // The bound is 1048576 bytes; a frame of 4 channels takes 16 bytes, so up to 65536 such frames
    // are copied within the step.
    if (size <= kSampleCopyInStep) {
        CopySampleOut(fd, sample, kMaxSampleFileBytes);
        return;
    }
    // Cleared before the thread starts; afterwards it could wipe out the mark of a copy that is
    // already done.
    copyDone_ = false;
    // The thread gets its own copies of the descriptor and the name, so later changes to
    // SampleFileName do not reach it. CopySampleOut closes the descriptor.
    copier_ = std::thread([this, fd, sample] {
        CopySampleOut(fd, sample, kMaxSampleFileBytes);
        copyDone_ = true;
    });
}

void TBTSampler::CopyIn() {
    WaitForCopy();
    SampleFileName = ReadTargetOf(SampleFileName);
    const QString working = PathToQ(workingFile_);
    // Emptied before the sample file is looked for: if that file cannot be opened, playback finds
    // no frames instead of those of an earlier recording.
    QFile emptied(working);
    if (!emptied.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    emptied.close();
    int64_t size = 0;
    const int fd = OpenProjectReadFile(SampleFileName, kMaxSampleFileBytes, nullptr, &size);
    if (fd < 0) return;
    if (size <= kSampleCopyInStep) {
        CopySampleIn(fd, working, kMaxSampleFileBytes);
        return;
    }
    // Set only for a copy on the thread. It tells Calculate to leave the working file closed until
    // PlaybackReady sees the copy finished.
    awaitingCopyIn_ = true;
    copyDone_ = false;
    copier_ = std::thread([this, fd, working] {
        CopySampleIn(fd, working, kMaxSampleFileBytes);
        copyDone_ = true;
    });
}

// Asked in each active step, and returns false instead of blocking while the copy runs. The call
// that finds the copy finished also opens the working file.
bool TBTSampler::PlaybackReady() {
    if (!awaitingCopyIn_) return true;
    if (!copyDone_.load()) return false;
    // Setting the flag is the last thing the thread does, so this join hardly waits.
    WaitForCopy();
    awaitingCopyIn_ = false;
    file_.setFileName(PathToQ(workingFile_));
    file_.open(QIODevice::ReadOnly);
    return true;
}

void TBTSampler::DriveState() {
    const bool record = GetInputBool(kInPlayRecord);
    SetOutputBool(PlayOutput(), Active && !record);
    SetOutputBool(RecOutput(), Active && record);
}

// A frame is one 4-byte value per channel in channel order, without any header: 4 channels make 16
// bytes. The file does not tell the channel count, so frames only line up when played with the
// count they were recorded with.
void TBTSampler::TakeSample() {
    if (Recording) {
        if (!file_.isOpen()) return;
        for (int k = 1; k <= ChannelCount; ++k) {
            const float value = static_cast<float>(GetInputValue(ChannelInput(k)));
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            // Stored little-endian, so the file reads the same on hosts of either byte order.
            const uint32_t stored = qToLittleEndian(bits);
            file_.write(reinterpret_cast<const char*>(&stored), sizeof stored);
        }
        // Each frame reaches the file at once: the recording survives whatever ends the run.
        file_.flush();
        return;
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        uint32_t stored = 0;
        // A value that cannot be read in full ends the pass. Channels before it in the frame have
        // already been put out; the others keep their last value.
        if (!file_.isOpen() || file_.read(reinterpret_cast<char*>(&stored), sizeof stored) != sizeof stored) {
            if (LoopPlayback && file_.isOpen()) {
                // Only rewinds; the first frame is read when the next period is due.
                file_.seek(0);
            } else {
                // From the next step on Calculate passes the inputs through to the outputs again.
                Active = false;
            }
            DriveState();
            return;
        }
        const uint32_t bits = qFromLittleEndian(stored);
        float value = 0.0F;
        std::memcpy(&value, &bits, sizeof value);
        SetOutputValue(ChannelOutput(k), value);
    }
}

void TBTSampler::Calculate() {
    const bool run = GetInputBool(kInRun);
    if (run != LastRun) {
        LastRun = run;
        Active = run;
        stamped_ = false;
        // A copy of an aborted playback may still be running; it is no longer waited for here, but
        // WaitForCopy joins it before the working file is used again.
        awaitingCopyIn_ = false;
        if (!run) {
            // Closed before the copy, which reads the working file through a descriptor of its
            // own.
            if (file_.isOpen()) file_.close();
            if (Recording && RecordToFile) CopyOut();
            Recording = false;
        } else if (GetInputBool(kInPlayRecord)) {
            // The thread may still be reading the last recording from the working file; truncating
            // it now would cut the sample file short.
            WaitForCopy();
            file_.setFileName(PathToQ(workingFile_));
            file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
            Recording = true;
        } else {
            if (RecordToFile) {
                CopyIn();
            } else {
                WaitForCopy();
            }
            // While a copy is on its way in, PlaybackReady opens the file instead.
            if (!awaitingCopyIn_) {
                file_.setFileName(PathToQ(workingFile_));
                file_.open(QIODevice::ReadOnly);
            }
        }
        DriveState();
    }
    // Outside of playback proper the channels pass straight through, also while recording and
    // while the sample file is still being fetched.
    if (!Active || Recording || awaitingCopyIn_) {
        for (int k = 1; k <= ChannelCount; ++k) SetOutputValue(ChannelOutput(k), GetInputValue(ChannelInput(k)));
    }
    if (!Active || !PlaybackReady()) return;
    // The first frame is due in the step of the "RUN" edge, each later one a period after the
    // step that took the previous one (no catch-up).
    const platform::Clock& clock = platform::GetClock();
    const int64_t now = clock.PerformanceCounter();
    if (stamped_) {
        // At 10000000 ticks per second, 50000 ticks are 5 ms, so a period of 10 ms is not over
        // yet.
        const long double elapsedMs =
            static_cast<long double>(now - lastStamp_) / static_cast<long double>(clock.PerformanceFrequency()) * 1000.0L;
        if (SamplePeriod > elapsedMs) return;
    }
    stamped_ = true;
    // The stamp is the actual time, not the due time: with a period of 10 ms and frames taken at 0
    // and 13 ms, the next is due at 23 ms.
    lastStamp_ = now;
    TakeSample();
}

std::string TBTSampler::GetTypeName() const { return ByLanguage("Sampler", "Sampler", "Sampleur"); }

std::string TBTSampler::GetHintText() {
    std::string text = TGrundBT::GetHintText();
    const std::string name = HintFileName();
    if (!name.empty()) text += "\r" + PathToText(name);
    return text + "\rT = " + std::to_string(SamplePeriod) + " ms";
}

std::string TBTSampler::HintFileName() const { return RecordToFile ? FileNamePart(SampleFileName) : std::string(); }

void TBTSampler::Paint(QPainter* canvas) {
    TGrundBT::Paint(canvas);
    if (canvas == nullptr) return;
    DrawSymbolText(canvas, *this, "SMP", 36, BodyCenterX(*this) - 38, BodyCenterY(*this) - 32);
}

// ReadFromStream takes the fields in this same order, so both have to change together.
void TBTSampler::WriteToStream(QIODevice* stream, TWriter& writer) {
    TGrundBT::WriteToStream(stream, writer);
    writer.WriteInteger(static_cast<int32_t>(ChannelCount));
    writer.WriteInteger(static_cast<int32_t>(SamplePeriod));
    writer.WriteBoolean(RecordToFile);
    writer.WriteBoolean(LoopPlayback);
    writer.WritePath(SampleFileName);
}

void TBTSampler::ReadFromStream(QIODevice* stream, TReader& reader, uint8_t version) {
    TGrundBT::ReadFromStream(stream, reader, version);
    const int32_t count = reader.ReadInteger();
    // A bad count is refused before any setting of the sampler is changed, whereas a bad period is
    // only brought into range: 0 becomes 1.
    if (count < 1 || count > kMaxChannels) throw EReadError("Sampler: channel count out of range");
    const int32_t period = reader.ReadInteger();
    const bool toFile = reader.ReadBoolean();
    const bool loop = reader.ReadBoolean();
    std::string name = reader.ReadPath();
    SamplePeriod = std::clamp<int32_t>(period, 1, kMaxPeriod);
    RecordToFile = toFile;
    LoopPlayback = loop;
    SampleFileName = std::move(name);
    // Comes last, as it rebuilds and renames the pins for the count read.
    SetChannelCount(count);
}

int TBTSampler::EditProperties() {
    TPropDialog& dialog = ComponentDialog(*this);
    TPropScrollbox& page = dialog.Page();
    // The dialog edits these copies; a cancel drops them and leaves the members alone.
    int count = ChannelCount;
    int period = SamplePeriod;
    bool loop = LoopPlayback;
    bool toFile = RecordToFile;
    std::string name = SampleFileName;
    if (StructureRowsAllowed()) page.AddSpinRow(Translate("Kan\xE4le"), count, 1, kMaxChannels, 64);
    page.AddSpinRow(Translate("Abtastrate") + " [ms]", period, 1, kMaxPeriod, 64);
    page.AddCheckRow(Translate("Wiedergabeschleife"), loop);
    page.AddCheckRow(Translate("Aufzeichnung in Datei"), toFile);
    page.AddSaveFileRow(Translate("Datei") + " [*.smp]", name, 0, 200, "Sample (*.smp)|*.smp", "SMP");
    TOptionRows options(page, *this);
    const int result = dialog.ShowModal();
    if (result == 1) {
        ChannelCount = std::clamp(count, 1, kMaxChannels);
        SamplePeriod = std::clamp(period, 1, kMaxPeriod);
        LoopPlayback = loop;
        RecordToFile = toFile;
        SampleFileName = name;
        options.Apply();
    }
    SetChannelCount(ChannelCount);
    return result;
}

}  // namespace nemrix
