// The media player's component on a running circuit with the element on the test media system:
// the edges of "|RUN", "|STP" and "|RST", scrubbing by "POS", the position in percent, the reset
// hook the element's "= RST" key calls, a closed player, the files packaging copies and the record.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <memory>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/instruments/BT_MediaPlayer.h"
#include "frontpanel/instruments/RegisterInstruments.h"
#include "frontpanel/instruments/ui/FP_MediaPlayer.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "platform/MediaPlayer.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

const long double kNan = std::numeric_limits<long double>::quiet_NaN();
enum { kRun = 0, kStop = 1, kReset = 2, kPos = 3 };

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// A media player component with its element on the test media system, "clip.wav" of 2000 ms
// open; a source drives the four inputs unless the circuit leaves them unconnected.
class MediaComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInstrumentComponents();
        RegisterInstrumentElements();
        file = PathFromQ(folder.filePath(QStringLiteral("clip.wav")));
        QFile touch(PathToQ(file));
        ASSERT_TRUE(touch.open(QIODevice::WriteOnly));
        touch.write("RIFF");
        touch.close();
        media.Files[PathToQ(file)] = 2000;
        element->MediaFile = file;
        element->OpenMedia();
        Player().Calls.clear();
    }
    void TearDown() override {
        if (mp != nullptr) mp->SetFrontElement(nullptr);
    }

    // The component on the board, its inputs wired to the source or left open.
    TBTMediaPlayer& Place(bool connected = true) {
        mp = &h.Add<TBTMediaPlayer>();
        if (connected) {
            for (int i = 0; i < 4; ++i) h.Connect(src, i, *mp, i);
        }
        mp->SetFrontElement(element.get());
        return *mp;
    }
    void Set(long double run, long double stop, long double reset, long double pos) {
        src.Set(kRun, run);
        src.Set(kStop, stop);
        src.Set(kReset, reset);
        src.Set(kPos, pos);
    }
    // The player's calls of one step.
    std::string Step() {
        Player().Calls.clear();
        h.Step();
        return Joined(Player().Calls);
    }
    platform::FakeMediaPlayer& Player() { return static_cast<platform::FakeMediaPlayer&>(element->Player()); }

    test::ScopedLanguage german{0};
    test::ScopedErrorReports errors;
    QTemporaryDir folder;
    std::string file;
    platform::FakeMediaSystem media;  // outlives the element's player
    std::unique_ptr<TMediPlayer> element = std::make_unique<TMediPlayer>();
    test::CircuitHarness h;
    test::TTestSource& src = h.Add<test::TTestSource>(4);
    TBTMediaPlayer* mp = nullptr;
};

TEST_F(MediaComponentTest, Constants) {
    for (const int language : {0, 1, 2}) {
        test::ScopedLanguage scoped(language);
        auto c = NewObject<TBTMediaPlayer>();
        EXPECT_EQ(c->GetTypeName(), ByLanguage("Medienwiedergabe", "Media player", "Lecteur Media"));
        EXPECT_EQ(c->TypeTag, "MPL");
        EXPECT_EQ(c->HelpContext, 18087);
        EXPECT_EQ(c->ElementClassName, "TMediPlayer");
        EXPECT_FALSE(c->HasDialog);
        ASSERT_EQ(c->Inputs.size(), 4u);
        EXPECT_EQ(c->Inputs[0]->PinLabel.str() + c->Inputs[1]->PinLabel.str() + c->Inputs[2]->PinLabel.str() +
                      c->Inputs[3]->PinLabel.str(),
                  "|RUN|STP|RSTPOS");
        ASSERT_EQ(c->Outputs.size(), 1u);
        EXPECT_EQ(c->Outputs[0]->PinLabel.str(), "POS");
    }
}

TEST_F(MediaComponentTest, UnconnectedInputsSeekToTheStartOnceAndReportThePosition) {
    TBTMediaPlayer& c = Place(false);
    h.Start();
    EXPECT_EQ(Step(), "seek 0");
    EXPECT_EQ(h.Out(c, 0), 50.0L);  // the position before the seek: the middle
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(h.Out(c, 0), 0.0L);
    element->Seek(500);
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(h.Out(c, 0), 25.0L);
    h.Stop();
    // Every run start seeks once again.
    h.Start();
    EXPECT_EQ(Step(), "seek 0");
    h.Stop();
    EXPECT_TRUE(errors.Texts.empty());
}

TEST_F(MediaComponentTest, FallingEdgesPlayStopAndRewind) {
    Place();
    // A new component: all three memories start high, so three low inputs are three falling edges.
    Set(0, 0, 0, 40);
    h.Start();
    EXPECT_EQ(Step(), "play,stop,stop,seek 800");
    EXPECT_EQ(Step(), "");
    // "|RUN" high, then low: play at the falling edge only; held high nothing.
    src.Set(kRun, 5);
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Step(), "");
    src.Set(kRun, 0);
    EXPECT_EQ(Step(), "play");
    EXPECT_EQ(Step(), "");
    src.Set(kStop, 5);
    Step();
    src.Set(kStop, 0);
    EXPECT_EQ(Step(), "stop");
    src.Set(kReset, 5);
    src.Set(kPos, 10);
    EXPECT_EQ(Step(), "seek 200");
    src.Set(kReset, 0);
    EXPECT_EQ(Step(), "stop,seek 200");
    // "|RUN" ends the run high: the next run starts with its memory low, so a low "|RUN" in the
    // first step is no edge; "|STP" and "|RST" ended low and count again.
    src.Set(kRun, 5);
    Step();
    h.Stop();
    src.Set(kRun, 0);
    h.Start();
    EXPECT_EQ(Step(), "stop,stop,seek 200");
    h.Stop();
}

