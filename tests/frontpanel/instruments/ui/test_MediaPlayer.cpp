// The media player element with the test media system: opening after a record, a resize, the
// dialog and clearing (the middle of the media once its length is known), the hotkeys and the
// reset hook, a file that does not open (no message, then the device error on play and stop),
// the record, the dialog and the element's absence from the web. Then with Qt Multimedia itself:
// a generated wave file, and a name that looks like a network address.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>
#include <memory>

#include "common/CircuitHarness.h"
#include "common/TestSupport.h"
#include "core/model/Props.h"
#include "core/stream/Codepage.h"
#include "core/stream/ObjectStream.h"
#include "core/text/Translator.h"
#include "core/text/formats.h"
#include "frontpanel/elements/ElementTestSupport.h"
#include "frontpanel/instruments/BT_MediaPlayer.h"
#include "frontpanel/instruments/ui/FP_MediaPlayer.h"
#include "frontpanel/instruments/ui/RegisterInstrumentElements.h"
#include "frontpanel/ui/TestElements.h"
#include "platform/MediaPlayer.h"
#include "platform/ui/QtMediaPlayer.h"
#include "platform/FileName.h"

namespace nemrix {
namespace {

// Turns the fake player's log into one string, so that a single comparison checks the calls, their
// order and that there are no others.
std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// The folder is made first, because opening a file does not create it. Four bytes are enough for a
// file that only has to exist; it is not a playable wave. A failed ASSERT leaves only this helper,
// and the calling test goes on.
void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
}

// Runs the element against a fake media system, which logs the calls and knows only the files
// given to it with their lengths. The program and project folders are shared globals, so they are
// pointed at a temporary folder and put back after each test.
class MediaElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterInstrumentElements();
        savedProgram = ProgramFolder;
        savedProject = ProjectFolder;
        ProgramFolder = PathFromQ(folder.path()) + "/";
        ProjectFolder = PathFromQ(folder.path()) + "/Projekt/";
    }
    void TearDown() override {
        // The element goes first, while the folders and the media system it was used with are
        // still in place.
        element.reset();
        ProgramFolder = savedProgram;
        ProjectFolder = savedProject;
    }

    // A media file the test system plays, with its length; its full name.
    std::string AddMedia(const QString& relative, int64_t length) {
        const QString path = folder.filePath(relative);
        Touch(path);
        // The fake takes the length from this table instead of from the file, so any length can be
        // tried with the same four bytes.
        media.Files[path] = length;
        return PathFromQ(path);
    }
    // The cast holds because the element's player comes from the fake system installed by the
    // fixture.
    platform::FakeMediaPlayer& Player() { return static_cast<platform::FakeMediaPlayer&>(element->Player()); }
    // Binds hotkey i to a key and an action.
    void Bind(int i, uint16_t key, int action) {
        element->Hotkeys[static_cast<std::size_t>(i)]->Key = key;
        element->Hotkeys[static_cast<std::size_t>(i)]->Action = action;
    }
    void Press(uint16_t key) {
        // A full key stroke, down and up, so that the tests need not know on which half an action
        // runs.
        element->HotkeyDown(key, 0);
        element->HotkeyUp(key, 0);
    }

    test::ScopedLanguage german{0};
    QTemporaryDir folder;
    std::string savedProgram, savedProject;
    test::ScopedErrorReports errors;
    std::vector<std::string>& reports = errors.Texts;
    platform::FakeMediaSystem media;  // outlives the element's player
    // Made together with the fixture, after the media system above and before SetUp() has set the
    // folders. Members are destroyed in reverse order, so the player never outlives its system.
    std::unique_ptr<TMediPlayer> element = std::make_unique<TMediPlayer>();
};

