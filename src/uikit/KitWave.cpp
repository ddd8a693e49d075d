/*
 * Keeps one sound as an optional byte buffer and moves it between memory, files, streams and
 * compressed blocks. The loading methods pass their bytes through KitCheckWave and then SetWave,
 * which stops playback, swaps the buffer and notifies. SetWave itself checks nothing, so a caller
 * with raw bytes has to check them first. No buffer and an empty buffer are different states for
 * HasWave() but the same for IsEmpty() and Data().
 */
#include "uikit/KitWave.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

#include "platform/Sound.h"
#include "uikit/KitSysQuery.h"
#include "platform/FileName.h"

namespace nemrix {

namespace {

// Putting the value together byte by byte makes it independent of the machine's byte order and of
// the alignment of p.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::string KitCannotOpenText(const std::string& fileName) {
    // The literal is split after \xF6 because the following "ff" would otherwise be read as more
    // hex digits of the escape.
    if (fileName.empty()) return "Datei kann nicht ge\xF6" "ffnet werden";
    return "Datei " + fileName + " kann nicht ge\xF6" "ffnet werden";
}

bool KitCheckWave(const TKitBytes& data, TKitWaveInfo* info) {
    if (data.empty()) return false;
    // "RIFF", size, "WAVE", "fmt ", chunk size, 12 bytes of the format chunk and 2 more.
    if (data.size() < 34) throw EErrorCheckingWave("GetWaveData: " + KitCannotOpenText(std::string()));
    const uint8_t* p = data.data();
    const bool valid = std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0 &&
                       std::memcmp(p + 12, "fmt ", 4) == 0;
    // The fields are filled even when the signature does not match, so they mean something only if
    // the function returns true. Empty data leave info untouched.
    if (info != nullptr) {
        info->riffSize = Le32(p + 4);
        const uint16_t tag = Le16(p + 20);
        const uint16_t channels = Le16(p + 22);
        info->pcm = tag == 1;
        info->channels = channels == 1 || channels == 2 ? channels : 0;
        info->sampleRate = Le32(p + 24);
    }
    return valid;
}

TKitWave::TKitWave(QObject* parent) : TKitObject(parent) {}

TKitWave::~TKitWave() {
    // An object without a buffer leaves the player alone.
    if (data_) StopSound();
}

const TKitBytes& TKitWave::Data() const {
    // A static object, so that the returned reference stays valid after the call.
    static const TKitBytes empty;
    return data_ ? *data_ : empty;
}

void TKitWave::StopSound() const { platform::GetSoundPlayer().StopPlayback(); }

void TKitWave::SetWave(std::optional<TKitBytes> data) {
    if (data_) StopSound();
    data_ = std::move(data);
    NotifyChanged();
}

void TKitWave::LoadWave(int64_t count, QIODevice& source, const std::string& sourceName) {
    const int64_t available = source.size() - source.pos();
    if (source.size() == 0 || count <= 0) {
        Clear();
        return;
    }
    if (count > available) count = available;
    TKitBytes bytes(static_cast<size_t>(count));
    if (source.read(reinterpret_cast<char*>(bytes.data()), count) != count)
        throw EErrorCheckingWave("GetWaveData: " + KitCannotOpenText(sourceName));
    // Data of 1 to 33 bytes leave as EErrorCheckingWave from inside KitCheckWave, not as
    // EInvalidWave; callers have to expect both.
    if (!KitCheckWave(bytes)) throw EInvalidWave("TKitWave: " + KitCannotOpenText(sourceName));
    SetWave(std::move(bytes));
}

void TKitWave::LoadFromFile(const std::string& fileName) {
    QFile file(PathToQ(fileName));
    if (!file.open(QIODevice::ReadOnly)) throw EInvalidWave("TKitWave: " + KitCannotOpenText(fileName));
    LoadWave(file.size(), file, fileName);
}

void TKitWave::LoadFromStream(QIODevice& stream) { LoadWave(stream.size() - stream.pos(), stream); }

bool TKitWave::SaveToFile(const std::string& fileName) const {
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves an existing file as it was.
    QSaveFile file(PathToQ(fileName));
    if (!file.open(QIODevice::WriteOnly)) return false;
    SaveToStream(file);
    return file.commit();
}

void TKitWave::SaveToStream(QIODevice& stream) const {
    const TKitBytes& bytes = Data();
    if (!bytes.empty()) stream.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

void TKitWave::ReadData(QIODevice& stream) {
    uint8_t b[4];
    if (stream.read(reinterpret_cast<char*>(b), 4) != 4) throw EErrorCheckingWave("GetWaveData: " + KitCannotOpenText({}));
    const uint32_t count = Le32(b);
    // Checked here because LoadWave would quietly cut a too large count down to what is left in
    // the stream.
    if (count > uint64_t(stream.size() - stream.pos()))
        throw EErrorCheckingWave("GetWaveData: " + KitCannotOpenText({}));
    if (count == 0) {
        Clear();
        return;
    }
    LoadWave(count, stream);
}

void TKitWave::WriteData(QIODevice& stream) {
    // A missing wave becomes an empty one, so HasWave() is true afterwards. The stream gets the
    // count 0, which ReadData answers with Clear().
    if (!data_) data_ = TKitBytes();
    const uint32_t n = uint32_t(data_->size());
    // Lowest byte first, as Le32 reads it: 300 is written as 2C 01 00 00.
    const char count[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    stream.write(count, 4);
    SaveToStream(stream);
}

void TKitWave::LoadCompressed(const TKitBytes& data, size_t& pos) {
    const TKitBytes bytes = KitDecompressBlocks(data, pos);
    if (bytes.empty()) {
        Clear();
        return;
    }
    if (!KitCheckWave(bytes)) throw EInvalidWave("TKitWave: " + KitCannotOpenText({}));
    SetWave(bytes);
}

TKitBytes TKitWave::SaveCompressed() const { return KitCompressBlocks(Data()); }

void TKitWave::Assign(const TKitObject* source) {
    if (source == nullptr) {
        Clear();
        return;
    }
    if (const auto* wave = dynamic_cast<const TKitWave*>(source)) {
        // Assigning a wave to itself must not stop its sound or notify.
        if (wave == this) return;
        SetWave(wave->data_);
        return;
    }
    TKitObject::Assign(source);
}

}  // namespace nemrix
