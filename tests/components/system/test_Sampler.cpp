// The sampler on a board with virtual time: when frames are taken, how they are stored and played,
// the end of the data with and without loop, the copies to and from the sample file, the working
// file's life, and the record, dialog and hint.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QtEndian>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "common/CircuitHarness.h"
#include "components/ComponentFixture.h"
#include "components/system/BT_Sampler.h"
#include "components/system/DataFolderFixture.h"
#include "core/model/GrundBT.h"
#include "core/model/Props.h"
#include "core/stream/ObjectStream.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

// Frames of single-precision values, as a sample file holds them.
QByteArray Frames(std::initializer_list<float> values) {
    QByteArray out;
    for (float v : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        const uint32_t le = qToLittleEndian(bits);
        out.append(reinterpret_cast<const char*>(&le), 4);
    }
    return out;
}

// A sampler whose "RUN", "P/R" and channel inputs come from one source placed before it; every
// step moves the clock first.
struct SamplerRig {
    CircuitHarness h;
    platform::FakeClock& clock;
    TTestSource& source;
    TBTSampler& sampler;
    int channels;

    SamplerRig(platform::FakeClock& c, int n)
        : clock(c), source(h.Add<TTestSource>(n + 2)), sampler(h.Add<TBTSampler>()), channels(n) {
        sampler.SetChannelCount(n);
        for (int i = 0; i < n + 2; ++i) h.Connect(source, i, sampler, i);
    }
    void Run(bool on, bool record) {
        source.Set(0, on ? 5.0L : 0.0L);
        source.Set(1, record ? 5.0L : 0.0L);
    }
    void In(int k, long double v) { source.Set(k + 1, v); }
    void StepAfterMs(int ms) {
        clock.AdvanceMs(ms);
        h.Step();
    }
    long double Out(int k) const { return CircuitHarness::Out(sampler, sampler.ChannelOutput(k)); }
    bool Rec() const { return CircuitHarness::Out(sampler, sampler.RecOutput()) > 2.5L; }
    bool Play() const { return CircuitHarness::Out(sampler, sampler.PlayOutput()) > 2.5L; }
    QByteArray Working() const { return test::DataFolderTest::Read(sampler.WorkingFileName()); }

    // Records for the given time in 100 ms steps (channel 1 = the time in seconds, channel 2 = 1.1),
    // then lets "RUN" fall.
    void Record(int ms) {
        Run(true, true);
        for (int t = 0; t <= ms; t += 100) {
            In(1, t / 1000.0L);
            if (channels > 1) In(2, 1.1L);
            StepAfterMs(t == 0 ? 0 : 100);
        }
        Run(false, true);
        StepAfterMs(100);
    }
};

class Sampler : public test::DataFolderTest {};

TEST_F(Sampler, RecordsOneFramePerPeriodAsLittleEndianSingles) {
    SamplerRig rig(clock_, 2);
    rig.h.Start();
    rig.Run(true, true);
    rig.In(1, 0);
    rig.StepAfterMs(0);
    EXPECT_TRUE(rig.Rec());
    EXPECT_FALSE(rig.Play());
    EXPECT_EQ(rig.Out(1), 0.0L);  // the outputs follow the inputs while recording
    rig.Run(false, true);
    rig.StepAfterMs(100);
    EXPECT_FALSE(rig.Rec());

    SamplerRig again(clock_, 2);
    again.h.Start();
    again.Record(3500);
    const QByteArray data = again.Working();
    ASSERT_EQ(data.size(), 32);
    EXPECT_EQ(data, Frames({0, 1.1f, 1, 1.1f, 2, 1.1f, 3, 1.1f}));
    EXPECT_EQ(data.mid(4, 4), test::Bytes({0xCD, 0xCC, 0x8C, 0x3F}));
}

TEST_F(Sampler, PlaysTheRecordingInSinglePrecision) {
    SamplerRig rig(clock_, 2);
    rig.h.Start();
    rig.Record(1500);
    rig.In(1, 40);
    rig.In(2, 50);
    rig.Run(true, false);
    rig.StepAfterMs(100);
    EXPECT_TRUE(rig.Play());
    EXPECT_FALSE(rig.Rec());
    EXPECT_EQ(rig.Out(1), 0.0L);
    EXPECT_EQ(rig.Out(2), 1.10000002384185791015625L);
    rig.StepAfterMs(999);
    EXPECT_EQ(rig.Out(1), 0.0L);
    rig.StepAfterMs(1);
    EXPECT_EQ(rig.Out(1), 1.0L);
    // The stop ends playback: both state outputs low.
    rig.h.Stop();
    EXPECT_FALSE(rig.Play());
    EXPECT_FALSE(rig.sampler.Active);
}

