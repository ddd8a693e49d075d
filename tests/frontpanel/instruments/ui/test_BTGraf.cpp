// The Y(t) recorder component on a circuit with its element and a fake tick source: edges on REC,
// STP and PLY, the element's buttons, sampling with nominal times, the minute counting of long
// intervals, display batches, playback, the automatic save and the run's end.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/model/Props.h"
#include "core/text/PinValueText.h"
#include "core/text/formats.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/instruments/Bt_graf.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_Yt_Schreiber.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/instruments/ui/Schreiber_Graf.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "uikit/KitStartup.h"
#include "uikit/KitTimer.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

using test::CircuitHarness;
using test::TTestSource;

class RecorderComponentTest : public ::testing::Test {
protected:
    RecorderComponentTest() : clock(QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9))) {}

    void SetUp() override {
        RegisterInstrumentElements();
        RegisterInstrumentComponents();
        savedProgram = ProgramFolder;
        ProgramFolder = PathFromQ(program.path()) + "/";
        SetApplicationExceptionHandler([this](std::exception_ptr) { ++errors; });
    }
    void TearDown() override {
        SetApplicationExceptionHandler(nullptr);
        ProgramFolder = savedProgram;
    }

    // The component with its element, as the coupling makes them; sources drive REC, STP, E1, E2
    // (and PLY with playback).
    void Build(bool playback = false) {
        // The source first: the recorder sees in a step what the source drives in it.
        src = &h.Add<TTestSource>(5);
        recorder = &h.Add<TBTGraf>();
        if (playback) recorder->SetAllowPlayback(true);
        // The wires as the board editor marks them.
        for (int i = 0; i < 4; ++i) {
            h.Connect(*src, i, *recorder, i);
            recorder->Inputs[static_cast<std::size_t>(i)]->WireAttached = true;
        }
        if (playback) h.Connect(*src, 4, *recorder, 6);
        for (int i = 0; i < 5; ++i) src->Set(i, 5);
        element = std::make_unique<TFPGraf>();
        element->setMinimumSize(0, 0);
        element->resize(432, 272);  // a grid 400 pixels wide
        element->show();
        element->LinkedComponent = recorder;
        recorder->SetFrontElement(element.get());
        recorder->ConnectElement();
    }
    // Timer ticks for the given milliseconds, handed over as the timer's messages.
    void Tick(int64_t ms) {
        ticks.AdvanceMs(ms);
        QCoreApplication::sendPostedEvents();
    }
    void SetTimebase(int index) {
        element->TimebaseIndex = static_cast<int16_t>(index);
        element->SetTimebaseIndex();
    }

    test::ScopedLanguage german{0};
    platform::FakeClock clock;
    platform::ScopedClock scopedClock{clock};
    FakeTickSource ticks{&clock};
    ScopedTickSource scopedTicks{ticks};
    platform::ScopedLocale locale{platform::LocaleSettings::German()};
    QTemporaryDir program;
    std::string savedProgram;
    int errors = 0;
    CircuitHarness h;
    TBTGraf* recorder = nullptr;
    TTestSource* src = nullptr;
    std::unique_ptr<TFPGraf> element;
};