TEST_F(MediaElementTest, ARecordOpensTheResolvedFileAndStandsAtTheMiddle) {
    EXPECT_EQ(element->size(), QSize(96, 128));
    EXPECT_EQ(element->Hint, "Media");
    EXPECT_TRUE(element->BackgroundFollowsPanel);
    EXPECT_EQ(element->Hotkeys.size(), 10u);
    EXPECT_EQ(element->HotkeyActions, (std::vector<std::string>{" ---", "= RUN", "= STP", "= RST"}));

    // The project folder's copy of a file named with another folder.
    const std::string inProject = AddMedia(QStringLiteral("Projekt/clip.wav"), 2000);
    // The named folder does not exist here. Reading the record has to find a file of the same name
    // in the project folder and keep that full name.
    TMediPlayer source;
    source.MediaFile = "D:\\Medien\\clip.wav";
    const QByteArray bytes = fptest::RecordBytes(source);
    element->SetBorderWidth(2);
    ASSERT_TRUE(fptest::ReadRecord(*element, bytes, 45));
    EXPECT_EQ(element->MediaFile, inProject);
    EXPECT_EQ(element->MediaFileName(), inProject);
    // The file is opened once and then moved to half of its length: 2000 / 2 = 1000.
    EXPECT_EQ(Joined(Player().Calls), "open " + inProject + ",seek 1000");
    EXPECT_EQ(element->Position(), 1000);
    EXPECT_EQ(element->Length(), 2000);
    EXPECT_EQ(Player().DisplayWindow, element.get());
    // The inset is asked from the element after the record has been read, and the picture area
    // loses it on both sides in each direction.
    const int inset = element->FrameInset();
    EXPECT_EQ(Player().DisplayRect, QRect(inset, inset, 96 - 2 * inset, 128 - 2 * inset));

    // A record of a file found where it is named round-trips byte for byte.
    const std::string elsewhere = AddMedia(QStringLiteral("Medien/film.avi"), 5000);
    source.MediaFile = elsewhere;
    const QByteArray stored = fptest::RecordBytes(source);
    ASSERT_TRUE(fptest::ReadRecord(*element, stored, 45));
    // A name that needed no search is stored unchanged, so writing the element again gives the
    // same bytes.
    EXPECT_EQ(fptest::RecordBytes(*element), stored);
    EXPECT_EQ(element->Position(), 2500);
}

TEST_F(MediaElementTest, ResizeReopensAndTheMiddleWaitsForTheLength) {
    const std::string file = AddMedia(QStringLiteral("a.wav"), 3001);
    // The fake now opens files without a length until FinishLoading() is called, as a real backend
    // does while it is still reading.
    media.LoadLater = true;
    element->MediaFile = file;
    element->OpenMedia();
    // There is no seek yet: with the length still 0, the middle cannot be worked out.
    EXPECT_EQ(Joined(Player().Calls), "open " + file);
    EXPECT_EQ(element->Length(), 0);
    Player().FinishLoading();
    // The odd length is halved in whole numbers: 3001 / 2 = 1500.
    EXPECT_EQ(Joined(Player().Calls), "open " + file + ",seek 1500");

    // The element needs a visible parent here, because Qt delivers a resize event at once only to
    // a widget that is shown.
    QWidget window;
    element->setParent(&window);
    window.show();
    element->show();
    // Completes whatever showing the element has started, and the log is then emptied so that only
    // the resize is checked.
    Player().FinishLoading();
    Player().Calls.clear();
    element->resize(150, 90);
    Player().FinishLoading();
    EXPECT_EQ(Joined(Player().Calls), "open " + file + ",seek 1500");
    EXPECT_EQ(Player().DisplayRect, QRect(0, 0, 150, 90));
    // A new opening drops the middle of the last one that was not known yet.
    Player().Calls.clear();
    element->OpenMedia();
    element->OpenMedia();
    Player().FinishLoading();
    // Two openings follow each other before the length is known, and only one seek may come. The
    // first one's waiting seek has to be dropped.
    EXPECT_EQ(Joined(Player().Calls), "open " + file + ",open " + file + ",seek 1500");
    // The window would delete its child at the end of the test, but the fixture's pointer owns the
    // element, so the two are parted first.
    element->setParent(nullptr);
}