TEST_F(Sampler, ReaderCutsFramesByItsOwnChannelCount) {
    Write(DataPath("SAMPLE.SMP"), Frames({1, 2, 3, 4, 5, 6, 7, 8}));  // two frames of four channels
    SamplerRig rig(clock_, 2);
    rig.sampler.RecordToFile = true;
    rig.sampler.LoopPlayback = false;
    rig.h.Start();
    rig.Run(true, false);
    std::vector<long double> seen;
    for (int i = 0; i < 4; ++i) {
        rig.StepAfterMs(i == 0 ? 0 : 1000);
        seen.push_back(rig.Out(1));
        seen.push_back(rig.Out(2));
    }
    EXPECT_EQ(seen, (std::vector<long double>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(Sampler, EndOfDataWithAndWithoutLoop) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        Write(DataPath("SAMPLE.SMP"), Frames({1, 2, 3}) + QByteArray("\x01\x02", 2));  // a part frame at the end
        SamplerRig rig(clock_, 1);
        rig.sampler.RecordToFile = true;
        rig.sampler.LoopPlayback = loop;
        rig.h.Start();
        rig.In(1, 7);
        rig.Run(true, false);
        rig.StepAfterMs(0);
        EXPECT_EQ(rig.Out(1), 1.0L);
        rig.StepAfterMs(1000);
        rig.StepAfterMs(1000);
        EXPECT_EQ(rig.Out(1), 3.0L);
        rig.StepAfterMs(1000);  // the instant after the last frame: the end
        EXPECT_EQ(rig.Out(1), 3.0L);
        EXPECT_EQ(rig.Play(), loop);
        rig.StepAfterMs(100);
        EXPECT_EQ(rig.Out(1), loop ? 3.0L : 7.0L);  // without loop the outputs follow the inputs again
        rig.StepAfterMs(900);
        EXPECT_EQ(rig.Out(1), loop ? 1.0L : 7.0L);
        EXPECT_EQ(rig.Play(), loop);
    }
}

TEST_F(Sampler, CopiesToAndFromTheSampleFile) {
    const QByteArray old = Frames({9});
    Write(DataPath("SAMPLE.SMP"), old);
    SamplerRig rig(clock_, 1);
    rig.h.Start();
    // Record to file off: the sample file stays.
    rig.Record(1000);
    EXPECT_EQ(Read(DataPath("SAMPLE.SMP")), old);
    // On, but the run stops while recording: nothing is copied, the recording stays for playback.
    rig.sampler.RecordToFile = true;
    rig.Run(true, true);
    rig.In(1, 5);
    rig.StepAfterMs(100);
    rig.h.Stop();
    EXPECT_EQ(Read(DataPath("SAMPLE.SMP")), old);
    EXPECT_EQ(rig.Working(), Frames({5}));
    rig.sampler.RecordToFile = false;
    rig.h.Start();
    rig.Run(true, false);
    rig.StepAfterMs(100);
    EXPECT_EQ(rig.Out(1), 5.0L);
    rig.Run(false, false);
    rig.StepAfterMs(100);
    // On: the falling "RUN" after recording copies the recording out.
    rig.sampler.RecordToFile = true;
    rig.Record(1000);
    EXPECT_EQ(Read(DataPath("SAMPLE.SMP")), Frames({0, 1}));
}

TEST_F(Sampler, PlaybackFromFileStoresTheResolvedNameAndEmptiesTheWorkingFileFirst) {
    Write(ProjectFolder + "Takes.smp", Frames({4}));
    SamplerRig rig(clock_, 1);
    rig.sampler.RecordToFile = true;
    rig.sampler.LoopPlayback = false;
    rig.sampler.SampleFileName = "C:\\Messungen\\Takes.smp";
    rig.h.Start();
    rig.Run(true, false);
    rig.StepAfterMs(0);
    EXPECT_EQ(rig.sampler.SampleFileName, ProjectFolder + "Takes.smp");
    EXPECT_EQ(rig.Out(1), 4.0L);
    rig.Run(false, false);
    rig.StepAfterMs(100);

    // No sample file anywhere: the working file (holding a recording) is emptied, and the first
    // instant finds the end.
    rig.sampler.RecordToFile = false;
    rig.Record(1000);
    ASSERT_EQ(rig.Working().size(), 8);
    rig.sampler.RecordToFile = true;
    rig.sampler.SampleFileName = "Missing.smp";
    rig.In(1, 6);
    rig.Run(true, false);
    rig.StepAfterMs(100);
    EXPECT_FALSE(rig.Play());
    EXPECT_EQ(rig.Working(), QByteArray());
    EXPECT_EQ(rig.sampler.SampleFileName, DataPath("Missing.smp"));
    rig.StepAfterMs(100);
    EXPECT_EQ(rig.Out(1), 6.0L);
}

TEST_F(Sampler, FailedCopyOutLeavesTheOldSampleFileWhole) {
    const QByteArray old = Frames({9, 9});
    Write(DataPath("SAMPLE.SMP"), old);
    SamplerRig rig(clock_, 2);
    rig.sampler.RecordToFile = true;
    rig.h.Start();
    rig.Run(true, true);
    rig.StepAfterMs(0);
    rig.StepAfterMs(1000);
    rig.StepAfterMs(1000);
    rig.Run(false, true);
    // A full disk: no file may grow beyond 16 bytes while the copy runs.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    rig.StepAfterMs(100);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(rig.Working().size(), 24);
    EXPECT_EQ(Read(DataPath("SAMPLE.SMP")), old);
    EXPECT_EQ(QDir(QString::fromStdString(DataPath(""))).entryList(QDir::Files), QStringList{"SAMPLE.SMP"});
}

TEST_F(Sampler, CopyInTakesOnlyRegularFilesOfBoundedSize) {
    // A sparse file one byte beyond the bound takes no room on the disk.
    const std::string oversized = ProjectFolder + "Huge.smp";
    {
        QFile huge(QString::fromStdString(oversized));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(TBTSampler::kMaxSampleFileBytes + 1));
    }
    const std::string fifo = ProjectFolder + "Pipe.smp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Each refused source leaves the working file empty, and the first instant finds the end.
    for (const std::string& source : {std::string("/dev/zero"), fifo, ProjectFolder, oversized}) {
        SCOPED_TRACE(source);
        SamplerRig rig(clock_, 1);
        rig.sampler.RecordToFile = false;
        rig.sampler.LoopPlayback = false;
        rig.h.Start();
        rig.Record(1000);
        ASSERT_EQ(rig.Working().size(), 8);
        rig.sampler.RecordToFile = true;
        rig.sampler.SampleFileName = source;
        rig.In(1, 6);
        rig.Run(true, false);
        rig.StepAfterMs(100);
        EXPECT_FALSE(rig.sampler.Copying());
        EXPECT_FALSE(rig.Play());
        EXPECT_EQ(rig.Working(), QByteArray());
        rig.h.Stop();
    }
}