TEST_F(RecorderComponentTest, PinsRecordAndTypeName) {
    TBTGraf& plain = h.Add<TBTGraf>();
    EXPECT_EQ(plain.TypeTag, "YT");
    EXPECT_EQ(plain.ElementClassName, "TFPGraf");
    EXPECT_EQ(plain.HelpContext, 18065);
    EXPECT_EQ(plain.GetTypeName(), "Y(t)-Schreiber");
    ASSERT_EQ(plain.Inputs.size(), 6u);
    EXPECT_EQ(plain.Inputs[0]->PinLabel, "|REC");
    EXPECT_EQ(plain.Inputs[5]->PinLabel, "E4");
    EXPECT_TRUE(plain.Outputs.empty());
    plain.SetAllowPlayback(true);
    ASSERT_EQ(plain.Inputs.size(), 7u);
    ASSERT_EQ(plain.Outputs.size(), 6u);
    EXPECT_EQ(plain.Inputs[6]->PinLabel, "|PLY");
    EXPECT_EQ(plain.Outputs[0]->PinLabel, "REC");
    EXPECT_EQ(plain.Outputs[5]->PinLabel, "O1");

    // The playback flag is read from version 40 on.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        plain.WriteToStream(&buffer, writer);
    }
    for (const int version : {40, 39}) {
        QBuffer in;
        in.setData(buffer.data());
        in.open(QIODevice::ReadOnly);
        TReader reader(&in);
        auto copy = NewObject<TBTGraf>();
        copy->ReadFromStream(&in, reader, static_cast<uint8_t>(version));
        // The pins come from the component record either way.
        EXPECT_EQ(copy->AllowPlayback, version >= 40) << version;
        EXPECT_EQ(copy->Inputs.size(), 7u) << version;
        EXPECT_EQ(copy->Inputs[6]->PinLabel, "|PLY") << version;
    }

    elemtest::ScopedPresenter presenter([](TPropDialog& d) {
        elemtest::FindRow<TCheckProp>(d, "Wiedergabe")->CheckEditor().SetChecked(false);
        return 1;
    });
    EXPECT_EQ(plain.EditProperties(), 1);
    EXPECT_FALSE(plain.AllowPlayback);
    EXPECT_EQ(plain.Inputs.size(), 6u);
}

TEST_F(RecorderComponentTest, EdgesButtonsAndWiredChannels) {
    Build();
    // E3 and E4 carry no wire: they take no sample.
    h.Start();
    EXPECT_TRUE(recorder->Wired[0]);
    EXPECT_TRUE(recorder->Wired[1]);
    EXPECT_FALSE(recorder->Wired[2]);
    EXPECT_FALSE(recorder->Wired[3]);
    h.Step(3);
    // A falling STP edge while idle does nothing.
    src->Set(1, 0);
    h.Step();
    EXPECT_FALSE(recorder->Recording);
    src->Set(1, 5);
    h.Step();
    // The record button starts without any pin.
    element->Controls->SB_Start->click();
    EXPECT_TRUE(recorder->Recording);
    EXPECT_EQ(element->Controls->StatusLabel->text(), "REC");
    EXPECT_TRUE(element->Running);
    Tick(3);
    EXPECT_EQ(element->PointCount(0), 3);
    EXPECT_EQ(element->PointCount(1), 3);
    EXPECT_EQ(element->PointCount(2), 0);
    // A stop and a new start in one step both happen (every start forgets the levels seen: the
    // high levels are seen once more first).
    h.Step();
    src->Set(0, 0);
    src->Set(1, 0);
    h.Step();
    EXPECT_TRUE(recorder->Recording);
    EXPECT_EQ(element->PointCount(0), 0);
    src->Set(1, 5);
    h.Step();
    src->Set(1, 0);
    h.Step();
    EXPECT_FALSE(recorder->Recording);
    EXPECT_EQ(element->Controls->StatusLabel->text(), "STOP");
    EXPECT_FALSE(element->HiTimer().Enabled());
}

TEST_F(RecorderComponentTest, UnconnectedRecNeverStartsARecording) {
    recorder = &h.Add<TBTGraf>();
    element = std::make_unique<TFPGraf>();
    element->LinkedComponent = recorder;
    recorder->SetFrontElement(element.get());
    recorder->ConnectElement();
    h.Start();
    h.Step(10);
    EXPECT_FALSE(recorder->Recording);
    element->Command(1);
    EXPECT_TRUE(recorder->Recording);
    element->Command(2);
    EXPECT_FALSE(recorder->Recording);
}