TEST_F(MediaElementTest, HotkeysPlayStopAndCallTheResetHookOnceInstalled) {
    element->MediaFile = AddMedia(QStringLiteral("a.wav"), 2000);
    element->OpenMedia();
    // The numbers are places in HotkeyActions: 1 plays, 2 stops and 3 resets.
    Bind(0, 'R', 1);
    Bind(1, 'S', 2);
    Bind(2, 'X', 3);
    Player().Calls.clear();
    Press('R');
    EXPECT_TRUE(Player().Playing());
    Press('S');
    EXPECT_FALSE(Player().Playing());
    Press('X');  // no hook yet: nothing
    EXPECT_EQ(Joined(Player().Calls), "play,stop");
    std::vector<TMediaPlayerFace*> resets;
    // The element does nothing by itself on a reset; it passes itself to the hook, which decides
    // what happens. Here the hook stops and rewinds, and both calls appear in the log.
    element->SetOnReset([&](TMediaPlayerFace& sender) {
        resets.push_back(&sender);
        sender.Stop();
        sender.Seek(0);
    });
    Press('X');
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0], static_cast<TMediaPlayerFace*>(element.get()));
    EXPECT_EQ(Joined(Player().Calls), "play,stop,stop,seek 0");
    // An empty function takes the hook out again, and the key goes back to having no effect.
    element->SetOnReset({});
    Press('X');
    EXPECT_EQ(resets.size(), 1u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(MediaElementTest, AFileThatDoesNotOpenIsSilentUntilPlayOrStop) {
    for (const int language : {0, 1, 2}) {
        test::ScopedLanguage scoped(language);
        reports.clear();
        element->MediaFile = "gone.wav";
        element->OpenMedia();
        EXPECT_FALSE(Player().IsOpen());
        EXPECT_EQ(Player().DisplayWindow, nullptr);
        EXPECT_TRUE(reports.empty());
        Bind(0, 'R', 1);
        Bind(1, 'S', 2);
        // A hotkey must not let the exception out into the event handling, so the device error
        // arrives as a report.
        Press('R');
        // The German literal is split after \xF6 because a hexadecimal escape takes all hex digits
        // that follow, and the next letters are two f's.
        const std::string text = ByLanguage("Kein MCI-Ger\xE4t ge\xF6" "ffnet", "No MCI device open",
                                            "Aucun p\xE9riph\xE9rique MCI ouvert");
        EXPECT_EQ(reports, (std::vector<std::string>{text}));
        Press('S');
        EXPECT_EQ(reports, (std::vector<std::string>{text, text}));
        // The component's calls: play and stop raise, the rest answer quietly.
        EXPECT_THROW(element->Play(), EMCIDeviceError);
        EXPECT_THROW(element->Stop(), EMCIDeviceError);
        // Seek does nothing without an open file, and position and length answer 0, so the
        // component can go on asking.
        element->Seek(500);
        EXPECT_EQ(element->Position(), 0);
        EXPECT_EQ(element->Length(), 0);
    }
    // Without any media system the player opens nothing either.
    platform::SetMediaPlayerFactory({});
    TMediPlayer bare;
    // This file exists, so the error can only come from the missing player.
    bare.MediaFile = AddMedia(QStringLiteral("b.wav"), 100);
    bare.OpenMedia();
    EXPECT_THROW(bare.Play(), EMCIDeviceError);
}

TEST_F(MediaElementTest, ClearingReopensAndDisablesTheElement) {
    element->MediaFile = AddMedia(QStringLiteral("a.wav"), 800);
    element->ClearContent();
    // Half of 800 is 400, the same opening as after a record.
    EXPECT_EQ(Joined(Player().Calls), "open " + element->MediaFile + ",seek 400");
    EXPECT_FALSE(element->isEnabled());
}

TEST_F(MediaElementTest, DialogRowsAndTheMediaOpenedAgainWhateverTheResult) {
    const std::string first = AddMedia(QStringLiteral("a.wav"), 1000);
    const std::string second = AddMedia(QStringLiteral("b.wav"), 4000);
    element->MediaFile = first;
    int help = 0;
    std::vector<std::string> captions;
    // Returns a presenter that notes the dialog's rows, enters the file and answers with the
    // result. The result and file are captured by value, because the callback runs after this
    // function has returned.
    const auto choose = [&](int result, const std::string& file) {
        return elemtest::ScopedPresenter([&, result, file](TPropDialog& d) {
            help = d.HelpContext;
            captions.clear();
            for (TProp* row : d.Page().Rows()) captions.push_back(row->Caption());
            auto* row = elemtest::FindRow<TFileProp>(d, Translate("Datei") + " [*.*]");
            EXPECT_NE(row, nullptr);
            // ASSERT cannot be used in a callback that returns a value, so a missing row is noted
            // and the dialog is cancelled instead of using a null pointer.
            if (row == nullptr) return 2;
            EXPECT_EQ(row->FileEditor().Filter(), "Media (*.*)|*.*");
            EXPECT_EQ(row->FileEditor().EditWidth(), 300);
            row->FileEditor().SetText(file);
            return result;
        });
    };
    {
        auto cancel = choose(2, second);
        EXPECT_EQ(element->EditProperties(), 2);
    }
    EXPECT_EQ(help, 18087);
    EXPECT_EQ(captions.front(), "Media");
    EXPECT_EQ(captions[1], "Datei [*.*]");
    EXPECT_EQ(captions[2], "Hotkeys");
    // The heading "Hotkeys" is row 2 and the ten hotkeys take rows 3 to 12, so the options start
    // at 13.
    EXPECT_EQ(captions[13], "Optionen");
    EXPECT_EQ(captions[14], "Hinweistext");
    EXPECT_EQ(element->MediaFile, first);
    // A cancelled dialog leaves the file name alone but still opens the media once, with the old
    // file.
    EXPECT_EQ(Joined(Player().Calls), "open " + first + ",seek 500");
    {
        auto ok = choose(1, second);
        EXPECT_EQ(element->EditProperties(), 1);
    }
    EXPECT_EQ(element->MediaFile, second);
    EXPECT_EQ(Player().Position(), 2000);

    // An own background gets its row at the top of the options.
    element->BackgroundFollowsPanel = false;
    {
        auto cancel = choose(2, second);
        element->EditProperties();
    }
    // The background row takes place 14 and moves the hint text down by one.
    EXPECT_EQ(captions[14], "Hintergrund");
}

TEST_F(MediaElementTest, NeverPublishedAndNoPictureOfItsOwn) {
    // The flag alone must not publish the element, whatever was set by hand or came from a record.
    element->PublishOnWeb = true;
    EXPECT_FALSE(element->IsPublished());
    EXPECT_FALSE(TFP_Element::CanPublishOnWeb(*element));
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // The picture must come back with its size and colour untouched.
    element->PaintToBitmap(picture);
    EXPECT_EQ(picture.size(), QSize(3, 3));
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::green));
}