TEST_F(Sampler, ALargeSampleFileIsCopiedOffTheStep) {
    // 2 MiB of frames: the copy runs beside the steps, playback begins once it has ended.
    QByteArray frames;
    for (int i = 0; i < (2 << 20) / 4; ++i) frames += Frames({static_cast<float>(i % 1000)});
    Write(ProjectFolder + "Long.smp", frames);
    SamplerRig rig(clock_, 1);
    rig.sampler.RecordToFile = true;
    rig.sampler.SampleFileName = ProjectFolder + "Long.smp";
    rig.h.Start();
    rig.In(1, 77);
    rig.Run(true, false);
    rig.StepAfterMs(0);
    EXPECT_TRUE(rig.Play());
    rig.sampler.WaitForCopy();
    EXPECT_EQ(rig.Working(), frames);
    rig.StepAfterMs(0);
    EXPECT_EQ(rig.Out(1), 0.0L);
    rig.StepAfterMs(1000);
    EXPECT_EQ(rig.Out(1), 1.0L);
    // A recording of that size copied out: the falling edge starts the copy, the stop waits for it.
    rig.Run(false, false);
    rig.StepAfterMs(100);
    rig.sampler.SampleFileName = DataPath("Copy.smp");
    rig.Run(true, true);
    rig.StepAfterMs(100);
    Write(rig.sampler.WorkingFileName(), frames);  // as if recorded for a long time
    rig.Run(false, true);
    rig.StepAfterMs(100);
    rig.h.Stop();
    EXPECT_FALSE(rig.sampler.Copying());
    EXPECT_EQ(Read(DataPath("Copy.smp")), frames);
}