TEST_F(RecorderComponentTest, NominalTimesBatchesAndMinuteCounting) {
    Build();
    h.Start();
    src->Set(2, 1.5);
    h.Step();
    // "1 ms": a timer of 1 ms, the display moves 100 pixels at a time.
    SetTimebase(0);
    element->Command(1);
    EXPECT_EQ(recorder->BatchSize, 100);
    EXPECT_EQ(element->HiTimer().Interval(), 1u);
    Tick(1);  // the first sample moves the display
    const double before = element->Chart->Raster->XMax;
    Tick(99);
    EXPECT_EQ(element->Chart->Raster->XMax, before);
    Tick(1);
    ASSERT_EQ(element->PointCount(0), 101);
    EXPECT_DOUBLE_EQ(element->Point(0, 37).X, static_cast<double>(YtTimebaseSeconds(0) * 37));
    EXPECT_EQ(element->Point(0, 37).Y, 1.5);
    EXPECT_NEAR(element->Chart->Raster->XMax - before, 100 * static_cast<double>(YtTimebaseSeconds(0)), 1e-9);
    element->Command(2);

    // "50 ms": batches of 2.
    SetTimebase(5);
    element->Command(1);
    EXPECT_EQ(recorder->BatchSize, 2);
    EXPECT_EQ(element->HiTimer().Interval(), 50u);
    Tick(50);
    const double mid = element->Chart->Raster->XMax;
    Tick(100);
    EXPECT_EQ(element->PointCount(0), 3);
    EXPECT_NEAR(element->Chart->Raster->XMax - mid, 2 * static_cast<double>(YtTimebaseSeconds(5)), 1e-9);
    element->Command(2);

    // "2 min": a 60 s timer; samples on the 2nd, 4th and 6th tick.
    SetTimebase(15);
    element->Command(1);
    EXPECT_EQ(element->HiTimer().Interval(), 60000u);
    std::vector<int> counts;
    for (int tick = 1; tick <= 6; ++tick) {
        Tick(60000);
        counts.push_back(element->PointCount(0));
    }
    EXPECT_EQ(counts, std::vector<int>({0, 1, 1, 2, 2, 3}));
    EXPECT_DOUBLE_EQ(element->Point(0, 2).X, 240);
}

TEST_F(RecorderComponentTest, PlaybackPutsTheRecordingOnTheOutputs) {
    Build(true);
    h.Start();
    SetTimebase(6);
    src->Set(2, 1);
    element->Command(1);
    for (int k = 0; k < 5; ++k) {
        src->Set(2, k);
        h.Step();
        Tick(100);
    }
    h.Step();
    EXPECT_EQ(h.Out(*recorder, 0), 5.0L);  // REC
    EXPECT_EQ(h.Out(*recorder, 5), 4.0L);  // O1 passes E1 through
    element->Command(2);
    ASSERT_EQ(element->PointCount(0), 5);
    element->Chart->SetRange(0, 2.5, -10, 10);  // the view ends after sample 25

    // A falling PLY edge plays from the left edge of the view.
    src->Set(4, 0);
    h.Step();
    EXPECT_TRUE(recorder->Playing);
    EXPECT_TRUE(element->PlayMode());
    EXPECT_TRUE(element->Chart->PlayCursor->isVisible());
    EXPECT_EQ(element->Controls->StatusLabel->text(), "PLAY");
    EXPECT_EQ(element->PointCount(0), 5);  // the data stays
    h.Step();
    EXPECT_EQ(h.Out(*recorder, 1), 5.0L);  // PLY
    EXPECT_EQ(h.Out(*recorder, 0), 0.0L);
    std::vector<long double> played;
    std::vector<int> cursor;
    for (int k = 0; k < 5; ++k) {
        Tick(100);
        played.push_back(h.Out(*recorder, 5));
        cursor.push_back(element->Chart->PlayCursor->x() - element->Chart->Raster->x());
    }
    EXPECT_EQ(played, std::vector<long double>({0, 1, 2, 3, 4}));
    EXPECT_EQ(cursor[2], element->Chart->Raster->XToPix(element->Point(0, 2).X));
    EXPECT_TRUE(recorder->Playing);
    Tick(100);  // past the end of the data
    EXPECT_FALSE(recorder->Playing);
    EXPECT_FALSE(element->PlayMode());
    // The right edge of the view ends the playback too.
    element->Chart->SetRange(0, 0.2, -10, 10);
    src->Set(4, 5);
    h.Step();
    src->Set(4, 0);
    h.Step();
    ASSERT_TRUE(recorder->Playing);
    Tick(300);  // samples 0, 1 and 2 lie in the view
    EXPECT_TRUE(recorder->Playing);
    Tick(100);
    EXPECT_FALSE(recorder->Playing);
}