TEST_F(MediaComponentTest, PosScrubsInsideTheMedia) {
    Place();
    Set(5, 5, 5, 0);
    h.Start();
    EXPECT_EQ(Step(), "seek 0");
    const struct {
        int64_t length;  // 0: as before
        long double pos;
        const char* calls;
    } steps[] = {
        {0, 150, "seek 2000"}, {0, -3, "seek 0"}, {0, 40, "seek 800"}, {0, kNan, "seek 0"}, {0, kNan, ""},
        {0, 10, "seek 200"},   {0, 20, "seek 400"}, {0, 30, "seek 600"}, {0, 30, ""},     {2100, 12.5, "seek 262"},
        {2100, 12.5, ""},      {2100, 37.5, "seek 788"},  // 787.5 to even
    };
    for (const auto& s : steps) {
        if (s.length != 0 && s.length != element->Length()) {
            media.Files[PathToQ(file)] = s.length;
            element->OpenMedia();
        }
        src.Set(kPos, s.pos);
        EXPECT_EQ(Step(), s.calls) << static_cast<double>(s.pos);
    }
    h.Stop();
}

TEST_F(MediaComponentTest, TheResetKeyStopsAndSeeksToPos) {
    TBTMediaPlayer& c = Place();
    element->Hotkeys[0]->Key = 'X';
    element->Hotkeys[0]->Action = 3;
    const auto press = [&] {
        Player().Calls.clear();
        element->HotkeyDown('X', 0);
        element->HotkeyUp('X', 0);
        return Joined(Player().Calls);
    };
    Set(5, 5, 5, 40);
    EXPECT_EQ(press(), "");  // no run yet: no hook
    h.Start();
    EXPECT_EQ(Step(), "seek 800");
    element->Seek(100);
    EXPECT_EQ(press(), "stop,seek 800");
    EXPECT_EQ(Step(), "");
    src.Set(kPos, 150);
    h.Step();  // not clamped by the key: 150 %, the end
    src.Set(kPos, 150);
    EXPECT_EQ(press(), "stop,seek 2000");
    EXPECT_EQ(c.LastPos, 150.0L);
    src.Set(kPos, kNan);
    h.Step();
    EXPECT_EQ(press(), "stop,seek 0");
    EXPECT_EQ(c.LastPos, 0.0L);
    h.Stop();
    EXPECT_TRUE(errors.Texts.empty());

    // A deleted component takes its hook along.
    ASSERT_TRUE(static_cast<bool>(element->OnReset()));
    c.SetFrontElement(nullptr);
    c.SetFrontElement(element.get());
    h.Main().RemoveObject(&c);
    mp = nullptr;
    EXPECT_FALSE(static_cast<bool>(element->OnReset()));
}

TEST_F(MediaComponentTest, AClosedPlayerReportsOnlyPlayAndStop) {
    element->MediaFile = "gone.wav";
    element->OpenMedia();
    ASSERT_FALSE(element->Player().IsOpen());
    TBTMediaPlayer& c = Place(false);
    h.Start();
    h.Step(3);  // the unconnected inputs: a seek, which a closed player ignores
    EXPECT_EQ(h.Out(c, 0), 0.0L);
    h.Stop();
    TBTMediaPlayer& wired = Place();
    Set(5, 5, 5, 0);
    h.Start();
    h.Step();
    src.Set(kRun, 0);
    try {
        h.Step();
        ADD_FAILURE() << "no error";
    } catch (const EMCIDeviceError& e) {
        EXPECT_EQ(std::string(e.what()), "Kein MCI-Ger\xE4t ge\xF6" "ffnet");
    }
    h.Stop();
    wired.SetFrontElement(nullptr);
    c.SetFrontElement(nullptr);
}

TEST_F(MediaComponentTest, PackagingFilesAndTheBaseRecord) {
    TBTMediaPlayer& c = Place();
    EXPECT_EQ(c.GetMediaFileName(), file);
    EXPECT_EQ(c.PackageFiles(), std::vector<std::string>{file});
    element->MediaFile.clear();
    EXPECT_TRUE(c.PackageFiles().empty());
    c.SetFrontElement(nullptr);
    EXPECT_EQ(c.GetMediaFileName(), "");

    auto source = NewObject<TBTMediaPlayer>();
    source->MoveBy(40, 60);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TWriter writer(&buffer);
        source->WriteToStream(&buffer, writer);
    }
    const QByteArray stored = buffer.data();
    QBuffer in;
    in.setData(stored);
    in.open(QIODevice::ReadOnly);
    TReader reader(&in);
    auto copy = NewObject<TBTMediaPlayer>();
    copy->ReadFromStream(&in, reader, 45);
    EXPECT_EQ(reader.BytesLeft(), 0);
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    {
        TWriter writer(&again);
        copy->WriteToStream(&again, writer);
    }
    EXPECT_EQ(again.data(), stored);
}

TEST_F(MediaComponentTest, SymbolGreyWithMediaRedWhenSelected) {
    TBTMediaPlayer& c = Place(false);
    const auto centre = [&] {
        QImage image(1200, 1200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        c.Paint(&p);
        p.end();
        // Beside the text, on the plate.
        return image.pixelColor(BodyCenterX(c) - 17, BodyCenterY(c) - 10);
    };
    EXPECT_EQ(centre(), QColor(0x80, 0x80, 0x80));
    c.SetSelected(true);
    EXPECT_EQ(centre(), QColor(0xFF, 0, 0));
}

}  // namespace
}  // namespace nemrix