// ---- Qt Multimedia

// A mono 16-bit wave file of the given length.
void WriteWave(const QString& path, int milliseconds) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const quint32 rate = 8000;
    // At 8000 samples a second, 2000 milliseconds give 16000 samples and 32000 bytes. The product
    // is formed in 32 bits, which is enough for about 536 seconds.
    const quint32 samples = rate * static_cast<quint32>(milliseconds) / 1000;
    QDataStream out(&file);
    // QDataStream writes big-endian unless told otherwise, while RIFF files are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The size counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk and
    // 8 for the head of the data chunk, 36 in all, plus two bytes for each sample.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk in order: its length of 16, PCM, one channel, the sample rate, bytes per
    // second, bytes per sample frame and bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    // A sawtooth from -8000 to 7600 that repeats every 40 samples, a tone of 200 Hz.
    for (quint32 i = 0; i < samples; ++i) out << qint16((i % 40) * 400 - 8000);
}

// A Motion-JPEG video in an AVI file: `frames` pictures of 160 x 120 at 10 per second.
void WriteVideo(const QString& path, int frames) {
    constexpr int w = 160, h = 120, fps = 10;
    QByteArray movi, index;
    const auto u32 = [](QByteArray& out, quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    // A chunk is its name, its length and its data. Data of odd length gets one padding byte,
    // which the length does not count, so that the next chunk starts at an even place.
    const auto chunk = [&](QByteArray& out, const char* id, const QByteArray& data) {
        out.append(id, 4);
        u32(out, static_cast<quint32>(data.size()));
        out.append(data);
        if (data.size() % 2 != 0) out.append('\0');
    };
    const auto list = [&](const char* type, const QByteArray& data) {
        QByteArray out("LIST");
        // The length of a list includes the four letters of its type, hence the 4.
        u32(out, static_cast<quint32>(data.size() + 4));
        return out + type + data;
    };
    for (int i = 0; i < frames; ++i) {
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((i * 7) % 360, 200, 200));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "JPG"));
        // The index entry is written before the picture is appended, while movi.size() is still
        // the place where its chunk will start. Offsets count from the list's type letters, so the
        // first picture is at 4. The flag 0x10 marks a key frame.
        index.append("00dc", 4);
        u32(index, 0x10);
        u32(index, static_cast<quint32>(movi.size() + 4));
        u32(index, static_cast<quint32>(jpeg.size()));
        chunk(movi, "00dc", jpeg);
    }
    QByteArray avih, strh, strf;
    // The main header starts with the time per picture in microseconds, 100000 at 10 per second.
    // The 0x10 here says that the file has an index, which is the idx1 chunk added at the end.
    for (const quint32 v : {quint32(1000000 / fps), 0u, 0u, 0x10u, quint32(frames), 0u, 1u, 0u, quint32(w), quint32(h), 0u, 0u, 0u, 0u}) u32(avih, v);
    strh.append("vidsMJPG", 8);
    // The scale of 1 and the rate of 10 together give the pictures per second, and 30 pictures
    // then last 3000 milliseconds. The last word packs the picture's width and height into two
    // 16-bit halves.
    for (const quint32 v : {0u, 0u, 0u, 1u, quint32(fps), 0u, quint32(frames), 0u, 0xFFFFFFFFu, 0u, 0u, quint32(w) | (quint32(h) << 16)}) u32(strh, v);
    // The start of a bitmap header: its 40 bytes, the width, the height, and one plane with 24
    // bits packed into one word.
    for (const quint32 v : {40u, quint32(w), quint32(h), 1u | (24u << 16)}) u32(strf, v);
    strf.append("MJPG", 4);
    for (const quint32 v : {quint32(w * h * 3), 0u, 0u, 0u, 0u}) u32(strf, v);
    QByteArray hdrlBody, strl, header;
    chunk(hdrlBody, "avih", avih);
    chunk(strl, "strh", strh);
    chunk(strl, "strf", strf);
    hdrlBody += list("strl", strl);
    QByteArray body = QByteArray("AVI ") + list("hdrl", hdrlBody) + list("movi", movi);
    chunk(body, "idx1", index);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    QByteArray size;
    // The outer length leaves out the "RIFF" mark and the length field itself.
    u32(size, static_cast<quint32>(body.size()));
    file.write(size + body);
}