TEST_F(Sampler, WorkingFileLivesWithTheComponent) {
    auto sampler = NewObject<TBTSampler>();
    const QFileInfo info(QString::fromStdString(sampler->WorkingFileName()));
    EXPECT_TRUE(info.exists());
    EXPECT_EQ(info.size(), 0);
    EXPECT_TRUE(info.fileName().startsWith("SMP"));
    EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    auto other = NewObject<TBTSampler>();
    EXPECT_NE(other->WorkingFileName(), sampler->WorkingFileName());
    const QString working = info.absoluteFilePath();
    sampler.reset();
    EXPECT_FALSE(QFile::exists(working));
}

TEST_F(Sampler, PinsRecordDialogAndHint) {
    auto sampler = NewObject<TBTSampler>();
    EXPECT_EQ(sampler->TypeTag, "SMP");
    EXPECT_EQ(sampler->HelpContext, 18575);
    std::vector<std::string> in, out;
    for (const auto& pin : sampler->Inputs) in.push_back(pin->PinLabel);
    for (const auto& pin : sampler->Outputs) out.push_back(pin->PinLabel);
    EXPECT_EQ(in, (std::vector<std::string>{"RUN", "P/R", "E1", "E2", "E3", "E4"}));
    EXPECT_EQ(out, (std::vector<std::string>{"A4", "A3", "A2", "A1", "PLY", "REC"}));  // output 0 at the bottom

    const std::string hintOff = sampler->GetHintText();
    EXPECT_TRUE(EndsWith(hintOff, "\rSampler\rT = 1000 ms")) << hintOff;
    sampler->RecordToFile = true;
    const std::string hintOn = sampler->GetHintText();
    EXPECT_TRUE(EndsWith(hintOn, "\rSampler\rSAMPLE.SMP\rT = 1000 ms")) << hintOn;

    sampler->SetChannelCount(3);
    sampler->SamplePeriod = 250;
    sampler->LoopPlayback = false;
    sampler->SampleFileName = "/data/x.smp";
    const QByteArray record = test::RecordOf(*sampler);
    QByteArray expected = test::RecordOf(*sampler, true);
    {
        QBuffer buffer(&expected);
        buffer.open(QIODevice::Append);
        TWriter writer(&buffer);
        writer.WriteInteger(3);
        writer.WriteInteger(250);
        writer.WriteBoolean(true);
        writer.WriteBoolean(false);
        writer.WriteString("/data/x.smp");
    }
    EXPECT_EQ(record, expected);
    auto reread = NewObject<TBTSampler>();
    test::ReadRecord(*reread, record);
    EXPECT_EQ(reread->ChannelCount, 3);
    EXPECT_EQ(reread->Outputs.size(), 5u);
    EXPECT_EQ(test::RecordOf(*reread), record);

    test::TScriptedPresenter presenter;
    presenter.Edit = [](TPropDialog& dialog) {
        test::TScriptedPresenter::Row<TSpinProp>(dialog, "Kan\xE4le")->SpinEditor().SetValue(16);
        test::TScriptedPresenter::Row<TSpinProp>(dialog, "Abtastrate [ms]")->SpinEditor().SetValue(10);
    };
    ASSERT_EQ(reread->EditProperties(), 1);
    EXPECT_EQ(presenter.HelpContext, 18575);
    EXPECT_EQ(presenter.RowCaptions,
              (std::vector<std::string>{"Kan\xE4le", "Abtastrate [ms]", "Wiedergabeschleife", "Aufzeichnung in Datei",
                                        "Datei [*.smp]", "Optionen", "Name", "Zur Laufzeit einstellbar"}));
    EXPECT_EQ(reread->ChannelCount, 16);
    EXPECT_EQ(reread->SamplePeriod, 10);
    EXPECT_EQ(reread->Inputs.size(), 18u);
    SetRunningFlag(true);
    presenter.Edit = nullptr;
    reread->EditProperties();
    SetRunningFlag(false);
    EXPECT_EQ(presenter.RowCaptions.front(), "Abtastrate [ms]");
    EXPECT_EQ(presenter.RowCaptions.back(), "Datei [*.smp]");

    const char* names[] = {"Sampler", "Sampler", "Sampleur"};
    for (int lang = 0; lang < 3; ++lang) {
        test::ScopedLanguage language(lang);
        EXPECT_EQ(sampler->GetTypeName(), names[lang]);
    }
}

}  // namespace
}  // namespace nemrix
