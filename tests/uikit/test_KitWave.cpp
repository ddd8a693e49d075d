// The wave object: the RIFF check, the stored forms and the sound stop.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "platform/Sound.h"
#include "uikit/KitSysQuery.h"
#include "uikit/KitWave.h"

using namespace nemrix;

namespace {

// Builds a complete file in memory: 12 bytes of RIFF header, a 24-byte format chunk, an 8-byte
// data header and the sound data. The samples argument counts bytes, so the default gives 44 + 100
// = 144 bytes.
TKitBytes Wave(const char* form = "WAVE", size_t samples = 100) {
    TKitBytes b;
    auto put = [&b](const char* s) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i])); };
    // RIFF numbers are little-endian, so the lowest byte goes first.
    auto put32 = [&b](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto put16 = [&b](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    put("RIFF");
    // The size field leaves out the tag and itself: 144 - 8 = 136 by default.
    put32(uint32_t(36 + samples));
    put(form);
    put("fmt ");
    put32(16);
    put16(1);
    put16(2);
    put32(22050);
    // Bytes per second: 22050 frames of 4 bytes each.
    put32(88200);
    put16(4);
    put16(16);
    put("data");
    put32(uint32_t(samples));
    for (size_t i = 0; i < samples; ++i) b.push_back(uint8_t(i * 7));
    return b;
}

// QByteArray copies the bytes here, so a temporary may be passed.
QByteArray Q(const TKitBytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }

class RecordingPlayer : public platform::SoundPlayer {
public:
    void PlayFile(const QString&) override {}
    void StopPlayback() override { ++stops; }
    int stops = 0;
};

class KitWaveTest : public ::testing::Test {
protected:
    KitWaveTest() { wave.OnChange = [this](QObject*) { ++changes; }; }
    RecordingPlayer player;
    // Declared between player and wave, so the player is registered before the wave exists and
    // stays registered until the wave is destroyed.
    struct Scope {
        explicit Scope(RecordingPlayer& p) { platform::SetSoundPlayer(&p); }
        ~Scope() { platform::SetSoundPlayer(nullptr); }
    } scope{player};
    TKitWave wave;
    int changes = 0;
};

}  // namespace

TEST_F(KitWaveTest, CheckReadsTheFormatChunk) {
    TKitWaveInfo info;
    EXPECT_TRUE(KitCheckWave(Wave(), &info));
    EXPECT_EQ(info.sampleRate, 22050u);
    EXPECT_EQ(info.channels, 2);
    EXPECT_TRUE(info.pcm);
    EXPECT_EQ(info.riffSize, 136u);
    EXPECT_FALSE(KitCheckWave(Wave("AVI ")));
    EXPECT_FALSE(KitCheckWave({}));
    // Three outcomes are kept apart: true for a wave, false for empty data or another form type,
    // and an exception for a RIFF header that breaks off.
    EXPECT_THROW(KitCheckWave(TKitBytes{'R', 'I', 'F', 'F'}), EErrorCheckingWave);
}

// The new data is checked before anything is replaced, so a refused file changes no bytes, sends
// no notification and does not stop the sound.
TEST_F(KitWaveTest, AnotherFormTypeIsRefusedAndTheOldWaveKept) {
    QByteArray good = Q(Wave());
    QBuffer in(&good);
    in.open(QIODevice::ReadOnly);
    wave.LoadFromStream(in);
    ASSERT_TRUE(wave.HasWave());
    EXPECT_EQ(changes, 1);

    QTemporaryDir dir;
    const std::string name = KitToBytes(dir.filePath(QStringLiteral("x.wav")));
    QFile file(KitFromBytes(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Q(Wave("AVI ")));
    file.close();
    try {
        wave.LoadFromFile(name);
        FAIL();
    } catch (const EInvalidWave& e) {
        // The literal is split after \xF6 because the following f's are hex digits and would be
        // read as part of the escape.
        EXPECT_EQ(std::string(e.what()), "TKitWave: Datei " + name + " kann nicht ge\xF6" "ffnet werden");
    }
    EXPECT_EQ(wave.Data(), Wave());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(player.stops, 0);
}

TEST_F(KitWaveTest, AnEmptySourceClearsAndNotifies) {
    wave.SetWave(Wave());
    // SetWave may have stopped the sound itself, so only the difference counts.
    const int stopsBefore = player.stops;
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    wave.LoadFromStream(empty);
    EXPECT_FALSE(wave.HasWave());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(player.stops, stopsBefore + 1);  // the old sound was stopped first
}

TEST_F(KitWaveTest, StoredFormsGiveBackTheSameBytes) {
    wave.SetWave(Wave());
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    wave.WriteData(stream);
    // The stream form starts with the byte count in four little-endian bytes: 0x90 is 144.
    EXPECT_EQ(stream.data().left(4), QByteArray("\x90\x00\x00\x00", 4));
    stream.seek(0);
    TKitWave copy;
    copy.ReadData(stream);
    EXPECT_EQ(copy.Data(), Wave());

    const TKitBytes packed = wave.SaveCompressed();
    // The position is moved past what was read, so several packed items can follow one another in
    // one buffer.
    size_t pos = 0;
    TKitWave unpacked;
    unpacked.LoadCompressed(packed, pos);
    EXPECT_EQ(unpacked.Data(), Wave());
    EXPECT_EQ(pos, packed.size());

    TKitWave none;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    none.WriteData(out);
    // A missing wave is stored as a count of zero with no data after it.
    EXPECT_EQ(out.data(), QByteArray("\0\0\0\0", 4));

    TKitWave assigned;
    assigned.Assign(&wave);
    EXPECT_EQ(assigned.Data(), Wave());
    // Assigning null clears the wave.
    assigned.Assign(nullptr);
    EXPECT_FALSE(assigned.HasWave());
}