// Loading takes the media backend its time on a busy machine: the waits are long, and they end as
// soon as the player is there.
constexpr int kMediaWait = 20000;

// Runs the element on Qt's own player. The current folder is saved because one test changes it,
// and it is set back before the temporary folder is removed.
class QtMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::InstallQtMediaPlayer();
        savedFolder = QDir::currentPath();
    }
    void TearDown() override {
        platform::SetMediaPlayerFactory({});
        QDir::setCurrent(savedFolder);
    }
    QTemporaryDir folder;
    QString savedFolder;
};

TEST_F(QtMediaTest, AWaveFileOpensWithItsLengthAndStandsAtTheMiddle) {
    const QString path = folder.filePath(QStringLiteral("Zwei Sekunden.wav"));
    WriteWave(path, 2000);
    TMediPlayer element;
    element.MediaFile = PathFromQ(path);
    element.OpenMedia();
    ASSERT_TRUE(element.Player().IsOpen());
    // The file counts as open at once, but its length is known only after loading, so the test
    // waits before it asks for the length or the middle.
    ASSERT_TRUE(test::SpinUntil([&] { return element.Player().Loaded(); }, kMediaWait));
    EXPECT_NEAR(element.Length(), 2000, 50);
    // Compared with the length the backend reports, which may be a few milliseconds off 2000, and
    // not with a fixed 1000.
    EXPECT_EQ(element.Position(), element.Length() / 2);
    auto& player = static_cast<platform::QtMediaPlayer&>(element.Player());
    ASSERT_NE(player.VideoWidget(), nullptr);
    EXPECT_EQ(player.VideoWidget()->parentWidget(), &element);
    // isVisibleTo() asks whether the video would show if the element did, so the element need not
    // be on screen.
    EXPECT_FALSE(player.VideoWidget()->isVisibleTo(&element));  // sound only

    // Stop keeps the position, a seek moves it, play moves on from there.
    element.Stop();
    element.Seek(250);
    EXPECT_EQ(element.Position(), 250);
    element.Play();
    ASSERT_TRUE(test::SpinUntil([&] { return element.Position() > 250; }, kMediaWait));
    element.Stop();
    EXPECT_FALSE(element.Player().Playing());

    // A file that is no media leaves the player closed.
    const QString junk = folder.filePath(QStringLiteral("junk.wav"));
    // Only the four letters "RIFF" are in this file. It exists, so the backend may find out while
    // loading that it is no media, hence the wait for the player to close.
    Touch(junk);
    element.MediaFile = ToCp1252(junk);
    element.OpenMedia();
    EXPECT_TRUE(test::SpinUntil([&] { return !element.Player().IsOpen(); }, kMediaWait));
    EXPECT_THROW(element.Play(), EMCIDeviceError);
}

