// The audio input on the fake wave-input device and virtual time (counter at 1 GHz), and the sound
// module with a recording sound player: which frame each step shows, how buffers circulate, what
// an open failure shows, which edges play which name, and both records and dialogs.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "components/ComponentFixture.h"
#include "components/system/AudioInput.h"
#include "components/system/BT_Audio_Trigger.h"
#include "components/system/Bt_sound.h"
#include "components/system/DataFolderFixture.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/text/formats.h"
#include "platform/Clock.h"
#include "platform/Sound.h"
#include "platform/WaveInput.h"

namespace nemrix {
namespace {

using platform::kWaveDone;
using platform::kWaveInQueue;
using platform::kWavePrepared;
using test::CircuitHarness;
using test::TScriptedPresenter;
using test::TTestSource;
using Frames = std::vector<std::pair<int16_t, int16_t>>;

// Signed, to match the loop index. The times in the tests rest on a buffer lasting 250 ms: 11025
// frames at 44100 per second.
constexpr int kFrames = static_cast<int>(TBTAudioTrigger::kBufferFrames);

// One buffer's worth of frames made by the function of the frame index.
template <class F>
Frames Buffer(F frame) {
    Frames frames;
    for (int i = 0; i < kFrames; ++i) frames.push_back(frame(i));
    return frames;
}

// Replaces the clock, the wave devices and the message output, so that a run depends on nothing
// but the test. Time moves when a test advances it, and a buffer fills when a test calls
// CaptureFrames.
class AudioInputTest : public ::testing::Test {
protected:
    AudioInputTest() {
        system.Names = {QStringLiteral("Mikrofon"), QStringLiteral("Line-In")};
        // The hook captures this fixture, so the destructor has to clear it before the fixture's
        // memory goes.
        SetAudioMessageHook([this](const std::string& caption, const std::string& text) {
            messages.emplace_back(caption, text);
        });
    }
    ~AudioInputTest() override { SetAudioMessageHook({}); }

    // A component on a board, run prepared with the given selection.
    TBTAudioTrigger& Start(int selection) {
        // The selection is set before the start because the run start is what opens the device.
        TBTAudioTrigger& audio = h.Add<TBTAudioTrigger>();
        audio.InputSelection = selection;
        h.Start();
        return audio;
    }
    // Steps at the given times (ms from the run start) and the left samples shown.
    std::vector<int> LeftAt(TBTAudioTrigger& audio, const std::vector<int>& times) {
        // Times count from the run start and not from the call before, so they must not go down,
        // even across calls. After a step at 3, a time of 50 advances the clock by 47.
        std::vector<int> shown;
        for (int t : times) {
            clock.AdvanceMs(t - now);
            now = t;
            h.Step();
            shown.push_back(audio.LastLeft);
        }
        return shown;
    }