TEST_F(RecorderComponentTest, AutomaticSaveNames) {
    Build();
    h.Start();
    element->ExportPrefix_ = "Messung";
    SetTimebase(6);
    const std::string data = ProgramFolder + "Data/";
    const auto recordAndStop = [&] {
        element->Command(1);
        Tick(300);
        element->Command(2);
    };
    // A missing "Data" folder is created; the date and time lose the characters file names
    // cannot hold.
    recordAndStop();
    const std::string first = data + "Messung 07.03.2026 14_05_09.GRF";
    EXPECT_TRUE(QFile::exists(FromCp1252(first))) << first;
    clock.AdvanceMs(-300);  // the second stop within the same second
    recordAndStop();
    EXPECT_TRUE(QFile::exists(FromCp1252(data + "Messung 07.03.2026 14_05_09 (2).GRF")));
    EXPECT_EQ(ReadGrfFile(first).Curves[0].Points.size(), 3u);

    element->OverwriteFile_ = true;
    recordAndStop();
    recordAndStop();
    EXPECT_TRUE(QFile::exists(FromCp1252(data + "Messung.GRF")));
    EXPECT_EQ(QDir(FromCp1252(data)).entryList(QDir::Files).size(), 3);

    element->ExportPrefix_ = "../x";
    recordAndStop();
    EXPECT_TRUE(QFile::exists(FromCp1252(data + ".._x.GRF")));
    EXPECT_FALSE(QFile::exists(FromCp1252(ProgramFolder + "x.GRF")));
    EXPECT_EQ(errors, 0);

    // A failed save is reported once; the component counts as stopped.
    element->ExportPrefix_ = "Messung";
    QDir(FromCp1252(data)).removeRecursively();
    QFile blocker(FromCp1252(ProgramFolder + "Data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    recordAndStop();
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(recorder->Recording);
    element->Command(1);
    EXPECT_TRUE(recorder->Recording);
}

// The automatic save writes only files of its own in "Data": a symbolic link in the place of its
// file (also one that leads nowhere) is never written through. Unstamped, the save is refused and
// said once; stamped, the link counts as taken and the next name is used.
TEST_F(RecorderComponentTest, AnAutomaticSaveNeverWritesThroughALinkInData) {
    Build();
    h.Start();
    element->ExportPrefix_ = "Messung";
    SetTimebase(6);
    const std::string data = ProgramFolder + "Data/";
    ASSERT_TRUE(QDir().mkpath(FromCp1252(data)));
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.GRF"));
    const auto recordAndStop = [&] {
        element->Command(1);
        Tick(300);
        element->Command(2);
    };
    element->OverwriteFile_ = true;
    ASSERT_TRUE(QFile::link(victim, FromCp1252(data + "Messung.GRF")));
    recordAndStop();
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo(FromCp1252(data + "Messung.GRF")).isSymLink());
    EXPECT_FALSE(recorder->Recording);

    element->OverwriteFile_ = false;
    ASSERT_TRUE(QFile::link(victim, FromCp1252(data + "Messung 07.03.2026 14_05_09.GRF")));
    recordAndStop();
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo(FromCp1252(data + "Messung 07.03.2026 14_05_09 (2).GRF")).isFile());
}