TEST_F(QtMediaTest, TheComponentSeeksInPercentAndReportsThePosition) {
    const QString path = folder.filePath(QStringLiteral("scrub.wav"));
    WriteWave(path, 2000);
    RegisterInstrumentElements();
    TMediPlayer element;
    element.MediaFile = PathFromQ(path);
    element.OpenMedia();
    ASSERT_TRUE(test::SpinUntil([&] { return element.Player().Loaded(); }, kMediaWait));
    // Loading leaves the position at 1000, which is also the target of the component's seek below.
    // Moving away first makes sure that the component's own seek is what gets there.
    element.Seek(200);
    ASSERT_TRUE(test::SpinUntil([&] { return element.Position() < 400; }, kMediaWait));

    test::CircuitHarness h;
    auto& src = h.Add<test::TTestSource>(4);
    auto& c = h.Add<TBTMediaPlayer>();
    for (int i = 0; i < 4; ++i) h.Connect(src, i, c, i);
    c.SetFrontElement(&element);
    // Three inputs are driven high with 5 V. The fourth carries the position in percent: 50 of
    // 2000 milliseconds is 1000.
    for (int i = 0; i < 3; ++i) src.Set(i, 5.0L);
    src.Set(3, 50.0L);
    h.Start();
    h.Step();
    ASSERT_TRUE(test::SpinUntil([&] { return std::abs(element.Position() - 1000) <= 50; }, kMediaWait));
    // The seek takes effect some time after the first step, so one more step lets the component
    // put the reached position on its output. 50 milliseconds of deviation are 2.5 percent, within
    // the 3 allowed.
    h.Step();
    EXPECT_NEAR(static_cast<double>(h.Out(c, 0)), 50.0, 3.0);
    h.Stop();
    c.SetFrontElement(nullptr);
}

TEST_F(QtMediaTest, AVideoShowsInsideTheFrame) {
    const QString path = folder.filePath(QStringLiteral("film.avi"));
    WriteVideo(path, 30);
    QWidget window;
    TMediPlayer element;
    element.setParent(&window);
    element.SetBorderWidth(4);
    element.resize(200, 150);
    window.show();
    element.MediaFile = PathFromQ(path);
    element.OpenMedia();
    ASSERT_TRUE(test::SpinUntil([&] { return element.Player().Loaded(); }, kMediaWait));
    // 30 pictures at 10 per second last 3000 milliseconds.
    EXPECT_NEAR(element.Length(), 3000, 50);
    EXPECT_EQ(element.Position(), element.Length() / 2);
    auto& player = static_cast<platform::QtMediaPlayer&>(element.Player());
    ASSERT_NE(player.VideoWidget(), nullptr);
    // The border of 4 is taken off on both sides: 200 - 8 = 192 and 150 - 8 = 142.
    EXPECT_EQ(player.VideoWidget()->geometry(), QRect(4, 4, 192, 142));
    EXPECT_TRUE(player.VideoWidget()->isVisibleTo(&element));
    element.setParent(nullptr);
}

TEST_F(QtMediaTest, ANetworkAddressIsOpenedAsALocalFileAndNoServerIsAsked) {
    QTcpServer server;
    // Listens on the local machine only, on a free port chosen by the system, which then becomes
    // part of the name under test.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        ++connections;
        // Takes each connection out of the queue and frees it; the counter remembers that it came.
        delete server.nextPendingConnection();
    });
    const QString name = QStringLiteral("http://127.0.0.1:%1/x.wav").arg(server.serverPort());
    // The name is looked up as a relative path, so the current folder has to be the temporary one,
    // where the file of that name is made later.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    TMediPlayer element;
    // No such file here: nothing opens, nothing is asked.
    element.MediaFile = ToCp1252(name);
    element.OpenMedia();
    EXPECT_FALSE(element.Player().IsOpen());
    // A local file of that name (the folders "http:" and "127.0.0.1:<port>") is played as such.
    WriteWave(folder.filePath(name), 1000);
    element.OpenMedia();
    ASSERT_TRUE(element.Player().IsOpen());
    ASSERT_TRUE(test::SpinUntil([&] { return element.Player().Loaded(); }, kMediaWait));
    EXPECT_NEAR(element.Length(), 1000, 50);
    // Lets a connection signal that is still waiting be delivered before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(server.hasPendingConnections());
}

}  // namespace
}  // namespace nemrix