    platform::FakeClock clock;
    platform::ScopedClock clockGuard{clock};
    platform::FakeWaveInputSystem system;
    test::ScopedLanguage english{1};
    std::vector<std::pair<std::string, std::string>> messages;
    // Declared after the clock, the devices and the messages, so it is destroyed before them and
    // its components never outlive what they use.
    CircuitHarness h;
    // The time in ms of the last step made by LeftAt; it is kept between calls.
    int now = 0;
};

TEST_F(AudioInputTest, OutputsFollowTheSamplesInPercentLeftOnTheUpperOutput) {
    struct Case {
        int16_t left, right;
        long double l, r;
    };
    // Full scale is 32767, so the most negative sample goes slightly past it: -32768 / 32767 * 100
    // is -100.003, and -16384 gives -50.0015.
    const Case cases[] = {
        {32767, 0, 100.0L, 0.0L},
        {0, 0, 0.0L, 0.0L},
        {-32768, 32767, -100.003L, 100.0L},
        {0, -16384, 0.0L, -50.0015L},
    };
    for (const Case& c : cases) {
        // A new run for each case starts with empty buffers, so no sample of the case before can
        // show.
        CircuitHarness run;
        TBTAudioTrigger& audio = run.Add<TBTAudioTrigger>();
        audio.InputSelection = 1;
        run.Start();
        // Captured after the start, when the buffers are queued to take it. All frames are alike,
        // so the result does not depend on which one the step picks.
        system.CaptureFrames(Buffer([&c](int) { return std::make_pair(c.left, c.right); }));
        run.Step();
        // The expected percentages are rounded to a few decimals, hence the wide tolerance.
        EXPECT_NEAR(static_cast<double>(CircuitHarness::Out(audio, 1)), static_cast<double>(c.l), 1e-3) << c.left;
        EXPECT_NEAR(static_cast<double>(CircuitHarness::Out(audio, 0)), static_cast<double>(c.r), 1e-3) << c.right;
        run.Stop();
    }
    TBTAudioTrigger audio;
    EXPECT_EQ(audio.Outputs[TBTAudioTrigger::kOutLeft]->PinLabel, "L");
    EXPECT_EQ(audio.Outputs[TBTAudioTrigger::kOutRight]->PinLabel, "R");
    EXPECT_EQ(TBTAudioTrigger::kOutLeft, 1);
}

// Walks one run through its buffers: a step picks the frame by the time since the current buffer
// was taken, and a buffer that is used up gives way to the next done one and is queued again.
TEST_F(AudioInputTest, EachStepShowsTheFrameOfTheElapsedTimeAndBuffersCirculate) {
    TBTAudioTrigger& audio = Start(1);
    // Selection 1 opens device 0, because entry 0 of the list stands for no device.
    EXPECT_EQ(system.Calls, (std::vector<std::string>{"open 0", "start"}));
    EXPECT_EQ(system.LastFormat.SamplesPerSec, 44100u);
    for (const platform::WaveHeader& header : audio.Headers) {
        // Bytes, not a sample rate: 11025 frames of two 16-bit samples take 4 bytes each, 44100 in
        // all.
        EXPECT_EQ(header.BufferLength, 44100u);
        EXPECT_EQ(header.Flags, kWavePrepared | kWaveInQueue);
    }
    // Buffer 0 holds a ramp, buffer 1 a falling one.
    system.CaptureFrames(Buffer([](int i) { return std::make_pair(int16_t(i), int16_t(0)); }));
    // Starts at -1 and falls by one every two frames. The ramp in buffer 0 is never negative, so
    // the sign of a sample tells which buffer it came from.
    system.CaptureFrames(Buffer([](int i) { return std::make_pair(int16_t(-1 - i / 2), int16_t(0)); }));
    // One ms is 44.1 frames and the fraction is dropped: 3 ms give 132.3, so frame 132.
    EXPECT_EQ(LeftAt(audio, {0, 1, 2, 3}), (std::vector<int>{0, 44, 88, 132}));
    // Slow steps skip frames.
    EXPECT_EQ(LeftAt(audio, {50, 100, 150, 200, 249}), (std::vector<int>{2205, 4410, 6615, 8820, 10980}));
    // Used up: the next done buffer in index order, from its start.
    EXPECT_EQ(LeftAt(audio, {250}), (std::vector<int>{-1}));
    EXPECT_EQ(audio.Current, 1);
    EXPECT_EQ(audio.Headers[0].Flags, 0u);  // unprepared, done cleared
    // The time counts from the switch at 250, not from the run start: 10 ms into buffer 1 is frame
    // 441, and -1 - 441 / 2 is -221.
    EXPECT_EQ(LeftAt(audio, {260}), (std::vector<int>{-1 - 441 / 2}));
    // Giving a buffer back takes two steps: the switch at 250 left it unprepared, and the step at
    // 260 prepared and queued it.
    EXPECT_EQ(audio.Headers[0].Flags, kWavePrepared | kWaveInQueue);  // queued again
    // No buffer done when buffer 1 is used up: the outputs keep the last sample.
    const std::vector<int> kept = LeftAt(audio, {499, 500, 600});
    // 499 is 249 ms into buffer 1, so frame 10980 with the sample -5491. At 500 its 250 ms are
    // over.
    EXPECT_EQ(kept[0], -1 - 10980 / 2);
    EXPECT_EQ(kept[1], kept[0]);
    EXPECT_EQ(kept[2], kept[0]);
    EXPECT_NEAR(static_cast<double>(CircuitHarness::Out(audio, 1)), kept[0] / 32767.0 * 100.0, 1e-9);
    // Buffers 2 and 3 fill, then buffer 0 again: they are taken in index order (0, 2, 3), and
    // buffer 1, queued last, is still empty.
    system.CaptureFrames(Buffer([](int) { return std::make_pair(int16_t(2), int16_t(0)); }));
    system.CaptureFrames(Buffer([](int) { return std::make_pair(int16_t(3), int16_t(0)); }));
    system.CaptureFrames(Buffer([](int) { return std::make_pair(int16_t(4), int16_t(0)); }));
    // At 601 the component has been waiting, so it takes buffer 0 with the 4 at once. The next two
    // steps come a full buffer later, 250 ms each, and take 2 and 3. At 1351 buffer 3 is used up
    // too, nothing else is done, and the 3 stays.
    EXPECT_EQ(LeftAt(audio, {601, 851, 1101, 1351}), (std::vector<int>{4, 2, 3, 3}));
    EXPECT_EQ(audio.Current, 3);
    h.Stop();
    // Calls has grown since the start: the device was opened and started once for the whole run,
    // however often the buffers went round, and is stopped before it is closed.
    EXPECT_EQ(system.Calls, (std::vector<std::string>{"open 0", "start", "stop", "close"}));
}

TEST_F(AudioInputTest, NoDeviceOpensNothingAndAFailureIsShownOnceWhileTheRunGoesOn) {
    struct Case {
        const char* name;
        int selection;
        std::vector<std::string> calls;
        std::size_t messages;
    };
    const QString longError(300, QLatin1Char('e'));
    // Keyed by device number: device 1 fails, which is selection 2 in the list.
    system.Failing = {{1, longError}};
    const Case cases[] = {
        {"no device", 0, {}, 0},
        {"beyond the list", 7, {}, 0},
        {"read as negative", -5, {}, 0},
        {"failing", 2, {"open 1"}, 1},
    };
    for (const Case& c : cases) {
        // The devices and messages belong to the fixture and are shared by the cases, so the
        // record of the case before is cleared.
        system.Calls.clear();
        messages.clear();
        CircuitHarness run;
        TBTAudioTrigger& audio = run.Add<TBTAudioTrigger>();
        audio.InputSelection = c.selection;
        run.Start();
        // Three steps over 600 ms, more than two buffers long, so a component that tried to open
        // again while running would add calls and messages.
        for (int i = 0; i < 3; ++i) {
            clock.AdvanceMs(200);
            run.Step();
        }
        EXPECT_EQ(CircuitHarness::Out(audio, 0), 0.0L) << c.name;
        EXPECT_EQ(CircuitHarness::Out(audio, 1), 0.0L) << c.name;
        run.Stop();
        EXPECT_EQ(system.Calls, c.calls) << c.name;
        ASSERT_EQ(messages.size(), c.messages) << c.name;
        // A selection that cannot be opened is kept and not reset to no device.
        EXPECT_EQ(audio.InputSelection, c.selection) << c.name;
    }
    // Still holds the messages of the last case, so the failing case has to stay at the end of the
    // table.
    EXPECT_EQ(messages[0].first, "Audio Device");
    // The error of 300 characters is cut to 255.
    EXPECT_EQ(messages[0].second, std::string(255, 'e'));
}

TEST_F(AudioInputTest, DeviceListAndDeviceNumber) {
    // The names are read when the object is made, in the language set at that moment; just the
    // first entry, which stands for no device, is translated.
    for (const auto& [language, none] : {std::pair{0, "KEIN"}, {1, "NONE"}, {2, "AUCUN"}}) {
        test::ScopedLanguage scope(language);
        EXPECT_EQ(TAudioInput().DeviceNames, (std::vector<std::string>{none, "Mikrofon", "Line-In"}));
    }
    TAudioInput input;
    EXPECT_EQ(input.DeviceID(), 0);
    // Numbers here count devices from 0, one less than the list's entries, and -1 means none;
    // opening then does nothing.
    input.SetDeviceID(-1);
    input.Open();
    EXPECT_FALSE(input.IsOpen());
    input.SetDeviceID(0);
    input.Open();
    input.Open();  // open already: nothing
    input.Start();
    EXPECT_TRUE(input.IsOpen());
    input.SetDeviceID(1);  // closed and reopened with the new number
    EXPECT_TRUE(input.IsOpen());
    input.SetDeviceID(2);  // beyond the count: only closed
    EXPECT_FALSE(input.IsOpen());
    input.SetDeviceID(0);  // closed before: stays closed
    EXPECT_FALSE(input.IsOpen());
    // The first Open, with -1, and the repeated one left no entry. Changing to 1 stops, closes and
    // opens again but does not start, so going beyond the list later closes without a stop.
    EXPECT_EQ(system.Calls, (std::vector<std::string>{"open 0", "start", "stop", "close", "open 1", "close"}));
    // A number beyond the list counts as no device and not as a failure, so nothing is reported.
    EXPECT_TRUE(messages.empty());
}

TEST_F(AudioInputTest, RecordDialogAndLook) {
    TBTAudioTrigger audio;
    EXPECT_EQ(audio.TypeTag, "AUD");
    EXPECT_EQ(audio.GetTypeName(), "Audio input");
    EXPECT_EQ(audio.HelpContext, 18566);
    // 7 is beyond the fake list: a record made where more devices exist must keep its selection
    // here.
    for (int selection : {2, 7}) {
        audio.InputSelection = selection;
        const QByteArray record = test::RecordOf(audio);
        TBTAudioTrigger read;
        test::ReadRecord(read, record);
        EXPECT_EQ(read.InputSelection, selection);
        // Writing the read component again gives the same bytes, so nothing is lost or added on
        // the way.
        EXPECT_EQ(test::RecordOf(read), record);
    }

    struct Case {
        const char* name;
        int stored;
        int shown;
        int pick;  // -1: none
        int result;
        int after;
        const char* absent;  // the entry of a device this machine lacks, after the list
    };
    const Case cases[] = {
        {"pick", 0, 0, 2, 1, 2, nullptr},
        {"beyond the list shown by its number and kept", 7, 7, -1, 1, 7, "Audio input #7"},
        {"cancel", 1, 1, 2, 2, 1, nullptr},
    };
    for (const Case& c : cases) {
        TScriptedPresenter presenter;
        presenter.Result = c.result;
        // Runs while EditProperties has the dialog open and plays the user. A failed ASSERT leaves
        // just this lambda.
        presenter.Edit = [&c](TPropDialog& dialog) {
            auto* row = TScriptedPresenter::Row<TComboProp>(dialog, "Input");
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->ComboEditor().ComboWidth(), 180) << c.name;
            EXPECT_EQ(row->ComboEditor().ItemIndex(), c.shown) << c.name;
            std::vector<std::string> items{"NONE", "Mikrofon", "Line-In"};
            if (c.absent != nullptr) items.push_back(c.absent);
            EXPECT_EQ(row->ComboEditor().Items(), items) << c.name;
            // The index stays at the stored 7 although the added entry is the fourth item, so for
            // a lacking device the text is compared with the entry itself and not looked up by
            // index.
            EXPECT_EQ(row->ComboEditor().Text(), c.absent != nullptr ? c.absent : items[static_cast<std::size_t>(c.shown)])
                << c.name;
            if (c.pick >= 0) row->ComboEditor().UserSelect(c.pick);
        };
        TBTAudioTrigger edited;
        edited.InputSelection = c.stored;
        // Result 1 stores the pick and 2 drops it: the cancel case picks entry 2 but keeps its 1.
        EXPECT_EQ(edited.EditProperties(), c.result);
        EXPECT_EQ(edited.InputSelection, c.after) << c.name;
        EXPECT_EQ(presenter.HelpContext, 18566);
        EXPECT_EQ(presenter.Caption, QStringLiteral("Audio input"));
        EXPECT_EQ(presenter.RowCaptions,
                  (std::vector<std::string>{"Input", "Options", "Name", "Configurable at run-time"}));
    }
    // Opening the dialog touched no device.
    EXPECT_TRUE(system.Calls.empty());
}

// ---- the sound module

class RecordingPlayer : public platform::SoundPlayer {
public:
    // Registers itself as the global player for its lifetime. The destructor sets none and does
    // not restore an earlier one, so two of them must not overlap.
    RecordingPlayer() { platform::SetSoundPlayer(this); }
    ~RecordingPlayer() override { platform::SetSoundPlayer(nullptr); }
    void PlayFile(const QString& fileName) override { Played.push_back(fileName); }
    void StopPlayback() override {}
    std::vector<QString> Played;
};

TEST(SoundModule, PlaysOncePerFallingEdgeTheNameOfTheRunStart) {
    struct Case {
        const char* name;
        std::vector<long double> levels;  // empty: the trigger unconnected
        std::size_t plays;
    };
    // A play needs a fall from high to low between two steps. A low level at the start is no fall,
    // and staying low does not play again, so 5, 0, 5, 0, 5, 0 gives three.
    const Case cases[] = {
        {"unconnected", {}, 0},
        {"held low from the start", {0, 0, 0}, 0},
        {"one edge, low held", {5, 0, 0, 0}, 1},
        {"rising edges do nothing", {0, 5, 5}, 0},
        {"quick edges each play", {5, 0, 5, 0, 5, 0}, 3},
    };
    for (const Case& c : cases) {
        RecordingPlayer player;
        CircuitHarness h;
        // The source steps before the sound, which sees each level in the same step.
        TTestSource* source = c.levels.empty() ? nullptr : &h.Add<TTestSource>();
        TBTSound& sound = h.Add<TBTSound>();
        sound.FileName = "/sounds/bell.wav";
        if (source != nullptr) h.Connect(*source, 0, sound, 0);
        h.Start();
        // The source is still low here, so a first level of 0 is not an edge. For the unconnected
        // case, which has no levels, these are the only steps.
        h.Step(2);
        for (long double level : c.levels) {
            // The source is null just when the levels are empty, and then this loop does not run.
            source->Set(0, level);
            h.Step();
        }
        EXPECT_EQ(player.Played, std::vector<QString>(c.plays, QStringLiteral("/sounds/bell.wav"))) << c.name;
        h.Stop();
    }
    // A name changed during a run plays from the next run on.
    RecordingPlayer player;
    CircuitHarness h;
    TTestSource& source = h.Add<TTestSource>();
    TBTSound& sound = h.Add<TBTSound>();
    h.Connect(source, 0, sound, 0);
    sound.FileName = "/a.wav";
    // The first run starts with a.wav and is renamed to b.wav before its edge, yet plays a.wav.
    // The second starts with b.wav and plays that; c.wav is set too late to be heard.
    for (const char* next : {"/b.wav", "/c.wav"}) {
        h.Start();
        sound.FileName = next;
        source.Set(0, 5);
        h.Step();
        source.Set(0, 0);
        h.Step();
        h.Stop();
    }
    EXPECT_EQ(player.Played, (std::vector<QString>{QStringLiteral("/a.wav"), QStringLiteral("/b.wav")}));
}

// Needs the temporary folders because reading a record looks for the named file on the disk.
class SoundRecordTest : public test::DataFolderTest {};

TEST_F(SoundRecordTest, NameIsStoredRawIn256BytesAndFoundAsADataFile) {
    test::ScopedLanguage english(1);
    TBTSound sound;
    EXPECT_EQ(sound.TypeTag, "SND");
    EXPECT_EQ(sound.GetTypeName(), "Sound module");
    EXPECT_EQ(sound.HelpContext, 18550);
    EXPECT_EQ(sound.Inputs[0]->PinLabel, "|E");
    // The size of the record without the name field, which follows it as 256 bytes: one length
    // byte and room for 255 characters.
    const int base = static_cast<int>(test::RecordOf(sound, true).size());
    EXPECT_EQ(test::RecordOf(sound).mid(base), QByteArray(256, '\0'));

    // A name of exactly 255 characters (an existing file in the project folder) survives.
    const std::string folder = Path("proj/");
    // Fills the name with "n" up to exactly 255 characters, the 4 being ".wav". The file has to
    // exist, since a missing one would be read back as a path in the data folder.
    const std::string longName = folder + std::string(255 - folder.size() - 4, 'n') + ".wav";
    ASSERT_EQ(longName.size(), 255u);
    Write(longName, "RIFF");
    Write(Path("proj/bell.wav"), "RIFF");
    sound.FileName = longName;
    QByteArray record = test::RecordOf(sound);
    ASSERT_EQ(record.size(), base + 256);
    // Through an unsigned type, because a plain char may be signed and would give -1.
    EXPECT_EQ(static_cast<uint8_t>(record[base]), 255);
    TBTSound read;
    test::ReadRecord(read, record);
    EXPECT_EQ(read.FileName, longName);

    // A longer one is stored as its first 255 characters.
    sound.FileName = longName + "xyz";
    record = test::RecordOf(sound);
    ASSERT_EQ(record.size(), base + 256);
    // Skips the length byte, so the comparison covers the characters alone; the added "xyz" is
    // gone.
    EXPECT_EQ(record.mid(base + 1).toStdString(), longName);

    struct Case {
        const char* name;
        QByteArray stored;  // length byte and characters; the rest is filled with garbage
        std::string expected;
    };
    // The first byte is the length: 0x12 is 18, the characters of the whole old path. That literal
    // is split because the "C" after it is a hex digit and would join the escape. The empty name
    // needs its size given, as the text would otherwise end at the zero byte.
    const Case cases[] = {
        {"old folder, file in the project", QByteArray("\x12" "C:\\Sounds\\bell.wav"), Path("proj/bell.wav")},
        {"missing file: the data folder", QByteArray("\x05x.wav"), DataPath("x.wav")},
        {"empty", QByteArray("\x00", 1), ""},
    };
    for (const Case& c : cases) {
        // Garbage after the name fills the field up to 256 bytes; a reader that went past the
        // stored length would bring it into FileName.
        QByteArray raw = c.stored;
        while (raw.size() < 256) raw.append(static_cast<char>(0xA5));
        TBTSound garbage;
        test::ReadRecord(garbage, test::RecordOf(garbage, true) + raw);
        EXPECT_EQ(garbage.FileName, c.expected) << c.name;
    }

    // Hint and packaging.
    sound.FileName = "C:\\Sounds\\bell.wav";
    // Compares the hint from its last carriage return on: the file's name without its folder.
    EXPECT_EQ(sound.GetHintText().substr(sound.GetHintText().rfind('\r')), "\rbell.wav");
    // The package takes the file where a trigger plays it.
    EXPECT_EQ(sound.PackageFiles(), std::vector<std::string>{LocalFilePath("C:\\Sounds\\bell.wav")});
    EXPECT_EQ(TBTSound::SoundFilePath(sound.FileName), LocalFilePath("C:\\Sounds\\bell.wav"));
    sound.FileName.clear();
    // Without a name the hint has no line for it and equals that of a new component.
    EXPECT_EQ(sound.GetHintText(), TBTSound().GetHintText());
    EXPECT_TRUE(sound.PackageFiles().empty());
}

TEST(SoundModule, DialogEditsACopyStoredBackCutTo255) {
    test::ScopedLanguage english(1);
    struct Case {
        const char* name;
        std::string typed;
        int result;
        std::string after;
    };
    // "/" and 300 letters make 301 characters; the first 255 are kept, so "/" and 254 letters.
    const Case cases[] = {
        {"ok", "/snd/ding.wav", 1, "/snd/ding.wav"},
        {"too long", "/" + std::string(300, 'a'), 1, "/" + std::string(254, 'a')},
        {"cancel", "/snd/other.wav", 2, "/old.wav"},
    };
    for (const Case& c : cases) {
        TScriptedPresenter presenter;
        presenter.Result = c.result;
        // The text goes into the dialog's row; the component takes it when the result is 1, and
        // after a cancel it still has "/old.wav".
        presenter.Edit = [&c](TPropDialog& dialog) {
            auto* row = TScriptedPresenter::Row<TFileProp>(dialog, "File [*.wav]");
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->FileEditor().Filter(), "Wave (*.wav)|*.wav");
            EXPECT_EQ(row->FileEditor().DefaultExt(), "WAV");
            EXPECT_EQ(row->FileEditor().EditWidth(), 300);
            EXPECT_EQ(row->FileEditor().Text(), "/old.wav");
            row->FileEditor().SetText(c.typed);
        };
        TBTSound sound;
        // A caption of its own titles the dialog, where the audio input above, which has none,
        // shows its type name.
        sound.SetCaption("Gong");
        sound.FileName = "/old.wav";
        EXPECT_EQ(sound.EditProperties(), c.result);
        EXPECT_EQ(sound.FileName, c.after) << c.name;
        EXPECT_EQ(presenter.Caption, QStringLiteral("Gong"));
        EXPECT_EQ(presenter.HelpContext, 18550);
        EXPECT_EQ(presenter.RowCaptions,
                  (std::vector<std::string>{"File [*.wav]", "Options", "Name", "Configurable at run-time"}));
    }
}

}  // namespace
}  // namespace nemrix