TEST_F(RecorderComponentTest, RunEndAndImportFile) {
    Build();
    element->ExportPrefix_ = "Ende";
    element->OverwriteFile_ = true;
    h.Start();
    SetTimebase(6);
    element->Command(1);
    Tick(500);
    h.Stop();
    // Stopped and saved first, then emptied.
    EXPECT_FALSE(recorder->Recording);
    EXPECT_EQ(ReadGrfFile(ProgramFolder + "Data/Ende.GRF").Curves[0].Points.size(), 5u);
    EXPECT_EQ(element->PointCount(0), 0);

    // An import file is loaded before the run and survives its start.
    element->ExportPrefix_.clear();
    element->SetImportFile("Ende.GRF");
    h.Start();
    EXPECT_TRUE(element->FileLoaded());
    EXPECT_EQ(element->ImportFile(), ProgramFolder + "Data/Ende.GRF");
    EXPECT_EQ(element->PointCount(0), 5);
    h.Stop();
    EXPECT_EQ(element->PointCount(0), 5);  // still marked as loaded
    // A broken import file is reported and changes nothing.
    QFile broken(FromCp1252(ProgramFolder + "Data/Ende.GRF"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("6\r\nt\r\n");
    broken.close();
    h.Start();
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(element->FileLoaded());
    EXPECT_EQ(element->PointCount(0), 0);
}


// A running recording is saved before anything clears it: a second record request, a new sample
// interval from the dialog; a load is refused while it runs; a recording without a point never
// replaces the file of the last one.
TEST_F(RecorderComponentTest, NothingClearsARecordingBeforeItIsSaved) {
    Build();
    h.Start();
    element->ExportPrefix_ = "Messung";
    element->OverwriteFile_ = true;
    SetTimebase(6);
    const std::string file = ProgramFolder + "Data/Messung.GRF";
    const auto recordPoints = [&](double e1, double e2) {
        src->Set(2, e1);
        src->Set(3, e2);
        h.Step();
        element->Command(1);
        Tick(300);
        EXPECT_EQ(element->PointCount(0), 3);
        return element->Channels;
    };
    const auto saved = [&] { return ReadGrfFile(file).Curves; };
    const auto expectSaved = [&](const std::array<std::vector<TRecorderPoint>, kYtChannels>& recorded) {
        const std::vector<TGrfCurve> curves = saved();
        ASSERT_EQ(curves.size(), 4u);
        for (std::size_t i = 0; i < 2; ++i) {
            ASSERT_EQ(curves[i].Points.size(), recorded[i].size()) << i;
            // The file holds each point as its 15-digit text.
            for (std::size_t k = 0; k < recorded[i].size(); ++k) {
                EXPECT_EQ(StandardRealText(curves[i].Points[k].X), StandardRealText(recorded[i][k].X));
                EXPECT_EQ(StandardRealText(curves[i].Points[k].Y), StandardRealText(recorded[i][k].Y));
            }
        }
    };
    const auto interrupts = std::vector<std::pair<const char*, std::function<void()>>>{
        {"record again", [&] { element->Command(1); }},
        {"record again by hotkey", [&] {
             element->Hotkeys[0]->Action = 1;
             element->HotkeyAction(element->Hotkeys[0].get());
         }},
        {"interval from the dialog", [&] {
             elemtest::ScopedPresenter presenter([](TPropDialog& d) {
                 for (TProp* row : d.Page().Rows()) {
                     if (row->Caption() == "Abtastrate") static_cast<TComboPropEditor&>(row->Editor()).SetItemIndex(7);
                 }
                 return 1;
             });
             element->EditProperties();
         }},
    };
    double level = 1.0;
    for (const auto& [name, interrupt] : interrupts) {
        SCOPED_TRACE(name);
        SetTimebase(6);
        const auto recorded = recordPoints(level, -level);
        level += 1.0;
        interrupt();
        // The recording was saved whole and a new one runs.
        expectSaved(recorded);
        EXPECT_TRUE(recorder->Recording);
        EXPECT_EQ(element->PointCount(0), 0);
        // Stopped at once, the new recording has no point: the last file stays.
        element->Command(2);
        expectSaved(recorded);
    }

    // Load is refused while recording: no file is asked for and the data stays.
    SetTimebase(6);
    const auto recorded = recordPoints(7, 8);
    int asked = 0;
    element->ChooseLoadFile = [&]() -> std::optional<std::string> {
        ++asked;
        return file;
    };
    EXPECT_FALSE(element->Controls->SB_Load->isEnabled());
    element->Command(8);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(recorder->Recording);
    EXPECT_EQ(element->Channels, recorded);
    element->Command(2);
    expectSaved(recorded);
    EXPECT_TRUE(element->Controls->SB_Load->isEnabled());
    element->Command(8);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(errors, 0);
}

}  // namespace
}  // namespace nemrix
